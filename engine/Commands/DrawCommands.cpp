// The drawing command table and the queries its bodies share.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva::DrawCommands {

namespace {

// Every drawing command is one undo step under the "Draw" category.
CommandDef row(std::string name, std::vector<std::string> aliases, std::string summary, CommandBody body) {
    return CommandDef(std::move(name), std::move(aliases), "Draw", std::move(summary), true, std::move(body));
}

// A row whose body has not been built yet.
CommandDef pending(std::string name, std::vector<std::string> aliases, std::string summary) {
    CommandBody body = notAvailableYet(name);
    return row(std::move(name), std::move(aliases), std::move(summary), std::move(body));
}

// The three modelling commands that are registered with the drawing group.
std::vector<CommandDef> modelling() {
    return {
        pending("CYLINDER", {"CYL"},
                "Creates a 3D solid cylinder: centre, 3P, 2P or Elliptical base; height, 2Point or Axis endpoint."),
        pending("EXTRUDE", {"EXT"},
                "Extrudes closed 2D objects into 3D solids: height, Direction (oblique), Path, Taper angle, Both "
                "sides (symmetric)."),
        pending("REVOLVE", {"REV"},
                "Revolves closed 2D objects about an axis into 3D solids (associative: the solid regenerates when "
                "the profile is edited; DELOBJ 1 deletes profiles)."),
    };
}

// The curve a tangent circle touches: a line as its unbounded line, a circle,
// an arc as its whole circle.
std::optional<Curve> ttrCurveOf(const Geometry& g) {
    if (const auto* l = g.as<LineGeom>()) return Curve::line(l->a, l->b);
    if (const auto* c = g.as<CircleGeom>()) return Curve::circle(c->center, c->radius);
    if (const auto* a = g.as<ArcGeom>()) return Curve::circle(a->center, a->radius);
    return std::nullopt;
}

std::vector<Vec2> meetLineCircle(const LineGeom& line, const CircleGeom& circle) {
    const Vec2 u = (line.b - line.a).normalized();
    if (u.x == 0 && u.y == 0) return {};
    const Vec2 foot = line.a + u * (circle.center - line.a).dot(u);
    const Vec2 across = foot - circle.center;
    const double e = circle.radius * circle.radius - across.dot(across);
    if (e < -1e-9) return {};
    const double half = std::sqrt(std::max(e, 0.0));
    if (half < 1e-12) return {foot};
    return {foot + u * half, foot - u * half};
}

// Where a tangent circle about `center` touches the curve: the foot on a
// line, the point of a circle towards the centre (the circle's own centre
// when the two coincide).
Vec2 ttrTouchPoint(const Curve& curve, Vec2 center) {
    if (const auto* c = std::get_if<CircleGeom>(&curve.value))
        return c->center + (center - c->center).normalized() * c->radius;
    const auto& l = std::get<LineGeom>(curve.value);
    const Vec2 d = l.b - l.a;
    const double dd = d.dot(d);
    if (dd < 1e-12) return l.a;
    return l.a + d * ((center - l.a).dot(d) / dd);
}

}  // namespace

std::vector<CommandDef> basic() {
    return {
        row("LINE", {"L"}, "Draws straight line segments.", line),
        row("XLINE", {"XL"},
            "Draws infinite construction lines: through two points, Horizontal, Vertical, at an Angle (or "
            "relative to a Reference line), Bisecting an angle, or Offset from a line.",
            xline),
        row("RAY", {}, "Draws semi-infinite construction lines from a start point through each given point.", ray),
        row("PLINE", {"PL"}, "Draws a 2D polyline of line and arc segments.", pline),
        row("RECTANG", {"REC", "RECTANGLE"}, "Draws a rectangular polyline (optionally filleted or chamfered).",
            rectang),
        row("POLYGON", {"POL"}, "Draws an equilateral closed polyline.", polygon),
    };
}

std::vector<CommandDef> curves() {
    return {
        row("CIRCLE", {"C"},
            "Draws a circle (center/radius, diameter, 2P, 3P, tangent-tangent-radius, tangent-tangent-tangent).",
            circle),
        row("ARC", {"A"}, "Draws an arc (3 points, start-center-end, start-end-radius, center-start-angle, continue).",
            arc),
        row("ELLIPSE", {"EL"}, "Draws an ellipse or elliptical arc.", ellipse),
        row("SPLINE", {"SPL"},
            "Draws a smooth curve through fit points, or by control vertices (Method CV, Degree 1-5).", spline),
        row("POINT", {"PO"}, "Creates point objects (style: PDMODE/PDSIZE).", point),
        row("DONUT", {"DO", "DOUGHNUT"}, "Draws filled rings or solid dots.", donut),
        pending("REVCLOUD", {},
                "Draws a revision cloud: polygonal, rectangular, freehand, from an object or enclosing objects "
                "(attached: it moves with them); tagged with the current revision."),
    };
}

std::vector<CommandDef> fills() {
    return {
        pending("HATCH", {"H", "BHATCH", "BH"},
                "Fills an enclosed area or selected objects with a hatch pattern or solid fill."),
        pending("BOUNDARY", {"BO", "BPOLY"}, "Creates closed polylines from the area enclosed around a picked point."),
        pending("REGION", {"REG"}, "Converts closed chains of lines/arcs into closed polylines (regions)."),
        pending("WIPEOUT", {}, "Creates a masking area (solid background fill) that covers objects beneath."),
        pending("TABLE", {"TB"}, "Inserts an empty table."),
    };
}

