// Decimation by vertex clustering: the vertices of one cell of a uniform grid
// merge into their mean, and triangles that collapse or repeat go. The cell
// size is found by bisection on a logarithmic scale, from 1/100000 of the
// bounding diagonal up to half of it; ten steps bring hi / lo from 50000
// below 1.02. A closed input accepts only closed results, so decimation
// never opens a solid.

#include "engine/Modeling/MeshTools.h"

#include "engine/Modeling/MeshKeys.h"
#include "engine/Modeling/SolidOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <optional>
#include <unordered_set>

namespace zorva::MeshTools {

namespace {

IndexedMesh decimateCluster(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles, Vec3 origin,
                            double cell) {
    struct Cluster {
        Vec3 sum;
        double count = 0;
    };
    std::vector<Cluster> clusters;
    std::vector<std::int64_t> clusterOf(vertices.size(), -1);
    std::unordered_map<MeshKeys::Cell, std::int64_t, MeshKeys::CellHash> cells;
    cells.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& p = vertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;  // its triangles go
        const MeshKeys::Cell key{MeshKeys::gridCoordinate(std::floor((p.x - origin.x) / cell)),
                                 MeshKeys::gridCoordinate(std::floor((p.y - origin.y) / cell)),
                                 MeshKeys::gridCoordinate(std::floor((p.z - origin.z) / cell))};
        const auto [it, fresh] = cells.try_emplace(key, std::int64_t(clusters.size()));
        if (fresh) clusters.emplace_back();
        clusters[std::size_t(it->second)].sum = clusters[std::size_t(it->second)].sum + p;
        clusters[std::size_t(it->second)].count += 1;
        clusterOf[i] = it->second;
    }
    std::vector<std::array<std::int64_t, 3>> kept;
    std::unordered_set<MeshKeys::Cell, MeshKeys::CellHash> seen;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        std::array<std::int64_t, 3> c{};
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const std::int64_t v = triangles[i + std::size_t(k)];
            if (v < 0 || std::uint64_t(v) >= n || clusterOf[std::size_t(v)] < 0) {
                ok = false;
                break;
            }
            c[std::size_t(k)] = clusterOf[std::size_t(v)];
        }
        if (!ok || c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        auto sorted = c;
        std::sort(sorted.begin(), sorted.end());
        if (!seen.insert({sorted[0], sorted[1], sorted[2]}).second) continue;
        kept.push_back(c);
    }
    IndexedMesh out;
    std::vector<std::int64_t> renumber(clusters.size(), -1);
    out.triangles.reserve(kept.size() * 3);
    for (const auto& t : kept)
        for (std::int64_t c : t) {
            std::int64_t& r = renumber[std::size_t(c)];
            if (r < 0) {
                r = std::int64_t(out.vertices.size());
                const Cluster& cl = clusters[std::size_t(c)];
                out.vertices.push_back(cl.sum / cl.count);
            }
            out.triangles.push_back(r);
        }
    return out;
}

}  // namespace

IndexedMesh decimate(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles, double ratio) {
    const IndexedMesh input{vertices, triangles};
    const std::size_t t = triangles.size() / 3;
    // NaN acts as the smallest ratio.
    const double r = !(ratio > 0.01) ? 0.01 : ratio > 1 ? 1 : ratio;
    auto target = std::size_t(double(t) * r);
    if (target < 4) {
        if (triangles.size() <= 14) return input;
        target = 4;
    } else if (target >= t) {
        return input;
    }
    if (vertices.empty()) return input;
    BBox3 box;
    for (const Vec3& p : vertices)
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) box.add(p);
    if (box.isEmpty()) return input;
    const Vec3 origin = box.min;
    const double d = std::max(1e-9, (box.max - box.min).length());
    const bool closed = SolidOps::isClosedManifold(vertices, triangles);
    double lo = d / 100000, hi = d * 0.5;
    std::optional<IndexedMesh> best;
    IndexedMesh fallback = input;
    for (int step = 0; step < 40 && hi / lo >= 1.02; ++step) {
        const double cell = std::sqrt(hi * lo);
        IndexedMesh result = decimateCluster(vertices, triangles, origin, cell);
        const bool valid = result.triangles.size() >= 12 && (!closed || SolidOps::isClosedManifold(result.vertices, result.triangles));
        if (valid && result.triangles.size() < fallback.triangles.size()) fallback = result;
        if (result.triangles.size() / 3 > target) {
            lo = cell;
        } else {
            hi = cell;
            if (valid) best = std::move(result);
        }
    }
    return best ? std::move(*best) : fallback;
}

}  // namespace zorva::MeshTools
