#pragma once
// Plane geometry the drafting commands share: spacing of parallel
// dimensions, centre marks and lines, double lines, stars, rectangles,
// vertex insertion and removal on polylines, arc linearisation and offset
// point chains. Every function is pure and never throws; an edit that cannot
// be made gives no result (an empty optional or list).
//
// Angles are radians. A positive offset moves to the left of the direction
// of travel (the left normal of (x, y) is (-y, x)). A polyline segment i runs
// from vertex i to vertex i+1 (a closed one's last back to vertex 0) and bends
// by the bulge of vertex i, sweeping 4·atan(bulge), counter-clockwise when
// positive.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/CurveRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct Geometry;

namespace DraftGeometry {

// The nearest point of one polyline segment to a pick. `t` is the fraction
// of the length along a straight segment, of the sweep along an arc.
struct SegmentProjection {
    double dist = 0;
    double t = 0;
    Vec2 point;
    friend bool operator==(const SegmentProjection&, const SegmentProjection&) = default;
};

// The unit direction of a linear or aligned dimension's line; none for
// other kinds, fewer than 3 points or coincident measured points.
std::optional<Vec2> dimensionDirection(const DimensionGeom& dimension);
// The dimensions of `others` parallel to the base moved, keeping order and
// count, so their lines lie `spacing` apart outwards from the base's line.
// Only the dimension-line point (points[2]) of a moved dimension changes.
std::vector<DimensionGeom> spaceDimensions(const DimensionGeom& base, const std::vector<DimensionGeom>& others,
                                           double spacing);

// Two crossing arms of length radius + extension each side of the centre,
// along the rotation and across it.
std::array<LineGeom, 2> centerMark(Vec2 center, double radius, double extension, double rotation);
// The line midway between two lines, lengthened by `extension` at both ends;
// none when its ends coincide.
std::optional<LineGeom> centerLine(const LineGeom& first, const LineGeom& second, double extension);

// Two offset polylines of the path (left then right), and for an open path
// with caps, the lines closing the starts and the ends. Justification 0
// centres the pair on the path, 1 puts the left side on it, -1 the right.
std::vector<Geometry> doubleLine(const std::vector<Vec2>& path, double width, double justification, bool closed,
                                 bool caps);
// 2·points vertices alternating outer and inner radius from the start angle,
// without a closing repeat; empty for fewer than 3 points.
std::vector<Vec2> star(Vec2 center, std::int64_t points, double outer, double inner, double angle);
// The box's corners counter-clockwise from the lower left; none for an empty box.
std::optional<std::array<Vec2, 4>> boundingRectangle(const BBox2& box);
// The rectangle with side p1-p2 reaching p3, corners counter-clockwise; none
// when p1 and p2 coincide or p3 lies on their line.
std::optional<std::array<Vec2, 4>> rectangle3P(Vec2 p1, Vec2 p2, Vec2 p3);

// The polyline with every arc segment replaced by chords deviating at most
// `maxDeviation` (0 or less: the usual chord rule); all bulges 0.
PolylineGeom linearize(const PolylineGeom& polyline, double maxDeviation);
// The polyline with one vertex added at the projection of the pick onto the
// nearest segment (an arc split on its curve); none when the projection
// falls on an existing vertex.
std::optional<PolylineGeom> insertVertex(const PolylineGeom& polyline, Vec2 pick);
// The polyline without the vertex nearest the pick; the segment bridging the
// gap is straight. None when an open polyline would drop below 2 vertices or
// a closed one below 3.
std::optional<PolylineGeom> removeVertex(const PolylineGeom& polyline, Vec2 pick);
// One point per input point, offset by `distance` with mitred corners (no
// mitre limit); parallel neighbours move straight sideways.
std::vector<Vec2> offsetChain(const std::vector<Vec2>& points, double distance, bool closed);
SegmentProjection segmentProjection(const PolyVertex& start, Vec2 end, Vec2 pick);

}  // namespace DraftGeometry
}  // namespace zorva
