#include "engine/Drafting/DraftGeometry.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DimensionMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva::DraftGeometry {

namespace {

// Lengths below this count as zero.
constexpr double kTiny = 1e-9;
// A star with more points than this is not drawn (its vertex list would be
// the only thing of that size in a drawing).
constexpr std::int64_t kMostStarPoints = 100'000;
// Chords per arc segment when linearising.
constexpr int kMostChords = 4096;

Vec2 unit(Vec2 v) {
    const double length = v.length();
    return length >= kTiny ? v / length : Vec2::zero;
}

Vec2 leftNormal(Vec2 d) { return {-d.y, d.x}; }

// Into [0, 2π).
double modTurn(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r >= kTwoPi ? 0 : r;
}

// The direction of a dimension's line, by its own kind's rule.
std::optional<Vec2> directionOf(const DimensionGeom& d) {
    if (d.points.size() < 3) return std::nullopt;
    if (d.kind == DimKind::aligned) {
        const Vec2 u = unit(d.points[1] - d.points[0]);
        if (u == Vec2::zero) return std::nullopt;
        return u;
    }
    if (d.kind == DimKind::linear) return DimensionRenderer::linearDirection(d);
    return std::nullopt;
}

}  // namespace

std::optional<Vec2> dimensionDirection(const DimensionGeom& dimension) {
    return directionOf(dimension);
}

std::vector<DimensionGeom> spaceDimensions(const DimensionGeom& base, const std::vector<DimensionGeom>& others,
                                           double spacing) {
    const auto d = directionOf(base);
    if (!d) return others;
    const Vec2 n = leftNormal(*d);
    auto offset = [&](Vec2 p) { return p.dot(n); };
    const double m = offset(base.points[2]);

    struct Candidate {
        std::size_t index;
        double offset;
    };
    std::vector<Candidate> beyond, before;
    for (std::size_t i = 0; i < others.size(); ++i) {
        const auto v = directionOf(others[i]);
        if (!v || std::fabs(d->y * v->x - v->y * d->x) >= 1e-6) continue;  // not parallel
        const double o = offset(others[i].points[2]);
        (o >= m ? beyond : before).push_back({i, o});
    }
    // Stable: equal offsets keep their order in `others`.
    std::stable_sort(beyond.begin(), beyond.end(),
                     [](const Candidate& a, const Candidate& b) { return a.offset < b.offset; });
    std::stable_sort(before.begin(), before.end(),
                     [](const Candidate& a, const Candidate& b) { return a.offset > b.offset; });

    std::vector<DimensionGeom> result = others;
    auto place = [&](const std::vector<Candidate>& list, double sign) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            const double target = m + sign * double(k + 1) * spacing;
            result[list[k].index].points[2] += n * (target - list[k].offset);
        }
    };
    place(beyond, 1);
    place(before, -1);
    return result;
}

std::array<LineGeom, 2> centerMark(Vec2 center, double radius, double extension, double rotation) {
    const double arm = radius + extension;
    const Vec2 u{std::cos(rotation), std::sin(rotation)};
    const Vec2 w{-std::sin(rotation), std::cos(rotation)};
    return {LineGeom{center - arm * u, center + arm * u}, LineGeom{center - arm * w, center + arm * w}};
}

std::optional<LineGeom> centerLine(const LineGeom& first, const LineGeom& second, double extension) {
    const bool opposite = (first.b - first.a).dot(second.b - second.a) < 0;
    const Vec2 start = (first.a + (opposite ? second.b : second.a)) / 2;
    const Vec2 end = (first.b + (opposite ? second.a : second.b)) / 2;
    const Vec2 dir = unit(end - start);
    if (dir == Vec2::zero) return std::nullopt;
    return LineGeom{start - dir * extension, end + dir * extension};
}

