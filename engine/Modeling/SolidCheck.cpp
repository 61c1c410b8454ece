#include "engine/Modeling/SolidCheck.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshKeys.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidPrimitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace zorva::SolidCheck {

bool Report::closed() const { return triangles > 0 && openEdges == 0 && nonManifoldEdges == 0 && flippedEdges == 0; }

bool Report::valid() const { return closed() && degenerate == 0 && volume > 0; }

std::string Report::summary() const {
    if (valid())
        return "Valid closed solid: " + std::to_string(triangles) + " faces, " + std::to_string(components) + " body(ies).";
    std::vector<std::string> items;
    if (degenerate > 0) items.push_back(std::to_string(degenerate) + " degenerate face(s)");
    if (openEdges > 0) items.push_back(std::to_string(openEdges) + " open edge(s)");
    if (nonManifoldEdges > 0) items.push_back(std::to_string(nonManifoldEdges) + " non-manifold edge(s)");
    if (flippedEdges > 0) items.push_back(std::to_string(flippedEdges) + " inconsistently oriented edge(s)");
    if (!(volume > 0)) items.push_back("non-positive volume");
    if (triangles == 0) items.push_back("no faces");
    std::string out = "Problems: ";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + ".";
}

TriangleSoup triangles(const SolidGeom& solid) { return MeshTools::triangles(MeshTools::mesh(solid)); }

std::vector<std::vector<int>> components(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& t) {
    const std::size_t n = vertices.size();
    std::vector<std::int64_t> parent(n);
    for (std::size_t i = 0; i < n; ++i) parent[i] = std::int64_t(i);
    auto find = [&](std::int64_t x) {
        while (parent[std::size_t(x)] != x) {
            parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
            x = parent[std::size_t(x)];
        }
        return x;
    };
    auto named = [n](std::int64_t i) { return i >= 0 && std::uint64_t(i) < n; };
    const std::size_t count = t.size() / 3;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t i = t[3 * k], j = t[3 * k + 1], l = t[3 * k + 2];
        if (!named(i) || !named(j) || !named(l)) continue;
        const std::int64_t r = find(i);
        parent[std::size_t(find(j))] = r;
        parent[std::size_t(find(l))] = r;
    }
    std::vector<std::vector<int>> groups;
    std::unordered_map<std::int64_t, std::size_t> groupOf;
    for (std::size_t k = 0; k < count; ++k) {
        if (!named(t[3 * k]) || !named(t[3 * k + 1]) || !named(t[3 * k + 2])) continue;
        const auto [it, fresh] = groupOf.try_emplace(find(t[3 * k]), groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(int(k));
    }
    return groups;
}

Report report(const TriangleSoup& soup, double tolerance) {
    Report r;
    double scale = 1;
    for (const Triangle3& t : soup)
        scale = std::max({scale, std::fabs(t[0].x), std::fabs(t[0].y), std::fabs(t[0].z)});
    const double limit = 1e-12 * scale * scale;
    for (const Triangle3& t : soup)
        if (!((t[1] - t[0]).cross(t[2] - t[0]).length() > limit)) ++r.degenerate;
    const IndexedMesh w = MeshTools::weld(soup, tolerance);
    r.vertices = int(w.vertices.size());
    r.triangles = int(w.triangles.size() / 3);
    // Directed uses per undirected edge, in one map: forward counts a→b with a < b.
    struct EdgeUses {
        int forward = 0, reverse = 0;
    };
    std::unordered_map<MeshKeys::Pair, EdgeUses, MeshKeys::PairHash> uses;
    uses.reserve(w.triangles.size());
    for (std::size_t i = 0; i + 2 < w.triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const std::int64_t a = w.triangles[i + std::size_t(k)], b = w.triangles[i + std::size_t((k + 1) % 3)];
            EdgeUses& e = uses[MeshKeys::undirected(a, b)];
            (a < b ? e.forward : e.reverse) += 1;
        }
    for (const auto& [edge, e] : uses) {
        const int n = e.forward + e.reverse;
        if (n == 1) ++r.openEdges;
        else if (n >= 3) ++r.nonManifoldEdges;
        else if (e.forward == 2 || e.reverse == 2) ++r.flippedEdges;
    }
    r.components = int(components(w.vertices, w.triangles).size());
    r.volume = SolidPrimitives::signedVolume(soup);
    return r;
}

