#include "engine/Geometry/PointLists.h"

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>

namespace zorva::RG {

namespace {

double signedArea(const std::vector<Vec2>& loop) { return GeometryOps::signedArea(loop); }

// Parameters in (0, 1) where segment a-b crosses the loop edges.
void crossings(Vec2 a, Vec2 b, const std::vector<std::vector<Vec2>>& loops, std::vector<double>& out) {
    const Vec2 d = b - a;
    for (const auto& loop : loops) {
        if (loop.size() < 3) continue;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vec2 p = loop[i];
            const Vec2 e = loop[(i + 1) % loop.size()] - p;
            const double den = d.cross(e);
            if (std::fabs(den) < 1e-300) continue;
            const Vec2 w = p - a;
            const double t = w.cross(e) / den;
            const double u = w.cross(d) / den;
            if (t > 0 && t < 1 && u >= 0 && u <= 1) out.push_back(t);
        }
    }
}

}  // namespace

std::vector<Vec2> circle(Vec2 center, double radius, int segments) {
    const int n = segments > 0 ? segments : GeometryOps::segments(radius, kTwoPi);
    std::vector<Vec2> out;
    out.reserve(std::size_t(n));
    for (int j = 0; j < n; ++j) out.push_back(center + Vec2::polar(radius, kTwoPi * j / n));
    return out;
}

std::vector<Vec2> dedupe(const std::vector<Vec2>& points, bool closed, double tol) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (Vec2 p : points)
        if (out.empty() || !p.isClose(out.back(), tol)) out.push_back(p);
    if (closed && out.size() >= 2 && out.back().isClose(out.front(), tol)) out.pop_back();
    return out;
}

std::vector<Vec2> offsetPolygon(const std::vector<Vec2>& loop, double d) {
    std::vector<Vec2> pts = dedupe(loop, true, 1e-9);
    if (pts.size() < 3 || d == 0) return pts;
    if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    const std::size_t n = pts.size();
    std::vector<Vec2> out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Vec2 v = pts[k];
        const Vec2 e1 = (v - pts[(k + n - 1) % n]).normalized();
        const Vec2 e2 = (pts[(k + 1) % n] - v).normalized();
        // Right-hand normals point out of a counter-clockwise loop.
        const Vec2 n1{e1.y, -e1.x};
        const Vec2 n2{e2.y, -e2.x};
        auto fallback = [&] {
            const Vec2 s = n1 + n2;
            return s.length() < 1e-9 ? v : v + s.normalized() * d;
        };
        const double cross = e1.cross(e2);
        if (std::fabs(cross) < 1e-12) {
            out.push_back(fallback());
            continue;
        }
        const Vec2 p = v + n1 * d;
        const Vec2 q = v + n2 * d;
        const Vec2 x = p + e1 * ((q - p).cross(e2) / cross);
        out.push_back(x.distance(v) >= 6 * std::fabs(d) ? fallback() : x);
    }
    return out;
}

bool insideLoops(Vec2 point, const std::vector<std::vector<Vec2>>& loops) {
    bool inside = false;
    for (const auto& loop : loops)
        if (loop.size() >= 3 && GeometryOps::pointInPolygon(point, loop)) inside = !inside;
    return inside;
}

std::vector<std::vector<Vec2>> clipPolyline(const std::vector<Vec2>& points,
                                            const std::vector<std::vector<Vec2>>& loops) {
    std::vector<std::vector<Vec2>> pieces;
    if (points.size() < 2) return pieces;
    std::vector<double> ts;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1], b = points[i];
        ts.assign({0.0, 1.0});
        crossings(a, b, loops, ts);
        std::sort(ts.begin(), ts.end());
        for (std::size_t k = 1; k < ts.size(); ++k) {
            if (ts[k] - ts[k - 1] <= 0) continue;
            const Vec2 p = a.lerp(b, ts[k - 1]), q = a.lerp(b, ts[k]);
            if (!insideLoops(a.lerp(b, (ts[k - 1] + ts[k]) / 2), loops)) continue;
            if (!pieces.empty() && pieces.back().back().isClose(p, 1e-9)) {
                pieces.back().push_back(q);
            } else {
                pieces.push_back({p, q});
            }
        }
    }
    return pieces;
}

