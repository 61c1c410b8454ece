#pragma once
// Vertex-level edits of one polyline, the steps behind polyline and vertex
// editing. Segment i runs from vertex i to vertex i + 1; a closed polyline's
// last segment runs back to vertex 0, and a vertex's bulge belongs to the
// segment that starts at it. Every function is pure, keeps `closed` and
// `width` unless it says otherwise, and gives nothing when the edit cannot be
// made.

#include "engine/Model/CurveRecords.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zorva::PolylineEdit {

// closed: the vertex count; open: one less (0 without vertices).
std::size_t segmentCount(const PolylineGeom& polyline);
// The segment nearest the point, measured to its curve; the first of equally
// near ones. Nothing without segments.
std::optional<std::size_t> nearestSegment(const PolylineGeom& polyline, Vec2 point);
// The segment made straight (no point) or the arc from its start through the
// point to its end; nothing for no such segment or a point on the chord's line.
std::optional<PolylineGeom> setSegment(const PolylineGeom& polyline, std::ptrdiff_t index,
                                       std::optional<Vec2> arcThrough);
std::optional<PolylineGeom> moveVertex(const PolylineGeom& polyline, std::ptrdiff_t index, Vec2 to);
// A straight vertex after the given one (whose bulge becomes 0); nothing
// after the last vertex of an open polyline.
std::optional<PolylineGeom> insertAfter(const PolylineGeom& polyline, std::ptrdiff_t index, Vec2 point);
// The vertices strictly between the two removed, the lower one's segment
// straight; nothing for equal or out-of-range indices.
std::optional<PolylineGeom> straighten(const PolylineGeom& polyline, std::ptrdiff_t i, std::ptrdiff_t j);
// The open pieces left after removing what lies between the two vertices
// (one vertex: breaking there). The polyline itself for an index out of range.
std::vector<PolylineGeom> breakBetween(const PolylineGeom& polyline, std::ptrdiff_t i, std::ptrdiff_t j);
// Straight segments added at the end, or in front of the start running
// outwards; a closed polyline or no points: unchanged.
PolylineGeom append(const PolylineGeom& polyline, const std::vector<Vec2>& points, bool atStart);

}  // namespace zorva::PolylineEdit
