// The selection command table and the steps every selection command shares:
// the candidate rule, applying a result to the selection, the similarity
// property set in words, and stored id lists.

#include "engine/Commands/SelectionCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <array>
#include <charconv>
#include <set>
#include <unordered_map>

namespace zorva {

namespace SelectionCommands {

std::optional<std::int64_t> wholeInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

constexpr const char* kCategory = "Select";

struct ModeBit {
    std::int64_t bit;
    const char* name;  // as messages write it
    std::array<const char*, 2> words;  // what parseMode accepts; "" for none
};

constexpr ModeBit kModeBits[] = {
    {1, "Color", {"color", "c"}},         {2, "Layer", {"layer", "la"}},
    {4, "Linetype", {"linetype", "lt"}},  {8, "LTscale", {"ltscale", "lts"}},
    {16, "Lineweight", {"lineweight", "lw"}}, {32, "Plotstyle", {"plotstyle", ""}},
    {64, "Style", {"style", "s"}},        {128, "Name", {"name", "n"}},
};


}  // namespace

// ---- the table ----

CommandDef qselect() {
    return CommandDef("QSELECT", {"QSEL"}, kCategory,
                      "Quick select: objects of a type whose property matches a value (e.g. QSELECT Circle radius > 50).",
                      false, qselectCommand);
}

CommandDef filter() {
    return CommandDef("FILTER", {"FI", "SELECTFILTER"}, kCategory,
                      "Selects objects matching a filter expression (type=circle & radius>50 | layer=A-*); filters can "
                      "be saved by name.",
                      true, filterCommand);
}

CommandDef selectSimilar() {
    return CommandDef("SELECTSIMILAR", {"SELSIM"}, kCategory,
                      "Selects all objects similar to the selected ones (type, plus the properties in "
                      "SELECTSIMILARMODE).",
                      true, selectSimilarCommand);
}

CommandDef invert() {
    return CommandDef("SELECTINVERT", {"INVSEL", "SELINV"}, kCategory,
                      "Inverts the selection (selects every other selectable object).", false, invertCommand);
}

CommandDef byLayer() {
    return CommandDef("SELECTLAYER", {"SELLAYER", "LAYSEL"}, kCategory,
                      "Selects every object on the given layer(s) (wildcards allowed) or on the layer of a picked "
                      "object.",
                      false, byLayerCommand);
}

CommandDef byType() {
    return CommandDef("SELECTTYPE", {"SELTYPE"}, kCategory,
                      "Selects objects by type or category (Line, Circle, Text, Annotation, Curve, Wall, Door, "
                      "Element\u2026); several types separated by commas.",
                      false, byTypeCommand);
}

CommandDef chain() {
    return CommandDef("SELECTCHAIN", {"SELCHAIN", "SELECTCONTOUR"}, kCategory,
                      "Selects the chain (contour) of curves connected end-to-end with the picked one.", false,
                      chainCommand);
}

CommandDef intersecting() {
    return CommandDef("SELECTINTERSECTING", {"SELINT"}, kCategory,
                      "Selects every object that intersects the picked one.", false, intersectingCommand);
}

CommandDef selset() {
    return CommandDef("SELSET", {"NAMEDSELECTION"}, kCategory,
                      "Saves, restores, lists and deletes named selection sets (stored in the drawing).", true,
                      selsetCommand);
}

std::vector<CommandDef> all() {
    return {qselect(), filter(), selectSimilar(), invert(), byLayer(), byType(), chain(), intersecting(), selset()};
}

// ---- shared steps ----

std::vector<std::int64_t> candidates(const ZorvaDocument& doc) {
    // Drawings use a handful of layers over many objects: one caseless table
    // lookup per distinct spelling.
    std::unordered_map<std::string, bool> editable;
    const auto passes = [&](const std::string& layer) {
        auto [it, inserted] = editable.try_emplace(layer, false);
        if (inserted) it->second = doc.isEditable(layer);
        return it->second;
    };
    std::vector<std::int64_t> ids;
    ids.reserve(doc.entities.size());
    for (const Entity& e : doc.entities)
        if (passes(e.layer)) ids.push_back(e.id);
    for (const BIMElement& el : doc.elements)
        if (el.level == doc.currentLevel && passes(el.layer)) ids.push_back(el.id);
    return ids;
}

std::vector<std::int64_t> candidates(const Editor& editor) { return candidates(editor.doc()); }

void applyResult(Editor& editor, const std::vector<std::int64_t>& ids, std::string_view mode) {
    std::set<std::int64_t> selection = editor.selection();
    if (mode == "Append") {
        selection.insert(ids.begin(), ids.end());
    } else if (mode == "Exclude") {
        for (std::int64_t id : ids) selection.erase(id);
    } else {
        selection = std::set<std::int64_t>(ids.begin(), ids.end());
    }
    const std::size_t selected = selection.size();
    editor.setSelection(selection);
    editor.previousSelection = std::move(selection);
    editor.print(std::to_string(ids.size()) + " object(s) matched; " + std::to_string(selected) + " selected.");
}

std::string describe(ObjectQuery::SimilarMode mode) {
    std::string names;
    for (const ModeBit& b : kModeBits)
        if (mode.rawValue & b.bit) names += (names.empty() ? "" : ", ") + std::string(b.name);
    return names.empty() ? "type only" : "type, " + names;
}

std::optional<ObjectQuery::SimilarMode> parseMode(std::string_view text) {
    if (auto raw = wholeInteger(text); raw && *raw >= 0 && *raw <= 255) return ObjectQuery::SimilarMode{*raw};
    std::int64_t bits = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',' && text[i] != ' ') continue;
        const std::string_view piece = text.substr(start, i - start);
        start = i + 1;
        if (piece.empty()) continue;
        const std::string word = TextCase::lower(piece);
        if (word == "none" || word == "type") continue;
        bool known = false;
        for (const ModeBit& b : kModeBits)
            for (const char* w : b.words)
                if (*w && word == w) {
                    bits |= b.bit;
                    known = true;
                }
        if (!known) return std::nullopt;
    }
    return ObjectQuery::SimilarMode{bits};
}

