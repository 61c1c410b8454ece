// The drawing command table and the queries its bodies share.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/Construct.h"
#include "engine/Model/Entity.h"

#include <cmath>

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

// The line, circle or arc a tangent circle can touch.
std::optional<Construct::TangentItem> tangentItem(const Geometry& g) {
    if (const auto* l = g.as<LineGeom>()) return Construct::TangentItem::line(l->a, l->b);
    if (const auto* c = g.as<CircleGeom>()) return Construct::TangentItem::circle(c->center, c->radius);
    if (const auto* a = g.as<ArcGeom>()) return Construct::TangentItem::circle(a->center, a->radius);
    return std::nullopt;
}

}  // namespace

std::vector<CommandDef> basic() {
    return {
        row("LINE", {"L"}, "Draws straight line segments.", line),
        pending("XLINE", {"XL"},
                "Draws infinite construction lines: through two points, Horizontal, Vertical, at an Angle (or "
                "relative to a Reference line), Bisecting an angle, or Offset from a line."),
        pending("RAY", {}, "Draws semi-infinite construction lines from a start point through each given point."),
        row("PLINE", {"PL"}, "Draws a 2D polyline of line and arc segments.", pline),
        pending("RECTANG", {"REC", "RECTANGLE"}, "Draws a rectangular polyline (optionally filleted or chamfered)."),
        pending("POLYGON", {"POL"}, "Draws an equilateral closed polyline."),
    };
}

std::vector<CommandDef> curves() {
    return {
        row("CIRCLE", {"C"},
            "Draws a circle (center/radius, diameter, 2P, 3P, tangent-tangent-radius, tangent-tangent-tangent).",
            circle),
        row("ARC", {"A"}, "Draws an arc (3 points, start-center-end, start-end-radius, center-start-angle, continue).",
            arc),
        pending("ELLIPSE", {"EL"}, "Draws an ellipse or elliptical arc."),
        pending("SPLINE", {"SPL"}, "Draws a smooth curve through fit points, or by control vertices (Method CV, Degree 1-5)."),
        pending("POINT", {"PO"}, "Creates point objects (style: PDMODE/PDSIZE)."),
        pending("DONUT", {"DO", "DOUGHNUT"}, "Draws filled rings or solid dots."),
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

std::optional<Vec2> ttrCenter(const Geometry& first, const Geometry& second, Vec2 pick1, Vec2 pick2, double radius) {
    const auto item1 = tangentItem(first), item2 = tangentItem(second);
    if (!item1 || !item2 || !(radius > 0) || !std::isfinite(radius)) return std::nullopt;
    const std::vector<Construct::TangentItem> items{*item1, *item2};
    const auto candidates = Construct::apollonius(items, radius);
    const auto chosen = Construct::best(candidates, items, {pick1, pick2});
    if (!chosen) return std::nullopt;
    return chosen->center;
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
