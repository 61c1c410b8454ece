#pragma once
// Constructions of the drafting aids: closed-form points, lines, circles,
// arcs, ellipses and point sets built from picked points and objects; the
// numeric solver for circles tangent to points, lines and circles; and the
// curve cutting tools (split, gaps, clip), polyline conversion and welding.
//
// Every function is pure. Degenerate input (parallel lines, coincident
// points, radii that cannot be met, singular systems) gives nothing or an
// empty list; nothing here throws or prints, and the commands word the
// failure. Ellipses built here are full ellipses (start 0, end 2π).

#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace Construct {

// ---- closed-form constructions ---------------------------------------------

// Which common tangents of two circles: `outer` do not cross the line of
// centres, `inner` cross it between the circles.
enum class TangentKind { outer, inner };

// A ray: a point and a unit direction.
struct Bisector {
    Vec2 origin;
    Vec2 dir;

    friend bool operator==(const Bisector&, const Bisector&) = default;
};

// Constructions that list points refuse to list more than this many, so that
// a mistyped count cannot exhaust memory.
inline constexpr long long kMaxPoints = 1'000'000;

// The foot of the perpendicular from p on the line through a and b; a when a
// and b coincide.
Vec2 foot(Vec2 p, Vec2 a, Vec2 b);

// The bisector through the crossing of two infinite lines. Of the four
// half-line directions, the one pointing most towards `toward` (or along the
// first line when no toward point is given). Nothing for parallel lines.
std::optional<Bisector> bisector(const LineGeom& l1, const LineGeom& l2, std::optional<Vec2> toward = std::nullopt);

// The two points where tangents from p touch the circle, counter-clockwise one
// first as seen from the centre; empty when p is on or inside the circle.
std::vector<Vec2> tangentPoints(Vec2 from, Vec2 center, double radius);

// The common tangent segments of two circles, each from its touch point on
// the first circle to its touch point on the second. Empty when the circles
// are too close for that kind (or a radius is negative).
std::vector<LineGeom> commonTangents(Vec2 c1, double r1, Vec2 c2, double r2, TangentKind kind);

// The circle inscribed in the triangle of three infinite lines.
std::optional<CircleGeom> incircle(const LineGeom& l1, const LineGeom& l2, const LineGeom& l3);

// The circle of the given radius through p1 and p2 whose centre lies nearer
// to `side`.
std::optional<CircleGeom> circle2PR(Vec2 p1, Vec2 p2, double radius, Vec2 side);

// The arc from p1 to p2 whose sagitta is |height|; a positive height puts the
// arc on the left of p1→p2.
std::optional<ArcGeom> arcByHeight(Vec2 p1, Vec2 p2, double height);

// The arc with chord p1→p2 and arc length `length`, on the left of the chord
// direction when `left`. The length must exceed the chord and stay below a
// million half turns.
std::optional<ArcGeom> arcByLength(Vec2 p1, Vec2 p2, double length, bool left);

// The arc from p1 to p2 with a polyline bulge, stored counter-clockwise (a
// negative bulge starts it at p2). A zero bulge has no arc: the radius comes
// out infinite, so callers pass bulges away from 0.
ArcGeom arcFromBulge(Vec2 p1, Vec2 p2, double bulge);

// The ellipse with foci f1, f2 through p.
std::optional<EllipseGeom> ellipseFoci(Vec2 f1, Vec2 f2, Vec2 through);

// The ellipse A·x² + B·x·y + C·y² = 1 in coordinates relative to `center`;
// nothing for other conics.
std::optional<EllipseGeom> conicToEllipse(double A, double B, double C, Vec2 center);

// The ellipse about `center` through exactly three points.
std::optional<EllipseGeom> ellipseCenter3(Vec2 center, const std::vector<Vec2>& points);

// The ellipse through exactly four points whose axes are turned by `rotation`.
std::optional<EllipseGeom> ellipse4(const std::vector<Vec2>& points, double rotation);

// The corners of the regular polygon with `sides` sides whose extent across
// p1→p2 is fixed: p1 is the midpoint of the side from corner 0 to corner 1;
// p2 is the midpoint of the opposite side (even counts) or the opposite
// corner (odd counts).
std::optional<std::vector<Vec2>> polygonSideSide(int sides, Vec2 p1, Vec2 p2);