ObjectQuery::SimilarMode similarMode(const ZorvaDocument& doc) {
    const auto stored = doc.variable("SELECTSIMILARMODE");
    if (!stored) return ObjectQuery::SimilarMode::defaultMode;
    if (auto raw = wholeInteger(*stored)) return ObjectQuery::SimilarMode{*raw};
    return ObjectQuery::SimilarMode::defaultMode;
}

std::vector<std::string> listPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',') continue;
        std::string_view piece = text.substr(start, i - start);
        start = i + 1;
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty()) pieces.emplace_back(piece);
    }
    return pieces;
}

std::string layerOf(const ZorvaDocument& doc, std::int64_t id) {
    if (auto i = doc.entityIndex(id)) return doc.entities[*i].layer;
    if (auto i = doc.elementIndex(id)) return doc.elements[*i].layer;
    return {};
}

bool onEditableLayer(const ZorvaDocument& doc, std::int64_t id) {
    if (auto i = doc.entityIndex(id)) return doc.isEditable(doc.entities[*i].layer);
    if (auto i = doc.elementIndex(id)) return doc.isEditable(doc.elements[*i].layer);
    return false;
}

Task<void> keepingSelectionOnCancel(Editor& ed, Task<void> body) {
    const std::set<std::int64_t> before = ed.selection();
    try {
        co_await std::move(body);
    } catch (const CommandError& error) {
        if (error.isCancelled() && ed.selection() != before) ed.setSelection(before);
        throw;
    }
}

}  // namespace SelectionCommands

namespace SelectionTools {

std::vector<std::int64_t> ids(std::string_view text) {
    std::vector<std::int64_t> out;
    for (const std::string& piece : SelectionCommands::listPieces(text))
        if (auto value = SelectionCommands::wholeInteger(piece)) out.push_back(*value);
    return out;
}

}  // namespace SelectionTools

}  // namespace zorva
