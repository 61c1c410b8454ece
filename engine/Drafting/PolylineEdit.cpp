#include "engine/Drafting/PolylineEdit.h"

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>

namespace zorva::PolylineEdit {

namespace {

bool inRange(const PolylineGeom& p, std::ptrdiff_t index) {
    return index >= 0 && std::size_t(index) < p.vertices.size();
}

PolylineGeom openPiece(const PolylineGeom& source, std::vector<PolyVertex> vertices) {
    PolylineGeom piece;
    piece.vertices = std::move(vertices);
    piece.closed = false;
    piece.width = source.width;
    return piece;
}

}  // namespace

std::size_t segmentCount(const PolylineGeom& polyline) {
    const std::size_t n = polyline.vertices.size();
    if (polyline.closed) return n;
    return n == 0 ? 0 : n - 1;
}

std::optional<std::size_t> nearestSegment(const PolylineGeom& polyline, Vec2 point) {
    const std::size_t count = segmentCount(polyline);
    const auto& v = polyline.vertices;
    std::optional<std::size_t> best;
    double bestDistance = kInfinity;
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 end = v[(i + 1) % v.size()].p;
        const std::vector<Vec2> run = GeometryOps::polylinePoints({v[i], {end, 0}}, false);
        const double d = GeometryOps::distance(point, run);
        if (!std::isfinite(d)) continue;
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<PolylineGeom> setSegment(const PolylineGeom& polyline, std::ptrdiff_t index,
                                       std::optional<Vec2> arcThrough) {
    if (index < 0 || std::size_t(index) >= segmentCount(polyline)) return std::nullopt;
    PolylineGeom out = polyline;
    auto& v = out.vertices;
    if (!arcThrough) {
        v[index].bulge = 0;
        return out;
    }
    const Vec2 a = v[index].p;
    const Vec2 b = v[(std::size_t(index) + 1) % v.size()].p;
    if (!(std::fabs((b - a).cross(*arcThrough - a)) > 1e-12)) return std::nullopt;
    v[index].bulge = CommandHelpers::bulge3(a, *arcThrough, b);
    return out;
}

std::optional<PolylineGeom> moveVertex(const PolylineGeom& polyline, std::ptrdiff_t index, Vec2 to) {
    if (!inRange(polyline, index)) return std::nullopt;
    PolylineGeom out = polyline;
    out.vertices[index].p = to;
    return out;
}

std::optional<PolylineGeom> insertAfter(const PolylineGeom& polyline, std::ptrdiff_t index, Vec2 point) {
    if (!inRange(polyline, index)) return std::nullopt;
    if (!polyline.closed && std::size_t(index) + 1 == polyline.vertices.size()) return std::nullopt;
    PolylineGeom out = polyline;
    out.vertices[index].bulge = 0;
    out.vertices.insert(out.vertices.begin() + index + 1, PolyVertex{point, 0});
    return out;
}

std::optional<PolylineGeom> straighten(const PolylineGeom& polyline, std::ptrdiff_t i, std::ptrdiff_t j) {
    const std::ptrdiff_t lo = std::min(i, j), hi = std::max(i, j);
    if (lo < 0 || !inRange(polyline, hi) || lo == hi) return std::nullopt;
    PolylineGeom out = polyline;
    out.vertices.erase(out.vertices.begin() + lo + 1, out.vertices.begin() + hi);
    out.vertices[lo].bulge = 0;
    return out;
}

std::vector<PolylineGeom> breakBetween(const PolylineGeom& polyline, std::ptrdiff_t i, std::ptrdiff_t j) {
    if (!inRange(polyline, i) || !inRange(polyline, j)) return {polyline};
    const auto& v = polyline.vertices;
    const std::ptrdiff_t n = std::ptrdiff_t(v.size());
    const std::ptrdiff_t lo = std::min(i, j), hi = std::max(i, j);
    auto range = [&](std::ptrdiff_t from, std::ptrdiff_t to) {  // inclusive
        return std::vector<PolyVertex>(v.begin() + from, v.begin() + to + 1);
    };
    std::vector<PolylineGeom> out;
    if (polyline.closed) {
        std::vector<PolyVertex> piece = range(hi, n - 1);
        if (lo == hi) {
            if (lo > 0) {
                auto head = range(0, lo - 1);
                piece.insert(piece.end(), head.begin(), head.end());
            }
            piece.push_back({v[lo].p, 0});
        } else {
            auto head = range(0, lo);
            piece.insert(piece.end(), head.begin(), head.end());
            piece.back().bulge = 0;
        }
        out.push_back(openPiece(polyline, std::move(piece)));
        return out;
    }
    if (lo == hi) {
        if (lo == 0 || lo == n - 1) {
            PolylineGeom same = polyline;
            same.closed = false;
            return {same};
        }
        auto first = range(0, lo);
        first.back().bulge = 0;
        out.push_back(openPiece(polyline, std::move(first)));
        out.push_back(openPiece(polyline, range(lo, n - 1)));
        return out;
    }
    if (lo > 0) {
        auto first = range(0, lo);
        first.back().bulge = 0;
        out.push_back(openPiece(polyline, std::move(first)));
    }
    if (hi < n - 1) out.push_back(openPiece(polyline, range(hi, n - 1)));
    return out;
}

PolylineGeom append(const PolylineGeom& polyline, const std::vector<Vec2>& points, bool atStart) {
    if (polyline.closed || points.empty()) return polyline;
    PolylineGeom out = polyline;
    if (atStart) {
        std::vector<PolyVertex> front;
        for (auto it = points.rbegin(); it != points.rend(); ++it) front.push_back({*it, 0});
        out.vertices.insert(out.vertices.begin(), front.begin(), front.end());
    } else {
        if (!out.vertices.empty()) out.vertices.back().bulge = 0;
        for (Vec2 p : points) out.vertices.push_back({p, 0});
    }
    return out;
}

}  // namespace zorva::PolylineEdit
