// Polyhedra from faces, wedges, poly-solids and convex hulls.
//
// The hull is incremental: a starting tetrahedron from extreme points, then
// every further point in input order replaces the faces it sees by a fan
// from their horizon. Every test uses one tolerance, 1e-9 of the largest
// coordinate, so a point on a face or an edge never becomes a vertex.

#include "engine/BIM/MeshAcc.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshKeys.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidCheck.h"
#include "engine/Modeling/SolidPrimitives.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace zorva::SolidPrimitives {

std::optional<SolidGeom> polyhedron(const std::vector<Vec3>& points, const std::vector<std::vector<std::int64_t>>& faces) {
    TriangleSoup soup;
    for (const auto& face : faces) {
        if (face.size() < 3) return std::nullopt;
        std::vector<Vec3> corners;
        corners.reserve(face.size());
        for (std::int64_t i : face) {
            if (i < 0 || std::uint64_t(i) >= points.size()) return std::nullopt;
            corners.push_back(points[std::size_t(i)]);
        }
        const Vec3 n = Mesh::polygonNormal(corners);
        if (!(n.length() > 0.5)) continue;
        const TriangleSoup tris = polygon(corners, n);
        soup.insert(soup.end(), tris.begin(), tris.end());
    }
    TriangleSoup cleaned = SolidCheck::clean(soup, 1e-6);
    if (!SolidCheck::report(cleaned, 1e-6).closed()) return std::nullopt;
    return solid(std::move(cleaned));
}

std::optional<SolidGeom> wedge(Vec3 c, double L, double W, double H, double rotation) {
    if (!(std::fabs(L) > 1e-9 && std::fabs(W) > 1e-9 && std::fabs(H) > 1e-9)) return std::nullopt;
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    std::vector<Vec3> points;
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{L, 0, 0}, Vec3{L, W, 0}, Vec3{0, W, 0}, Vec3{0, 0, H}, Vec3{0, W, H}})
        points.push_back({c.x + p.x * cs - p.y * sn, c.y + p.x * sn + p.y * cs, c.z + p.z});
    return polyhedron(points, {{0, 3, 2, 1}, {0, 1, 4}, {3, 5, 2}, {0, 4, 5, 3}, {1, 2, 5, 4}});
}

std::optional<SolidGeom> polysolid(const std::vector<Vec2>& path, double z, double width, double height,
                                   std::string_view justify, bool closed) {
    const std::vector<Vec2> clean = RG::dedupe(path, closed, 1e-9);
    if (clean.size() < 2 || !(width > 1e-9) || !(height > 1e-9)) return std::nullopt;
    const std::string side = TextValues::lower(justify);
    const double x0 = side == "left" ? 0 : side == "right" ? -width : -width / 2;
    const double x1 = x0 + width;
    const std::vector<Vec2> profile{{x0, 0}, {x1, 0}, {x1, height}, {x0, height}};
    std::vector<Vec3> lifted;
    lifted.reserve(clean.size());
    for (Vec2 p : clean) lifted.push_back({p.x, p.y, z});
    MeshAcc acc;
    SweepMesh::sweep(profile, lifted, {0, 0, 1}, closed && clean.size() > 2, acc);
    return solid(MeshTools::triangles(acc.mesh));
}

std::optional<SolidGeom> hull(const std::vector<Vec3>& input) {
    double s = 1;
    for (const Vec3& p : input) s = std::max({s, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    if (!std::isfinite(s)) return std::nullopt;
    const double eps = 1e-9 * s;
    std::vector<Vec3> p;
    std::unordered_set<MeshKeys::Cell, MeshKeys::CellHash> seen;
    for (const Vec3& q : input) {
        const MeshKeys::Cell key{MeshKeys::gridCoordinate(std::round(q.x / eps)), MeshKeys::gridCoordinate(std::round(q.y / eps)),
                                 MeshKeys::gridCoordinate(std::round(q.z / eps))};
        if (seen.insert(key).second) p.push_back(q);
    }
    if (p.size() < 4) return std::nullopt;
    auto farthest = [&](auto&& distance) {
        std::size_t best = 0;
        double far = -1;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (const double d = distance(p[i]); d > far) {
                far = d;
                best = i;
            }
        return std::pair{best, far};
    };
    const std::size_t a = 0;
    const auto [b, dab] = farthest([&](const Vec3& q) { return (q - p[a]).length(); });
    if (!(dab > eps)) return std::nullopt;
    const Vec3 d = (p[b] - p[a]).normalized();
    const auto [c, dc] = farthest([&](const Vec3& q) {
        const Vec3 v = q - p[a];
        return (v - d * v.dot(d)).length();
    });
    if (!(dc > eps)) return std::nullopt;
    const Vec3 m = (p[b] - p[a]).cross(p[c] - p[a]).normalized();
    const auto [e, de] = farthest([&](const Vec3& q) { return std::fabs(m.dot(q - p[a])); });
    if (!(de > eps)) return std::nullopt;
    using HullFace = std::array<std::size_t, 3>;
    auto normal = [&](const HullFace& f) { return (p[f[1]] - p[f[0]]).cross(p[f[2]] - p[f[0]]); };
    const Vec3 g = (p[a] + p[b] + p[c] + p[e]) / 4;
    std::vector<HullFace> faces{{a, b, c}, {a, b, e}, {a, c, e}, {b, c, e}};
    for (HullFace& f : faces)
        if (normal(f).dot(p[f[0]] - g) < 0) std::swap(f[1], f[2]);
    std::vector<char> sees;
    std::unordered_map<MeshKeys::Pair, char, MeshKeys::PairHash> edgeSeen;
    for (std::size_t o = 0; o < p.size(); ++o) {
        if (o == a || o == b || o == c || o == e) continue;
        sees.assign(faces.size(), 0);
        bool any = false;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const Vec3 n = normal(faces[i]);
            if (n.dot(p[o] - p[faces[i][0]]) > std::max(n.length(), 1.0) * eps) sees[i] = any = true;
        }
        if (!any) continue;
        edgeSeen.clear();
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (int k = 0; k < 3; ++k) edgeSeen[{std::int64_t(faces[i][k]), std::int64_t(faces[i][(k + 1) % 3])}] = sees[i];
        std::vector<HullFace> next;
        std::vector<std::pair<std::size_t, std::size_t>> horizon;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (!sees[i]) {
                next.push_back(faces[i]);
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const std::size_t u = faces[i][k], v = faces[i][(k + 1) % 3];
                const auto it = edgeSeen.find({std::int64_t(v), std::int64_t(u)});
                if (it != edgeSeen.end() && !it->second) horizon.push_back({u, v});
            }
        }
        for (const auto& [u, v] : horizon) next.push_back({u, v, o});
        faces = std::move(next);
    }
    TriangleSoup soup;
    soup.reserve(faces.size());
    for (const HullFace& f : faces) soup.push_back({p[f[0]], p[f[1]], p[f[2]]});
    return solid(std::move(soup));
}

}  // namespace zorva::SolidPrimitives
