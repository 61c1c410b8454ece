#pragma once
// The plane geometry toolkit: tessellation, bounds, lengths, areas, distances,
// transforms, hit tests and grips of drafting geometry.
//
// Every curve becomes point runs under one chord rule (`chordTolerance`), and
// whatever has no exact formula is measured, bounded and hit-tested on those
// runs, so drawing, picking and measuring agree. Nothing here throws or
// prints: input that cannot be handled gives an empty or degenerate answer.
// A document is optional wherever it appears (null: none); it supplies
// blocks for inserts and styles for texts and dimensions.

#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <optional>
#include <vector>

namespace zorva {

struct Geometry;
struct TextGeom;
struct HatchGeom;
struct SolidGeom;
struct ZorvaDocument;

// An ordered list of points; a closed run repeats its first point at the end.
using PointRun = std::vector<Vec2>;

// One usable boundary loop of a hatch.
struct HatchRegion {
    double area = 0;  // never negative
    Vec2 centroid;
    bool hole = false;  // inside an odd number of the other loops

    friend bool operator==(const HatchRegion&, const HatchRegion&) = default;
};

namespace GeometryOps {

// ---- tessellation ------------------------------------------------------------

// The largest distance, in drawing units, between an arc and the chord that
// replaces it. Read by every sampler; set once at start-up if at all.
extern double chordTolerance;

// Chords for an arc of this radius and sweep (sign ignored): 1 for a radius
// not above 1e-9, otherwise 4 to 720. A NaN sweep gets 4.
int segments(double radius, double sweep);
// chords + 1 points from the start angle to start + sweep.
std::vector<Vec2> arcPoints(Vec2 center, double radius, double start, double sweep);

// bulgeArc, the arc a bulge stands for: engine/Model/CurveRecords.h.

std::vector<Vec2> ellipsePoints(const EllipseGeom& ellipse);
// Bulges above 1e-9 in magnitude become arcs; a closed run ends on its start.
// A polyline whose arcs would need more than 10 million points gives [].
std::vector<Vec2> polylinePoints(const std::vector<PolyVertex>& vertices, bool closed);
std::vector<Vec2> polylinePoints(const PolylineGeom& polyline);
// Control-point splines by de Boor; fewer than 2 control points fall back to
// the fit-point curve. Sample counts beyond what memory allows give [].
std::vector<Vec2> splinePoints(const SplineGeom& spline, int samplesPerSpan);
// A rational B-spline point of degree p. Weights are used only when there is
// exactly one per control point. A degree outside 0 … controls − 1 is clamped
// into that range; knots too few for it give the first control point, and no
// control points give (0, 0).
Vec2 deBoor(double t, int p, const std::vector<double>& knots, const std::vector<Vec2>& ctrl,
            const std::vector<double>& w);
// The uniform Catmull-Rom curve through the points, `samples` per segment.
std::vector<Vec2> catmullRom(const std::vector<Vec2>& points, bool closed, int samples);

// Bottom-left, bottom-right, top-right, top-left of the text's box (not closed).
std::vector<Vec2> textBoxCorners(const TextGeom& text, double widthFactor);
// The plan outline of a solid.
std::vector<Vec2> solidFootprint(const SolidGeom& solid);

// The geometry as point runs. Inserts expand through the document's blocks,
// at most 8 levels deep (callers pass depth 0).
std::vector<PointRun> tessellate(const Geometry& geometry, const ZorvaDocument* doc = nullptr, int depth = 0);

// ---- bounds, lengths, areas, centroids ---------------------------------------

// Circles exactly, dimensions by their definition points, everything else by
// its sample points. A geometry without points gives the empty box.
BBox2 bounds(const Geometry& geometry, const ZorvaDocument* doc = nullptr);
// The document's extents: entities on visible, thawed layers (and on layers
// the table does not hold), construction lines by their base point only, and
// building elements by their plan drawing when asked for.
BBox2 bounds(const ZorvaDocument& doc, bool includeElements);
// (min.x, min.y), (max.x, min.y), (max.x, max.y), (min.x, max.y).
std::vector<Vec2> corners(const BBox2& box);

double length(const Geometry& geometry, const ZorvaDocument* doc = nullptr);
// False when a point, radius, angle, bulge, width, knot or weight of a curve
// (point, line, circle, arc, ellipse, polyline, spline) is not a finite
// number; other kinds count as finite. Edits check their results with it, so
// a NaN or an infinity never reaches the drawing.
bool isFinite(const Geometry& geometry);
double polylineLength(const PolylineGeom& polyline);
// Ramanujan's formula for a full ellipse, Simpson's rule for an arc.
double ellipseLength(const EllipseGeom& ellipse);
// Positive counter-clockwise; the closing edge is always included.
double signedArea(const std::vector<Vec2>& loop);
// The circle through three points; nothing when twice their signed
// triangle area is 1e-12 or less in size.
std::optional<CircleGeom> circleFrom3(Vec2 p1, Vec2 p2, Vec2 p3);
// The loop is read as closed; bulge segments add or remove their circular segment.
double signedArea(const std::vector<PolyVertex>& loop);
// Nothing for kinds that enclose no area (open curves, arcs, texts...).
std::optional<double> area(const Geometry& geometry, const ZorvaDocument* doc = nullptr);
// The polygon centroid, or the mean of the points for a degenerate loop.
Vec2 centroid(const std::vector<Vec2>& loop);
Vec2 regionCentroid(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes);
// The centroid of the runs as wires; nothing without points.
std::optional<Vec2> curveCentroid(const std::vector<PointRun>& runs);
std::vector<HatchRegion> hatchRegions(const HatchGeom& hatch);
std::optional<Vec2> centroid(const Geometry& geometry, const ZorvaDocument* doc = nullptr);

// ---- distances, hit tests, intersections -------------------------------------

// Plus infinity for a geometry with nothing to measure.
double distance(Vec2 point, const Geometry& geometry, const ZorvaDocument* doc = nullptr);
// To a point run: infinity when empty, the point's distance for one point.
double distance(Vec2 point, const std::vector<Vec2>& run);
// A segment shorter than √1e-9 counts as its first point.
double distance(Vec2 point, Vec2 segA, Vec2 segB);
Vec2 closestOnSegment(Vec2 point, Vec2 segA, Vec2 segB);
// Even-odd rule without tolerance: for the square (0,0)-(10,10) the bottom and
// left edges are inside, the top and right edges outside.
bool pointInPolygon(Vec2 point, const std::vector<Vec2>& loop);
// The crossing-window test: any sample point in the closed box, or any sample
// segment meeting a box edge.
bool crosses(const Geometry& geometry, const BBox2& box, const ZorvaDocument* doc = nullptr);
bool segmentIntersectsBox(Vec2 a, Vec2 b, const BBox2& box);
// Parallel and collinear pairs give nothing; touching at an end point counts
// (segment parameters from −1e-9 to 1 + 1e-9).
std::optional<Vec2> segmentIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
std::optional<Vec2> lineIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);

// ---- transforms --------------------------------------------------------------

// The geometry of the same kind under the affine map. Mirrored texts stay
// readable and mirrored solids keep their profiles; circles, arcs, texts and
// solids take the uniform factor √|det| under a non-uniform scale.
Geometry transform(const Geometry& geometry, const Transform2D& t);
// The parameter in [0, 2π) of a point on the ellipse.
double ellipseParam(const EllipseGeom& ellipse, Vec2 point);

// ---- grips -------------------------------------------------------------------

// The characteristic points of a geometry, in a fixed order per kind.
std::vector<Vec2> grips(const Geometry& geometry);

}  // namespace GeometryOps
}  // namespace zorva
