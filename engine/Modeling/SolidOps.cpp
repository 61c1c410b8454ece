#include "engine/Modeling/SolidOps.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshKeys.h"
#include "engine/Modeling/MeshTools.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zorva::SolidOps {

std::optional<Plane> plane(std::string_view raw) { return parseEnum<Plane>(raw); }

IndexedMesh welded(const SolidGeom& solid) {
    if (solid.kind == SolidGeom::Kind::mesh) {
        // Stored triangles come from files: triples that name no stored
        // vertex are left out here, so no caller reads outside the list.
        IndexedMesh out;
        out.vertices = solid.meshVertices;
        const std::size_t n = out.vertices.size();
        const auto& t = solid.meshTriangles;
        out.triangles.reserve(t.size() - t.size() % 3);
        auto named = [n](std::int64_t i) { return i >= 0 && std::uint64_t(i) < n; };
        for (std::size_t i = 0; i + 2 < t.size(); i += 3)
            if (named(t[i]) && named(t[i + 1]) && named(t[i + 2])) out.triangles.insert(out.triangles.end(), {t[i], t[i + 1], t[i + 2]});
        return out;
    }
    const Mesh m = MeshTools::mesh(solid);
    double tolerance = 1e-9;
    if (!m.positions.empty()) {
        const Vec3 size = m.bounds().size();
        tolerance = std::max({1.0, size.x, size.y, size.z}) * 1e-9;
    }
    return MeshTools::weld(MeshTools::triangles(m), tolerance);
}

SolidGeom translated(const SolidGeom& solid, Vec3 offset) {
    SolidGeom out = solid;
    out.origin = out.origin + offset;
    for (Vec3& v : out.meshVertices) v = v + offset;
    return out;
}

SolidGeom mapped(const SolidGeom& solid, bool mirroring, const std::function<Vec3(Vec3)>& map) {
    IndexedMesh m = welded(solid);
    for (Vec3& v : m.vertices) v = map(v);
    if (mirroring)
        for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) std::swap(m.triangles[i + 1], m.triangles[i + 2]);
    const bool empty = m.vertices.empty();
    SolidGeom out = MeshTools::meshSolid(std::move(m));
    if (empty) out.origin = solid.origin;
    return out;
}

Vec3 reflect(Vec3 p, Plane plane, Vec3 o) {
    switch (plane) {
    case Plane::xy: return {p.x, p.y, 2 * o.z - p.z};
    case Plane::yz: return {2 * o.x - p.x, p.y, p.z};
    case Plane::zx: return {p.x, 2 * o.y - p.y, p.z};
    }
    return p;
}

Vec3 reflect(Vec3 p, Vec2 lineA, Vec2 lineB) {
    const Vec2 q = Transform2D::mirror(lineA, lineB).apply(p.xy());
    return {q.x, q.y, p.z};
}

Vec3 rotate(Vec3 p, char axis, double angle, Vec3 o) {
    const Vec3 d = p - o;
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 'x':
    case 'X': return {o.x + d.x, o.y + c * d.y - s * d.z, o.z + c * d.z + s * d.y};
    case 'y':
    case 'Y': return {o.x + c * d.x + s * d.z, o.y + d.y, o.z + c * d.z - s * d.x};
    default: return {o.x + c * d.x - s * d.y, o.y + s * d.x + c * d.y, o.z + d.z};
    }
}

bool isClosedManifold(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles) {
    if (triangles.size() < 12 || triangles.size() % 3 != 0) return false;
    const auto n = std::int64_t(vertices.size());
    // Directed edges as (first, second) pairs: a key first × n + second
    // could overflow for huge vertex counts.
    std::unordered_map<MeshKeys::Pair, int, MeshKeys::PairHash> count;
    count.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const std::int64_t a = triangles[i + std::size_t(k)], b = triangles[i + std::size_t((k + 1) % 3)];
            if (a < 0 || a >= n || b < 0 || b >= n || a == b) return false;
            ++count[{a, b}];
        }
    for (const auto& [edge, uses] : count) {
        if (uses != 1) return false;
        const auto it = count.find({edge.b, edge.a});
        if (it == count.end() || it->second != 1) return false;
    }
    return true;
}

double volume(const std::vector<Vec3>& v, const std::vector<std::int64_t>& t) {
    double sum = 0;
    const std::size_t n = v.size();
    auto named = [n](std::int64_t i) { return i >= 0 && std::uint64_t(i) < n; };
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        if (!named(t[i]) || !named(t[i + 1]) || !named(t[i + 2])) continue;
        sum += v[std::size_t(t[i])].dot(v[std::size_t(t[i + 1])].cross(v[std::size_t(t[i + 2])])) / 6;
    }
    return sum;
}

}  // namespace zorva::SolidOps
