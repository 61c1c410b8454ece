#include "engine/Modeling/CSGSolids.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"

#include <algorithm>

namespace zorva::CSG {

std::optional<SolidGeom> apply(Operation op, const SolidGeom& a, const SolidGeom& b) {
    const TriangleSoup sa = MeshTools::triangles(MeshTools::mesh(a));
    const TriangleSoup sb = MeshTools::triangles(MeshTools::mesh(b));
    if (op == Operation::subtract && sa.empty()) return std::nullopt;
    if (op == Operation::intersect && (sa.empty() || sb.empty())) return std::nullopt;
    const TriangleSoup result = apply(op, sa, sb);
    if (result.empty()) return std::nullopt;
    BBox3 box;
    for (const Triangle3& t : result)
        for (const Vec3& p : t) box.add(p);
    const Vec3 size = box.size();
    return MeshTools::solid(result, std::max({1e-9, size.x, size.y, size.z}) * 1e-8);
}

double volume(const SolidGeom& solid) { return MeshTools::signedVolume(MeshTools::mesh(solid)); }

}  // namespace zorva::CSG
