#pragma once
// The boolean on solids: each operand tessellated by the element mesh
// builder, the soup boolean of engine/Geometry/CSG.h run, and the result
// welded at 1e-8 of its extent into a mesh solid.

#include "engine/Geometry/CSG.h"

#include <optional>

namespace zorva {

struct SolidGeom;

namespace CSG {

// a ∪ b, a − b or a ∩ b as a mesh solid; none when nothing remains. An empty
// first operand of a subtraction, or either empty operand of an
// intersection, gives none (the soup boolean would pass the other through).
std::optional<SolidGeom> apply(Operation op, const SolidGeom& a, const SolidGeom& b);
// The signed volume of the solid's tessellation.
double volume(const SolidGeom& solid);

}  // namespace CSG
}  // namespace zorva
