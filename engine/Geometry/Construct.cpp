// Closed-form constructions of the drafting aids.
//
// Each construction is a formula: the foot of a perpendicular, the crossing
// of two infinite lines, the touch points of tangents, the incentre as the
// corners weighted by the opposite sides, the centre of a circle on the
// chord's bisector. The ellipses through given points are fitted by solving
// the conic's linear system and then reading the axes off its quadratic form;
// because a singular system still yields a finite (wrong) answer from the
// solver, every fitted conic is substituted back before it is trusted.
//
// Checks are written "unless the condition holds, give up" so that a NaN in
// the input fails them instead of slipping through.

#include "engine/Geometry/Construct.h"

#include "engine/Geometry/Constraints.h"
#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>

namespace zorva::Construct {

namespace {

Vec2 unitDir(double angle) { return {std::cos(angle), std::sin(angle)}; }

// Crossing of the infinite lines through l1 and l2, given that d1×d2 is not 0.
Vec2 crossing(const LineGeom& l1, const LineGeom& l2) {
    const Vec2 d1 = l1.b - l1.a, d2 = l2.b - l2.a;
    return l1.a + d1 * ((l2.a - l1.a).cross(d2) / d1.cross(d2));
}

std::optional<EllipseGeom> fullEllipse(Vec2 center, Vec2 majorAxis, double ratio) {
    if (!center.isFinite() || !majorAxis.isFinite() || !std::isfinite(ratio)) return std::nullopt;
    return EllipseGeom{center, majorAxis, ratio, 0, kTwoPi};
}

}  // namespace

Vec2 foot(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 w = (b - a).normalized();
    return a + w * (p - a).dot(w);
}

std::optional<Bisector> bisector(const LineGeom& l1, const LineGeom& l2, std::optional<Vec2> toward) {
    const Vec2 d1 = l1.b - l1.a, d2 = l2.b - l2.a;
    if (!(std::fabs(d1.cross(d2)) >= 1e-12)) return std::nullopt;
    const Vec2 x = crossing(l1, l2);
    const Vec2 u1 = d1.normalized(), u2 = d2.normalized();
    const Vec2 sum = (u1 + u2).normalized(), diff = (u1 - u2).normalized();

    std::vector<Vec2> candidates;
    for (Vec2 c : {sum, diff})
        if (c != Vec2::zero) candidates.push_back(c);
    const std::size_t forward = candidates.size();
    for (std::size_t i = 0; i < forward; ++i) candidates.push_back(-candidates[i]);

    const Vec2 reference = toward ? *toward - x : u1;
    std::optional<Vec2> bestDir;
    double bestDot = 0;
    for (Vec2 c : candidates) {
        const double d = c.dot(reference);
        if (!bestDir || d > bestDot) {
            bestDir = c;
            bestDot = d;
        }
    }
    if (!bestDir || !x.isFinite()) return std::nullopt;
    return Bisector{x, *bestDir};
}

std::vector<Vec2> tangentPoints(Vec2 from, Vec2 center, double radius) {
    const double d = from.distance(center);
    if (!(radius >= 0) || !(d > radius + 1e-12) || !std::isfinite(d)) return {};
    const double alpha = std::acos(radius / d);
    const double beta = (from - center).angle();
    return {center + unitDir(beta + alpha) * radius, center + unitDir(beta - alpha) * radius};
}

std::vector<LineGeom> commonTangents(Vec2 c1, double r1, Vec2 c2, double r2, TangentKind kind) {
    const double d = c1.distance(c2);
    if (!(r1 >= 0) || !(r2 >= 0) || !(d > 1e-12) || !std::isfinite(d)) return {};
    const double theta = (c2 - c1).angle();
    if (kind == TangentKind::outer) {
        if (!(d > std::fabs(r1 - r2) + 1e-12)) return {};
        const double alpha = std::acos((r1 - r2) / d);
        return {{c1 + unitDir(theta + alpha) * r1, c2 + unitDir(theta + alpha) * r2},
                {c1 + unitDir(theta - alpha) * r1, c2 + unitDir(theta - alpha) * r2}};
    }
    if (!(d > r1 + r2 + 1e-12)) return {};
    const double alpha = std::acos((r1 + r2) / d);
    return {{c1 + unitDir(theta + alpha) * r1, c2 + unitDir(theta + alpha + kPi) * r2},
            {c1 + unitDir(theta - alpha) * r1, c2 + unitDir(theta - alpha + kPi) * r2}};
}

std::optional<CircleGeom> incircle(const LineGeom& l1, const LineGeom& l2, const LineGeom& l3) {
    const Vec2 d1 = l1.b - l1.a, d2 = l2.b - l2.a, d3 = l3.b - l3.a;
    if (!(std::fabs(d2.cross(d3)) >= 1e-12) || !(std::fabs(d1.cross(d3)) >= 1e-12) ||
        !(std::fabs(d1.cross(d2)) >= 1e-12))
        return std::nullopt;
    const Vec2 a = crossing(l1, l2), b = crossing(l1, l3), c = crossing(l2, l3);
    const double ab = b.distance(a), ac = c.distance(a), bc = c.distance(b);
    const double perimeter = ab + ac + bc;
    if (!(perimeter > 1e-12)) return std::nullopt;
    const double area = std::fabs((a - c).cross(b - c)) / 2;
    if (!(area > 1e-12)) return std::nullopt;
    const Vec2 center = (a * bc + b * ac + c * ab) / perimeter;
    const double radius = area / (perimeter / 2);
    if (!center.isFinite() || !std::isfinite(radius)) return std::nullopt;
    return CircleGeom{center, radius};
}

std::optional<CircleGeom> circle2PR(Vec2 p1, Vec2 p2, double radius, Vec2 side) {
    const double d = p1.distance(p2);
    if (!(d > 1e-12) || !(radius >= d / 2 - 1e-12) || !std::isfinite(radius)) return std::nullopt;
    const Vec2 mid = (p1 + p2) / 2;
    const double h = std::sqrt(std::max(radius * radius - d * d / 4, 0.0));
    const Vec2 n = (p2 - p1).perp() * (h / d);
    const Vec2 center = (mid + n).distance(side) <= (mid - n).distance(side) ? mid + n : mid - n;
    if (!center.isFinite()) return std::nullopt;
    return CircleGeom{center, radius};
}

ArcGeom arcFromBulge(Vec2 p1, Vec2 p2, double bulge) {
    const BulgeArc a = GeometryOps::bulgeArc(p1, p2, bulge);
    if (a.sweep >= 0) return {a.center, a.radius, normAngle(a.start), normAngle(a.start + a.sweep)};
    return {a.center, a.radius, normAngle(a.start + a.sweep), normAngle(a.start)};
}

std::optional<ArcGeom> arcByHeight(Vec2 p1, Vec2 p2, double height) {
    const double d = p1.distance(p2);
    if (!(d > 1e-12) || !(std::fabs(height) > 1e-12) || !std::isfinite(d) || !std::isfinite(height))
        return std::nullopt;
    return arcFromBulge(p1, p2, -2 * height / d);
}

std::optional<ArcGeom> arcByLength(Vec2 p1, Vec2 p2, double length, bool left) {
    const double c = p1.distance(p2);
    if (!(c > 1e-12) || !(length > 1.000000000001 * c) || !(length < kPi * c * 1e6)) return std::nullopt;
    // sin(θ/2)/(θ/2) falls from 1 to 0 as the included angle θ grows to 2π,
    // so bisection on the chord-to-length ratio finds θ.
    const double ratio = c / length;
    double lo = 1e-12, hi = 6.283185307178586;
    for (int step = 0; step < 200; ++step) {
        const double m = (lo + hi) / 2;
        if (ratio < std::sin(m / 2) / (m / 2)) lo = m;
        else hi = m;
    }
    const double theta = (lo + hi) / 2;
    const double bulge = std::tan(theta / 4);
    return arcFromBulge(p1, p2, left ? -bulge : bulge);
}

std::optional<EllipseGeom> ellipseFoci(Vec2 f1, Vec2 f2, Vec2 through) {
    const double a = (through.distance(f1) + through.distance(f2)) / 2;
    const double c = f1.distance(f2) / 2;
    if (!(a > c + 1e-12) || !(a > 1e-12)) return std::nullopt;
    const double b = std::sqrt(a * a - c * c);
    const Vec2 dir = c > 1e-12 ? (f2 - f1).normalized() : Vec2{1, 0};
    return fullEllipse((f1 + f2) / 2, dir * a, b / a);
}

std::optional<EllipseGeom> conicToEllipse(double A, double B, double C, Vec2 center) {
    const double g = A * A + C * C;
    const double disc = 4 * A * C - B * B;
    const bool elliptic = g >= 1 ? disc > 1e-18 * g : disc > 1e-18;
    if (!elliptic || !(A + C > 0)) return std::nullopt;
    // Eigenvalues of the quadratic form [[A, B/2], [B/2, C]]: the smaller
    // one belongs to the major axis.
    const double m = (A + C) / 2;
    const double D = std::sqrt(std::max(m * m - (A * C - B * B / 4), 0.0));
    if (!(m - D > 0)) return std::nullopt;
    const double major = 1 / std::sqrt(m - D), minor = 1 / std::sqrt(m + D);
    Vec2 dir;
    if (std::fabs(B) > 1e-15) {
        dir = Vec2{B / 2, m - D - A}.normalized();
        if (dir == Vec2::zero) dir = {1, 0};
    } else {
        dir = A <= C ? Vec2{1, 0} : Vec2{0, 1};
    }
    return fullEllipse(center, dir * major, minor / major);
}

std::optional<EllipseGeom> ellipseCenter3(Vec2 center, const std::vector<Vec2>& points) {
    if (points.size() != 3) return std::nullopt;
    std::vector<std::vector<double>> rows;
    for (Vec2 p : points) {
        const Vec2 d = p - center;
        rows.push_back({d.x * d.x, d.x * d.y, d.y * d.y});
    }
    const auto abc = Constraints::solveLinear(rows, {1, 1, 1});
    if (!abc) return std::nullopt;
    for (const auto& row : rows) {
        const double v = row[0] * (*abc)[0] + row[1] * (*abc)[1] + row[2] * (*abc)[2];
        if (!(std::fabs(v - 1) <= 1e-9)) return std::nullopt;
    }
    return conicToEllipse((*abc)[0], (*abc)[1], (*abc)[2], center);
}

std::optional<EllipseGeom> ellipse4(const std::vector<Vec2>& points, double rotation) {
    if (points.size() != 4) return std::nullopt;
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    // In the ellipse's own frame the conic has no x·y term:
    // A·x² + C·y² + D·x + E·y = 1. Its right-hand side can be 1 only when the
    // frame's origin lies inside the ellipse (on it, the system is singular;
    // outside, A and C come out negative), so the frame is centred on the
    // points' centroid, which lies inside any ellipse through them.
    const Vec2 origin = (points[0] + points[1] + points[2] + points[3]) / 4;
    std::vector<std::vector<double>> rows;
    for (Vec2 world : points) {
        const Vec2 p = world - origin;
        const Vec2 q{cs * p.x + sn * p.y, cs * p.y - sn * p.x};
        rows.push_back({q.x * q.x, q.y * q.y, q.x, q.y});
    }
    const auto sol = Constraints::solveLinear(rows, {1, 1, 1, 1});
    if (!sol) return std::nullopt;
    const double A = (*sol)[0], C = (*sol)[1], D = (*sol)[2], E = (*sol)[3];
    for (const auto& row : rows) {
        const double v = row[0] * A + row[1] * C + row[2] * D + row[3] * E;
        if (!(std::fabs(v - 1) <= 1e-7)) return std::nullopt;
    }
    if (!(A > 0) || !(C > 0)) return std::nullopt;
    const double x0 = -D / (2 * A), y0 = -E / (2 * C);
    const double K = 1 + A * x0 * x0 + C * y0 * y0;
    if (!(K > 0)) return std::nullopt;
    const double rx = std::sqrt(K / A), ry = std::sqrt(K / C);
    const Vec2 center = origin + Vec2{cs * x0 - sn * y0, sn * x0 + cs * y0};
    if (rx >= ry) return fullEllipse(center, unitDir(rotation) * rx, ry / rx);
    return fullEllipse(center, unitDir(rotation + kPi / 2) * ry, rx / ry);
}

std::optional<std::vector<Vec2>> polygonSideSide(int sides, Vec2 p1, Vec2 p2) {
    const double d = p1.distance(p2);
    if (sides <= 2 || sides > kMaxPoints || !(d > 1e-12) || !std::isfinite(d)) return std::nullopt;
    const double half = kPi / sides;
    const double apothem = sides % 2 == 0 ? d / 2 : d / (1 / std::cos(half) + 1);
    const Vec2 w = (p1 - p2).normalized();
    const Vec2 center = p1 - w * apothem;
    const double circumradius = apothem / std::cos(half);
    const double base = w.angle() - half;
    std::vector<Vec2> out;
    out.reserve(std::size_t(sides));
    for (int i = 0; i < sides; ++i) out.push_back(center + unitDir(kTwoPi * i / sides + base) * circumradius);
    return out;
}

std::vector<Vec2> pointsOnLine(Vec2 a, Vec2 b, int count) {
    if (count <= 0 || count > kMaxPoints) return {};
    if (count == 1) return {(a + b) / 2};
    std::vector<Vec2> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) out.push_back(a + (b - a) * (double(i) / (count - 1)));
    return out;
}

std::vector<Vec2> lattice(Vec2 origin, int columns, int rows, double dx, double dy, double angle) {
    if (columns < 1 || rows < 1 || static_cast<long long>(columns) * rows > kMaxPoints) return {};
    const Vec2 along = unitDir(angle), across = along.perp();
    std::vector<Vec2> out;
    out.reserve(std::size_t(columns) * std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k) out.push_back(origin + along * (k * dx) + across * (i * dy));
    return out;
}

}  // namespace zorva::Construct
