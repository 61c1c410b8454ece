// Trim and extend.
//
// Both work on the curve's path, where a position is one number s running from
// 0 at the start to n (the piece count) at the end. Trim collects the path
// parameters where boundaries cross the curve, sorts and merges them, and
// keeps what lies outside the two cuts around the pick: on an open path the
// stretch before the cut below the pick and the stretch after the cut above
// it; on a closed path the one arc of the loop that runs from the cut after
// the pick round to the cut before it. Working in s rather than in points
// makes "before" and "after" exact even where a curve doubles back.
//
// Extend stretches one end piece beyond its end (a line along its carrier, an
// arc round its circle) and takes the nearest boundary hit out there:
//
//     line (0,0)→(10,0), boundaries x = 15 and x = 20, pick near (9,0)
//     hits on the carrier at t = 1.5 and t = 2.0; the nearest beyond 1 wins
//     → (0,0)→(15,0)
//
// An elliptical arc grows through its gap (the rest of its ellipse) and a
// spline along the tangent ray at the chosen end.

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Geometry/Modify.h"
#include "engine/Geometry/ModifySupport.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::Modify {

namespace {

// The geometry is never its own boundary; inserts among the boundaries
// contribute every curve of their blocks.
std::vector<CurvePath> boundaryPaths(const Geometry& geometry, const std::vector<Geometry>& boundaries,
                                     const ZorvaDocument* doc) {
    std::vector<CurvePath> out;
    for (const Geometry& boundary : boundaries) {
        if (boundary == geometry) continue;
        for (CurvePath& path : CurvePath::all(boundary, doc, 0)) out.push_back(std::move(path));
    }
    return out;
}

}  // namespace

// ---- trim ------------------------------------------------------------------------

std::optional<std::vector<Geometry>> trim(const Geometry& geometry, Vec2 pick, const std::vector<Geometry>& boundaries,
                                          const ZorvaDocument* doc) {
    const auto path = CurvePath::make(geometry);
    if (!path) return std::nullopt;
    const double n = double(path->pieces.size());
    const double tol = 1e-9 * std::max(n, 1.0);

    std::vector<double> cuts;
    for (const CurvePath& boundary : boundaryPaths(geometry, boundaries, doc))
        for (const PathHit& hit : CurveMath::intersect(*path, boundary, false, false))
            if (std::isfinite(hit.sa)) cuts.push_back(hit.sa);

    const auto at = ModifySupport::pickParam(*path, pick);
    if (!at) return std::nullopt;

    if (path->closed) {
        // A cut at the seam (or a stray one just before it) is the seam itself.
        for (double& c : cuts)
            if (!(c >= 0 && c < n - tol)) c = 0;
        cuts = CurveMath::dedupeSorted(std::move(cuts), tol);
        if (cuts.size() < 2) return std::nullopt;
        if (tol >= n - cuts.back() + cuts.front()) cuts.pop_back();  // last and first meet across the seam
        if (cuts.size() < 2) return std::nullopt;

        auto below = std::find_if(cuts.rbegin(), cuts.rend(), [&](double c) { return c < *at; });
        auto above = std::find_if(cuts.begin(), cuts.end(), [&](double c) { return c > *at; });
        const double before = below != cuts.rend() ? *below : cuts.back();
        const double after = above != cuts.end() ? *above : cuts.front();
        if (auto kept = path->geometry(after, before)) return std::vector<Geometry>{*kept};
        return std::vector<Geometry>{};
    }

    std::erase_if(cuts, [&](double c) { return !(c > tol && c < n - tol); });  // hits at the ends do not cut
    cuts = CurveMath::dedupeSorted(std::move(cuts), tol);
    if (cuts.empty()) return std::nullopt;

    std::vector<Geometry> out;
    auto below = std::find_if(cuts.rbegin(), cuts.rend(), [&](double c) { return c < *at; });
    auto above = std::find_if(cuts.begin(), cuts.end(), [&](double c) { return c > *at; });
    if (below != cuts.rend())
        if (auto head = path->geometry(0, *below)) out.push_back(*head);
    if (above != cuts.end())
        if (auto tail = path->geometry(*above, n)) out.push_back(*tail);
    return out;
}

// ---- extend ----------------------------------------------------------------------

