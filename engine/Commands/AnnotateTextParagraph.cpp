// MTEXT: one paragraph text in a box spanned by two corners (or at a corner
// with a typed width). Height, justification, rotation and style may be
// changed at the opposite-corner prompt. The box stays axis-aligned; the
// justification picks the anchor on it, and only that anchor is turned
// about the first corner by the rotation.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::AnnotateCommands {

namespace {

using Kind = InputRequest::Kind;

const std::vector<std::string> kJustifyCodes = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};

// The width asked for with the Width option when none is given.
constexpr double kDefaultWidth = 5000;

std::vector<Geometry> boxPreview(Vec2 first, Vec2 cursor) {
    const double x0 = std::min(first.x, cursor.x), x1 = std::max(first.x, cursor.x);
    const double y0 = std::min(first.y, cursor.y), y1 = std::max(first.y, cursor.y);
    return {Geometry(PolylineGeom::fromPoints({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true))};
}

// The justification's point on the box, turned about the first corner.
Vec2 anchor(Vec2 first, Vec2 opposite, std::pair<HAlign, VAlign> align, double rotation) {
    const double x0 = std::min(first.x, opposite.x), x1 = std::max(first.x, opposite.x);
    const double y0 = std::min(first.y, opposite.y), y1 = std::max(first.y, opposite.y);
    const double x = align.first == HAlign::left ? x0 : align.first == HAlign::center ? (x0 + x1) / 2 : x1;
    const double y = align.second == VAlign::top ? y1 : align.second == VAlign::middle ? (y0 + y1) / 2 : y0;
    const Vec2 d{x - first.x, y - first.y};
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {first.x + d.x * c - d.y * s, first.y + d.x * s + d.y * c};
}

}  // namespace

Task<void> paragraphText(Editor& editor) {
    double height = editor.settings.textHeight;
    std::string style = editor.doc().variable("TEXTSTYLE").value_or("Standard");
    std::pair<HAlign, VAlign> align = justification("TL");
    double rotation = 0;

    InputRequest firstPrompt;
    firstPrompt.message = "Specify first corner";
    firstPrompt.kinds = {Kind::point};
    firstPrompt.allowEmpty = true;
    const CommandInput firstAnswer = co_await editor.ask(std::move(firstPrompt));
    const Vec2* firstPoint = firstAnswer.asPoint();
    if (!firstPoint) throw CommandError::cancelled();
    const Vec2 first = *firstPoint;

    Vec2 position = first;
    double width = 0;
    for (;;) {
        std::function<std::vector<Geometry>(Vec2)> preview = [first](Vec2 c) { return boxPreview(first, c); };
        Task<Editor::PointAnswer> corner = editor.getPoint("Specify opposite corner", first,
                                                           {"Height", "Justify", "Rotation", "Style", "Width"},
                                                           std::move(preview));
        const Editor::PointAnswer answer = co_await std::move(corner);
        if (const auto opposite = answer.point()) {
            width = std::fabs(opposite->x - first.x);
            position = anchor(first, *opposite, align, rotation);
            break;
        }
        const std::string option = answer.keyword() ? *answer.keyword() : std::string();
        if (option == "Height") {
            Task<double> asked = PromptHelpers::getPositive(editor, "Specify height", first, height, false);
            height = co_await std::move(asked);
        } else if (option == "Justify") {
            Task<std::optional<std::string>> code = editor.getKeyword("Enter justification", kJustifyCodes, "TL");
            const std::optional<std::string> chosen = co_await std::move(code);
            align = justification(chosen.value_or("TL"));
        } else if (option == "Rotation") {
            Task<Editor::NumberAnswer> angle = editor.getAngle("Specify rotation angle", first, rotation, {}, nullptr);
            const Editor::NumberAnswer turned = co_await std::move(angle);
            rotation = turned.value().value_or(rotation);
        } else if (option == "Style") {
            Task<std::optional<std::string>> word = PromptHelpers::getWord(editor, "Enter style name", style, {});
            const std::optional<std::string> name = co_await std::move(word);
            style = name.value_or(style);
        } else if (option == "Width") {
            Task<double> asked = PromptHelpers::getPositive(editor, "Specify width", first, kDefaultWidth, true);
            width = co_await std::move(asked);
            break;
        } else {
            break;  // Enter: a text without wrapping at the first corner
        }
    }

    Task<std::optional<std::string>> prompt = editor.getString("Enter text (\\P = new paragraph)", std::nullopt);
    const std::optional<std::string> typed = co_await std::move(prompt);
    if (!typed || typed->empty()) co_return;
    editor.settings.textHeight = height;

    TextGeom text;
    text.position = position;
    text.height = height;
    text.rotation = rotation;
    text.content = typedAnnotationText(*typed);
    text.style = style;
    text.halign = align.first;
    text.valign = align.second;
    text.width = width;
    const std::string layer = annotationLayer(editor, "TEXTLAYER");
    const std::int64_t id = ObjectEdits::addEntity(editor, Geometry(std::move(text)), layer);
    if (const auto index = editor.doc().entityIndex(id)) markFieldIfNeeded(editor, *index);
}

}  // namespace zorva::AnnotateCommands
