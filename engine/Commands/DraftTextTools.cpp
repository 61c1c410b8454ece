// TEXTLIST, AUTOSTACK and MTEXTCOLUMNS: list markers, stacked fractions and
// column settings of the selected texts. Each text is one change of the
// document; only the content (or the "textColumns" prop) changes.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/DraftDetailCommands.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/TextLists.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/TextCodes.h"

namespace zorva::DraftFeatureCommands {

namespace {

void rewriteTextContents(Editor& editor, const std::vector<std::int64_t>& ids,
                         const std::function<std::string(const std::string&)>& rewrite) {
    for (std::int64_t id : ids)
        changeEntity(editor, id, [&](Entity& e) {
            TextGeom* text = e.geometry.mut<TextGeom>();
            if (!text) return false;
            text->content = rewrite(text->content);
            return true;
        });
}

}  // namespace

Task<void> textListBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = DraftDetailCommands::textSelection(editor);
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    Task<std::optional<std::string>> asking = editor.getKeyword(
        "List style", {"Bullet", "Number", "Letter", "Uppercase", "Off"}, std::string("Bullet"));
    const std::string answer = (co_await std::move(asking)).value_or("Bullet");
    using Style = TextLists::Style;
    Style style = Style::off;
    if (answer == "Bullet") style = Style::bullet;
    else if (answer == "Number") style = Style::number;
    else if (answer == "Letter") style = Style::letter;
    else if (answer == "Uppercase") style = Style::upperLetter;
    std::int64_t start = 1;
    if (style == Style::number || style == Style::letter || style == Style::upperLetter) {
        Task<std::optional<std::int64_t>> askingStart = editor.getInteger("Start at", 1);
        start = (co_await std::move(askingStart)).value_or(1);
    }
    rewriteTextContents(editor, ids, [&](const std::string& content) { return TextLists::apply(content, style, start); });
}

Task<void> autoStackBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = DraftDetailCommands::textSelection(editor);
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    Task<std::optional<std::string>> asking = editor.getKeyword("", {"Stack", "Unstack"}, std::string("Stack"));
    const bool stack = (co_await std::move(asking)).value_or("Stack") != "Unstack";
    rewriteTextContents(editor, ids, [&](const std::string& content) {
        return stack ? TextStacks::autoStack(content) : TextStacks::unstack(content);
    });
}

Task<void> textColumnsBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = DraftDetailCommands::textSelection(editor);
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    Task<std::optional<std::string>> asking =
        editor.getKeyword("Column type", {"Static", "Dynamic", "No"}, std::string("Static"));
    const std::string type = (co_await std::move(asking)).value_or("Static");
    const std::string key(DraftRendering::textColumnsProp);
    if (type == "No") {
        for (std::int64_t id : ids) changeEntity(editor, id, [&](Entity& e) { return e.props.erase(key) > 0; });
        co_return;
    }
    std::int64_t count = 2;
    double height = 0;
    if (type == "Dynamic") {
        Task<double> askingHeight = PromptHelpers::getPositive(editor, "Specify column height", std::nullopt, 1000, false);
        height = co_await std::move(askingHeight);
        Task<std::optional<std::int64_t>> askingCount = editor.getInteger("Enter number of columns", 2);
        count = (co_await std::move(askingCount)).value_or(2);
    } else {
        Task<std::optional<std::int64_t>> askingCount = editor.getInteger("Enter number of columns", 2);
        count = (co_await std::move(askingCount)).value_or(2);
        if (count < 1 || count > 100) throw CommandError::invalid("Enter 1 to 100 columns.");
    }
    Task<double> askingGutter =
        PromptHelpers::getPositive(editor, "Specify gutter width", std::nullopt, editor.settings.textHeight, true);
    const double gutter = co_await std::move(askingGutter);
    const std::string value = std::to_string(count < 2 ? 1 : count) + "," + fmt(gutter, 4) + "," + fmt(height, 4);
    std::size_t skipped = 0;
    for (std::int64_t id : ids) {
        const auto index = editor.doc().entityIndex(id);
        const TextGeom* text = index ? editor.doc().entities[*index].geometry.as<TextGeom>() : nullptr;
        if (!text) continue;
        if (!(text->width > 0)) {
            ++skipped;
            continue;
        }
        changeEntity(editor, id, [&](Entity& e) {
            e.props[key] = value;
            return true;
        });
    }
    if (skipped > 0)
        editor.print(std::to_string(skipped) + " single-line text object(s) skipped (columns need a width).");
}

}  // namespace zorva::DraftFeatureCommands
