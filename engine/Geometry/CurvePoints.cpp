// Points on curves: the nearest point, the tangent there, the point at a
// fraction of the length, and the points of divide and measure. All measure
// along the curve's path by length, so equal parts are equal in length even
// where the path's parameter is not (arcs and segments of one polyline).

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::Modify {

namespace {

// The one path a geometry is measured along: its curve path, or the only
// path it contributes otherwise (a text's box); nothing when there are several.
std::optional<CurvePath> singlePath(const Geometry& geometry, const ZorvaDocument* doc) {
    if (auto path = CurvePath::make(geometry)) return path;
    std::vector<CurvePath> paths = CurvePath::all(geometry, doc, 0);
    if (paths.size() != 1 || paths.front().pieces.empty()) return std::nullopt;
    return std::move(paths.front());
}

}  // namespace

std::optional<Vec2> closestPoint(const Geometry& geometry, Vec2 point, const ZorvaDocument* doc) {
    if (const auto* p = geometry.as<Vec2>()) return *p;
    if (!point.isFinite()) return std::nullopt;
    std::optional<PathClosest> best;
    for (const CurvePath& path : CurvePath::all(geometry, doc, 0)) {
        if (path.pieces.empty()) continue;
        const PathClosest near = path.closest(point);
        if (!best || near.dist < best->dist) best = near;
    }
    if (!best) return std::nullopt;
    return best->point;
}

std::optional<Vec2> tangent(const Geometry& geometry, Vec2 nearPoint, const ZorvaDocument* doc) {
    if (!nearPoint.isFinite()) return std::nullopt;
    const auto path = singlePath(geometry, doc);
    if (!path) return std::nullopt;
    const double s = path->closest(nearPoint).s;
    if (!std::isfinite(s)) return std::nullopt;
    const PathIndex at = path->index(s);
    return path->pieces[std::size_t(at.piece)].tangent(at.t);
}

std::optional<Vec2> point(const Geometry& geometry, double fraction, const ZorvaDocument* doc) {
    if (std::isnan(fraction)) return std::nullopt;
    const auto path = singlePath(geometry, doc);
    if (!path) return std::nullopt;
    const double s = path->paramAtLength(std::clamp(fraction, 0.0, 1.0) * path->length());
    if (!std::isfinite(s)) return std::nullopt;
    return path->point(s);
}

std::vector<Vec2> divide(const Geometry& geometry, int count, const ZorvaDocument* doc) {
    if (count <= 1 || count > kMaxCurvePoints) return {};
    const auto path = singlePath(geometry, doc);
    if (!path) return {};
    const double length = path->length();
    if (!(length > 1e-12) || !std::isfinite(length)) return {};
    std::vector<Vec2> out;
    out.reserve(std::size_t(count));
    // A closed curve gets a point at its start too; an open one keeps its ends free.
    for (int i = path->closed ? 0 : 1; i < count; ++i)
        out.push_back(path->point(path->paramAtLength(double(i) * length / count)));
    return out;
}

std::vector<Vec2> measure(const Geometry& geometry, double segmentLength, const ZorvaDocument* doc) {
    if (!(segmentLength > 1e-12)) return {};
    const auto path = singlePath(geometry, doc);
    if (!path) return {};
    const double length = path->length();
    if (!std::isfinite(length)) return {};
    std::vector<Vec2> out;
    // Multiples of the spacing, not a running sum, so rounding does not drift.
    for (int i = 1; out.size() < std::size_t(kMaxCurvePoints); ++i) {
        const double at = double(i) * segmentLength;
        if (!(at < length - 1e-9)) break;
        out.push_back(path->point(path->paramAtLength(at)));
    }
    return out;
}

}  // namespace zorva::Modify
