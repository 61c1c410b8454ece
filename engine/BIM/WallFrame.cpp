#include "engine/BIM/WallFrame.h"

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>

namespace zorva {

std::optional<WallFrame> WallFrame::make(std::int64_t id, std::int64_t level, const WallGeom& g) {
    WallFrame f;
    f.id = id;
    f.level = level;
    f.g = g;
    f.h = g.thickness > 0 ? g.thickness / 2 : 0;
    f.cs = g.centerStart();
    f.ce = g.centerEnd();
    if (!(f.cs.distance(f.ce) > 1e-9) || !std::isfinite(f.cs.distance(f.ce))) return std::nullopt;
    if (std::fabs(g.bulge) > 1e-9) {
        const BulgeArc arc = GeometryOps::bulgeArc(f.cs, f.ce, g.bulge);
        f.arcC = arc.center;
        f.arcR = arc.radius;
        f.arcA0 = arc.start;
        f.arcSweep = arc.sweep;
        f.L = arc.radius * std::fabs(arc.sweep);
        if (!(f.L > 1e-9) || !std::isfinite(f.L)) return std::nullopt;
    } else {
        f.L = f.cs.distance(f.ce);
    }
    return f;
}

Vec2 WallFrame::pos(double s) const {
    if (!arcC) return cs + (ce - cs).normalized() * s;
    return *arcC + Vec2::polar(arcR, arcA0 + s * arcSweep / L);
}

Vec2 WallFrame::tangent(double s) const {
    if (!arcC) return (ce - cs).normalized();
    const double theta = arcA0 + s * arcSweep / L;
    const double k = arcSweep >= 0 ? 1 : -1;
    return Vec2{-std::sin(theta), std::cos(theta)} * k;
}

Vec2 WallFrame::left(double s) const { return tangent(s).perp(); }

std::vector<Vec2> WallFrame::face(double offset, double s0, double s1) const {
    if (!arcC) return {pos(s0) + left(s0) * offset, pos(s1) + left(s1) * offset};
    const double k = arcSweep >= 0 ? 1 : -1;
    const double rho = arcR - k * offset;
    const int n = std::max(1, GeometryOps::segments(std::max(1e-6, rho), std::fabs((s1 - s0) * arcSweep / L)));
    std::vector<Vec2> out;
    out.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double s = s0 + (s1 - s0) * i / n;
        out.push_back(pos(s) + left(s) * offset);
    }
    return out;
}

WallFrame::Projection WallFrame::project(Vec2 p) const {
    if (!arcC) {
        const Vec2 u = (ce - cs).normalized(), d = p - cs;
        return {d.dot(u), u.x * d.y - u.y * d.x};
    }
    const double alpha = std::atan2(p.y - arcC->y, p.x - arcC->x);
    double d = alpha - arcA0;
    if (arcSweep < 0) d = -d;
    double m = std::fmod(d, kTwoPi);
    if (m < 0) m += kTwoPi;
    const double sweep = std::fabs(arcSweep);
    if (m > sweep + (kTwoPi - sweep) / 2) m -= kTwoPi;
    const double s = m * arcR;
    return {s, (p - pos(s)).dot(left(s))};
}

}  // namespace zorva