std::optional<double> extendParam(const CurvePiece& piece, bool atEnd, const std::vector<CurvePath>& boundaries) {
    const double w = piece.sweep;
    if (piece.isArc && !(std::fabs(w) > 1e-15)) return std::nullopt;
    const double eps = piece.paramEps();

    std::optional<double> best;
    for (const CurvePath& boundary : boundaries) {
        for (const CurvePiece& other : boundary.pieces) {
            for (const PieceHit& hit : CurveMath::intersect(piece, other, true, false)) {
                double t = hit.ta;
                if (piece.isArc) {
                    // The angle beyond the chosen end, measured the way the arc runs.
                    const double theta = (hit.p - piece.center).angle();
                    const double m = normAngle(w >= 0 ? (atEnd ? theta - (piece.a0 + w) : piece.a0 - theta)
                                                      : (atEnd ? (piece.a0 + w) - theta : theta - piece.a0));
                    // The arc may grow to just short of its full circle.
                    if (!(m > 1e-9 && m < kTwoPi - std::fabs(w) - 1e-9)) continue;
                    t = atEnd ? 1 + m / std::fabs(w) : -m / std::fabs(w);
                } else if (!(atEnd ? t > 1 + eps : t < -eps)) {
                    continue;
                }
                if (!best || (atEnd ? t < *best : t > *best)) best = t;
            }
        }
    }
    return best;
}

std::optional<Geometry> extendSpline(const SplineGeom& spline, Vec2 pick, const std::vector<CurvePath>& boundaries) {
    if (spline.closed) return std::nullopt;
    const auto path = CurvePath::splinePath(spline);
    if (!path || path->pieces.empty()) return std::nullopt;
    const auto at = ModifySupport::pickParam(*path, pick);
    if (!at) return std::nullopt;
    const bool atEnd = *at >= double(path->pieces.size()) / 2;

    const Vec2 end = atEnd ? path->pieces.back().p1 : path->pieces.front().p0;
    const Vec2 direction = atEnd ? path->pieces.back().tangent(1) : -path->pieces.front().tangent(0);
    if (direction == Vec2::zero) return std::nullopt;

    // A unit-length ray piece: its parameter measures distance from the end.
    CurvePiece ray;
    ray.p0 = end;
    ray.p1 = end + direction;
    std::optional<double> distance;
    for (const CurvePath& boundary : boundaries)
        for (const CurvePiece& other : boundary.pieces)
            for (const PieceHit& hit : CurveMath::intersect(ray, other, true, false))
                if (hit.ta > 1e-9 && (!distance || hit.ta < *distance)) distance = hit.ta;
    if (!distance) return std::nullopt;

    const Vec2 reached = end + direction * *distance;
    SplineGeom out = spline;
    auto insert = [atEnd](auto& list, auto value) {
        if (atEnd)
            list.push_back(value);
        else
            list.insert(list.begin(), value);
    };
    if (!out.fitPoints.empty()) {
        insert(out.fitPoints, reached);
        out.controlPoints.clear();
        out.knots.clear();
        out.weights.reset();
    } else {
        insert(out.controlPoints, reached);
        if (out.weights) insert(*out.weights, 1.0);
        out.knots.clear();  // rebuilt as the clamped uniform vector when evaluated
    }
    out.closed = false;
    return Geometry(std::move(out));
}

