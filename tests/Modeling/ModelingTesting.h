#pragma once
// Shapes the solid kernel's tests share.

#include "engine/BIM/Mesh.h"
#include "engine/Geometry/CSG.h"
#include "engine/Model/Solid.h"

#include <array>
#include <vector>

namespace zorva::ModelingTesting {

// The eight corners of the box lo..hi, bottom ring then top ring.
inline std::vector<Vec3> boxCorners(Vec3 lo, Vec3 hi) {
    return {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
}

// Twelve outward triangles over boxCorners, two per face: bottom, top,
// front (y = lo), back, right (x = hi), left. The top face's are 2 and 3.
inline std::vector<std::int64_t> boxTriangles() {
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    std::vector<std::int64_t> out;
    for (const auto& f : q) out.insert(out.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return out;
}

inline IndexedMesh box(Vec3 lo = {0, 0, 0}, Vec3 hi = {1, 1, 1}) { return {boxCorners(lo, hi), boxTriangles()}; }

inline TriangleSoup soupOf(const IndexedMesh& m) {
    TriangleSoup out;
    for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3)
        out.push_back({m.vertices[std::size_t(m.triangles[i])], m.vertices[std::size_t(m.triangles[i + 1])],
                       m.vertices[std::size_t(m.triangles[i + 2])]});
    return out;
}

inline TriangleSoup boxSoup(Vec3 lo = {0, 0, 0}, Vec3 hi = {1, 1, 1}) { return soupOf(box(lo, hi)); }

inline Mesh renderMesh(const IndexedMesh& m) {
    Mesh out;
    out.positions = m.vertices;
    out.normals.assign(m.vertices.size(), Vec3{});
    out.uvs.assign(m.vertices.size(), Vec2{});
    for (std::int64_t i : m.triangles) out.indices.push_back(std::uint32_t(i));
    return out;
}

inline SolidGeom boxSolid(Vec3 origin, Vec3 size) {
    SolidGeom g;
    g.kind = SolidGeom::Kind::box;
    g.origin = origin;
    g.size = size;
    return g;
}

inline SolidGeom meshSolid(const IndexedMesh& m) {
    SolidGeom g;
    g.kind = SolidGeom::Kind::mesh;
    g.size = {1, 1, 1};
    g.meshVertices = m.vertices;
    g.meshTriangles = m.triangles;
    return g;
}

inline double soupVolume(const TriangleSoup& soup) {
    double v = 0;
    for (const auto& t : soup) v += t[0].dot(t[1].cross(t[2])) / 6;
    return v;
}

// A closed box whose faces are n × n grids of quads: 12 n² triangles.
inline IndexedMesh gridBox(int n) {
    IndexedMesh out;
    auto face = [&](Vec3 o, Vec3 u, Vec3 v) {
        const auto base = std::int64_t(out.vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) out.vertices.push_back(o + u * (double(i) / n) + v * (double(j) / n));
        auto at = [&](int i, int j) { return base + j * (n + 1) + i; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                out.triangles.insert(out.triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    };
    // Each face's u × v points outward.
    face({0, 0, 0}, {0, 1, 0}, {1, 0, 0});  // bottom
    face({0, 0, 1}, {1, 0, 0}, {0, 1, 0});  // top
    face({0, 0, 0}, {1, 0, 0}, {0, 0, 1});  // y = 0
    face({0, 1, 0}, {0, 0, 1}, {1, 0, 0});  // y = 1
    face({0, 0, 0}, {0, 0, 1}, {0, 1, 0});  // x = 0
    face({1, 0, 0}, {0, 1, 0}, {0, 0, 1});  // x = 1
    return out;
}

}  // namespace zorva::ModelingTesting
