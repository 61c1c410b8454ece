#pragma once
// The plane geometry toolkit: tessellation, bounds, lengths, areas, distances,
// transforms and hit tests of drafting geometry.

#include "engine/Math/Vector.h"

namespace zorva {

// A circular arc from a to b: centre, radius, start angle of a seen from the
// centre, and signed sweep (positive counter-clockwise).
struct BulgeArc {
    Vec2 center;
    double radius = 0;
    double start = 0;
    double sweep = 0;
};

namespace GeometryOps {

// The arc from a to b whose bulge is the tangent of a quarter of its sweep.
// The centre lies on the chord's bisector, on the left of a→b for a positive
// bulge below a half turn and crossing the chord beyond it (the signed rule
// keeps major arcs right). Never fails; callers skip |bulge| <= 1e-12.
BulgeArc bulgeArc(Vec2 a, Vec2 b, double bulge);

}  // namespace GeometryOps
}  // namespace zorva