// `count` evenly spaced points from a to b, both ends included; one point is
// the midpoint. Empty for a count below 1 or above kMaxPoints.
std::vector<Vec2> pointsOnLine(Vec2 a, Vec2 b, int count);

// A grid of points turned by `angle` about the origin point, row by row.
// Empty for fewer than one column or row, or more than kMaxPoints points.
std::vector<Vec2> lattice(Vec2 origin, int columns, int rows, double dx, double dy, double angle);

// ---- tangent circles ----------------------------------------------------------

// One object a tangent circle must touch.
struct TangentItem {
    // The circle passes through p.
    struct Point {
        Vec2 p;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // The circle touches the infinite line through a and b.
    struct Line {
        Vec2 a;
        Vec2 b;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // The circle touches the circle of centre c and radius R.
    struct Circle {
        Vec2 c;
        double radius = 0;
        friend bool operator==(const Circle&, const Circle&) = default;
    };

    std::variant<Point, Line, Circle> value;

    static TangentItem point(Vec2 p) { return {Point{p}}; }
    static TangentItem line(Vec2 a, Vec2 b) { return {Line{a, b}}; }
    static TangentItem circle(Vec2 c, double radius) { return {Circle{c, radius}}; }

    friend bool operator==(const TangentItem&, const TangentItem&) = default;
};

// Every distinct circle touching the items: three items without a radius, or
// two items with one. Any other count, and inputs without a solution, give
// an empty list.
std::vector<CircleGeom> apollonius(const std::vector<TangentItem>& items, std::optional<double> radius);

// The candidate whose contact points lie nearest to the picks (parallel to
// the items; an item without a pick does not count); nothing without
// candidates, the first of equally good ones.
std::optional<CircleGeom> best(const std::vector<CircleGeom>& candidates, const std::vector<TangentItem>& items,
                               const std::vector<std::optional<Vec2>>& picks);

// Where the circle meets the item: the point itself, the foot on the line, or
// the nearer side of the given circle.
Vec2 touchPoint(const CircleGeom& circle, const TangentItem& item);

// ---- splitting, gaps, clipping, polyline conversion, welding --------------

// The polyline equivalent of a curve.
struct PolylineVertices {
    std::vector<PolyVertex> vertices;
    bool closed = false;

    friend bool operator==(const PolylineVertices&, const PolylineVertices&) = default;
};

// The curve cut at its points nearest to the given points, as pieces of its
// own kind. A closed curve cut once opens there (circles and full ellipses
// need two cuts). No cut that applies: [g].
std::vector<Geometry> split(const Geometry& g, const std::vector<Vec2>& at);

// The curve with gaps of `width` (arc length) centred at its points nearest
// to the given points; overlapping gaps merge. May be empty when the gaps
// cover the curve; [g] for a width not above 0 or a geometry without a path.
std::vector<Geometry> gaps(const Geometry& g, const std::vector<Vec2>& at, double width);

// The parts of g inside (or outside) the polygon, in curve order; [g] for a
// polygon of fewer than 3 points. The document supplies blocks for inserts.
std::vector<Geometry> clip(const Geometry& g, const std::vector<Vec2>& polygon, bool keepInside,
                           const ZorvaDocument* doc = nullptr);

// Lines, arcs, circles and polylines exactly; ellipses and splines sampled
// until no chord strays more than `tolerance` from the curve. Nothing for
// kinds that are no curves.
std::optional<PolylineVertices> polylineVertices(const Geometry& g, double tolerance,
                                                 const ZorvaDocument* doc = nullptr);

// Open curves whose ends meet within `tol` (in x and in y separately) joined
// into polylines; closed curves, non-curves and curves that meet nothing
// come back unchanged, after the joined chains. `sampling` is the tolerance
// for ellipses and splines.
std::vector<Geometry> weld(const std::vector<Geometry>& geometries, double tol, double sampling,
                           const ZorvaDocument* doc = nullptr);
// The same, also telling for each result the inputs it was made from (input
// indices in the order the chain took them in; an input that welded to
// nothing stands alone).
std::vector<Geometry> weld(const std::vector<Geometry>& geometries, double tol, double sampling,
                           const ZorvaDocument* doc, std::vector<std::vector<std::size_t>>* sources);

// The degree-3 fit-point spline through the polyline's vertex points (bulges
// ignored); nothing for fewer than 2 vertices.
std::optional<SplineGeom> splineFromPolyline(const PolylineGeom& polyline);

}  // namespace Construct
}  // namespace zorva