TriangleSoup clean(const TriangleSoup& soup, double tolerance) {
    const IndexedMesh w = MeshTools::weld(soup, tolerance);
    using CleanFace = std::array<std::int64_t, 3>;
    std::vector<CleanFace> faces;
    std::unordered_set<MeshKeys::Cell, MeshKeys::CellHash> seen;
    const auto& p = w.vertices;
    for (std::size_t i = 0; i + 2 < w.triangles.size(); i += 3) {
        const CleanFace f{w.triangles[i], w.triangles[i + 1], w.triangles[i + 2]};
        const Vec3& a = p[std::size_t(f[0])];
        if (!((p[std::size_t(f[1])] - a).cross(p[std::size_t(f[2])] - a).length() > 1e-14)) continue;
        CleanFace sorted = f;
        std::sort(sorted.begin(), sorted.end());
        if (!seen.insert({sorted[0], sorted[1], sorted[2]}).second) continue;
        faces.push_back(f);
    }
    std::unordered_map<MeshKeys::Pair, std::vector<std::size_t>, MeshKeys::PairHash> edgeFaces;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k) edgeFaces[MeshKeys::undirected(faces[i][k], faces[i][(k + 1) % 3])].push_back(i);
    std::vector<char> marked(faces.size(), 0);
    TriangleSoup out;
    out.reserve(faces.size());
    std::vector<std::size_t> stack, component;
    for (std::size_t t = 0; t < faces.size(); ++t) {
        if (marked[t]) continue;
        component.clear();
        stack.assign(1, t);
        marked[t] = 1;
        while (!stack.empty()) {
            const std::size_t u = stack.back();
            stack.pop_back();
            component.push_back(u);
            for (int k = 0; k < 3; ++k) {
                const std::int64_t x = faces[u][k], y = faces[u][(k + 1) % 3];
                for (std::size_t g : edgeFaces[MeshKeys::undirected(x, y)]) {
                    if (g == u || marked[g]) continue;
                    CleanFace& n = faces[g];
                    if ((n[0] == x && n[1] == y) || (n[1] == x && n[2] == y) || (n[2] == x && n[0] == y)) std::swap(n[1], n[2]);
                    marked[g] = 1;
                    stack.push_back(g);
                }
            }
        }
        TriangleSoup piece;
        piece.reserve(component.size());
        for (std::size_t f : component) piece.push_back({p[std::size_t(faces[f][0])], p[std::size_t(faces[f][1])], p[std::size_t(faces[f][2])]});
        if (SolidPrimitives::signedVolume(piece) < 0)
            for (Triangle3& tri : piece) std::swap(tri[1], tri[2]);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

std::vector<SolidGeom> separate(const SolidGeom& solid) {
    const IndexedMesh w = MeshTools::weld(triangles(solid), 1e-6);
    std::vector<SolidGeom> out;
    for (const auto& group : components(w.vertices, w.triangles)) {
        TriangleSoup soup;
        soup.reserve(group.size());
        for (int t : group) {
            const std::size_t k = std::size_t(t) * 3;
            soup.push_back({w.vertices[std::size_t(w.triangles[k])], w.vertices[std::size_t(w.triangles[k + 1])],
                            w.vertices[std::size_t(w.triangles[k + 2])]});
        }
        if (auto s = SolidPrimitives::solid(std::move(soup))) out.push_back(std::move(*s));
    }
    return out;
}

}  // namespace zorva::SolidCheck