namespace {

std::optional<Geometry> extendLine(const LineGeom& line, Vec2 pick, const std::vector<CurvePath>& boundaries) {
    if (!((line.b - line.a).length() >= 1e-12)) return std::nullopt;
    CurvePiece piece;
    piece.p0 = line.a;
    piece.p1 = line.b;
    const bool atEnd = piece.param(pick) >= 0.5;
    const auto t = extendParam(piece, atEnd, boundaries);
    if (!t) return std::nullopt;
    const Vec2 reached = line.a + (line.b - line.a) * *t;
    return Geometry(atEnd ? LineGeom{line.a, reached} : LineGeom{reached, line.b});
}

std::optional<Geometry> extendArc(const ArcGeom& arc, Vec2 pick, const std::vector<CurvePath>& boundaries) {
    if (!(arc.radius > 1e-9)) return std::nullopt;
    double sweep = normAngle(arc.end - arc.start);
    if (!(sweep >= 1e-9)) sweep = kTwoPi;
    const CurvePiece piece = ModifySupport::arcPiece(arc.center, arc.radius, arc.start, sweep);
    const bool atEnd = std::clamp(piece.param(pick), 0.0, 1.0) >= 0.5;
    const auto t = extendParam(piece, atEnd, boundaries);
    if (!t) return std::nullopt;
    ArcGeom out = arc;
    (atEnd ? out.end : out.start) = normAngle(arc.start + *t * sweep);
    return Geometry(out);
}

std::optional<Geometry> extendPolyline(const PolylineGeom& polyline, Vec2 pick,
                                       const std::vector<CurvePath>& boundaries) {
    if (polyline.closed) return std::nullopt;
    const auto path = CurvePath::make(Geometry(polyline));
    if (!path) return std::nullopt;
    const auto at = ModifySupport::pickParam(*path, pick);
    if (!at) return std::nullopt;
    const bool atEnd = *at >= double(path->pieces.size()) / 2;
    const CurvePiece& piece = atEnd ? path->pieces.back() : path->pieces.front();
    const auto t = extendParam(piece, atEnd, boundaries);
    if (!t) return std::nullopt;
    return Geometry(ModifySupport::movedEnd(polyline, piece, atEnd, *t));
}

// An elliptical arc grows into its gap, the part of the ellipse it leaves
// out: forwards from its end, or backwards into its start through the gap.
std::optional<Geometry> extendEllipse(const EllipseGeom& ellipse, Vec2 pick,
                                      const std::vector<CurvePath>& boundaries) {
    const double span = normAngle(ellipse.end - ellipse.start);
    if (!(span >= 1e-9) || std::fabs(ellipse.end - ellipse.start - kTwoPi) < 1e-9) return std::nullopt;
    const auto path = CurvePath::make(Geometry(ellipse));
    if (!path) return std::nullopt;
    const auto at = ModifySupport::pickParam(*path, pick);
    if (!at) return std::nullopt;
    const double gap = kTwoPi - span;
    if (!(gap > 1e-9)) return std::nullopt;
    const auto gapPath = CurvePath::ellipsePath(ellipse, ellipse.start + span, gap, false);
    if (!gapPath) return std::nullopt;

    const double m = double(gapPath->pieces.size());
    const double tolg = 1e-9 * m;
    std::vector<double> kept;
    for (const CurvePath& boundary : boundaries)
        for (const PathHit& hit : CurveMath::intersect(*gapPath, boundary, false, false))
            if (hit.sa > tolg && hit.sa < m - tolg) kept.push_back(hit.sa);
    if (kept.empty()) return std::nullopt;

    const bool atEnd = *at >= double(path->pieces.size()) / 2;
    const double s = atEnd ? *std::min_element(kept.begin(), kept.end()) : *std::max_element(kept.begin(), kept.end());
    const PathIndex where = gapPath->index(s);
    const CurvePiece& chord = gapPath->pieces[std::size_t(where.piece)];
    const double u = normAngle(chord.u0 + where.t * (chord.u1 - chord.u0));
    EllipseGeom out = ellipse;
    (atEnd ? out.end : out.start) = u;
    return Geometry(out);
}

}  // namespace

std::optional<Geometry> extend(const Geometry& geometry, Vec2 pick, const std::vector<Geometry>& boundaries,
                               const ZorvaDocument* doc) {
    if (!pick.isFinite()) return std::nullopt;
    const std::vector<CurvePath> paths = boundaryPaths(geometry, boundaries, doc);
    if (paths.empty()) return std::nullopt;
    if (const auto* line = geometry.as<LineGeom>()) return extendLine(*line, pick, paths);
    if (const auto* arc = geometry.as<ArcGeom>()) return extendArc(*arc, pick, paths);
    if (const auto* polyline = geometry.as<PolylineGeom>()) return extendPolyline(*polyline, pick, paths);
    if (const auto* ellipse = geometry.as<EllipseGeom>()) return extendEllipse(*ellipse, pick, paths);
    if (const auto* spline = geometry.as<SplineGeom>()) return extendSpline(*spline, pick, paths);
    return std::nullopt;
}

}  // namespace zorva::Modify
