#pragma once
// RG: small plane helpers over point lists, shared by the element geometry,
// the plan symbols, the annotation renderers and the exporters. All are pure and never fail: input
// they cannot use gives an empty or unchanged answer.

#include "engine/Math/Vector.h"

#include <utility>
#include <vector>

namespace zorva {

namespace RG {

// Exactly n points centre + r·(cos t, sin t), t = 2πj/n, counter-clockwise
// from angle 0, without a closing repeat. n <= 0 takes the chord count of a
// full turn of that radius (1 for a radius of 1e-9 or less).
std::vector<Vec2> circle(Vec2 center, double radius, int segments = 0);

// Drops every point whose x and y both lie within tol of the previous kept
// point; when closed and at least 2 points are left, also a last point within
// tol of the first. The rest keep their order.
std::vector<Vec2> dedupe(const std::vector<Vec2>& points, bool closed, double tol);

// The closed loop grown (d > 0) or shrunk (d < 0) by mitred corners,
// counter-clockwise, one point per vertex of the cleaned loop. A corner whose
// edges are parallel, or whose mitre would reach 6·|d| or farther, moves by d
// along the bisector of its edge normals instead. Fewer than 3 points after
// cleaning, or d = 0, give the cleaned loop.
std::vector<Vec2> offsetPolygon(const std::vector<Vec2>& loop, double d);

// The pieces of an open point list inside the region of the loops (even-odd
// over loops of 3 points or more), each of at least 2 points.
std::vector<std::vector<Vec2>> clipPolyline(const std::vector<Vec2>& points,
                                            const std::vector<std::vector<Vec2>>& loops);

// The part of the polygon where normal·p <= c (Sutherland-Hodgman), points
// closer than 1e-9 merged; none for fewer than 3 points in or out.
std::vector<Vec2> clipHalfPlane(const std::vector<Vec2>& polygon, Vec2 normal, double c);

// The pieces of the segment inside the loops (even-odd), as (start, end) pairs
// along it; none for a segment shorter than 1e-9.
std::vector<std::pair<Vec2, Vec2>> clipSegment(Vec2 start, Vec2 end, const std::vector<std::vector<Vec2>>& loops);

// Monotone chain; counter-clockwise, points on hull edges dropped. Fewer than
// 3 points come back sorted by x, then y.
std::vector<Vec2> convexHull(const std::vector<Vec2>& points);

// Whether a closed polygon (no repeated closing point needed) turns one way
// only and once around.
bool isConvex(const std::vector<Vec2>& polygon);

// The arrowhead triangle: tip, B + (size/6)·q, B - (size/6)·q with u the unit
// direction, B = tip - size·u and q = (-u.y, u.x).
std::vector<Vec2> triangleArrow(Vec2 tip, Vec2 dir, double size);

// Even-odd membership over every loop of 3 points or more.
bool insideLoops(Vec2 point, const std::vector<std::vector<Vec2>>& loops);

}  // namespace RG

// Here because element geometry below the plan representation offsets paths too.
namespace PlanRepresentation {
// An open polyline offset by d (positive to the left of travel), square ends,
// one point per kept input point; inner corners mitred unless parallel or the
// mitre lies 6·|d| or farther, then moved along the incoming segment's normal.
std::vector<Vec2> offsetPolyline(const std::vector<Vec2>& points, double d);
}  // namespace PlanRepresentation

}  // namespace zorva
