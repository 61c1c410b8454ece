#include "engine/Geometry/ModifySupport.h"

#include <algorithm>
#include <cmath>

namespace zorva::ModifySupport {

std::optional<double> pickParam(const CurvePath& path, Vec2 pick) {
    if (!std::isfinite(pick.x) || !std::isfinite(pick.y) || path.pieces.empty()) return std::nullopt;
    const double s = path.closest(pick).s;
    if (!std::isfinite(s)) return std::nullopt;
    return s;
}

CurvePiece arcPiece(Vec2 center, double radius, double a0, double sweep) {
    CurvePiece piece;
    piece.isArc = true;
    piece.center = center;
    piece.radius = radius;
    piece.a0 = a0;
    piece.sweep = sweep;
    piece.p0 = center + Vec2::polar(radius, a0);
    piece.p1 = center + Vec2::polar(radius, a0 + sweep);
    return piece;
}

std::vector<PolyVertex> vertices(const std::vector<CurvePiece>& pieces, bool closed) {
    std::vector<PolyVertex> out;
    out.reserve(pieces.size() + 1);
    for (const CurvePiece& piece : pieces) out.push_back({piece.p0, piece.isArc ? std::tan(piece.sweep / 4) : 0.0});
    if (!closed && !pieces.empty()) out.push_back({pieces.back().p1, 0});
    return out;
}

PolylineGeom movedEnd(const PolylineGeom& polyline, const CurvePiece& piece, bool atEnd, double t) {
    PolylineGeom out = polyline;
    out.closed = false;
    auto& v = out.vertices;
    // The tag is the index of the segment's start vertex; a path of an open
    // polyline always has k + 1 within the vertex list.
    const std::size_t k = std::size_t(std::max(piece.tag, 0));
    if (k + 1 >= v.size()) return out;
    const Vec2 moved = piece.point(t);
    if (atEnd) {
        v.resize(k + 2);
        v[k + 1].p = moved;
        if (piece.isArc) v[k].bulge = std::tan(piece.sweep * t / 4);
    } else {
        v.erase(v.begin(), v.begin() + std::ptrdiff_t(k));
        v[0].p = moved;
        if (piece.isArc) v[0].bulge = std::tan(piece.sweep * (1 - t) / 4);
    }
    return out;
}

}  // namespace zorva::ModifySupport
