#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidPrimitives.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace zorva::SolidPrimitives {

namespace {

// One 5° step: slices chosen from the twist get one per step.
constexpr double kExtrudeTwistStep = 0.08726646259971647;

Vec3 extrudeRingPoint(Vec2 p, Vec2 c, double angle, double factor, double z) {
    const Vec2 d = (p - c) * factor;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs, z};
}

}  // namespace

std::optional<SolidGeom> linearExtrude(const std::vector<Vec2>& profile, double z, double height, double twist,
                                       double scale, int slices) {
    std::vector<Vec2> clean = RG::dedupe(profile, true, 1e-9);
    if (clean.size() < 3) return std::nullopt;
    const double area = GeometryOps::signedArea(clean);
    if (!(std::fabs(area) > 1e-12) || !(std::fabs(height) > 1e-9) || !(scale >= 0)) return std::nullopt;
    if (!std::isfinite(z) || !std::isfinite(height) || !std::isfinite(twist) || !std::isfinite(scale))
        return std::nullopt;
    if (area < 0) std::reverse(clean.begin(), clean.end());
    const Vec2 c = GeometryOps::centroid(clean);

    const bool twisted = std::fabs(twist) > 1e-9;
    double rings = 1;
    if (slices >= 1) rings = std::min(slices, 512);
    else if (twisted) rings = std::max(4.0, std::trunc(std::fabs(twist) / kExtrudeTwistStep));
    // Slices chosen from the twist have no cap of their own: refuse a twist
    // that would ask for more triangles than any solid may hold.
    const double n = double(clean.size());
    if (rings * n * (twisted ? 4 : 2) + 2 * n > kMaxExtrudeTriangles) return std::nullopt;
    const int t = int(rings);

    std::vector<std::vector<Vec3>> ring(std::size_t(t) + 1);
    for (int k = 0; k <= t; ++k) {
        const double f = double(k) / t;
        auto& r = ring[std::size_t(k)];
        r.reserve(clean.size());
        for (Vec2 p : clean) r.push_back(extrudeRingPoint(p, c, twist * f, 1 + (scale - 1) * f, z + f * height));
    }

    TriangleSoup soup = polygon(ring[0], {0, 0, -1});
    const auto addSlice = [&](const std::vector<Vec3>& lo, const std::vector<Vec3>& hi) {
        if (!twisted) {
            const TriangleSoup b = band(lo, hi, true);
            soup.insert(soup.end(), b.begin(), b.end());
            return;
        }
        for (std::size_t j = 0; j < lo.size(); ++j) {
            const std::size_t jn = (j + 1) % lo.size();
            const Vec3 a = lo[j], b = lo[jn], d = hi[j], e = hi[jn];
            const Vec3 m = (a + b + e + d) * 0.25;
            soup.push_back({a, b, m});
            soup.push_back({b, e, m});
            soup.push_back({e, d, m});
            soup.push_back({d, a, m});
        }
    };
    if (scale < 1e-9) {
        for (int k = 0; k + 1 < t; ++k) addSlice(ring[std::size_t(k)], ring[std::size_t(k) + 1]);
        const Vec3 apex{c.x, c.y, z + height};
        const auto& last = ring[std::size_t(t) - 1];
        for (std::size_t j = 0; j < last.size(); ++j) soup.push_back({last[j], last[(j + 1) % last.size()], apex});
    } else {
        const TriangleSoup top = polygon(ring[std::size_t(t)], {0, 0, 1});
        soup.insert(soup.end(), top.begin(), top.end());
        for (int k = 0; k < t; ++k) addSlice(ring[std::size_t(k)], ring[std::size_t(k) + 1]);
    }
    // A negative height builds the same soup mirrored in z, facing inward as
    // a whole; solid() turns it.
    return solid(std::move(soup));
}

std::optional<SolidGeom> thicken(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles,
                                 double thickness) {
    if (!(std::fabs(thickness) > 1e-9) || !std::isfinite(thickness)) return std::nullopt;
    TriangleSoup input;
    const auto count = std::int64_t(vertices.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::int64_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        input.push_back({vertices[std::size_t(a)], vertices[std::size_t(b)], vertices[std::size_t(c)]});
    }
    const IndexedMesh welded = MeshTools::weld(input, 1e-6);
    if (welded.triangles.size() < 3) return std::nullopt;
    const auto& p = welded.vertices;
    const auto& tri = welded.triangles;

    std::vector<Vec3> normal(p.size(), Vec3{});
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        const auto a = std::size_t(tri[i]), b = std::size_t(tri[i + 1]), c = std::size_t(tri[i + 2]);
        const Vec3 n = (p[b] - p[a]).cross(p[c] - p[a]);
        normal[a] = normal[a] + n;
        normal[b] = normal[b] + n;
        normal[c] = normal[c] + n;
    }
    std::vector<Vec3> offset(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const double len = normal[i].length();
        const Vec3 unit = len < 1e-9 ? Vec3{} : normal[i] * (1 / len);
        offset[i] = p[i] + unit * thickness;
    }

    TriangleSoup soup;
    std::set<std::pair<std::int64_t, std::int64_t>> directed;
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        const auto a = std::size_t(tri[i]), b = std::size_t(tri[i + 1]), c = std::size_t(tri[i + 2]);
        soup.push_back({p[a], p[b], p[c]});
        soup.push_back({offset[a], offset[c], offset[b]});
        for (int e = 0; e < 3; ++e) directed.insert({tri[i + std::size_t(e)], tri[i + std::size_t((e + 1) % 3)]});
    }
    for (const auto& [a, b] : directed) {
        if (directed.count({b, a})) continue;
        const auto ia = std::size_t(a), ib = std::size_t(b);
        soup.push_back({p[ib], p[ia], offset[ia]});
        soup.push_back({p[ib], offset[ia], offset[ib]});
    }
    return solid(std::move(soup));
}

}  // namespace zorva::SolidPrimitives
