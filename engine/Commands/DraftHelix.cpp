// HELIX: centre, base and top radius, then height with the Turns and tWist
// options. Turns, height and base radius are remembered per drawing.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/DrawCommands.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/Helix.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"

namespace zorva::DraftFeatureCommands {

namespace {

constexpr double kHelixMaxTurns = 500;

// The turn count kept after the Turns option: a number in (0, 500], else the
// message and the count as it was.
double helixTurnsAnswer(Editor& editor, std::optional<double> typed, double current) {
    const double v = typed.value_or(current);
    if (v > 0 && v <= kHelixMaxTurns) return v;
    editor.print("Enter a number of turns between 0 and 500.");
    return current;
}

}  // namespace

Task<void> helix(Editor& editor) {
    Task<Vec2> askingCenter = editor.requirePoint("Specify center point of base", std::nullopt, nullptr);
    const Vec2 center = co_await std::move(askingCenter);
    Task<double> askingBase = PromptHelpers::getPositive(
        editor, "Specify base radius", center, DrawCommands::rememberedNumber(editor.doc(), "HELIXRAD", 1000), false);
    const double baseRadius = co_await std::move(askingBase);
    Task<double> askingTop = PromptHelpers::getPositive(editor, "Specify top radius", center, baseRadius, true);
    const double topRadius = co_await std::move(askingTop);

    double turns = DrawCommands::rememberedNumber(editor.doc(), "HELIXTURNS", 3);
    bool ccw = true;
    double height = 0;
    for (;;) {
        const double shown = DrawCommands::rememberedNumber(editor.doc(), "HELIXHEIGHT", 0);
        Task<Editor::NumberAnswer> askingHeight =
            editor.getDistance("Specify helix height or", std::nullopt, shown, {"Turns", "tWist"}, nullptr);
        const Editor::NumberAnswer answer = co_await std::move(askingHeight);
        if (const std::string* keyword = answer.keyword()) {
            if (*keyword == "Turns") {
                Task<Editor::NumberAnswer> askingTurns =
                    PromptHelpers::getReal(editor, "Enter number of turns", turns, {});
                const Editor::NumberAnswer typed = co_await std::move(askingTurns);
                turns = helixTurnsAnswer(editor, typed.value(), turns);
            } else if (*keyword == "tWist") {
                Task<std::optional<std::string>> askingTwist =
                    editor.getKeyword("Enter twist direction of helix", {"CW", "CCW"}, std::string("CCW"));
                const std::optional<std::string> twist = co_await std::move(askingTwist);
                ccw = twist.value_or("CCW") == "CCW";
            }
            continue;
        }
        height = answer.value().value_or(0);
        break;
    }
    if (!(baseRadius > 0) && !(topRadius > 0))
        throw CommandError::invalid("At least one radius must be greater than zero.");

    editor.editDoc([&](ZorvaDocument& doc) {
        doc.setVariable("HELIXTURNS", fmt(turns, 4));
        doc.setVariable("HELIXHEIGHT", fmt(height, 4));
        doc.setVariable("HELIXRAD", fmt(baseRadius, 4));
        Entity built = Helix::entity(center, baseRadius, topRadius, turns, height, 0, ccw, doc.currentLayer);
        if (auto text = doc.variable("CECOLOR"))
            if (auto color = ColorRef::parse(*text)) built.color = *color;
        doc.add(std::move(built));
    });
}

}  // namespace zorva::DraftFeatureCommands
