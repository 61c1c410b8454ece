// Picking and testing: distances from a point to geometry, the even-odd
// point-in-polygon rule, the crossing-window test and segment and line
// intersections. Circles, texts, dimensions and hatches are tested exactly;
// everything else on its point runs.

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::GeometryOps {

namespace {

// Segment parameters within this of [0, 1] still count as on the segment.
constexpr double kParamSlack = 1e-9;

double distanceToRuns(Vec2 point, const std::vector<PointRun>& runs) {
    double best = kInfinity;
    for (const auto& run : runs) {
        const double d = distance(point, run);
        if (d < best) best = d;
    }
    return best;
}

double distanceToClosedLoop(Vec2 point, std::vector<Vec2> corners) {
    if (pointInPolygon(point, corners)) return 0;
    if (!corners.empty()) corners.push_back(corners.front());
    return distance(point, corners);
}

}  // namespace

double distance(Vec2 point, Vec2 segA, Vec2 segB) { return point.distance(closestOnSegment(point, segA, segB)); }

Vec2 closestOnSegment(Vec2 point, Vec2 segA, Vec2 segB) {
    const Vec2 d = segB - segA;
    const double len2 = d.lengthSquared();
    if (len2 < 1e-9) return segA;
    double t = (point - segA).dot(d) / len2;
    t = std::max(0.0, std::min(1.0, t));
    return segA + d * t;
}

double distance(Vec2 point, const std::vector<Vec2>& run) {
    if (run.empty()) return kInfinity;
    if (run.size() == 1) return point.distance(run[0]);
    double best = kInfinity;
    for (std::size_t i = 1; i < run.size(); ++i) {
        const double d = distance(point, run[i - 1], run[i]);
        if (d < best) best = d;
    }
    return best;
}

bool pointInPolygon(Vec2 point, const std::vector<Vec2>& loop) {
    const std::size_t n = loop.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 pi = loop[i], pj = loop[j];
        if ((point.y < pi.y) != (point.y < pj.y) && point.x < (point.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

std::optional<Vec2> segmentIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
    const Vec2 r = p2 - p1, s = p4 - p3;
    const double den = r.cross(s);
    if (!(std::fabs(den) >= 1e-12)) return std::nullopt;
    const Vec2 q = p3 - p1;
    const double t = q.cross(s) / den;
    const double u = q.cross(r) / den;
    const bool inT = t >= -kParamSlack && t <= 1 + kParamSlack;
    const bool inU = u >= -kParamSlack && u <= 1 + kParamSlack;
    if (!inT || !inU) return std::nullopt;
    return p1 + r * t;
}

std::optional<Vec2> lineIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
    const Vec2 r = p2 - p1, s = p4 - p3;
    const double den = r.cross(s);
    if (!(std::fabs(den) >= 1e-12)) return std::nullopt;
    return p1 + r * ((p3 - p1).cross(s) / den);
}

bool segmentIntersectsBox(Vec2 a, Vec2 b, const BBox2& box) {
    if (box.isEmpty()) return false;
    if (box.contains(a) || box.contains(b)) return true;
    const Vec2 c[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
    for (int i = 0; i < 4; ++i)
        if (segmentIntersection(a, b, c[i], c[(i + 1) % 4])) return true;
    return false;
}

bool crosses(const Geometry& geometry, const BBox2& box, const ZorvaDocument* doc) {
    if (box.isEmpty()) return false;
    for (const auto& run : tessellate(geometry, doc, 0)) {
        for (auto p : run)
            if (box.contains(p)) return true;
        for (std::size_t i = 1; i < run.size(); ++i)
            if (segmentIntersectsBox(run[i - 1], run[i], box)) return true;
    }
    return false;
}

double distance(Vec2 point, const Geometry& geometry, const ZorvaDocument* doc) {
    switch (geometry.kind()) {
    case Geometry::Kind::circle: {
        const auto& circle = *geometry.as<CircleGeom>();
        return std::fabs(point.distance(circle.center) - circle.radius);
    }
    case Geometry::Kind::text: {
        const auto& text = *geometry.as<TextGeom>();
        return distanceToClosedLoop(point, doc ? GeometryServices::textBoxCorners(text, *doc) : textBoxCorners(text, 1));
    }
    case Geometry::Kind::dimension: {
        const auto& dim = *geometry.as<DimensionGeom>();
        const DimStyle& style = doc ? doc->dimStyle(dim.style) : GeometryServices::standardDimStyle();
        return distanceToRuns(point, GeometryServices::dimensionPrimitives(dim, style).lines);
    }
    case Geometry::Kind::hatch: {
        const auto& hatch = *geometry.as<HatchGeom>();
        std::vector<PointRun> samples;
        samples.reserve(hatch.loops.size());
        bool inside = false;
        // Even-odd across all loops together: a point in a hole is outside.
        for (const auto& loop : hatch.loops) {
            samples.push_back(polylinePoints(loop, true));
            if (pointInPolygon(point, samples.back())) inside = !inside;
        }
        return inside ? 0 : distanceToRuns(point, samples);
    }
    default: return distanceToRuns(point, tessellate(geometry, doc, 0));
    }
}

}  // namespace zorva::GeometryOps
