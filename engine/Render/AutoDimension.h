#pragma once
// Dimension strings along the outside faces of straight walls: per wall a
// chain of aligned dimensions between the wall's outer ends and, on request,
// the edges of its openings, with an overall dimension one offset further
// out. Only values are made; callers turn them into entities or draw them.

#include "engine/Model/AnnotationRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace AutoDimension {

struct Chain {
    std::int64_t wall = 0;
    std::vector<DimensionGeom> dims;  // along the wall, the overall one last
    friend bool operator==(const Chain&, const Chain&) = default;
};

// At most one chain per wall, in the order of `walls`. `offset` runs from the
// outer face to the dimension line; `outsideFrom` is a point inside the
// building (the centroid of the walls' midpoints when absent), so faces away
// from it are the outer ones. Unknown ids, other elements, curved walls and
// walls of no length are skipped. Never throws.
std::vector<Chain> wallChains(const ZorvaDocument& doc, const std::vector<std::int64_t>& walls, double offset,
                              std::optional<Vec2> outsideFrom, bool openings, bool overall);

}  // namespace AutoDimension
}  // namespace zorva
