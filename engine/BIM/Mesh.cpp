#include "engine/BIM/Mesh.h"

#include "engine/BIM/Triangulator.h"

namespace zorva {

BBox3 Mesh::bounds() const {
    BBox3 box;
    for (const Vec3& p : positions) box.add(p);
    return box;
}

bool Mesh::append(const Mesh& other) {
    const std::uint64_t base = positions.size();
    if (!fits(base, other.positions.size())) return false;
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t i : other.indices) indices.push_back(std::uint32_t(base + i));
    return true;
}

Vec3 Mesh::polygonNormal(const std::vector<Vec3>& c) {
    Vec3 n;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec3& p = c[i];
        const Vec3& q = c[(i + 1) % c.size()];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n.normalized();
}

std::pair<Vec3, Vec3> Mesh::basis(Vec3 n) {
    const Vec3 a = std::fabs(n.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 u = a.cross(n).normalized();
    const Vec3 v = n.cross(u).normalized();
    return {u, v};
}

std::vector<Vec2> Mesh::planarUV(const std::vector<Vec3>& points, Vec3 normal) {
    const auto [u, v] = basis(normal);
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const Vec3& p : points) out.push_back({p.dot(u) / 1000, p.dot(v) / 1000});
    return out;
}

void Mesh::addPolygon(const std::vector<Vec3>& corners, std::optional<Vec3> given) {
    if (corners.size() < 3 || !fits(positions.size(), corners.size())) return;
    const Vec3 n = given ? *given : polygonNormal(corners);
    const auto [u, v] = basis(n);
    const auto base = std::uint32_t(positions.size());
    std::vector<Vec2> projected;
    projected.reserve(corners.size());
    for (const Vec3& p : corners) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back({p.dot(u) / 1000, p.dot(v) / 1000});
        projected.push_back({p.dot(u), p.dot(v)});
    }
    for (const auto& t : Triangulator::triangulateWithPoints(projected, {}).triangles)
        for (int k : t) indices.push_back(base + std::uint32_t(k));
}

void Mesh::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { addPolygon({a, b, c, d}); }

void hashAppend(Hasher& h, const Mesh& v) {
    hashAppend(h, v.positions);
    hashAppend(h, v.normals);
    hashAppend(h, v.uvs);
    h.mix(v.indices.size());
    for (std::uint32_t i : v.indices) h.mix(i);
}

void hashAppend(Hasher& h, const MeshGroup& v) {
    hashAppend(h, v.id);
    hashAppend(h, v.kind);
    hashAppend(h, v.material);
    hashAppend(h, v.mesh);
    hashAppend(h, v.edges);
}

}  // namespace zorva
