// Rectangle and regular-polygon outlines, for the final entity and the
// preview alike. Both run counter-clockwise.

#include "engine/Commands/DrawCommands.h"

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorva::DrawCommands {

namespace {

// tan 22.5°: the bulge of a counter-clockwise quarter circle.
constexpr double kQuarterBulge = 0.4142135623730951;
constexpr int kMaxSides = 1024;

}  // namespace

PolylineGeom rectangle(Vec2 first, Vec2 opposite, double rotation, double fillet, std::pair<double, double> chamfer,
                       double width) {
    const Vec2 ux = Vec2::polar(1, rotation), uy = ux.perp();
    const Vec2 d = opposite - first;
    // Signed side lengths along the rectangle's own axes: a second corner off
    // the diagonal is projected onto them.
    const double w = d.dot(ux), h = d.dot(uy);
    std::array<Vec2, 4> corners{first, first + ux * w, first + ux * w + uy * h, first + uy * h};
    if (GeometryOps::signedArea(std::vector<Vec2>(corners.begin(), corners.end())) < 0)
        std::reverse(corners.begin(), corners.end());

    const double m = std::min(std::fabs(w), std::fabs(h));
    const auto [a, b] = chamfer;
    const bool filleted = fillet > 0 && m + 1e-9 >= 2 * fillet;
    const bool chamfered = !filleted && a > 0 && b > 0 && m + 1e-9 >= a + b;

    PolylineGeom out;
    out.closed = true;
    out.width = width;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 c = corners[i];
        if (!filleted && !chamfered) {
            out.vertices.push_back({c, 0});
            continue;
        }
        const Vec2 toPrevious = (corners[(i + 3) % 4] - c).normalized();
        const Vec2 toNext = (corners[(i + 1) % 4] - c).normalized();
        if (filleted) {
            out.vertices.push_back({c + toPrevious * fillet, kQuarterBulge});
            out.vertices.push_back({c + toNext * fillet, 0});
        } else {
            // The first distance runs along the side arriving at the corner.
            out.vertices.push_back({c + toPrevious * a, 0});
            out.vertices.push_back({c + toNext * b, 0});
        }
    }
    return out;
}

std::optional<std::vector<Vec2>> polygonOnEdge(int sides, Vec2 a, Vec2 b) {
    const double s = a.distance(b);
    if (!(s > 1e-9)) return std::nullopt;
    if (sides < 1) return std::vector<Vec2>{};
    // The side counts the polygon command accepts end here; a larger count
    // from a damaged variable must not allocate without bound.
    if (sides > kMaxSides) return std::nullopt;
    const double apothem = s / (2 * std::tan(kPi / sides));
    const Vec2 right{(b.y - a.y) / s, (a.x - b.x) / s};
    const Vec2 center = (a + b) / 2 + right * apothem;
    const double theta0 = (b - center).angle();
    const double radius = b.distance(center);
    std::vector<Vec2> out;
    out.reserve(std::size_t(sides));
    for (int i = 0; i < sides; ++i) out.push_back(center + Vec2::polar(radius, theta0 + kTwoPi * i / sides));
    return out;
}

}  // namespace zorva::DrawCommands
