#pragma once
// Walls are straight or circular arcs, so a wall following a free curve is a
// chain of them: a polyline whose bulges describe straight and arc segments,
// each within a distance tolerance of the curve, no arc turning more than a
// given angle. The wall commands turn such a chain into walls.

#include "engine/Model/CurveRecords.h"

#include <optional>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace CurveWalls {

// The bulge of the arc from a through m to b; 0 for collinear points.
double bulge(Vec2 a, Vec2 m, Vec2 b);
// Straight and arc segments through the points, each within the tolerance
// of the points it covers, none turning more than maxSweep (radians).
std::vector<PolyVertex> fitArcs(const std::vector<Vec2>& points, double tolerance, double maxSweep);
// The chain of an ellipse or spline (arcs of at most a quarter turn);
// none for other geometry or a curve that tessellates to no run.
std::optional<std::vector<PolyVertex>> chain(const Geometry& geometry, const ZorvaDocument& doc, double tolerance);

}  // namespace CurveWalls
}  // namespace zorva