std::vector<Vec2> clipHalfPlane(const std::vector<Vec2>& polygon, Vec2 normal, double c) {
    if (polygon.size() < 3) return {};
    std::vector<Vec2> kept;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = polygon[i], q = polygon[(i + 1) % n];
        const double dp = normal.dot(p) - c, dq = normal.dot(q) - c;
        if (dp <= 1e-12) kept.push_back(p);
        if ((dp > 1e-12 && dq < -1e-12) || (dp < -1e-12 && dq > 1e-12)) kept.push_back(p.lerp(q, dp / (dp - dq)));
    }
    std::vector<Vec2> out;
    for (Vec2 p : kept)
        if (out.empty() || out.back().distance(p) >= 1e-9) out.push_back(p);
    while (out.size() >= 2 && out.back().distance(out.front()) < 1e-9) out.pop_back();
    if (out.size() < 3) return {};
    return out;
}

std::vector<std::pair<Vec2, Vec2>> clipSegment(Vec2 start, Vec2 end, const std::vector<std::vector<Vec2>>& loops) {
    std::vector<std::pair<Vec2, Vec2>> out;
    if (start.distance(end) < 1e-9) return out;
    std::vector<double> ts{0.0, 1.0};
    crossings(start, end, loops, ts);
    std::sort(ts.begin(), ts.end());
    double openFrom = -1, openTo = -1;
    auto flush = [&] {
        if (openFrom >= 0) out.emplace_back(start.lerp(end, openFrom), start.lerp(end, openTo));
        openFrom = openTo = -1;
    };
    for (std::size_t k = 1; k < ts.size(); ++k) {
        const double t0 = ts[k - 1], t1 = ts[k];
        if (t1 - t0 < 1e-12) continue;
        if (!insideLoops(start.lerp(end, (t0 + t1) / 2), loops)) {
            flush();
            continue;
        }
        if (openFrom >= 0 && t0 - openTo < 1e-12) {
            openTo = t1;
        } else {
            flush();
            openFrom = t0;
            openTo = t1;
        }
    }
    flush();
    return out;
}

std::vector<Vec2> convexHull(const std::vector<Vec2>& points) {
    std::vector<Vec2> p = points;
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> hull(2 * p.size());
    std::size_t k = 0;
    auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return (a - o).cross(b - o); };
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    return hull;
}

bool isConvex(const std::vector<Vec2>& polygon) {
    const std::vector<Vec2> p = dedupe(polygon, true, 1e-9);
    const std::size_t n = p.size();
    if (n < 3) return false;
    int sign = 0;
    double turning = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = p[(i + 1) % n] - p[i];
        const Vec2 b = p[(i + 2) % n] - p[(i + 1) % n];
        const double cross = a.cross(b);
        const double scale = a.length() * b.length();
        if (std::fabs(cross) > 1e-12 * scale) {
            const int s = cross > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return false;
            sign = s;
        }
        turning += std::atan2(cross, a.dot(b));
    }
    // A star turns one way at every corner too, but twice around.
    return sign != 0 && std::fabs(std::fabs(turning) - kTwoPi) < 1e-6;
}

std::vector<Vec2> triangleArrow(Vec2 tip, Vec2 dir, double size) {
    const Vec2 u = dir.normalized();
    const Vec2 base = tip - u * size;
    const Vec2 q{-u.y, u.x};
    return {tip, base + q * (size / 6), base - q * (size / 6)};
}

}  // namespace zorva::RG

namespace zorva::PlanRepresentation {

std::vector<Vec2> offsetPolyline(const std::vector<Vec2>& input, double d) {
    const std::vector<Vec2> p = RG::dedupe(input, false, 1e-9);
    if (p.size() < 2) return p;
    const std::size_t n = p.size();
    // Left normals per segment; a segment shorter than 1e-9 has none.
    std::vector<Vec2> normals(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vec2 seg = p[i + 1] - p[i];
        normals[i] = seg.length() < 1e-9 ? Vec2::zero : seg.normalized().perp();
    }
    std::vector<Vec2> out(n);
    out[0] = p[0] + normals[0] * d;
    out[n - 1] = p[n - 1] + normals[n - 2] * d;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Vec2 fallback = p[i] + normals[i - 1] * d;
        const Vec2 d1 = p[i] - p[i - 1], d2 = p[i + 1] - p[i];
        const double cross = d1.cross(d2);
        if (std::fabs(cross) < 1e-12) {
            out[i] = fallback;
            continue;
        }
        const Vec2 a = p[i - 1] + normals[i - 1] * d, b = p[i] + normals[i] * d;
        const Vec2 x = a + d1 * ((b - a).cross(d2) / cross);
        out[i] = x.distance(p[i]) >= 6 * std::fabs(d) ? fallback : x;
    }
    return out;
}

}  // namespace zorva::PlanRepresentation
