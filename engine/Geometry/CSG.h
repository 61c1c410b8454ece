#pragma once
// The mesh boolean of the solid kernel: union, subtraction and intersection
// of two closed triangle soups through binary space partitioning trees of
// convex polygons. No boundary representation anywhere: the operands are
// soups, the result is a soup (not welded), empty when nothing remains.
//
// One tolerance per boolean: 1e-7 of the largest extent of both operands'
// corners together (at least 1e-16). No walk over a tree recurses: a tree
// can be as deep as it has polygons.

#include "engine/Math/Vector.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zorva {

using Triangle3 = std::array<Vec3, 3>;
using TriangleSoup = std::vector<Triangle3>;

namespace CSG {

enum class Operation { unite, subtract, intersect };

// "union", "subtract", "intersect" exactly; none for any other text.
std::optional<Operation> operation(std::string_view raw);

// a ∪ b, a − b or a ∩ b. With an operand that has no polygons the trees
// pass the other through (the second inside out for a subtraction from
// nothing): callers that need an empty result there test first.
TriangleSoup apply(Operation op, const TriangleSoup& a, const TriangleSoup& b);

}  // namespace CSG
}  // namespace zorva
