#include "engine/Drafting/SplineTools.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::SplineTools {

namespace {

bool usesControlPoints(const SplineGeom& s) { return s.controlPoints.size() >= 2; }

// The distance from q to the segment a-b (to a for a leg under 1e-9 squared).
double legDistance(Vec2 q, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double l2 = ab.dot(ab);
    if (l2 < 1e-9) return q.distance(a);
    const double t = std::clamp((q - a).dot(ab) / l2, 0.0, 1.0);
    return q.distance(a + ab * t);
}

std::optional<EndTangent> unitOrNone(Vec2 point, Vec2 v) {
    const double l = v.length();
    if (!(l >= 1e-9)) return std::nullopt;
    return EndTangent{point, v / l};
}

std::optional<EndTangent> polylineEnd(const PolylineGeom& p, bool atStart) {
    const auto& v = p.vertices;
    const std::size_t n = v.size();
    const Vec2 a = atStart ? v[0].p : v[n - 2].p;
    const Vec2 b = atStart ? v[1].p : v[n - 1].p;
    const double bulge = atStart ? v[0].bulge : v[n - 2].bulge;
    const Vec2 point = atStart ? a : b;
    if (std::fabs(bulge) < 1e-12) return unitOrNone(point, atStart ? a - b : b - a);
    const BulgeArc arc = GeometryOps::bulgeArc(a, b, bulge);
    const double at = std::atan2(point.y - arc.center.y, point.x - arc.center.x);
    double turn = atStart ? -kPi / 2 : kPi / 2;
    if (arc.sweep < 0) turn = -turn;
    return unitOrNone(point, {std::cos(at + turn), std::sin(at + turn)});
}

std::optional<EndTangent> tessellatedEnd(const Geometry& g, bool atStart, const ZorvaDocument* doc) {
    const auto runs = GeometryOps::tessellate(g, doc, 0);
    if (runs.empty() || runs.front().size() < 2) return std::nullopt;
    const auto& r = runs.front();
    if (atStart) return unitOrNone(r[0], r[0] - r[1]);
    return unitOrNone(r.back(), r.back() - r[r.size() - 2]);
}

}  // namespace

std::vector<Vec2> editPoints(const SplineGeom& spline) {
    return usesControlPoints(spline) ? spline.controlPoints : spline.fitPoints;
}

SplineGeom withEditPoints(const SplineGeom& spline, const std::vector<Vec2>& points) {
    SplineGeom out = spline;
    if (!usesControlPoints(spline)) {
        out.fitPoints = points;
        return out;
    }
    out.controlPoints = points;
    const int cap = points.size() < 3 ? 1 : int(points.size()) - 1;
    out.degree = std::min(spline.degree, cap);
    out.knots.clear();
    if (spline.weights) {
        std::vector<double> weights(points.size(), 1.0);
        for (std::size_t i = 0; i < points.size() && i < spline.weights->size(); ++i) weights[i] = (*spline.weights)[i];
        out.weights = std::move(weights);
    }
    return out;
}

std::optional<std::size_t> nearestPoint(const SplineGeom& spline, Vec2 point) {
    const std::vector<Vec2> pts = editPoints(spline);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (!best || pts[i].distance(point) < pts[*best].distance(point)) best = i;
    return best;
}

SplineGeom addPoint(const SplineGeom& spline, Vec2 q) {
    std::vector<Vec2> pts = editPoints(spline);
    if (pts.size() < 2) {
        SplineGeom out = spline;
        out.fitPoints.push_back(q);
        return withEditPoints(out, out.fitPoints);
    }
    const std::size_t n = pts.size();
    const std::size_t legs = spline.closed ? n : n - 1;
    std::size_t best = 0;
    double bestDistance = kInfinity;
    for (std::size_t i = 0; i < legs; ++i) {
        const double d = legDistance(q, pts[i], pts[(i + 1) % n]);
        if (d < bestDistance) best = i, bestDistance = d;
    }
    if (!spline.closed) {
        if (best == 0 && (pts[1] - pts[0]).dot(q - pts[0]) < 0) {
            pts.insert(pts.begin(), q);
            return withEditPoints(spline, pts);
        }
        if (best == n - 2 && (pts[n - 2] - pts[n - 1]).dot(q - pts[n - 1]) < 0) {
            pts.push_back(q);
            return withEditPoints(spline, pts);
        }
    }
    pts.insert(pts.begin() + std::ptrdiff_t(best) + 1, q);
    return withEditPoints(spline, pts);
}

std::optional<SplineGeom> deletePoint(const SplineGeom& spline, std::ptrdiff_t index) {
    std::vector<Vec2> pts = editPoints(spline);
    if (index < 0 || std::size_t(index) >= pts.size() || pts.size() <= 2) return std::nullopt;
    pts.erase(pts.begin() + index);
    return withEditPoints(spline, pts);
}

std::optional<SplineGeom> movePoint(const SplineGeom& spline, std::ptrdiff_t index, Vec2 to) {
    std::vector<Vec2> pts = editPoints(spline);
    if (index < 0 || std::size_t(index) >= pts.size()) return std::nullopt;
    pts[index] = to;
    return withEditPoints(spline, pts);
}

