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

// ---- end grid ---------------------------------------------------------------------

namespace {

std::uint64_t endGridKey(std::int64_t x, std::int64_t y) { return (std::uint64_t(x) << 32) ^ (std::uint64_t(y) & 0xffffffffu); }

}  // namespace

EndGrid::EndGrid(std::vector<std::pair<Vec2, Vec2>> ends, Vec2 origin, double tol)
    : ends_(std::move(ends)), origin_(origin), tol_(tol) {
    taken_.assign(ends_.size(), false);
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        file(ends_[i].first, i);
        file(ends_[i].second, i);
    }
}

std::optional<std::size_t> EndGrid::firstMeeting(Vec2 a, Vec2 b) const {
    std::optional<std::size_t> best;
    for (Vec2 p : {a, b}) {
        const auto [cx, cy] = cell(p);
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find(endGridKey(cx + dx, cy + dy));
                if (found == cells_.end()) continue;
                for (std::size_t i : found->second) {
                    if (taken_[i] || (best && *best <= i)) continue;
                    if (ends_[i].first.isClose(p, tol_) || ends_[i].second.isClose(p, tol_)) best = i;
                }
            }
        }
    }
    return best;
}

// Cells a little wider than the tolerance, so two meeting points are never
// more than one cell apart whatever the rounding. The clamp guards the cast
// when a tiny tolerance or a huge box makes the quotient enormous, infinite
// or NaN; points clamped together are still told apart by the exact test.
std::int64_t EndGrid::cellNumber(double offset) const {
    const double c = std::floor(offset / (tol_ * 1.0001));
    return c >= 0 ? std::int64_t(std::min(c, 1e12)) : 0;
}

std::pair<std::int64_t, std::int64_t> EndGrid::cell(Vec2 p) const {
    return {cellNumber(p.x - origin_.x), cellNumber(p.y - origin_.y)};
}

void EndGrid::file(Vec2 p, std::size_t i) {
    const auto [cx, cy] = cell(p);
    auto& list = cells_[endGridKey(cx, cy)];
    if (list.empty() || list.back() != i) list.push_back(i);
}

}  // namespace zorva::ModifySupport
