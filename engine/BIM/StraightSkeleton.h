#pragma once
// The straight skeleton of a simple plane polygon as one region per edge:
// the area each edge sweeps when every edge moves inward at unit speed (a
// wavefront simulation). Each region is the plan of one plane of a hip roof
// whose planes all rise at the same pitch from the outline's edges.
//
// Tolerances scale with the outline's size S (its larger box side, at least
// 1e-9): events within S·1e-7, areas above (S·1e-9)². The run stops after
// 20,000 time steps and a topology pass after 10,000 loops; the faces are
// then made from the pieces swept so far. Pure; never throws.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva::StraightSkeleton {

struct Face {
    std::int64_t edge = 0;  // edge i runs from cleaned vertex i to i + 1
    std::vector<Vec2> poly;  // counter-clockwise, not closed
    friend bool operator==(const Face&, const Face&) = default;
};

// Faces by ascending edge (an edge whose pieces do not merge owns several);
// empty for fewer than 3 distinct points or no area. The outline may run
// either way; it is cleaned (duplicates within 1e-9) and made anticlockwise.
std::vector<Face> faces(const std::vector<Vec2>& outline);
// Polygons sharing edges joined into one outline; none when they do not
// make one region of their total area.
std::optional<std::vector<Vec2>> merge(const std::vector<std::vector<Vec2>>& pieces, double tol);
// Without the points within tol of the segment between their neighbours;
// never fewer than 3 points.
std::vector<Vec2> removeCollinear(std::vector<Vec2> polygon, double tol);

}  // namespace zorva::StraightSkeleton
