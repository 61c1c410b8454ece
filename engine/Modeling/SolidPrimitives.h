#pragma once
// The base operations every solid builder stands on: a closed soup stored
// outward-facing as a mesh solid (welded at the fixed 1e-6), the signed volume
// of a soup, planar polygons in space, bands between two polylines, and flat
// outlines with holes. Pure functions; none throws.

#include "engine/BIM/Mesh.h"
#include "engine/Geometry/CSG.h"

#include <optional>
#include <vector>

namespace zorva {

struct SolidGeom;

namespace SolidPrimitives {

// None for an empty soup; a soup of negative volume is turned first.
std::optional<SolidGeom> solid(TriangleSoup soup);
double signedVolume(const TriangleSoup& soup);
// The polygon's triangles, each facing the side of `normal`.
TriangleSoup polygon(const std::vector<Vec3>& points, Vec3 normal);
// Two triangles per segment between a and b (b at least as long as a; a
// shorter b gives the segments it reaches).
TriangleSoup band(const std::vector<Vec3>& a, const std::vector<Vec3>& b, bool closed);
// An upward-facing flat surface at height z; none for a degenerate outline.
std::optional<IndexedMesh> planarSurface(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                                         double z);

}  // namespace SolidPrimitives
}  // namespace zorva
