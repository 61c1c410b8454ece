// The geometry of family forms: blends and swept blends lofted through
// resampled rings, the placement of a built mesh, the rebuilding of a mesh
// from the triangle soup a void left, family profile outlines, and the box
// of an evaluation.

#include "engine/BIM/FamilyEngine.h"

#include "engine/BIM/ProfileLibrary.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Families.h"
#include "engine/Model/FamilyExpr.h"

#include <algorithm>
#include <cmath>

namespace zorva::FamilyEngine {

namespace {

// Points per blend ring: 24 for small profiles, else four per point of the
// larger profile, at most 256.
std::size_t blendRingSize(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    const std::size_t n = std::max(a.size(), b.size());
    return n < 6 ? 24 : std::min<std::size_t>(4 * n, 256);
}

}  // namespace

BBox3 Result::bounds() const {
    BBox3 box = BBox3::empty;
    for (const auto& [material, acc] : parts)
        for (const Vec3& p : acc.mesh.positions) box.add(p);
    return box;
}

std::optional<std::vector<Vec2>> profilePoints(const FamilyProfile& profile, const std::map<std::string, double>& values) {
    std::vector<Vec2> points;
    if (!profile.points.empty()) {
        for (const auto& point : profile.points) {
            if (point.size() < 2) continue;
            const auto x = FamilyExpr::evaluate(point[0], values), y = FamilyExpr::evaluate(point[1], values);
            if (x && y) points.push_back({*x, *y});
        }
    } else if (profile.library) {
        auto side = [&](const std::optional<std::string>& expr, const char* key) {
            if (expr)
                if (auto v = FamilyExpr::evaluate(*expr, values)) return *v;
            if (auto it = values.find(key); it != values.end()) return it->second;
            return 100.0;
        };
        return ProfileLibrary::builtin(*profile.library, side(profile.width, "width"), side(profile.height, "height"));
    }
    points = RG::dedupe(points, true, 1e-9);
    if (points.size() <= 2) return std::nullopt;
    const double area = GeometryOps::signedArea(points);
    if (!(std::fabs(area) > 1e-12)) return std::nullopt;
    if (area < 0) std::reverse(points.begin(), points.end());
    return points;
}

void blend(const std::vector<Vec2>& base, const std::vector<Vec2>& top, double height, MeshAcc& into) {
    const std::size_t count = blendRingSize(base, top);
    const auto b = SweepMesh::resample(base, count), t = SweepMesh::resample(top, count);
    if (b.size() != count || t.size() != count) return;
    std::vector<std::vector<Vec3>> rings(2);
    for (Vec2 p : b) rings[0].push_back({p.x, p.y, 0});
    for (Vec2 p : t) rings[1].push_back({p.x, p.y, height});
    if (height < 0)
        for (auto& ring : rings) std::reverse(ring.begin(), ring.end());
    SweepMesh::loft(rings, false, true, into);
}

void sweptBlend(const std::vector<Vec2>& base, const std::vector<Vec2>& top, const std::vector<Vec3>& path,
                MeshAcc& into) {
    std::vector<Vec3> kept;
    for (const Vec3& p : path)
        if (kept.empty() || p.distance(kept.back()) >= 1e-9) kept.push_back(p);
    if (kept.size() < 2) return;
    const std::size_t count = blendRingSize(base, top);
    const auto b = SweepMesh::resample(base, count), t = SweepMesh::resample(top, count);
    if (b.size() != count || t.size() != count) return;
    std::vector<double> along{0};
    for (std::size_t i = 1; i < kept.size(); ++i) along.push_back(along.back() + kept[i].distance(kept[i - 1]));
    const double total = std::max(along.back(), 1e-12);
    const auto frames = SweepMesh::frames(kept, Vec3{0, 0, 1}, false);
    if (frames.size() != kept.size()) return;
    std::vector<std::vector<Vec3>> rings;
    rings.reserve(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const double s = along[k] / total;
        std::vector<Vec3> ring;
        ring.reserve(count);
        for (std::size_t j = 0; j < count; ++j) {
            const Vec2 q = b[j] + (t[j] - b[j]) * s;
            ring.push_back(frames[k].o + frames[k].x * q.x + frames[k].y * q.y);
        }
        rings.push_back(std::move(ring));
    }
    SweepMesh::loft(rings, false, true, into);
}

MeshAcc transformed(const MeshAcc& mesh, const FamilyPlacement& placement) {
    const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
    const Vec3 o = placement.origin;
    auto place = [&](Vec3 p) { return Vec3{o.x + p.x * c - p.y * s, o.y + p.x * s + p.y * c, o.z + p.z}; };
    MeshAcc out = mesh;
    for (Vec3& p : out.mesh.positions) p = place(p);
    for (Vec3& n : out.mesh.normals) n = Vec3{n.x * c - n.y * s, n.x * s + n.y * c, n.z};
    for (auto& line : out.edges)
        for (Vec3& p : line) p = place(p);
    return out;
}

MeshAcc fromTriangles(const std::vector<std::array<Vec3, 3>>& triangles) {
    MeshAcc out;
    Mesh& m = out.mesh;
    for (const auto& [a, b, c] : triangles) {
        const Vec3 n = (b - a).cross(c - a);
        const double length = n.length();
        if (!(length > 1e-14)) continue;
        if (!Mesh::fits(m.positions.size(), 3)) break;
        const Vec3 unit = length < 1e-9 ? Vec3{} : n * (1 / length);
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        const auto [u, v] = Mesh::basis(length < 1e-9 ? Vec3{0, 0, 1} : unit);
        for (const Vec3& p : {a, b, c}) {
            m.positions.push_back(p);
            m.normals.push_back(unit);
            m.uvs.push_back({p.dot(u) / 1000, p.dot(v) / 1000});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    const auto& hooks = MeshServices::hooks();
    if (hooks.weld && hooks.featureEdges && !triangles.empty()) {
        const IndexedMesh welded = hooks.weld(triangles, 1e-6);
        if (welded.triangles.size() <= 60000) out.edges = hooks.featureEdges(welded.vertices, welded.triangles, 25);
    }
    return out;
}

}  // namespace zorva::FamilyEngine
