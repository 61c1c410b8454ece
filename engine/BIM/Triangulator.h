#pragma once
// Ear-clipping triangulation of plane polygons with holes.
//
// Each hole is bridged into the outer loop (the hole reaching furthest in +x
// first), so one loop runs out along the bridge, once around the hole and
// back; the loop is then clipped ear by ear. Triangles come out
// counter-clockwise whatever the orientation of the input, and their order is
// part of the result: it shows in exported files.
//
// `earClip` keeps, for every corner, whether it is an ear, and after each ear
// re-tests only the two neighbours and the corners whose triangle held the
// removed vertex; `earClipReference` is the literal scan that restarts after
// every ear. Both give the same triangles in the same order; the reference
// stays for tests and benchmarks.

#include "engine/Math/Vector.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace zorva::Triangulator {

using Triangle = std::array<int, 3>;

struct Result {
    std::vector<Vec2> points;  // the outer points in their order, then the points of the bridged holes
    std::vector<Triangle> triangles;
};

// At most this many ears are clipped one by one; what remains after that
// yields no triangles.
inline constexpr std::size_t kMaxEars = 100000;

// The points (outer, then the holes) and the one counter-clockwise loop that
// runs around the outer points and, over bridges, around every hole of three
// points or more; what earClip is given. Empty loop for an outer loop of
// fewer than three points.
struct Bridged {
    std::vector<Vec2> points;
    std::vector<int> loop;
};
Bridged bridge(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes);

Result triangulateWithPoints(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes);
std::vector<Triangle> triangulate(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes);
// Whether the segment from `from` to `to` crosses or touches none of the
// segments (segments with an end at either end of it are not tested).
bool clear(const std::vector<std::pair<Vec2, Vec2>>& segments, Vec2 from, Vec2 to);
// Triangles of a counter-clockwise loop of indices into points; after
// maxEars ears, more than three remaining entries yield nothing.
std::vector<Triangle> earClip(const std::vector<Vec2>& points, const std::vector<int>& loop,
                              std::size_t maxEars = kMaxEars);
std::vector<Triangle> earClipReference(const std::vector<Vec2>& points, const std::vector<int>& loop,
                                       std::size_t maxEars = kMaxEars);

}  // namespace zorva::Triangulator