std::optional<SplineGeom> controlForm(const SplineGeom& spline) {
    if (usesControlPoints(spline) || spline.fitPoints.size() < 2) return std::nullopt;
    const std::vector<Vec2>& p = spline.fitPoints;
    const std::size_t n = p.size();
    SplineGeom out;
    out.closed = spline.closed;
    if (n == 2) {
        out.degree = 1;
        out.controlPoints = p;
        out.knots = {0, 0, 1, 1};
        out.closed = false;
        return out;
    }
    const std::size_t spans = spline.closed ? n : n - 1;
    auto at = [&](std::ptrdiff_t i) {
        if (spline.closed) return p[std::size_t((i % std::ptrdiff_t(n) + std::ptrdiff_t(n)) % std::ptrdiff_t(n))];
        return p[std::size_t(std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(n) - 1))];
    };
    out.degree = 3;
    out.controlPoints.push_back(p[0]);
    for (std::size_t s = 0; s < spans; ++s) {
        const auto i = std::ptrdiff_t(s);
        out.controlPoints.push_back(at(i) + (at(i + 1) - at(i - 1)) / 6);
        out.controlPoints.push_back(at(i + 1) - (at(i + 2) - at(i)) / 6);
        out.controlPoints.push_back(at(i + 1));
    }
    out.knots = {0, 0, 0, 0};
    for (std::size_t k = 1; k < spans; ++k) out.knots.insert(out.knots.end(), 3, double(k));
    out.knots.insert(out.knots.end(), 4, double(spans));
    return out;
}

std::optional<Vec2> evaluate(const SplineGeom& spline, double t) {
    const auto& ctrl = spline.controlPoints;
    if (ctrl.size() < 2) return std::nullopt;
    const int count = int(ctrl.size());
    const int degree = std::clamp(spline.degree, 1, count - 1);
    std::vector<double> knots = spline.knots;
    if (int(knots.size()) != count + degree + 1) {
        knots.assign(std::size_t(degree + 1), 0.0);
        for (int k = 1; k <= count - degree - 1; ++k) knots.push_back(double(k) / double(count - degree));
        knots.insert(knots.end(), std::size_t(degree + 1), 1.0);
    }
    const double lo = knots[std::size_t(degree)], hi = knots[std::size_t(count)];
    if (!(t < hi)) return ctrl.back();
    t = std::max(t, lo);
    const std::vector<double> weights = spline.weights ? *spline.weights : std::vector<double>(ctrl.size(), 1.0);
    return GeometryOps::deBoor(t, degree, knots, ctrl, weights);
}

std::optional<EndTangent> endTangent(const Geometry& geometry, bool atStart, const ZorvaDocument* doc) {
    if (const auto* line = geometry.as<LineGeom>()) return unitOrNone(atStart ? line->a : line->b, atStart ? line->a - line->b : line->b - line->a);
    if (const auto* arc = geometry.as<ArcGeom>()) {
        const double angle = atStart ? arc->start : arc->end;
        const Vec2 point = arc->center + Vec2{std::cos(angle), std::sin(angle)} * arc->radius;
        const double dir = atStart ? angle - kPi / 2 : angle + kPi / 2;
        return unitOrNone(point, {std::cos(dir), std::sin(dir)});
    }
    if (const auto* p = geometry.as<PolylineGeom>(); p && !p->closed && p->vertices.size() >= 2)
        return polylineEnd(*p, atStart);
    if (const auto* s = geometry.as<SplineGeom>(); s && !s->closed) {
        const std::vector<Vec2> pts = editPoints(*s);
        if (pts.size() < 2) return std::nullopt;
        const std::size_t n = pts.size();
        return atStart ? unitOrNone(pts[0], pts[0] - pts[1]) : unitOrNone(pts[n - 1], pts[n - 1] - pts[n - 2]);
    }
    return tessellatedEnd(geometry, atStart, doc);
}

bool nearestEndIsStart(const Geometry& geometry, Vec2 point, const ZorvaDocument* doc) {
    const auto start = endTangent(geometry, true, doc);
    const auto end = endTangent(geometry, false, doc);
    if (!start || !end) return true;
    return start->point.distance(point) <= end->point.distance(point);
}

SplineGeom blend(Vec2 p0, Vec2 t0, Vec2 p1, Vec2 t1, bool smooth) {
    const double d = p0.distance(p1);
    SplineGeom out;
    out.closed = false;
    if (smooth) {
        out.degree = 5;
        out.controlPoints = {p0, p0 + t0 * (d / 5), p0 + t0 * (2 * d / 5), p1 + t1 * (2 * d / 5), p1 + t1 * (d / 5), p1};
        out.knots = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    } else {
        out.degree = 3;
        out.controlPoints = {p0, p0 + t0 * (d / 3), p1 + t1 * (d / 3), p1};
        out.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    }
    return out;
}

}  // namespace zorva::SplineTools
