// The primitive solids: each a soup in a fixed layout from a few numbers,
// stored by SolidPrimitives::solid (turned when it faces inward, welded at
// 1e-6). Counts outside their ranges are clamped where a range is given and
// refused otherwise.

#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidPrimitives.h"

#include <algorithm>
#include <cmath>

namespace zorva::SolidPrimitives {

namespace {

bool primitiveFinite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// n points on a horizontal circle, the first at angle a.
std::vector<Vec3> primitiveRing(Vec3 c, double r, int n, double a, double z) {
    std::vector<Vec3> out;
    out.reserve(std::size_t(n));
    for (int j = 0; j < n; ++j) {
        const double t = j * kTwoPi / n + a;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t), z});
    }
    return out;
}

void primitiveAppend(TriangleSoup& soup, const TriangleSoup& more) { soup.insert(soup.end(), more.begin(), more.end()); }

}  // namespace

std::optional<MeshKind> meshKind(std::string_view raw) { return parseEnum<MeshKind>(raw); }

std::optional<SolidGeom> meshBox(Vec3 o, Vec3 size, int divisions) {
    if (!(size.x > 1e-9 && size.y > 1e-9 && size.z > 1e-9) || !primitiveFinite(o) || !primitiveFinite(size)) return std::nullopt;
    const int n = std::clamp(divisions, 1, 64);
    // A grid point of the box: i/n of the size along each axis.
    auto at = [&](int ix, int iy, int iz) {
        return Vec3{o.x + size.x * ix / n, o.y + size.y * iy / n, o.z + size.z * iz / n};
    };
    // Axes 0 x, 1 y, 2 z; the face's fixed axis at index 0 or n.
    struct BoxFace {
        int fixed, level, a, b;
    };
    const BoxFace faces[] = {{2, 0, 1, 0}, {2, n, 0, 1}, {1, 0, 0, 2}, {1, n, 2, 0}, {0, 0, 2, 1}, {0, n, 1, 2}};
    TriangleSoup soup;
    soup.reserve(std::size_t(12 * n * n));
    for (const BoxFace& f : faces)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                auto point = [&](int da, int db) {
                    int idx[3];
                    idx[f.fixed] = f.level;
                    idx[f.a] = i + da;
                    idx[f.b] = j + db;
                    return at(idx[0], idx[1], idx[2]);
                };
                const Vec3 p = point(0, 0), pa = point(1, 0), pab = point(1, 1), pb = point(0, 1);
                soup.push_back({p, pa, pab});
                soup.push_back({p, pab, pb});
            }
    return solid(std::move(soup));
}

std::optional<SolidGeom> meshSphere(Vec3 c, double r, int segments) {
    if (!(r > 1e-9) || !std::isfinite(r) || !primitiveFinite(c)) return std::nullopt;
    const int m = std::clamp(segments, 6, 256), k = m / 2;
    auto P = [&](double theta, double phi) {
        return Vec3{c.x + r * std::sin(theta) * std::cos(phi), c.y + r * std::sin(theta) * std::sin(phi), c.z + r * std::cos(theta)};
    };
    TriangleSoup soup;
    soup.reserve(std::size_t(m * (2 * k - 2)));
    for (int f = 0; f < k; ++f) {
        const double t0 = f * kPi / k, t1 = (f + 1) * kPi / k;
        for (int i = 0; i < m; ++i) {
            const double p0 = i * kTwoPi / m, p1 = (i + 1) * kTwoPi / m;
            if (f > 0) soup.push_back({P(t0, p0), P(t1, p0), P(t0, p1)});
            if (f < k - 1) soup.push_back({P(t0, p1), P(t1, p0), P(t1, p1)});
        }
    }
    return solid(std::move(soup));
}

std::optional<SolidGeom> torus(Vec3 c, double R, double r, int segments, int tubeSegments) {
    if (segments <= 2 || tubeSegments <= 2 || !(R > r) || !(R > 1e-9) || !(r > 1e-9) || !std::isfinite(R) || !primitiveFinite(c))
        return std::nullopt;
    if (2.0 * segments * tubeSegments > kMaxTorusTriangles) return std::nullopt;
    std::vector<std::vector<Vec3>> rings;
    rings.reserve(std::size_t(segments));
    for (int l = 0; l < segments; ++l) {
        const double theta = l * kTwoPi / segments;
        std::vector<Vec3> ring;
        ring.reserve(std::size_t(tubeSegments));
        for (int j = 0; j < tubeSegments; ++j) {
            const double phi = j * kTwoPi / tubeSegments;
            ring.push_back({c.x + (R + r * std::cos(phi)) * std::cos(theta), c.y + (R + r * std::cos(phi)) * std::sin(theta),
                            c.z + r * std::sin(phi)});
        }
        rings.push_back(std::move(ring));
    }
    TriangleSoup soup;
    for (std::size_t l = 0; l < rings.size(); ++l) primitiveAppend(soup, band(rings[l], rings[(l + 1) % rings.size()], true));
    return solid(std::move(soup));
}

std::optional<SolidGeom> prism(Vec3 c, int sides, double radius, double height, double inner, double rotation) {
    if (sides < 3 || sides > 512 || !(radius > 1e-9) || !(std::fabs(height) > 1e-9) || !(inner >= 0 && inner < radius - 1e-9) ||
        !std::isfinite(radius) || !std::isfinite(height) || !std::isfinite(rotation) || !primitiveFinite(c))
        return std::nullopt;
    const auto B = primitiveRing(c, radius, sides, rotation, c.z), T = primitiveRing(c, radius, sides, rotation, c.z + height);
    TriangleSoup soup = band(B, T, true);
    if (inner < 1e-9) {
        primitiveAppend(soup, polygon(B, {0, 0, -1}));
        primitiveAppend(soup, polygon(T, {0, 0, 1}));
    } else {
        const auto b = primitiveRing(c, inner, sides, rotation, c.z), t = primitiveRing(c, inner, sides, rotation, c.z + height);
        primitiveAppend(soup, band(t, b, true));
        primitiveAppend(soup, band(b, B, true));
        primitiveAppend(soup, band(T, t, true));
    }
    return solid(std::move(soup));
}

std::optional<SolidGeom> pyramid(Vec3 c, int sides, double radius, double topRadius, double height, double rotation) {
    if (sides < 3 || sides > 256 || !(radius > 1e-9) || !(topRadius >= 0) || !(std::fabs(height) > 1e-9) || !std::isfinite(radius) ||
        !std::isfinite(topRadius) || !std::isfinite(height) || !std::isfinite(rotation) || !primitiveFinite(c))
        return std::nullopt;
    const auto B = primitiveRing(c, radius, sides, rotation, c.z);
    TriangleSoup soup = polygon(B, {0, 0, -1});
    if (topRadius < 1e-9) {
        const Vec3 apex{c.x, c.y, c.z + height};
        for (std::size_t j = 0; j < B.size(); ++j) soup.push_back({B[j], B[(j + 1) % B.size()], apex});
    } else {
        const auto T = primitiveRing(c, topRadius, sides, rotation, c.z + height);
        primitiveAppend(soup, polygon(T, {0, 0, 1}));
        primitiveAppend(soup, band(B, T, true));
    }
    return solid(std::move(soup));
}

}  // namespace zorva::SolidPrimitives