std::vector<Geometry> doubleLine(const std::vector<Vec2>& path, double width, double justification, bool closed,
                                 bool caps) {
    if (path.size() < 2 || !(width > 0)) return {};
    const auto left = offsetChain(path, (1 - justification) * (0.5 * width), closed);
    const auto right = offsetChain(path, (justification + 1) * (-0.5 * width), closed);
    std::vector<Geometry> result;
    result.emplace_back(PolylineGeom::fromPoints(left, closed));
    result.emplace_back(PolylineGeom::fromPoints(right, closed));
    if (!closed && caps) {
        result.emplace_back(LineGeom{left.front(), right.front()});
        result.emplace_back(LineGeom{left.back(), right.back()});
    }
    return result;
}

std::vector<Vec2> star(Vec2 center, std::int64_t points, double outer, double inner, double angle) {
    if (points < 3 || points > kMostStarPoints) return {};
    std::vector<Vec2> vertices;
    vertices.reserve(std::size_t(2 * points));
    for (std::int64_t i = 0; i < 2 * points; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        vertices.push_back(center + Vec2::polar(radius, angle + double(i) * kPi / double(points)));
    }
    return vertices;
}

std::optional<std::array<Vec2, 4>> boundingRectangle(const BBox2& box) {
    if (box.min.x > box.max.x || box.min.y > box.max.y) return std::nullopt;
    return std::array<Vec2, 4>{box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}};
}

std::optional<std::array<Vec2, 4>> rectangle3P(Vec2 p1, Vec2 p2, Vec2 p3) {
    const Vec2 d = unit(p2 - p1);
    if (d == Vec2::zero) return std::nullopt;
    const double h = d.cross(p3 - p2);  // signed distance of p3 from the side line
    const Vec2 off = h * leftNormal(d);
    if (!(off.length() > kTiny)) return std::nullopt;
    std::vector<Vec2> corners{p1, p2, p2 + off, p1 + off};
    if (GeometryOps::signedArea(corners) < 0) return std::array<Vec2, 4>{p1 + off, p2 + off, p2, p1};
    return std::array<Vec2, 4>{p1, p2, p2 + off, p1 + off};
}

SegmentProjection segmentProjection(const PolyVertex& start, Vec2 end, Vec2 pick) {
    const Vec2 S = start.p;
    SegmentProjection r;
    if (std::fabs(start.bulge) < 1e-12) {
        const Vec2 u = end - S;
        const double l2 = u.lengthSquared();
        double t = l2 < 1e-24 ? 0 : (pick - S).dot(u) / l2;
        t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
        r.t = t;
        r.point = S + t * u;
    } else {
        const BulgeArc arc = GeometryOps::bulgeArc(S, end, start.bulge);
        const double alpha = std::atan2(pick.y - arc.center.y, pick.x - arc.center.x);
        const double delta = arc.sweep >= 0 ? modTurn(alpha - arc.start) : -modTurn(arc.start - alpha);
        double t = delta / arc.sweep;
        // Outside the arc's angular range: the nearer end.
        if (t > 1) t = (pick - S).length() < (pick - end).length() ? 0 : 1;
        r.t = t;
        r.point = arc.center + Vec2::polar(arc.radius, arc.start + arc.sweep * t);
    }
    r.dist = (r.point - pick).length();
    return r;
}

std::optional<PolylineGeom> insertVertex(const PolylineGeom& polyline, Vec2 pick) {
    const auto& v = polyline.vertices;
    if (v.size() < 2) return std::nullopt;
    const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
    std::optional<std::size_t> best;
    SegmentProjection bestProjection;
    for (std::size_t i = 0; i < segments; ++i) {
        const auto projection = segmentProjection(v[i], v[(i + 1) % v.size()].p, pick);
        if (!std::isfinite(projection.dist)) continue;
        if (!best || projection.dist < bestProjection.dist) {
            best = i;
            bestProjection = projection;
        }
    }
    if (!best) return std::nullopt;
    const double t = bestProjection.t;
    if (!(t > 1e-9 && t < 0.999999999)) return std::nullopt;  // on an existing vertex
    PolylineGeom result = polyline;
    const std::size_t m = *best;
    const double sweep = 4 * std::atan(v[m].bulge);
    result.vertices[m].bulge = std::tan(t * sweep / 4);
    result.vertices.insert(result.vertices.begin() + std::ptrdiff_t(m + 1),
                           PolyVertex{bestProjection.point, std::tan((1 - t) * sweep / 4)});
    return result;
}

