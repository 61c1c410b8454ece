#pragma once
// Polygon selection: a window polygon takes what lies wholly inside it, a
// crossing polygon what lies inside it or crosses it, a fence what an open
// polyline crosses. Objects are tested by their tessellated outline
// (entities) or plan footprint (building elements). Pure functions, apart
// from the box index they share with snapping.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace SelectionGeometry {

enum class Mode { windowPolygon, crossingPolygon, fence };

// Entity ids in document order, then element ids. The polygon is not closed;
// the two polygon modes join its last vertex to its first. Entities are
// found through the snapping box index (only those whose outline box meets
// the polygon's box are tested); building elements are tested in turn.
std::vector<std::int64_t> select(const ZorvaDocument& doc, const std::vector<Vec2>& polygon, Mode mode,
                                 std::int64_t level);
// The same selection testing every entity in turn: the reference the indexed
// one must agree with.
std::vector<std::int64_t> selectByScan(const ZorvaDocument& doc, const std::vector<Vec2>& polygon, Mode mode,
                                       std::int64_t level);
// Whether an outline (open point runs; closed shapes repeat their first point) is selected.
bool hits(const std::vector<std::vector<Vec2>>& outline, const std::vector<Vec2>& polygon, Mode mode);
// Whether a segment of `a` touches or crosses one of `b` (closed when asked).
bool segmentsCross(const std::vector<Vec2>& a, const std::vector<Vec2>& b, bool closedB);
// Counter-clockwise lassos cross, clockwise ones take a window; none when degenerate.
std::optional<Mode> lassoMode(const std::vector<Vec2>& points);

}  // namespace SelectionGeometry

}  // namespace zorva