std::vector<CommandDef> solids() {
    return {
        pending("BOX", {}, "Creates a 3D solid box (on the face under the first corner when DUCS is on)."),
        pending("CONE", {}, "Creates a 3D solid cone or frustum."),
        pending("SPHERE", {}, "Creates a 3D solid sphere."),
    };
}

std::vector<CommandDef> all() {
    std::vector<CommandDef> out;
    for (auto group : {basic, curves, fills, solids, modelling})
        for (auto& def : group()) out.push_back(std::move(def));
    return out;
}

double rememberedNumber(const ZorvaDocument& doc, std::string_view name, double fallback) {
    const auto text = doc.variable(std::string(name));
    const auto value = text ? InputParser::readDecimal(*text) : std::nullopt;
    return value && std::isfinite(*value) ? *value : fallback;
}

std::optional<CurveEnd> lastCurveEnd(const ZorvaDocument& doc) {
    for (std::size_t i = doc.entities.size(); i-- > 0;) {
        const Geometry& g = doc.entities[i].geometry;
        if (const auto* l = g.as<LineGeom>()) return CurveEnd{l->b, (l->b - l->a).normalized()};
        if (const auto* a = g.as<ArcGeom>())
            return CurveEnd{a->center + Vec2::polar(a->radius, a->end), Vec2::polar(1, a->end + kPi / 2)};
        if (const auto* p = g.as<PolylineGeom>(); p && !p->closed && p->vertices.size() >= 2) {
            const PolyVertex& before = p->vertices[p->vertices.size() - 2];
            const Vec2 end = p->vertices.back().p;
            return CurveEnd{end, CommandHelpers::endTangent(before.p, end, before.bulge)};
        }
    }
    return std::nullopt;
}

std::vector<Curve> offsets(const Curve& curve, double d) {
    if (const auto* c = std::get_if<CircleGeom>(&curve.value)) {
        std::vector<Curve> out{Curve::circle(c->center, c->radius + d)};
        if (const double inner = std::abs(c->radius - d); inner > 1e-9) out.push_back(Curve::circle(c->center, inner));
        return out;
    }
    const auto& l = std::get<LineGeom>(curve.value);
    const Vec2 shift = (l.b - l.a).normalized().perp() * d;
    return {Curve::line(l.a + shift, l.b + shift), Curve::line(l.a - shift, l.b - shift)};
}

std::vector<Vec2> intersect(const Curve& first, const Curve& second) {
    const auto* c1 = std::get_if<CircleGeom>(&first.value);
    const auto* c2 = std::get_if<CircleGeom>(&second.value);
    if (c1 && c2) {
        const Vec2 along = c2->center - c1->center;
        const double D = along.length(), r1 = c1->radius, r2 = c2->radius;
        if (!(D > 1e-12) || D > r1 + r2 + 1e-9 || D < std::abs(r1 - r2) - 1e-9) return {};
        const double a = (D * D + r1 * r1 - r2 * r2) / (2 * D);
        const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
        const Vec2 base = c1->center + along * (a / D);
        if (h < 1e-12) return {base};
        const Vec2 n = along.normalized().perp();
        return {base + n * h, base - n * h};
    }
    if (c1) return meetLineCircle(std::get<LineGeom>(second.value), *c1);
    if (c2) return meetLineCircle(std::get<LineGeom>(first.value), *c2);
    const auto& l1 = std::get<LineGeom>(first.value);
    const auto& l2 = std::get<LineGeom>(second.value);
    const Vec2 d1 = l1.b - l1.a, d2 = l2.b - l2.a;
    const double den = d1.cross(d2);
    if (std::abs(den) < 1e-12) return {};
    const double t = (l2.a - l1.a).cross(d2) / den;
    return {l1.a + d1 * t};
}

std::optional<Vec2> ttrCenter(const Geometry& first, const Geometry& second, Vec2 pick1, Vec2 pick2, double radius) {
    const auto c1 = ttrCurveOf(first), c2 = ttrCurveOf(second);
    if (!c1 || !c2 || !(radius > 0)) return std::nullopt;
    std::optional<Vec2> chosen;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const Curve& o1 : offsets(*c1, radius))
        for (const Curve& o2 : offsets(*c2, radius))
            for (const Vec2 u : intersect(o1, o2)) {
                const double score = ttrTouchPoint(*c2, u).distance(pick2) + ttrTouchPoint(*c1, u).distance(pick1);
                // Strictly smaller: the first of equal scores stays, and an
                // infinite or NaN score never wins.
                if (score < bestScore) {
                    bestScore = score;
                    chosen = u;
                }
            }
    return chosen;
}

Task<std::optional<Vec2>> tangentInput(Editor& editor, std::string message) {
    const std::optional<Vec2> reference = editor.lastPoint();
    InputRequest request;
    request.message = std::move(message);
    request.kinds = {InputRequest::Kind::angle, InputRequest::Kind::point};
    request.base = reference;
    request.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(request));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* degrees = answer.asNumber()) co_return Vec2::polar(1, *degrees * kPi / 180);
    if (const Vec2* p = answer.asPoint()) {
        // The answer itself became the last point, so the reference is the
        // one read before asking.
        const Vec2 from = reference.value_or(Vec2{});
        co_return Vec2::polar(1, (*p - from).angle());
    }
    co_return std::nullopt;
}

Preview linePreview(Vec2 from) {
    return [from](Vec2 cursor) { return std::vector<Geometry>{Geometry(LineGeom{from, cursor})}; };
}

Preview arcSweepPreview(Vec2 center, double radius, double start) {
    return [center, radius, start](Vec2 cursor) {
        return std::vector<Geometry>{Geometry(ArcGeom{center, radius, start, (cursor - center).angle()})};
    };
}

}  // namespace zorva::DrawCommands
