#include "engine/Modeling/MeshTools.h"

#include "engine/BIM/MeshAcc.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/WallShapes.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshKeys.h"

#include <cmath>
#include <unordered_map>

namespace zorva::MeshTools {

namespace {

bool meshToolsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The weld's cell map: each cell remembers only the vertex created last in it.
class WeldGrid {
public:
    WeldGrid(double t, std::size_t expected) : t_(t), r2_(1.5 * t * 1.5 * t) { cells_.reserve(expected); }

    std::int64_t vid(const Vec3& p, std::vector<Vec3>& vertices) {
        const MeshKeys::Cell key{MeshKeys::gridCoordinate(std::round(p.x / t_)),
                                 MeshKeys::gridCoordinate(std::round(p.y / t_)),
                                 MeshKeys::gridCoordinate(std::round(p.z / t_))};
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find({key.x + dx, key.y + dy, key.z + dz});
                    if (it == cells_.end()) continue;
                    const Vec3 d = vertices[std::size_t(it->second)] - p;
                    if (d.dot(d) <= r2_) return it->second;
                }
        const auto index = std::int64_t(vertices.size());
        vertices.push_back(p);
        cells_[key] = index;
        return index;
    }

private:
    double t_;
    double r2_;
    std::unordered_map<MeshKeys::Cell, std::int64_t, MeshKeys::CellHash> cells_;
};

bool meshToolsNamed(std::int64_t i, std::size_t count) { return i >= 0 && std::uint64_t(i) < count; }

}  // namespace

TriangleSoup triangles(const Mesh& mesh) { return WallShapes::triangles(mesh); }

Mesh mesh(const SolidGeom& solid) {
    MeshAcc acc;
    MeshBuilder::solid(solid, acc);
    return std::move(acc.mesh);
}

IndexedMesh weld(const TriangleSoup& soup, double tolerance) {
    IndexedMesh out;
    if (soup.empty()) return out;
    const double t = tolerance > 1e-12 ? tolerance : 1e-12;
    WeldGrid grid(t, soup.size() * 2);
    out.vertices.reserve(soup.size());
    out.triangles.reserve(soup.size() * 3);
    for (const Triangle3& tri : soup) {
        if (!meshToolsFinite(tri[0]) || !meshToolsFinite(tri[1]) || !meshToolsFinite(tri[2])) continue;
        const std::int64_t a = grid.vid(tri[0], out.vertices);
        const std::int64_t b = grid.vid(tri[1], out.vertices);
        const std::int64_t c = grid.vid(tri[2], out.vertices);
        if (a == b || b == c || a == c) continue;
        out.triangles.insert(out.triangles.end(), {a, b, c});
    }
    return out;
}

SolidGeom solid(const TriangleSoup& soup, double tolerance) { return meshSolid(weld(soup, tolerance)); }

SolidGeom meshSolid(IndexedMesh m) {
    SolidGeom g;
    g.kind = SolidGeom::Kind::mesh;
    g.size = {1, 1, 1};
    if (!m.vertices.empty()) {
        BBox3 box;
        for (const Vec3& v : m.vertices) box.add(v);
        g.origin = box.min;
    }
    g.meshVertices = std::move(m.vertices);
    g.meshTriangles = std::move(m.triangles);
    return g;
}

double signedVolume(const Mesh& m) {
    double sum = 0;
    const std::size_t n = m.positions.size();
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        if (m.indices[i] >= n || m.indices[i + 1] >= n || m.indices[i + 2] >= n) continue;
        sum += m.positions[m.indices[i]].dot(m.positions[m.indices[i + 1]].cross(m.positions[m.indices[i + 2]])) / 6;
    }
    return sum;
}

double surfaceArea(const Mesh& m) {
    double sum = 0;
    const std::size_t n = m.positions.size();
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        if (m.indices[i] >= n || m.indices[i + 1] >= n || m.indices[i + 2] >= n) continue;
        const Vec3& a = m.positions[m.indices[i]];
        sum += (m.positions[m.indices[i + 1]] - a).cross(m.positions[m.indices[i + 2]] - a).length() / 2;
    }
    return sum;
}

Mesh flipped(const Mesh& m) {
    Mesh out = m;
    for (Vec3& n : out.normals) n = -n;
    for (std::size_t i = 0; i + 2 < out.indices.size(); i += 3) std::swap(out.indices[i + 1], out.indices[i + 2]);
    return out;
}

std::vector<std::vector<Vec3>> featureEdges(const std::vector<Vec3>& v, const std::vector<std::int64_t>& t,
                                            double angleDegrees) {
    // Insertion order keeps the output reproducible: edges come out in the
    // order their first triangle lists them.
    struct EdgeNormals {
        MeshKeys::Pair key;
        Vec3 first;
        Vec3 second;
        int count = 0;
    };
    std::vector<EdgeNormals> edges;
    std::unordered_map<MeshKeys::Pair, std::size_t, MeshKeys::PairHash> index;
    edges.reserve(t.size() / 2);
    index.reserve(t.size() / 2);
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const std::int64_t a = t[i], b = t[i + 1], c = t[i + 2];
        if (!meshToolsNamed(a, v.size()) || !meshToolsNamed(b, v.size()) || !meshToolsNamed(c, v.size())) continue;
        const Vec3& pa = v[std::size_t(a)];
        const Vec3 n = (v[std::size_t(b)] - pa).cross(v[std::size_t(c)] - pa).normalized();
        for (const MeshKeys::Pair key : {MeshKeys::undirected(a, b), MeshKeys::undirected(b, c), MeshKeys::undirected(c, a)}) {
            const auto [it, fresh] = index.try_emplace(key, edges.size());
            if (fresh) edges.push_back({key, {}, {}, 0});
            EdgeNormals& e = edges[it->second];
            if (e.count == 0) e.first = n;
            else if (e.count == 1) e.second = n;
            ++e.count;
        }
    }
    const double limit = std::cos(angleDegrees * kPi / 180);
    std::vector<std::vector<Vec3>> out;
    for (const EdgeNormals& e : edges) {
        if (e.count == 2 && e.first.dot(e.second) > limit) continue;
        out.push_back({v[std::size_t(e.key.a)], v[std::size_t(e.key.b)]});
    }
    return out;
}

std::vector<std::vector<Vec2>> planEdges(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles) {
    std::vector<std::vector<Vec2>> out;
    for (const auto& edge : featureEdges(vertices, triangles, 30)) {
        if (edge.size() != 2) continue;
        const Vec2 a = edge[0].xy(), b = edge[1].xy();
        if ((b - a).length() > 1e-9) out.push_back({a, b});
    }
    return out;
}

void installHooks() {
    auto& hooks = MeshServices::hooks();
    hooks.featureEdges = [](const std::vector<Vec3>& v, const std::vector<std::int64_t>& t, double angle) {
        return featureEdges(v, t, angle);
    };
    hooks.weld = [](const std::vector<std::array<Vec3, 3>>& soup, double tolerance) { return weld(soup, tolerance); };
    hooks.decimate = [](const IndexedMesh& m, double ratio) { return decimate(m.vertices, m.triangles, ratio); };
}

}  // namespace zorva::MeshTools
