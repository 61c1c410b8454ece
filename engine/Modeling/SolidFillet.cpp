#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::SolidOps {

namespace {

Vec2 filletUnit(Vec2 v) {
    const double len = v.length();
    return len < 1e-9 ? Vec2{} : v * (1 / len);
}

// The profile's triangles at height z, each turned to face up or down.
// Repeated points are kept: the outline is one the caller made.
void shellCap(const std::vector<Vec2>& profile, double z, bool up, TriangleSoup& soup) {
    for (auto [i, j, k] : Triangulator::triangulateWithPoints(profile, {}).triangles) {
        const Vec2 pi = profile[std::size_t(i)];
        const bool ccw = (profile[std::size_t(j)] - pi).cross(profile[std::size_t(k)] - pi) > 0;
        if (ccw != up) std::swap(j, k);
        const auto at = [&](int n) { return Vec3{profile[std::size_t(n)].x, profile[std::size_t(n)].y, z}; };
        soup.push_back({at(i), at(j), at(k)});
    }
}

}  // namespace

std::optional<Prism> prism(const SolidGeom& solid) {
    const Transform2D place =
        Transform2D::translation({solid.origin.x, solid.origin.y}) * Transform2D::rotation(solid.rotation, {0, 0});
    std::vector<Vec2> local;
    double height = 0;
    if (solid.kind == SolidGeom::Kind::box) {
        local = {{0, 0}, {solid.size.x, 0}, {solid.size.x, solid.size.y}, {0, solid.size.y}};
        height = solid.size.z;
    } else if (solid.kind == SolidGeom::Kind::extrusion) {
        local = solid.profile;
        height = solid.height;
    } else {
        return std::nullopt;
    }
    for (Vec2& p : local) p = place.apply(p);
    std::vector<Vec2> profile = RG::dedupe(local, true, 1e-9);
    if (profile.size() <= 2) return std::nullopt;
    const double area = GeometryOps::signedArea(profile);
    if (!(std::fabs(area) > 1e-9) || !(std::fabs(height) > 1e-9)) return std::nullopt;
    if (area < 0) std::reverse(profile.begin(), profile.end());
    const double za = solid.origin.z, zb = solid.origin.z + height;
    return Prism{std::move(profile), std::min(za, zb), std::max(za, zb)};
}

std::vector<Vec2> inset(const std::vector<Vec2>& profile, double d) {
    if (std::fabs(d) <= 1e-15) return profile;
    const std::size_t n = profile.size();
    std::vector<Vec2> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = profile[(i + n - 1) % n], c = profile[i], q = profile[(i + 1) % n];
        const auto leftNormal = [](Vec2 e) {
            const double len = e.length();
            return len < 1e-9 ? Vec2{} : Vec2{-e.y / len, e.x / len};
        };
        const Vec2 l1 = leftNormal(c - p), l2 = leftNormal(q - c);
        const double k = 1 + l1.dot(l2);
        out.push_back(c + (l1 + l2) * (d / std::max(k, 0.05)));
    }
    return out;
}

bool sameOrientation(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    const std::size_t n = a.size();
    if (n != b.size() || n == 0) return false;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t from = i - 1, to = i % n;
        const Vec2 eb = b[to] - b[from];
        if (eb.length() > 1e-9 && !(eb.dot(a[to] - a[from]) > 0)) return false;
    }
    if (n <= 2) return false;
    return GeometryOps::signedArea(b) > 1e-12;
}

std::optional<std::vector<Vec2>> filleted(const std::vector<Vec2>& profile, double radius, double shrink, int segs,
                                          bool chamfer) {
    const std::size_t n = profile.size();
    std::vector<Vec2> out;
    if (n == 0) return out;
    const bool straight = chamfer || segs < 2;
    const int steps = std::max(segs, 0);
    out.reserve(n * std::size_t(steps + 1));
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = profile[(i + n - 1) % n], c = profile[i], q = profile[(i + 1) % n];
        const bool convex = (c - p).cross(q - c) > 0;
        const double r = convex ? std::max(0.0, radius - shrink) : std::max(0.0, radius + shrink);
        const Vec2 up = filletUnit(p - c), uq = filletUnit(q - c);
        const double alpha = std::acos(std::clamp(up.dot(uq), -1.0, 1.0));
        if (r < 1e-12 || alpha < 1e-6 || std::fabs(alpha - std::numbers::pi) < 1e-9) {
            out.insert(out.end(), std::size_t(steps + 1), c);
            continue;
        }
        const double tangent = r / std::tan(alpha / 2);
        if (tangent > (c - p).length() / 2 + 1e-9 || tangent > (q - c).length() / 2 + 1e-9) return std::nullopt;
        const Vec2 t1 = c + up * tangent, t2 = c + uq * tangent;
        if (straight) {
            for (int s = 0; s <= steps; ++s) out.push_back(t1 + (t2 - t1) * (double(s) / std::max(steps, 1)));
            continue;
        }
        const Vec2 centre = c + filletUnit(up + uq) * (r / std::sin(alpha / 2));
        const double a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
        const double a2 = std::atan2(t2.y - centre.y, t2.x - centre.x);
        double sweep = std::fmod(a2 - a1 + std::numbers::pi, 2 * std::numbers::pi);
        if (sweep < 0) sweep += 2 * std::numbers::pi;
        sweep -= std::numbers::pi;
        for (int s = 0; s <= steps; ++s) {
            const double a = a1 + s * sweep / steps;
            out.push_back(centre + Vec2{std::cos(a), std::sin(a)} * r);
        }
    }
    return out;
}

