// ARC: one arc by three points, by start, centre and end (or angle, or
// chord), by start and end with a centre, angle, tangent direction or
// radius, by centre first, or continuing tangentially from the last line,
// arc or open polyline. Arcs run counter-clockwise: one that must run
// clockwise from the first point given is stored with its ends exchanged.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/Construct.h"

#include <cmath>

namespace zorva::DrawCommands {

namespace {

using Kind = InputRequest::Kind;

const char* const kInvalidArc = "Invalid arc (points may be collinear).";

double dir(Vec2 v) { return v.angle(); }

// Adds the arc when its radius is usable, and fails otherwise.
void addArc(Editor& editor, const ArcGeom& arc) {
    if (!std::isfinite(arc.radius) || arc.radius <= 1e-9) throw CommandError::invalid(kInvalidArc);
    ObjectEdits::addEntity(editor, Geometry(arc), std::nullopt);
}

// The stored arc from a to b with that bulge; a zero bulge has no arc.
std::optional<ArcGeom> fromBulge(Vec2 a, Vec2 b, double bulge) {
    if (bulge == 0 || !std::isfinite(bulge)) return std::nullopt;
    return Construct::arcFromBulge(a, b, bulge);
}

void addBulgeArc(Editor& editor, Vec2 a, Vec2 b, double bulge) {
    const auto arc = fromBulge(a, b, bulge);
    if (!arc) throw CommandError::invalid(kInvalidArc);
    addArc(editor, *arc);
}

// Finishes every mode that knows the centre and the start point: an end
// direction, an included angle or a chord length. Nothing when the answer
// gives no arc.
Task<std::optional<ArcGeom>> centerThen(Editor& editor, Vec2 center, Vec2 start) {
    const double r = center.distance(start);
    if (r <= 1e-9) co_return std::nullopt;
    const double a0 = dir(start - center);
    Preview sweep = arcSweepPreview(center, r, a0);
    Task<Editor::PointAnswer> endPrompt =
        editor.getPoint("Specify end point of arc", center, {"Angle", "chordLength"}, std::move(sweep));
    const Editor::PointAnswer answer = co_await std::move(endPrompt);
    if (const auto p = answer.point()) co_return ArcGeom{center, r, a0, dir(*p - center)};
    const std::string* keyword = answer.keyword();
    if (keyword && *keyword == "Angle") {
        Task<Editor::NumberAnswer> asking = editor.getAngle("Specify included angle", center, std::nullopt, {}, nullptr);
        const auto angle = (co_await std::move(asking)).value();
        if (!angle || !std::isfinite(*angle) || std::fabs(*angle) <= 1e-9) co_return std::nullopt;
        // A negative angle runs clockwise from the start point.
        if (*angle > 0) co_return ArcGeom{center, r, a0, a0 + *angle};
        co_return ArcGeom{center, r, a0 + *angle, a0};
    }
    if (keyword && *keyword == "chordLength") {
        Task<Editor::NumberAnswer> asking = editor.getDistance("Specify length of chord", start, std::nullopt, {}, nullptr);
        const auto chord = (co_await std::move(asking)).value();
        if (!chord || !(*chord > 0) || *chord > 2 * r) co_return std::nullopt;
        co_return ArcGeom{center, r, a0, a0 + 2 * std::asin(*chord / (2 * r))};
    }
    co_return std::nullopt;
}

Task<void> addCenterThen(Editor& editor, Vec2 center, Vec2 start) {
    Task<std::optional<ArcGeom>> finishing = centerThen(editor, center, start);
    const auto arc = co_await std::move(finishing);
    if (!arc) throw CommandError::invalid(kInvalidArc);
    addArc(editor, *arc);
}

Task<void> threePoints(Editor& editor, Vec2 start, Vec2 second) {
    Preview through = [start, second](Vec2 c) {
        std::vector<Geometry> out;
        if (const auto arc = CommandHelpers::arcFrom3(start, second, c)) out.push_back(Geometry(*arc));
        return out;
    };
    const Vec2 end = co_await editor.requirePoint("Specify end point of arc", second, std::move(through));
    const auto arc = CommandHelpers::arcFrom3(start, second, end);
    if (!arc) throw CommandError::invalid(kInvalidArc);
    addArc(editor, *arc);
}

Task<void> startEnd(Editor& editor, Vec2 start) {
    const Vec2 end = co_await editor.requirePoint("Specify end point of arc", start, nullptr);
    if (start.distance(end) <= 1e-9)
        throw CommandError::invalid("Start and end points coincide.");
    Preview aboutCursor = [start, end](Vec2 c) {
        return std::vector<Geometry>{Geometry(ArcGeom{c, start.distance(c), dir(start - c), dir(end - c)})};
    };
    Task<Editor::PointAnswer> centerPrompt = editor.getPoint("Specify center point of arc", start,
                                                             {"Angle", "Direction", "Radius"}, std::move(aboutCursor));
    const Editor::PointAnswer answer = co_await std::move(centerPrompt);
    if (const auto c = answer.point()) {
        addArc(editor, ArcGeom{*c, start.distance(*c), dir(start - *c), dir(end - *c)});
        co_return;
    }
    const std::string* keyword = answer.keyword();
    if (!keyword) co_return;
    if (*keyword == "Angle") {
        Task<Editor::NumberAnswer> asking = editor.getAngle("Specify included angle", start, std::nullopt, {}, nullptr);
        const auto angle = (co_await std::move(asking)).value();
        if (!angle || !(std::fabs(*angle) > 1e-9) || std::fabs(*angle) >= kTwoPi) co_return;
        addBulgeArc(editor, start, end, std::tan(*angle / 4));
    } else if (*keyword == "Direction") {
        Task<Editor::NumberAnswer> asking =
            editor.getAngle("Specify tangent direction for the start point of arc", start, std::nullopt, {}, nullptr);
        const auto theta = (co_await std::move(asking)).value();
        if (!theta || !std::isfinite(*theta)) co_return;
        addBulgeArc(editor, start, end, CommandHelpers::bulge(start, Vec2::polar(1, *theta), end));
    } else if (*keyword == "Radius") {
        Task<Editor::NumberAnswer> asking = editor.getDistance("Specify radius of arc", end, std::nullopt, {}, nullptr);
        const auto rho = (co_await std::move(asking)).value();
        if (!rho || !(std::fabs(*rho) > 1e-9) || !std::isfinite(*rho)) co_return;
        const double d = start.distance(end);
        if (2 * std::fabs(*rho) + 1e-9 < d) throw CommandError::invalid("Radius is too small for these end points.");
        double sweep = 2 * std::asin(std::min(d / (2 * std::fabs(*rho)), 1.0));
        if (*rho < 0) sweep = kTwoPi - sweep;  // the major arc
        addBulgeArc(editor, start, end, std::tan(sweep / 4));
    }
}

Task<void> continuation(Editor& editor) {
    const auto from = lastCurveEnd(editor.doc());
    if (!from) throw CommandError::invalid("No line or arc to continue.");
    const Vec2 p0 = from->point, t = from->direction;
    Preview tangentArc = [p0, t](Vec2 c) {
        std::vector<Geometry> out;
        if (const auto arc = fromBulge(p0, c, CommandHelpers::bulge(p0, t, c))) out.push_back(Geometry(*arc));
        return out;
    };
    const Vec2 end = co_await editor.requirePoint("Specify end point of arc", p0, std::move(tangentArc));
    addBulgeArc(editor, p0, end, CommandHelpers::bulge(p0, t, end));
}

}  // namespace

Task<void> arc(Editor& editor) {
    InputRequest first;
    first.message = "Specify start point of arc (Enter to continue from last line/arc)";
    first.kinds = {Kind::point, Kind::keyword};
    first.keywords = {"Center"};
    first.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(first));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const std::string* keyword = answer.asKeyword()) {
        if (*keyword != "Center") co_return;
        const Vec2 center = co_await editor.requirePoint("Specify center point of arc", std::nullopt, nullptr);
        const Vec2 start = co_await editor.requirePoint("Specify start point of arc", center, nullptr);
        co_await addCenterThen(editor, center, start);
        co_return;
    }
    const Vec2* startPoint = answer.asPoint();
    if (!startPoint) {
        co_await continuation(editor);  // Enter, a number, text or a selection
        co_return;
    }
    const Vec2 start = *startPoint;
    Task<Editor::PointAnswer> secondPrompt = editor.getPoint("Specify second point of arc", start, {"Center", "End"}, nullptr);
    const Editor::PointAnswer second = co_await std::move(secondPrompt);
    if (const auto p = second.point()) {
        co_await threePoints(editor, start, *p);
        co_return;
    }
    const std::string* keyword = second.keyword();
    if (keyword && *keyword == "Center") {
        const Vec2 center = co_await editor.requirePoint("Specify center point of arc", start, nullptr);
        co_await addCenterThen(editor, center, start);
    } else if (keyword && *keyword == "End") {
        co_await startEnd(editor, start);
    }
}

}  // namespace zorva::DrawCommands