std::optional<PolylineGeom> removeVertex(const PolylineGeom& polyline, Vec2 pick) {
    const auto& v = polyline.vertices;
    if (polyline.closed ? v.size() < 4 : v.size() <= 2) return std::nullopt;
    std::size_t k = 0;
    double nearest = kInfinity;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double dist = (v[i].p - pick).length();
        if (dist < nearest) {
            nearest = dist;
            k = i;
        }
    }
    PolylineGeom result = polyline;
    auto& out = result.vertices;
    out.erase(out.begin() + std::ptrdiff_t(k));
    // The segment that now bridges the gap is straight.
    if (k > 0) out[k - 1].bulge = 0;
    else if (polyline.closed) out.back().bulge = 0;
    if (!polyline.closed) out.back().bulge = 0;
    return result;
}

PolylineGeom linearize(const PolylineGeom& polyline, double maxDeviation) {
    const auto& v = polyline.vertices;
    PolylineGeom result;
    result.closed = polyline.closed;
    result.width = polyline.width;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool hasSegment = polyline.closed || i + 1 < v.size();
        const double b = v[i].bulge;
        if (!hasSegment || !(std::fabs(b) > 1e-12)) {
            result.vertices.push_back({v[i].p, 0});
            continue;
        }
        const Vec2 S = v[i].p, E = v[(i + 1) % v.size()].p;
        const double theta = 4 * std::atan(b);
        const double chord = (E - S).length();
        const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
        const double h = (b > 0 ? 1 : -1) * r * std::cos(std::fabs(theta) / 2);
        const Vec2 center = (S + E) / 2 + h * leftNormal(unit(E - S));

        double count = 0;
        if (maxDeviation > 0 && maxDeviation < r) {
            count = std::max(1.0, std::ceil(std::fabs(theta) / (2 * std::acos(1 - maxDeviation / r))));
        } else if (!(r > 1e-9)) {
            count = 2;
        } else {
            const double tolerance = std::min(r / 2, GeometryOps::chordTolerance);
            const double step = std::max(0.005, 2 * std::acos(std::clamp(1 - tolerance / r, -1.0, 1.0)));
            count = std::clamp(std::ceil(std::fabs(theta) / step), 4.0, 720.0);
        }
        // NaN (a degenerate chord) takes the fewest chords.
        const int n = std::isnan(count) ? 1 : int(std::clamp(count, 1.0, double(kMostChords)));
        const double alpha0 = std::atan2(S.y - center.y, S.x - center.x);
        for (int k = 0; k < n; ++k)
            result.vertices.push_back({center + Vec2::polar(r, alpha0 + double(k) * theta / double(n)), 0});
    }
    return result;
}

std::vector<Vec2> offsetChain(const std::vector<Vec2>& points, double distance, bool closed) {
    const std::size_t count = points.size();
    if (count < 2) return points;
    auto offsetOf = [&](Vec2 segment) {
        return segment.length() < kTiny ? Vec2::zero : distance * leftNormal(unit(segment));
    };
    std::vector<Vec2> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool hasIn = closed || i > 0;
        const bool hasOut = closed || i + 1 < count;
        const Vec2 p = points[i];
        const Vec2 prev = points[(i + count - 1) % count];
        const Vec2 next = points[(i + 1) % count];
        if (!hasIn) {
            result.push_back(p + offsetOf(next - p));
            continue;
        }
        if (!hasOut) {
            result.push_back(p + offsetOf(p - prev));
            continue;
        }
        const Vec2 in = p - prev, out = next - p;
        const Vec2 inOffset = offsetOf(in), outOffset = offsetOf(out);
        const double denominator = in.cross(out);
        if (std::fabs(denominator) < 1e-12) {
            result.push_back(p + outOffset);
            continue;
        }
        // The offset lines prev + inOffset + s·in and p + outOffset + u·out meet.
        const Vec2 a = prev + inOffset, b = p + outOffset;
        const double s = (b - a).cross(out) / denominator;
        result.push_back(a + s * in);
    }
    return result;
}

}  // namespace zorva::DraftGeometry
