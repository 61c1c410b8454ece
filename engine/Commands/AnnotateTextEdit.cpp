// TEXTEDIT: edit the text of one picked annotation after another (texts,
// leaders, dimension overrides, table cells, attribute values) until Enter.
// FIND: list, or replace, a piece of text in every place annotation text is
// held.
//
// Field texts: a text edited or replaced here loses its "field" template and
// becomes a field text again only when its new text holds field codes, so
// the field updater never puts back what the user just changed.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/ElementTags.h"
#include "engine/Drafting/PropertyAccess.h"
#include "engine/Model/Document.h"

namespace zorva::AnnotateCommands {

namespace {

using Kind = InputRequest::Kind;

// The text with every occurrence of `find` replaced, case respected.
std::string replacedText(std::string text, const std::string& find, const std::string& replacement) {
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
    return text;
}

bool contains(const std::string& text, const std::string& find) { return text.find(find) != std::string::npos; }

// Drops the template of a field text and marks it again when its new text
// holds codes.
void refieldEntity(Editor& editor, std::int64_t id) {
    const auto index = editor.doc().entityIndex(id);
    if (!index) return;
    editor.editDoc([i = *index](ZorvaDocument& doc) { doc.entities.mut(i).props.erase("field"); });
    markFieldIfNeeded(editor, *index);
}

Task<void> editBlockAttributes(Editor& editor, std::int64_t id, InsertGeom insert) {
    const auto block = editor.doc().blocks->find(insert.block);
    if (block == editor.doc().blocks->end()) co_return;
    std::vector<std::string> tags;
    for (const Entity& e : block->second.entities) {
        const auto tag = e.props.find("attdef");
        if (tag == e.props.end()) continue;
        std::string mode;
        if (const auto m = e.props.find("attMode"); m != e.props.end()) mode = m->second;
        for (char& c : mode)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (mode.find('C') != std::string::npos) continue;
        tags.push_back(tag->second);
    }
    if (tags.empty()) co_return;
    std::map<std::string, std::string> values = insert.attributes;
    for (const std::string& tag : tags) {
        const auto current = values.find(tag);
        const std::string old = current == values.end() ? std::string() : current->second;
        InputRequest request;
        request.message = "Enter value for " + tag;
        request.kinds = {Kind::string};
        request.defaultValue = old;
        request.allowEmpty = true;
        const CommandInput answer = co_await editor.askRaw(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const std::string* text = answer.asText()) values[tag] = *text;
        else if (const std::string* keyword = answer.asKeyword()) values[tag] = *keyword;
        else values[tag] = old;
    }
    const auto index = editor.doc().entityIndex(id);
    if (!index) co_return;
    editor.editDoc([i = *index, &values](ZorvaDocument& doc) {
        Entity& entity = doc.entities.mut(i);
        if (auto* reference = entity.geometry.mut<InsertGeom>()) reference->attributes = values;
    });
}

Task<void> editTableCell(Editor& editor, std::int64_t id, TableGeom table) {
    const auto row = co_await editor.getInteger("Enter row number (1 = top)", 1);
    if (!row) {
        editor.print("Invalid cell.");
        co_return;
    }
    const auto column = co_await editor.getInteger("Enter column number", 1);
    const auto rows = static_cast<std::int64_t>(table.cells.size());
    const auto columns = static_cast<std::int64_t>(table.columnWidths.size());
    if (!column || *row < 1 || *row > rows || *column < 1 || *column > columns) {
        editor.print("Invalid cell.");
        co_return;
    }
    auto& cells = table.cells[static_cast<std::size_t>(*row - 1)];
    if (cells.size() < static_cast<std::size_t>(columns)) cells.resize(static_cast<std::size_t>(columns));
    std::string& cell = cells[static_cast<std::size_t>(*column - 1)];
    const auto answer = co_await editor.getString("Enter cell text", cell);
    if (answer) cell = *answer;
    const auto index = editor.doc().entityIndex(id);
    if (!index) co_return;
    editor.editDoc([i = *index, &table](ZorvaDocument& doc) { doc.entities.mut(i).geometry = Geometry(table); });
}

}  // namespace

Task<void> textEdit(Editor& editor) {
    for (;;) {
        const PickHelpers::Filter isEntity = [&editor](std::int64_t id) {
            return editor.doc().entityIndex(id).has_value();
        };
        const PickHelpers::PickAnswer answer =
            co_await PickHelpers::pickObject(editor, "Select an annotation object", {}, isEntity);
        const PickHelpers::Pick* pick = answer.pick();
        if (!pick) co_return;
        const std::int64_t id = pick->id;
        const auto entity = editor.doc().entity(id);
        if (!entity) continue;

        if (const auto* text = entity->geometry.as<TextGeom>()) {
            // A tag offers the text it shows, not its stored placeholder.
            const std::string shown =
                entity->props.count("tagOf") ? Annotations::text(*entity, editor.doc()) : text->content;
            const auto typed = co_await editor.getString("Enter new text", shown);
            const std::string converted = typedAnnotationText(typed.value_or(shown));
            if (converted != shown) {
                editor.editDoc([id, &converted](ZorvaDocument& doc) { PropertyAccess::set("content", converted, id, doc); });
            }
            refieldEntity(editor, id);
        } else if (const auto* leader = entity->geometry.as<LeaderGeom>()) {
            const std::string shown = leader->text;
            const auto typed = co_await editor.getString("Enter new text", shown);
            const std::string converted = typedAnnotationText(typed.value_or(shown));
            if (const auto index = editor.doc().entityIndex(id)) {
                editor.editDoc([i = *index, &converted](ZorvaDocument& doc) {
                    if (auto* l = doc.entities.mut(i).geometry.mut<LeaderGeom>()) l->text = converted;
                });
            }
        } else if (const auto* dimension = entity->geometry.as<DimensionGeom>()) {
            const std::string current = dimension->textOverride.value_or("<>");
            const auto typed =
                co_await editor.getString("Enter new dimension text (<> = measured value, empty = reset)", current);
            const std::string value = typed.value_or(current);
            if (const auto index = editor.doc().entityIndex(id)) {
                editor.editDoc([i = *index, &value](ZorvaDocument& doc) {
                    auto* d = doc.entities.mut(i).geometry.mut<DimensionGeom>();
                    if (!d) return;
                    if (value.empty() || value == "<>") d->textOverride.reset();
                    else d->textOverride = value;
                });
            }
        } else if (const auto* table = entity->geometry.as<TableGeom>()) {
            co_await editTableCell(editor, id, *table);
        } else if (const auto* insert = entity->geometry.as<InsertGeom>()) {
            co_await editBlockAttributes(editor, id, *insert);
        } else {
            editor.print("That object has no editable text.");
        }
    }
}

Task<void> findReplace(Editor& editor) {
    const auto find = co_await PromptHelpers::getWord(editor, "Enter text to find", std::nullopt, {});
    if (!find || find->empty()) co_return;
    const auto replacementAnswer =
        co_await PromptHelpers::getWord(editor, "Enter replacement text (Enter = list only)", std::nullopt, {});
    const std::optional<std::string> replacement =
        replacementAnswer && !replacementAnswer->empty() ? replacementAnswer : std::nullopt;
    const std::string& needle = *find;

    std::vector<std::int64_t> matches;
    std::vector<std::int64_t> refield;
    ZorvaDocument doc = editor.doc();
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& entity = doc.entities[i];
        if (replacement) {
            if (const auto layer = doc.layer(entity.layer); layer && (!layer->visible || layer->frozen || layer->locked))
                continue;
        }
        Geometry changed = entity.geometry;
        bool matched = false;
        bool textual = false;
        if (auto* text = changed.mut<TextGeom>()) {
            matched = contains(text->content, needle);
            if (matched && replacement) text->content = replacedText(text->content, needle, *replacement);
            textual = true;
        } else if (auto* dimension = changed.mut<DimensionGeom>()) {
            matched = dimension->textOverride && contains(*dimension->textOverride, needle);
            if (matched && replacement)
                dimension->textOverride = replacedText(*dimension->textOverride, needle, *replacement);
        } else if (auto* leader = changed.mut<LeaderGeom>()) {
            matched = contains(leader->text, needle);
            if (matched && replacement) leader->text = replacedText(leader->text, needle, *replacement);
            textual = true;
        } else if (auto* table = changed.mut<TableGeom>()) {
            for (const auto& row : table->cells)
                for (const auto& cell : row) matched = matched || contains(cell, needle);
            if (matched && replacement)
                for (auto& row : table->cells)
                    for (auto& cell : row) cell = replacedText(cell, needle, *replacement);
        } else if (auto* insert = changed.mut<InsertGeom>()) {
            for (const auto& [tag, value] : insert->attributes) matched = matched || contains(value, needle);
            if (matched && replacement)
                for (auto& [tag, value] : insert->attributes) value = replacedText(value, needle, *replacement);
        }
        if (!matched) continue;
        matches.push_back(entity.id);
        if (!replacement) continue;
        if (textual && entity.props.count("field")) refield.push_back(entity.id);
        doc.entities.mut(i).geometry = std::move(changed);
    }
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const BIMElement& element = doc.elements[i];
        const auto* space = std::get_if<SpaceGeom>(&element.geometry.value);
        if (!space || !(contains(space->name, needle) || contains(space->number, needle))) continue;
        matches.push_back(element.id);
        if (!replacement) continue;
        SpaceGeom edited = *space;
        edited.name = replacedText(edited.name, needle, *replacement);
        edited.number = replacedText(edited.number, needle, *replacement);
        doc.elements.mut(i).geometry = BIMGeometry(std::move(edited));
    }
    if (replacement) {
        editor.setDoc(std::move(doc));
        for (std::int64_t id : refield) refieldEntity(editor, id);
    }
    editor.setSelection(std::set<std::int64_t>(matches.begin(), matches.end()));

    if (replacement) {
        editor.print(std::to_string(matches.size()) + " object(s) changed.");
        co_return;
    }
    std::string line = std::to_string(matches.size()) + " object(s) contain \"" + needle + "\": ";
    for (std::size_t i = 0; i < matches.size(); ++i) line += (i ? " #" : "#") + std::to_string(matches[i]);
    editor.print(line);
}

}  // namespace zorva::AnnotateCommands
