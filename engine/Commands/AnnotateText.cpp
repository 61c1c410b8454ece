// TEXT: single-line texts from one start point. Justification and style are
// chosen at the start point prompt, height and rotation are settled once,
// then every typed line becomes one text entity, each 1.5 heights below the
// one before it along the text's own downward direction.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::AnnotateCommands {

namespace {

using Kind = InputRequest::Kind;

const std::vector<std::string> kJustifyOptions = {"Left", "Center", "Right", "Middle", "TL", "TC", "TR",
                                                  "ML",   "MC",     "MR",    "BL",     "BC", "BR"};

// Line spacing of single-line text, in text heights.
constexpr double kLineSpacing = 1.5;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The Style option: "?" lists the styles, a known name (any letter case)
// becomes the style in the table's spelling, anything else is reported.
void chooseStyle(Editor& editor, const std::string& answer, std::string& style) {
    if (answer == "?") {
        std::string names;
        for (const TextStyle& s : editor.doc().textStyles) names += (names.empty() ? "" : ", ") + s.name;
        editor.print("Text styles: " + names);
        return;
    }
    for (const TextStyle& s : editor.doc().textStyles) {
        if (TextCase::equalIgnoringCase(s.name, answer)) {
            style = s.name;
            return;
        }
    }
    editor.print("Text style " + answer + " not found.");
}

// The fixed height of the style of exactly that name, when it has one.
std::optional<double> fixedHeight(const ZorvaDocument& doc, const std::string& style) {
    for (const TextStyle& s : doc.textStyles) {
        if (s.name != style) continue;
        if (s.height > 0 && std::isfinite(s.height)) return s.height;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string typedAnnotationText(std::string_view typed) {
    std::string text(typed);
    replaceAll(text, "\\P", "\n");
    replaceAll(text, "\\n", "\n");
    return specialSymbols(text);
}

Task<void> singleLineText(Editor& editor) {
    std::string style = editor.doc().variable("TEXTSTYLE").value_or("Standard");
    std::pair<HAlign, VAlign> align{HAlign::left, VAlign::baseline};

    Vec2 start;
    for (;;) {
        InputRequest request;
        request.message = "Specify start point of text";
        request.kinds = {Kind::point, Kind::keyword};
        request.keywords = {"Justify", "Style"};
        request.allowEmpty = true;
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = answer.asPoint()) {
            start = *p;
            break;
        }
        const std::string* keyword = answer.asKeyword();
        if (keyword && *keyword == "Justify") {
            Task<std::optional<std::string>> option = editor.getKeyword("Enter an option", kJustifyOptions, "Left");
            const std::optional<std::string> chosen = co_await std::move(option);
            align = justification(chosen.value_or("Left"));
        } else if (keyword && *keyword == "Style") {
            Task<std::optional<std::string>> word =
                PromptHelpers::getWord(editor, "Enter style name or [?]", style, {});
            const std::optional<std::string> name = co_await std::move(word);
            chooseStyle(editor, name.value_or(style), style);
        } else {
            co_return;  // Enter, a number, text, a selection or another keyword
        }
    }

    double height = 0;
    if (const auto fixed = fixedHeight(editor.doc(), style)) {
        height = *fixed;
    } else {
        Task<double> asked =
            PromptHelpers::getPositive(editor, "Specify height", start, editor.settings.textHeight, false);
        height = co_await std::move(asked);
    }
    editor.settings.textHeight = height;
    const std::string size = fmt(height, 4);
    editor.editDoc([&size](ZorvaDocument& doc) { doc.setVariable("TEXTSIZE", size); });

    Task<Editor::NumberAnswer> angle = editor.getAngle("Specify rotation angle of text", start, 0.0, {}, nullptr);
    const Editor::NumberAnswer turned = co_await std::move(angle);
    const double rotation = turned.value().value_or(0);
    const Vec2 down{std::sin(rotation), -std::cos(rotation)};

    for (int line = 0;; ++line) {
        Task<std::optional<std::string>> prompt = editor.getString("Enter text", std::nullopt);
        const std::optional<std::string> typed = co_await std::move(prompt);
        if (!typed || typed->empty()) co_return;

        TextGeom text;
        text.position = start + down * (kLineSpacing * height * line);
        text.height = height;
        text.rotation = rotation;
        text.content = typedAnnotationText(*typed);
        text.style = style;
        text.halign = align.first;
        text.valign = align.second;
        const std::string layer = annotationLayer(editor, "TEXTLAYER");
        const std::int64_t id = ObjectEdits::addEntity(editor, Geometry(std::move(text)), layer);
        if (const auto index = editor.doc().entityIndex(id)) markFieldIfNeeded(editor, *index);
    }
}

}  // namespace zorva::AnnotateCommands
