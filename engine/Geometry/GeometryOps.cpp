// Curve sampling under the shared chord rule.
//
// Every curved outline of the system (circles, arcs, bulge segments, ellipses,
// cylinder footprints) takes its chord count from `segments`: the step angle is
// the one whose chord stays within `chordTolerance` of the arc, never below
// 0.005 rad, and the count is held between 4 and 720. So a circle of radius
// 100 gets 32 chords with the default 0.5 units, and no curve ever yields more
// than 721 points. Splines are sampled per knot span by de Boor's algorithm,
// fit-point curves by uniform Catmull-Rom segments.

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorva::GeometryOps {

double chordTolerance = 0.5;

namespace {

// Sample counts above this come only from corrupt input (a huge samples-per-
// span or control-point count); such curves give no points rather than
// exhausting memory.
constexpr double kMaxSamples = 1e7;

void appendArc(std::vector<Vec2>& out, Vec2 center, double radius, double start, double sweep, int first) {
    const int n = segments(radius, sweep);
    for (int k = first; k <= n; ++k) out.push_back(center + Vec2::polar(radius, start + k * sweep / n));
}

// The span of de Boor's search: the first k from p on with k = count − 1 or
// t < knots[k + 1]. That first k only grows with t, whatever the knots, so a
// search for a larger t may start from the previous answer.
int findSpan(double t, int p, int from, const std::vector<double>& knots, int count) {
    int k = std::max(from, p);
    while (k < count - 1 && t >= knots[k + 1]) ++k;
    return k;
}

// De Boor with the span already found and the inputs already checked:
// p in [0, count − 1], knots.size() >= count + p, w empty or one per point.
Vec2 evaluate(double t, int p, int k, const std::vector<double>& knots, const std::vector<Vec2>& ctrl,
              const std::vector<double>& w) {
    struct Homogeneous {
        double x, y, w;
    };
    Homogeneous stack[16];
    std::vector<Homogeneous> heap;
    Homogeneous* d = stack;
    if (p + 1 > 16) {
        heap.resize(std::size_t(p) + 1);
        d = heap.data();
    }
    for (int j = 0; j <= p; ++j) {
        const int i = k - p + j;
        const double wi = w.empty() ? 1.0 : w[i];
        d[j] = {ctrl[i].x * wi, ctrl[i].y * wi, wi};
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double lo = knots[k + j - p];
            const double den = knots[k + j + 1 - r] - lo;
            const double alpha = den == 0 ? 0.0 : (t - lo) / den;
            d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x, (1 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    const double weight = d[p].w == 0 ? 1.0 : d[p].w;
    return {d[p].x / weight, d[p].y / weight};
}

}  // namespace

int segments(double radius, double sweep) {
    if (!(radius > 1e-9)) return 1;
    double a = 1 - std::min(radius / 2, chordTolerance) / radius;
    a = std::max(-1.0, std::min(1.0, a));
    double step = 2 * std::acos(a);
    if (!(step >= 0.005)) step = 0.005;
    // Every comparison with NaN fails, so a NaN count lands on the minimum.
    const double count = std::ceil(std::fabs(sweep) / step);
    if (!(count >= 4)) return 4;
    if (count > 720) return 720;
    return int(count);
}

std::vector<Vec2> arcPoints(Vec2 center, double radius, double start, double sweep) {
    std::vector<Vec2> out;
    out.reserve(std::size_t(segments(radius, sweep)) + 1);
    appendArc(out, center, radius, start, sweep, 0);
    return out;
}

std::vector<Vec2> ellipsePoints(const EllipseGeom& e) {
    const double sweep = e.isFull() ? kTwoPi : normAngle(e.end - e.start);
    const int n = segments(e.majorAxis.length(), sweep);
    const Vec2 minor = e.majorAxis.perp() * e.ratio;
    std::vector<Vec2> out;
    out.reserve(std::size_t(n) + 1);
    for (int k = 0; k <= n; ++k) {
        const double t = e.start + k * sweep / n;
        out.push_back(e.center + e.majorAxis * std::cos(t) + minor * std::sin(t));
    }
    return out;
}

std::vector<Vec2> polylinePoints(const std::vector<PolyVertex>& vertices, bool closed) {
    if (vertices.empty()) return {};
    const std::size_t count = vertices.size();
    const std::size_t spans = closed ? count : count - 1;
    // Up to 720 chords per bulge: only long polylines can ask for more points
    // than memory holds, and only those pay for counting them first.
    if (double(spans) * 720 > kMaxSamples) {
        double total = 1;
        for (std::size_t i = 0; i < spans; ++i) {
            const double bulge = vertices[i].bulge;
            if (!(std::fabs(bulge) > 1e-9)) {
                total += 1;
                continue;
            }
            const BulgeArc arc = bulgeArc(vertices[i].p, vertices[(i + 1) % count].p, bulge);
            total += segments(arc.radius, arc.sweep);
        }
        if (total > std::max(kMaxSamples, double(count) + 1)) return {};
    }
    std::vector<Vec2> out;
    out.reserve(spans + 1);
    out.push_back(vertices[0].p);
    for (std::size_t i = 0; i < spans; ++i) {
        const Vec2 a = vertices[i].p, b = vertices[(i + 1) % count].p;
        const double bulge = vertices[i].bulge;
        if (std::fabs(bulge) > 1e-9) {
            const BulgeArc arc = bulgeArc(a, b, bulge);
            appendArc(out, arc.center, arc.radius, arc.start, arc.sweep, 1);
        } else {
            out.push_back(b);
        }
    }
    return out;
}

std::vector<Vec2> polylinePoints(const PolylineGeom& polyline) {
    return polylinePoints(polyline.vertices, polyline.closed);
}

Vec2 deBoor(double t, int p, const std::vector<double>& knots, const std::vector<Vec2>& ctrl,
            const std::vector<double>& w) {
    const std::int64_t count = std::int64_t(ctrl.size());
    if (count == 0) return Vec2::zero;
    p = int(std::clamp<std::int64_t>(p, 0, count - 1));
    if (std::int64_t(knots.size()) < count + p) return ctrl[0];
    const std::vector<double> none;
    const auto& weights = std::int64_t(w.size()) == count ? w : none;
    return evaluate(t, p, findSpan(t, p, p, knots, int(count)), knots, ctrl, weights);
}

std::vector<Vec2> splinePoints(const SplineGeom& spline, int samplesPerSpan) {
    const auto& ctrl = spline.controlPoints;
    if (ctrl.size() < 2) return catmullRom(spline.fitPoints, spline.closed, samplesPerSpan);
    const std::int64_t n = std::int64_t(ctrl.size());
    const int p = int(std::clamp<std::int64_t>(std::min<std::int64_t>(spline.degree, n - 1), 1, n - 1));

    const double samples = std::max(8.0, double(samplesPerSpan) * double(n - p));
    if (samples > kMaxSamples) return {};
    const int count = int(samples);

    const bool ownKnots = std::int64_t(spline.knots.size()) == n + p + 1;
    std::vector<double> uniform;
    if (!ownKnots) {
        uniform.assign(std::size_t(p) + 1, 0.0);
        for (std::int64_t j = 1; j <= n - p - 1; ++j) uniform.push_back(double(j) / double(n - p));
        uniform.insert(uniform.end(), std::size_t(p) + 1, 1.0);
    }
    const auto& knots = ownKnots ? spline.knots : uniform;
    static const std::vector<double> unitWeights;
    const auto& w = spline.weights && std::int64_t(spline.weights->size()) == n ? *spline.weights : unitWeights;

    const double u0 = knots[p], u1 = knots[n];
    std::vector<Vec2> out;
    out.reserve(std::size_t(count) + 1);
    int span = p;
    double previous = -kInfinity;
    for (int i = 0; i <= count; ++i) {
        double t = u0 + i * (u1 - u0) / count;
        if (i < count) t = std::min(t, u1 - 1e-12);
        // Spans only grow with t; a falling t (knots out of order) searches afresh.
        if (!(t >= previous)) span = p;
        span = findSpan(t, p, span, knots, int(n));
        previous = t;
        out.push_back(evaluate(t, p, span, knots, ctrl, w));
    }
    if (!ownKnots || knots[n] == knots.back()) out.back() = ctrl.back();
    return out;
}

std::vector<Vec2> catmullRom(const std::vector<Vec2>& points, bool closed, int samples) {
    const std::size_t n = points.size();
    if (n < 3) return points;
    const std::size_t m = std::size_t(std::max(samples, 0));
    const std::size_t spans = closed ? n : n - 1;
    if (double(spans) * double(m) + 1 > kMaxSamples) return {};
    std::vector<Vec2> out;
    out.reserve(spans * m + 1);
    for (std::size_t i = 0; i < spans; ++i) {
        const Vec2 p0 = closed ? points[(i + n - 1) % n] : points[i == 0 ? 0 : i - 1];
        const Vec2 p1 = points[i];
        const Vec2 p2 = points[(i + 1) % n];
        const Vec2 p3 = closed ? points[(i + 2) % n] : points[std::min(i + 2, n - 1)];
        for (std::size_t j = 0; j < m; ++j) {
            const double t = double(j) / double(m);
            out.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * (t * t) +
                           (p1 * 3 - p0 - p2 * 3 + p3) * (t * t * t)) *
                          0.5);
        }
    }
    out.push_back(closed ? points[0] : points[n - 1]);
    return out;
}

}  // namespace zorva::GeometryOps
