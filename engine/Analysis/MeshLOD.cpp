#include "engine/Analysis/MeshLOD.h"

#include "engine/BIM/MeshHooks.h"

#include <cmath>

namespace zorva::MeshLOD {

const std::vector<double> defaultRatios{0.3, 0.08};

namespace {

// Without the solid kernel's weld every corner is a vertex of its own.
IndexedMesh weldSoup(const std::vector<std::array<Vec3, 3>>& soup, double tolerance) {
    if (const auto& hook = MeshServices::hooks().weld) return hook(soup, tolerance);
    IndexedMesh out;
    for (const auto& t : soup)
        for (const Vec3& p : t) {
            out.triangles.push_back(std::int64_t(out.vertices.size()));
            out.vertices.push_back(p);
        }
    return out;
}

IndexedMesh decimated(const IndexedMesh& welded, double ratio) {
    if (const auto& hook = MeshServices::hooks().decimate) return hook(welded, ratio);
    return welded;
}

}  // namespace

Mesh mesh(const std::vector<Vec3>& v, const std::vector<std::int64_t>& t) {
    Mesh out;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec3 a = v[std::size_t(t[i])], b = v[std::size_t(t[i + 1])], c = v[std::size_t(t[i + 2])];
        const Vec3 n = (b - a).cross(c - a);
        const double length = n.length();
        const Vec3 normal = length > 1e-300 ? n / length : Vec3::unitZ;
        const auto k = std::uint32_t(out.positions.size());
        for (const Vec3& p : {a, b, c}) {
            out.positions.push_back(p);
            out.normals.push_back(normal);
        }
        out.indices.insert(out.indices.end(), {k, k + 1, k + 2});
    }
    return out;
}

LODGroup build(const MeshGroup& group, const std::vector<double>& ratios, std::int64_t minTriangles) {
    LODGroup out;
    out.group = group;
    const BBox3 box = group.mesh.bounds();
    out.radius = box.isEmpty() ? 0 : (box.max - box.min).length() / 2;
    out.center = box.isEmpty() ? Vec3{} : (box.min + box.max) * 0.5;
    out.levels.push_back(group.mesh);
    const auto base = std::int64_t(group.mesh.indices.size() / 3);
    if (base < minTriangles) return out;
    std::vector<std::array<Vec3, 3>> soup;
    const auto& m = group.mesh;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        soup.push_back({m.positions[m.indices[i]], m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]});
    const IndexedMesh welded = weldSoup(soup, std::max(1e-9, 1e-7 * out.radius));
    std::int64_t previous = base;
    for (double ratio : ratios) {
        const IndexedMesh reduced = decimated(welded, ratio);
        if (reduced.triangles.size() < 3) continue;
        const auto count = std::int64_t(reduced.triangles.size() / 3);
        if (count < previous * 9 / 10) {
            out.levels.push_back(mesh(reduced.vertices, reduced.triangles));
            previous = count;
        }
    }
    return out;
}

double projectedSize(double radius, double distance, double fovY, double viewportHeight) {
    if (radius < distance) return viewportHeight * (2 * radius) / (std::tan(fovY * 0.5) * 2 * distance);
    return kInfinity;
}

std::optional<std::size_t> level(const LODGroup& group, Vec3 eye, double fovY, double viewportHeight, double fine,
                                 double cull) {
    const double d = eye.distance(group.center);
    if (d <= group.radius) return 0;
    const double size = projectedSize(group.radius, d, fovY, viewportHeight);
    if (size < cull) return std::nullopt;
    if (size >= fine) return 0;
    if (group.levels.size() == 1) return 0;
    const double wanted = std::ceil(std::log2(fine / size));
    const double last = double(group.levels.size() - 1);
    return std::size_t(std::min(std::max(wanted, 1.0), last));
}

std::int64_t drawnTriangles(const std::vector<LODGroup>& groups, Vec3 eye, double fovY, double viewportHeight) {
    std::int64_t total = 0;
    for (const LODGroup& g : groups)
        if (const auto l = level(g, eye, fovY, viewportHeight, 300, 1.5)) total += std::int64_t(g.levels[*l].indices.size() / 3);
    return total;
}

}  // namespace zorva::MeshLOD