SolidGeom filletPrism(const std::vector<Vec2>& profile, double z0, double z1, double radius, EdgeSet edges,
                      bool chamfer, int segments) {
    const double h = z1 - z0;
    const double r = radius;
    const bool top = edges.has(EdgeSet::top), bottom = edges.has(EdgeSet::bottom);
    const double limit = top && bottom ? h / 2 : h;
    if (!(r > 1e-9) || edges.empty() || !(r < limit - 1e-9)) throw OpError(OpError::Kind::radiusTooLarge);
    const double cornerRadius = edges.has(EdgeSet::vertical) ? r : 0;
    const int n = chamfer ? 1 : std::max(2, segments);

    std::vector<Section> sections;
    const auto level = [&](double d, double z) {
        std::vector<Vec2> pts = inset(profile, d);
        if (d >= 1e-12 && !sameOrientation(profile, pts)) throw OpError(OpError::Kind::radiusTooLarge);
        if (cornerRadius > 0) {
            auto rounded = filleted(pts, cornerRadius, d, n, chamfer);
            if (!rounded) throw OpError(OpError::Kind::radiusTooLarge);
            pts = std::move(*rounded);
        }
        sections.push_back({std::move(pts), z});
    };
    const double quarter = std::numbers::pi / 2;
    if (bottom) {
        for (int i = 0; i <= n; ++i) {
            const double theta = (n - i) * quarter / n;
            if (chamfer) level((n - i) * r, z0 + i * r);
            else level(r * (1 - std::cos(theta)), z0 + r - r * std::sin(theta));
        }
    } else {
        level(0, z0);
    }
    if (top) {
        if (std::fabs(sections.back().z - (z1 - r)) > 1e-9) level(0, z1 - r);
        for (int i = 1; i <= n; ++i) {
            const double theta = i * quarter / n;
            if (chamfer) level(i * r, z1 - r + i * r);
            else level(r * (1 - std::cos(theta)), z1 - r + r * std::sin(theta));
        }
    } else {
        level(0, z1);
    }
    return closedLoft(sections);
}

SolidGeom filletEdges(const SolidGeom& solid, double radius, EdgeSet edges, bool chamfer, int segments) {
    const auto p = prism(solid);
    if (!p) throw OpError(OpError::Kind::unsupported);
    return filletPrism(p->profile, p->z0, p->z1, radius, edges, chamfer, segments);
}

SolidGeom shell(const SolidGeom& solid, double thickness, bool openTop) {
    const auto p = prism(solid);
    if (!p) throw OpError(OpError::Kind::unsupported);
    const double t = thickness;
    const double z0 = p->z0, z1 = p->z1;
    const double h = z1 - z0;
    if (!(t > 1e-9) || !(t < h / (openTop ? 1 : 2) - 1e-9)) throw OpError(OpError::Kind::radiusTooLarge);
    const std::vector<Vec2>& outer = p->profile;
    const std::vector<Vec2> inner = inset(outer, t);
    if (!sameOrientation(outer, inner)) throw OpError(OpError::Kind::radiusTooLarge);

    const std::size_t n = outer.size();
    const auto at = [](Vec2 v, double z) { return Vec3{v.x, v.y, z}; };
    TriangleSoup soup;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        soup.push_back({at(outer[i], z0), at(outer[j], z0), at(outer[j], z1)});
        soup.push_back({at(outer[i], z0), at(outer[j], z1), at(outer[i], z1)});
    }
    shellCap(outer, z0, false, soup);
    const double zIn = z0 + t;
    const double zTop = openTop ? z1 : z1 - t;
    if (!openTop) shellCap(outer, z1, true, soup);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        soup.push_back({at(inner[i], zIn), at(inner[j], zTop), at(inner[j], zIn)});
        soup.push_back({at(inner[i], zIn), at(inner[i], zTop), at(inner[j], zTop)});
    }
    shellCap(inner, zIn, true, soup);
    if (openTop) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            soup.push_back({at(outer[i], z1), at(outer[j], z1), at(inner[j], z1)});
            soup.push_back({at(outer[i], z1), at(inner[j], z1), at(inner[i], z1)});
        }
    } else {
        shellCap(inner, zTop, false, soup);
    }
    const BBox2 box(outer);
    return MeshTools::solid(soup, std::max(1.0, box.max.x - box.min.x) * 1e-9);
}

}  // namespace zorva::SolidOps
