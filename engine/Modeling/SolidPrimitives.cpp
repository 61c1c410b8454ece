#include "engine/Modeling/SolidPrimitives.h"

#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"

#include <algorithm>

namespace zorva::SolidPrimitives {

double signedVolume(const TriangleSoup& soup) {
    double sum = 0;
    for (const Triangle3& t : soup) sum += t[0].dot(t[1].cross(t[2]));
    return sum / 6;
}

std::optional<SolidGeom> solid(TriangleSoup soup) {
    if (soup.empty()) return std::nullopt;
    if (signedVolume(soup) < 0)
        for (Triangle3& t : soup) std::swap(t[1], t[2]);
    return MeshTools::solid(soup, 1e-6);
}

TriangleSoup polygon(const std::vector<Vec3>& points, Vec3 normal) {
    if (points.size() < 3) return {};
    const auto [u, v] = Mesh::basis(normal);
    std::vector<Vec2> plan;
    plan.reserve(points.size());
    for (const Vec3& p : points) plan.push_back({p.dot(u), p.dot(v)});
    TriangleSoup out;
    for (const auto& [i, j, k] : Triangulator::triangulateWithPoints(plan, {}).triangles) {
        const Vec3& a = points[std::size_t(i)];
        const Vec3& b = points[std::size_t(j)];
        const Vec3& c = points[std::size_t(k)];
        const Vec3 n = (b - a).cross(c - a);
        if (!(n.length() > 1e-14)) continue;
        if (n.dot(normal) >= 0) out.push_back({a, b, c});
        else out.push_back({a, c, b});
    }
    return out;
}

TriangleSoup band(const std::vector<Vec3>& a, const std::vector<Vec3>& b, bool closed) {
    const std::size_t n = std::min(a.size(), b.size());
    const std::size_t segments = closed ? n : (n < 2 ? 0 : n - 1);
    TriangleSoup out;
    out.reserve(segments * 2);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        out.push_back({a[i], a[j], b[j]});
        out.push_back({a[i], b[j], b[i]});
    }
    return out;
}

std::optional<IndexedMesh> planarSurface(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                                         double z) {
    std::vector<Vec2> clean = RG::dedupe(outline, true, 1e-9);
    if (clean.size() < 3) return std::nullopt;
    const double area = GeometryOps::signedArea(clean);
    if (!(std::fabs(area) > 1e-12)) return std::nullopt;
    if (area < 0) std::reverse(clean.begin(), clean.end());
    const auto result = Triangulator::triangulateWithPoints(clean, holes);
    IndexedMesh out;
    out.vertices.reserve(result.points.size());
    for (Vec2 p : result.points) out.vertices.push_back({p.x, p.y, z});
    for (const auto& [i, j, k] : result.triangles) {
        const Vec2 pi = result.points[std::size_t(i)];
        const bool ccw = (result.points[std::size_t(j)] - pi).cross(result.points[std::size_t(k)] - pi) >= 0;
        out.triangles.insert(out.triangles.end(), {i, ccw ? j : k, ccw ? k : j});
    }
    return out;
}

}  // namespace zorva::SolidPrimitives
