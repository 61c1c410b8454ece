#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidOps.h"

#include <algorithm>
#include <unordered_map>

namespace zorva::SolidOps {

namespace {

// One undirected edge and the vertices facing it, one per triangle using it.
struct LoopEdge {
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::vector<std::int64_t> opposite;
};

}  // namespace

IndexedMesh loopSubdivide(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles) {
    const auto n = std::int64_t(vertices.size());
    std::vector<std::array<std::int64_t, 3>> tris;
    tris.reserve(triangles.size() / 3);
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::array<std::int64_t, 3> t{triangles[i], triangles[i + 1], triangles[i + 2]};
        if (std::all_of(t.begin(), t.end(), [n](std::int64_t v) { return v >= 0 && v < n; })) tris.push_back(t);
    }

    // Edges in first-seen order, so the new vertices are numbered the same
    // on every run; keys fit 64 bits for any vertex count a mesh can hold.
    std::vector<LoopEdge> edges;
    std::unordered_map<std::uint64_t, std::size_t> edgeIndex;
    edgeIndex.reserve(tris.size() * 2);
    std::vector<std::vector<std::int64_t>> neighbours(vertices.size());
    const auto edgeKey = [n](std::int64_t a, std::int64_t b) {
        return std::uint64_t(std::min(a, b)) * std::uint64_t(n) + std::uint64_t(std::max(a, b));
    };
    const auto addEdge = [&](std::int64_t a, std::int64_t b, std::int64_t opposite) {
        const auto [it, fresh] = edgeIndex.try_emplace(edgeKey(a, b), edges.size());
        if (fresh) {
            edges.push_back({std::min(a, b), std::max(a, b), {}});
            neighbours[std::size_t(a)].push_back(b);
            neighbours[std::size_t(b)].push_back(a);
        }
        edges[it->second].opposite.push_back(opposite);
    };
    for (const auto& [a, b, c] : tris) {
        addEdge(a, b, c);
        addEdge(b, c, a);
        addEdge(c, a, b);
    }
    std::vector<std::vector<std::int64_t>> boundary(vertices.size());
    for (const LoopEdge& e : edges)
        if (e.opposite.size() == 1) {
            boundary[std::size_t(e.a)].push_back(e.b);
            boundary[std::size_t(e.b)].push_back(e.a);
        }

    IndexedMesh out;
    out.vertices.reserve(vertices.size() + edges.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 v = vertices[i];
        const auto& rim = boundary[i];
        if (rim.empty()) {
            // Distinct neighbours: a pair of vertices shares one edge entry.
            const std::size_t k = neighbours[i].size();
            if (k <= 2) {
                out.vertices.push_back(v);
                continue;
            }
            const double beta = k == 3 ? 3.0 / 16 : 3.0 / (8.0 * double(k));
            Vec3 sum{};
            for (std::int64_t j : neighbours[i]) sum = sum + vertices[std::size_t(j)];
            out.vertices.push_back(v * (1 - double(k) * beta) + sum * beta);
        } else if (rim.size() == 2) {
            out.vertices.push_back(v * 0.75 + (vertices[std::size_t(rim[0])] + vertices[std::size_t(rim[1])]) * 0.125);
        } else {
            out.vertices.push_back(v);
        }
    }
    for (const LoopEdge& e : edges) {
        const Vec3 a = vertices[std::size_t(e.a)], b = vertices[std::size_t(e.b)];
        if (e.opposite.size() == 2)
            out.vertices.push_back((a + b) * 0.375 +
                                   (vertices[std::size_t(e.opposite[0])] + vertices[std::size_t(e.opposite[1])]) * 0.125);
        else
            out.vertices.push_back((a + b) * 0.5);
    }
    out.triangles.reserve(tris.size() * 12);
    const auto mid = [&](std::int64_t a, std::int64_t b) { return n + std::int64_t(edgeIndex.at(edgeKey(a, b))); };
    for (const auto& [a, b, c] : tris) {
        const std::int64_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        out.triangles.insert(out.triangles.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    return out;
}

SolidGeom smooth(const SolidGeom& solid, int levels, std::int64_t maxTriangles) {
    IndexedMesh mesh = welded(solid);
    if (mesh.triangles.size() < 3) throw OpError(OpError::Kind::unsupported);
    const int count = std::clamp(levels, 0, 5);
    for (int level = 0; level < count; ++level) {
        const auto triangleCount = std::int64_t(mesh.triangles.size() / 3);
        if (maxTriangles < 4 * triangleCount) throw OpError(OpError::Kind::tooLarge);
        mesh = loopSubdivide(mesh.vertices, mesh.triangles);
    }
    return MeshTools::meshSolid(std::move(mesh));
}

}  // namespace zorva::SolidOps
