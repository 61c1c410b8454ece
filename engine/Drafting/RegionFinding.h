#pragma once
// Finding the closed area around a picked point, as the hatch, boundary and
// region commands and room detection need it: the curves around the point may
// cross, overlap or stick out past each other, and the area is the face of
// their planar arrangement that holds the point, with its holes.

#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace RegionFinder {

struct Region {
    std::vector<PolyVertex> outer;               // each vertex once
    std::vector<std::vector<PolyVertex>> holes;  // each without a repeated closing vertex

    // The outer loop with its arcs flattened.
    std::vector<Vec2> outerPoints() const;
    // The outer area less the holes' areas.
    double area() const;

    friend bool operator==(const Region&, const Region&) = default;
};

struct Face {
    std::vector<Vec2> outer;               // counter-clockwise
    std::vector<std::vector<Vec2>> holes;  // islands met on the way, counter-clockwise

    friend bool operator==(const Face&, const Face&) = default;
};

// The face of the arrangement of the runs that holds the point. Holes are
// only the islands that a ray from the point towards +x meets before the
// outer boundary. Nothing with fewer than 3 or more than 59,999 segments,
// with non-finite coordinates, or when no closed face surrounds the point.
std::optional<Face> planarFace(Vec2 point, const std::vector<std::vector<Vec2>>& polylines);

// The step of a face walk from prev to cur: the neighbour of cur just before
// prev in counter-clockwise order, which keeps the face on the left.
// Nothing when prev is not a neighbour of cur.
std::optional<std::size_t> nextEdge(std::size_t prev, std::size_t cur,
                                    const std::vector<std::vector<std::size_t>>& adjacency);

// The region around the point among drafting curves (lines, arcs, circles,
// ellipses, polylines, splines, leaders; other kinds are ignored). A region
// bounded by one closed curve keeps that curve's arcs; closed curves inside
// it become holes with their arcs. `doc` resolves block references.
std::optional<Region> region(Vec2 point, const std::vector<Geometry>& curves, const ZorvaDocument* doc);

// The room outline around the point among the wall and curtain-wall
// footprints of one level, with extra curves (room separators) closing gaps.
std::optional<std::vector<Vec2>> roomBoundary(Vec2 point, const ZorvaDocument& doc, std::int64_t level,
                                              const std::vector<Geometry>& extraCurves);

}  // namespace RegionFinder
}  // namespace zorva
