#pragma once
// Geometry helpers that command bodies share: drafting geometry as polyline
// vertex lists and closed loops, loops as point runs, measuring along runs,
// circles and arcs through three points, bulges, simplifying and offsetting
// polygons, dimension values and the length and area texts of inquiries.
// All are pure and never throw; no result is an absent value.

#include "engine/Geometry/EntityLoops.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/CurveRecords.h"
#include "engine/Model/ProjectInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct Geometry;

namespace CommandHelpers {

// Drafting geometry as vertex lists and closed loops (engine/Geometry/EntityLoops.h).
using EntityLoops::PolylineVertices;
using EntityLoops::arcVertices;
using EntityLoops::polylineVertices;
using EntityLoops::closedLoop;
using EntityLoops::loopPoints;

struct RunPoint {
    Vec2 point;
    Vec2 direction;  // unit vector, or (0, 0) along a zero-length run

    friend bool operator==(const RunPoint&, const RunPoint&) = default;
};

// Length of an open point run (no closing segment).
double polylineLength(const std::vector<Vec2>& run);
// The point `distance` along the run with the direction of its segment;
// before the start the first point, past the end the last point.
RunPoint pointAt(const std::vector<Vec2>& run, double distance);
RunPoint pointAlong(const std::vector<Vec2>& run, double fraction);

// Nothing for collinear points (the plane kernel's).
using GeometryOps::circleFrom3;
// The counter-clockwise arc from p1 through p2 to p3 (its ends exchanged when
// the arc turns clockwise); nothing for collinear points.
std::optional<ArcGeom> arcFrom3(Vec2 p1, Vec2 p2, Vec2 p3);
// The arc, or the arc with its ends exchanged, so that the counter-clockwise
// arc passes through m.
ArcGeom flippedIfNeeded(const ArcGeom& arc, Vec2 s, Vec2 m);

// The bulge of the arc leaving `start` along `tangent` and ending at `end`;
// 0 when the chord or the tangent has no length.
double bulge(Vec2 start, Vec2 tangent, Vec2 end);
// The bulge of the arc through three points; 0 when they are collinear.
double bulge3(Vec2 p1, Vec2 p2, Vec2 p3);
// The unit tangent at b of the segment from a with that bulge.
Vec2 endTangent(Vec2 a, Vec2 b, double bulge);

// The closed loop without repeated and collinear points, never below 3
// points; a point where the outline turns back stays.
std::vector<Vec2> simplify(std::vector<Vec2> loop, double tol);
// Each edge moved outwards by d (inwards when negative) whatever the
// winding; one point per input point, self-intersections kept.
std::vector<Vec2> offsetPolygon(const std::vector<Vec2>& loop, double d);

// The value a dimension measures; angles in degrees.
double dimMeasurement(const DimensionGeom& dimension);

// "2.50 m" or "2.50 ft" for a length in drawing units.
std::string lengthText(double length, Units units);
// "2.50 m²" or "100.00 ft²".
std::string areaText(double area, Units units);
// "Area = 4.00 m², Perimeter = 8.00 m".
std::string areaMessage(double area, double perimeter, Units units);

}  // namespace CommandHelpers
}  // namespace zorva
