#pragma once
// The drawing commands: the command groups that put lines, polylines,
// circles, arcs and the other drafting curves into a drawing, and the small
// pure constructions their bodies share (the end of the last curve, the
// centre of a tangent-tangent-radius circle, rectangle and polygon outlines,
// rubber-band previews).
//
// Bodies live in Draw*.cpp by subject; this header is the group table and
// the helpers other command sets may call.

#include "engine/Commands/CommandDef.h"
#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zorva {

class Editor;
struct Geometry;
struct ZorvaDocument;

namespace DrawCommands {

// ---- command groups (each call builds a fresh list) ----

// LINE, XLINE, RAY, PLINE, RECTANG, POLYGON.
std::vector<CommandDef> basic();
// CIRCLE, ARC, ELLIPSE, SPLINE, POINT, DONUT, REVCLOUD.
std::vector<CommandDef> curves();
// HATCH, BOUNDARY, REGION, WIPEOUT, TABLE.
std::vector<CommandDef> fills();
// BOX, CONE, SPHERE.
std::vector<CommandDef> solids();
// basic, curves, fills, solids, then CYLINDER, EXTRUDE and REVOLVE: the
// order in which the drawing commands reach the registry.
std::vector<CommandDef> all();

// ---- command bodies ----

Task<void> line(Editor& editor);
Task<void> pline(Editor& editor);
Task<void> xline(Editor& editor);
Task<void> ray(Editor& editor);
Task<void> rectang(Editor& editor);
Task<void> polygon(Editor& editor);
Task<void> point(Editor& editor);
Task<void> donut(Editor& editor);
Task<void> ellipse(Editor& editor);
Task<void> spline(Editor& editor);

// A remembered answer: the drawing variable read as a finite decimal number,
// else the fallback.
double rememberedNumber(const ZorvaDocument& doc, std::string_view name, double fallback);
Task<void> circle(Editor& editor);
Task<void> arc(Editor& editor);

// ---- the end of the last curve ----

struct CurveEnd {
    Vec2 point;
    Vec2 direction;  // unit tangent leaving the curve's end; (0, 0) for a zero-length line

    friend bool operator==(const CurveEnd&, const CurveEnd&) = default;
};

// The end of the newest line, arc or open polyline of two or more vertices,
// searching from the last entity backwards; other kinds and closed
// polylines are passed over. Nothing when no entity qualifies.
std::optional<CurveEnd> lastCurveEnd(const ZorvaDocument& doc);

// ---- constructions ----

// The plain curve model of the tangent-tangent-radius construction: the
// unbounded line through a line's two points, or a full circle.
struct Curve {
    std::variant<LineGeom, CircleGeom> value;

    static Curve line(Vec2 a, Vec2 b) { return {LineGeom{a, b}}; }
    static Curve circle(Vec2 center, double radius) { return {CircleGeom{center, radius}}; }

    friend bool operator==(const Curve&, const Curve&) = default;
};

// The copies of a curve at distance d: a circle's outer copy, then its inner
// one unless that has (almost) no radius; a line's copy to the left of a→b,
// then the one to the right (a zero-length line gives itself twice).
std::vector<Curve> offsets(const Curve& curve, double d);

// Where two curves meet, lines unbounded: 0, 1 or 2 points in a fixed order
// (for two points, the one left of the line of centres or ahead along the
// line first). Parallel lines never meet, even when they coincide.
std::vector<Vec2> intersect(const Curve& first, const Curve& second);

// The centre of the circle of radius r touching both objects (lines as
// unbounded lines, circles, arcs as their whole circles) whose touching
// points lie nearest to the two picks: the offsets of the two objects at r
// are intersected and each meeting point is scored by the distances of its
// touching points from the picks. Among equal scores the first found wins,
// so the choice between mirror-image circles is stable. The radius is not
// bounded; nothing for other kinds, for r not above 0, or when no such
// circle exists.
std::optional<Vec2> ttrCenter(const Geometry& first, const Geometry& second, Vec2 pick1, Vec2 pick2, double radius);

// Asks for a direction: a typed angle in degrees, or a point seen from the
// relative-zero lock, else the last point, else the origin. A unit vector,
// or nothing for Enter, a keyword, text or a selection; cancel throws.
Task<std::optional<Vec2>> tangentInput(Editor& editor, std::string message);

// ---- outlines ----

// The closed rectangle on two opposite corners with its own x axis at
// `rotation` (radians), running counter-clockwise. Quarter-circle fillets of
// radius `fillet` when they fit, else chamfers of (first, second) distance
// when they fit, else plain corners; every vertex has the given width.
PolylineGeom rectangle(Vec2 first, Vec2 opposite, double rotation, double fillet, std::pair<double, double> chamfer,
                       double width);

// The regular polygon of `sides` sides on the edge a-b, lying to the right
// of a→b: its vertices counter-clockwise starting with b, then a. Nothing
// when the edge is shorter than 1e-9 or the count is above 1024; empty for
// fewer than one side.
std::optional<std::vector<Vec2>> polygonOnEdge(int sides, Vec2 a, Vec2 b);

using Preview = std::function<std::vector<Geometry>(Vec2)>;

// One line from `from` to the cursor.
Preview linePreview(Vec2 from);
// One arc about `center` from `start` (radians) to the cursor's direction.
Preview arcSweepPreview(Vec2 center, double radius, double start);

}  // namespace DrawCommands
}  // namespace zorva
