// CIRCLE: one circle by centre and radius or diameter, by two or three
// points, or tangent to two objects with a radius. The radius is remembered
// in CIRCLERAD (four decimals) and offered as the next run's default.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva::DrawCommands {

namespace {

using Kind = InputRequest::Kind;

const char* const kNoTangentCircle = "Circle does not exist (select lines, circles or arcs).";

InputRequest request(std::string message, std::set<Kind> kinds, std::vector<std::string> keywords,
                     std::optional<double> defaultValue, std::optional<Vec2> base, Preview preview) {
    InputRequest r;
    r.message = std::move(message);
    r.kinds = std::move(kinds);
    r.keywords = std::move(keywords);
    if (defaultValue) r.defaultValue = fmt(*defaultValue, 4);
    r.base = base;
    r.preview = std::move(preview);
    r.allowEmpty = true;
    return r;
}

// A remembered radius is one above 0; anything else means none.
std::optional<double> rememberedRadius(const ZorvaDocument& doc) {
    const auto text = doc.variable("CIRCLERAD");
    const auto value = text ? InputParser::readDecimal(*text) : std::nullopt;
    if (value && *value > 0) return value;
    return std::nullopt;
}

std::optional<double> twice(std::optional<double> value) {
    if (value) return *value * 2;
    return std::nullopt;
}

// Checks the radius, remembers it and adds the circle.
void addCircle(Editor& editor, Vec2 center, double radius) {
    if (!std::isfinite(radius) || radius <= 1e-9) throw CommandError::invalid("Radius must be positive.");
    const std::string remembered = fmt(radius, 4);
    editor.editDoc([&remembered](ZorvaDocument& doc) { doc.setVariable("CIRCLERAD", remembered); });
    ObjectEdits::addEntity(editor, Geometry(CircleGeom{center, radius}), std::nullopt);
}

Task<void> centerMode(Editor& editor, Vec2 center, std::optional<double> remembered) {
    Preview throughCursor = [center](Vec2 c) {
        return std::vector<Geometry>{Geometry(CircleGeom{center, center.distance(c)})};
    };
    InputRequest radiusPrompt = request("Specify radius of circle", {Kind::distance, Kind::point, Kind::keyword},
                                        {"Diameter"}, remembered, center, std::move(throughCursor));
    const CommandInput answer = co_await editor.ask(std::move(radiusPrompt));
    double radius = 0;
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) {
        radius = center.distance(*p);
    } else if (const double* v = answer.asNumber()) {
        radius = *v;
    } else if (answer.asKeyword()) {
        Preview halfCursor = [center](Vec2 c) {
            return std::vector<Geometry>{Geometry(CircleGeom{center, center.distance(c) * 0.5})};
        };
        InputRequest diameterPrompt = request("Specify diameter of circle", {Kind::distance, Kind::point}, {},
                                              twice(remembered), center, std::move(halfCursor));
        const CommandInput diameter = co_await editor.ask(std::move(diameterPrompt));
        double d = 0;  // anything unusable fails the radius check below
        if (diameter.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = diameter.asPoint()) d = center.distance(*p);
        else if (const double* v = diameter.asNumber()) d = *v;
        else if (diameter.is(CommandInput::Case::enter) && remembered) d = *remembered * 2;
        radius = d * 0.5;
    } else if (answer.is(CommandInput::Case::enter) && remembered) {
        radius = *remembered;
    } else {
        co_return;  // Enter without a remembered radius, text or a selection
    }
    addCircle(editor, center, radius);
}

Task<void> threePointMode(Editor& editor) {
    const Vec2 p1 = co_await editor.requirePoint("Specify first point on circle", std::nullopt, nullptr);
    const Vec2 p2 = co_await editor.requirePoint("Specify second point on circle", p1, nullptr);
    Preview through = [p1, p2](Vec2 c) {
        std::vector<Geometry> out;
        if (const auto circle = CommandHelpers::circleFrom3(p1, p2, c)) out.push_back(Geometry(*circle));
        return out;
    };
    const Vec2 p3 = co_await editor.requirePoint("Specify third point on circle", p2, std::move(through));
    const auto circle = CommandHelpers::circleFrom3(p1, p2, p3);
    if (!circle) throw CommandError::invalid("The three points are collinear.");
    addCircle(editor, circle->center, circle->radius);
}

Task<void> twoPointMode(Editor& editor) {
    const Vec2 p1 = co_await editor.requirePoint("Specify first end point of circle's diameter", std::nullopt, nullptr);
    Preview across = [p1](Vec2 c) {
        return std::vector<Geometry>{Geometry(CircleGeom{(p1 + c) * 0.5, p1.distance(c) * 0.5})};
    };
    const Vec2 p2 = co_await editor.requirePoint("Specify second end point of circle's diameter", p1, std::move(across));
    addCircle(editor, (p1 + p2) * 0.5, p1.distance(p2) * 0.5);
}

Task<void> tangentTangentRadiusMode(Editor& editor, std::optional<double> remembered) {
    Task<PickHelpers::PickAnswer> firstPick =
        PickHelpers::pickObject(editor, "Specify point on object for first tangent of circle", {}, nullptr);
    const PickHelpers::PickAnswer first = co_await std::move(firstPick);
    if (!first.pick()) co_return;
    Task<PickHelpers::PickAnswer> secondPick =
        PickHelpers::pickObject(editor, "Specify point on object for second tangent of circle", {}, nullptr);
    const PickHelpers::PickAnswer second = co_await std::move(secondPick);
    if (!second.pick()) co_return;

    InputRequest radiusPrompt =
        request("Specify radius of circle", {Kind::distance, Kind::point}, {}, remembered, std::nullopt, nullptr);
    const CommandInput answer = co_await editor.ask(std::move(radiusPrompt));
    double radius = 0;
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber()) {
        radius = *v;
    } else if (const Vec2* p = answer.asPoint()) {
        const Vec2 from = *p;
        const Vec2 to = co_await editor.requirePoint("Specify second point", from, nullptr);
        radius = from.distance(to);
    } else if (answer.is(CommandInput::Case::enter) && remembered) {
        radius = *remembered;
    } else {
        co_return;
    }
    if (!(radius > 0)) co_return;

    const ZorvaDocument& doc = editor.doc();
    const auto e1 = doc.entity(first.pick()->id), e2 = doc.entity(second.pick()->id);
    if (!e1 || !e2) throw CommandError::invalid(kNoTangentCircle);
    const auto center = ttrCenter(e1->geometry, e2->geometry, first.pick()->point, second.pick()->point, radius);
    if (!center) throw CommandError::invalid(kNoTangentCircle);
    addCircle(editor, *center, radius);
}

}  // namespace

Task<void> circle(Editor& editor) {
    InputRequest centerPrompt = request("Specify center point for circle", {Kind::point, Kind::keyword},
                                        {"3P", "2P", "Ttr", "TTT"}, std::nullopt, std::nullopt, nullptr);
    const CommandInput first = co_await editor.ask(std::move(centerPrompt));
    if (first.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    const std::optional<double> remembered = rememberedRadius(editor.doc());
    if (const Vec2* center = first.asPoint()) {
        co_await centerMode(editor, *center, remembered);
        co_return;
    }
    const std::string* mode = first.asKeyword();
    if (!mode) co_return;
    if (*mode == "3P") co_await threePointMode(editor);
    else if (*mode == "2P") co_await twoPointMode(editor);
    else if (*mode == "Ttr") co_await tangentTangentRadiusMode(editor, remembered);
    else if (*mode == "TTT") editor.print("Circles tangent to three objects are not available yet.");
}

}  // namespace zorva::DrawCommands
