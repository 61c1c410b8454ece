// The fillet of two general open curves (polylines, elliptical arcs, splines,
// and any of these with lines, arcs and circles).
//
// There is no closed form: the centre of a fillet of radius r lies on the
// first curve's offset by r (to its left or its right), at distance exactly r
// from the second curve. So the first curve is sampled, each sample P is
// moved by r along its normal to Q, and f = dist(Q, second curve) − r is
// watched for a change of sign. Each sign change is bisected to a root; the
// root's centre, its tangent points on both curves and the distance to the
// picks make a candidate, and the candidate nearest the picks wins. Lines
// are searched as paths reaching far beyond both ends, so a line that stops
// short of the other curve is extended to its tangent point.
//
// The sample counts are fixed per piece (64 per arc piece, 400 for a line,
// 16 per straight piece of any other curve), not derived from the radius:
// two roots between neighbouring samples cancel and are not found.
//
// Example: the line (5, 0)→(20, 0) and a polyline running down the y axis,
// radius 2. Walking the line's left offset y = 2, f = |x| − 2 changes sign
// at x = 2; the centre is (2, 2), the tangent points are (2, 0) on the line
// (extended to reach it) and (0, 2) on the polyline, and the polyline is cut
// there, keeping the side of its pick.

#include "engine/Geometry/ModifyCurves.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::Modify {

namespace {

// The point at distance r to the left (σ = +1) or right (σ = −1) of the
// path at parameter t.
Vec2 offsetPoint(const CurvePath& path, double t, double sigma, double r) {
    const PathIndex at = path.index(t);
    const Vec2 tangent = path.pieces[std::size_t(at.piece)].tangent(at.t);
    return path.point(t) + tangent.perp() * (sigma * r);
}

std::vector<double> sampleParams(const FilletCurve& curve) {
    std::vector<double> out;
    const auto& pieces = curve.path.pieces;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const int m = pieces[k].isArc ? 64 : curve.isLine ? 400 : 16;
        for (int j = 0; j < m; ++j) out.push_back(double(k) + double(j) / m);
    }
    out.push_back(double(pieces.size()));
    return out;
}

struct Candidate {
    double ta = 0, tb = 0;
    Vec2 pa, pb, center;
    double score = 0;
};

}  // namespace

double reach(const Geometry& a, const Geometry& b) {
    BBox2 box = GeometryOps::bounds(a);
    const BBox2 other = GeometryOps::bounds(b);
    if (!other.isEmpty()) {
        box.add(other.min);
        box.add(other.max);
    }
    if (box.isEmpty()) return 1'000'000;
    return 4 * (box.width() + box.height()) + 1;
}

std::optional<FilletCurve> FilletCurve::make(const Geometry& g, double reach) {
    if (!std::isfinite(reach)) return std::nullopt;
    if (g.as<ArcGeom>() || g.as<CircleGeom>()) {
        auto path = CurvePath::make(g);
        if (!path) return std::nullopt;
        return FilletCurve{g, std::move(*path), false};
    }
    if (const auto* line = g.as<LineGeom>()) {
        const Vec2 u = (line->b - line->a).normalized();
        if (u == Vec2::zero || !line->a.isFinite() || !line->b.isFinite()) return std::nullopt;
        auto path = CurvePath::fromPoints({line->a - u * reach, line->b + u * reach}, false, CurvePath::Kind::line);
        if (!path) return std::nullopt;
        return FilletCurve{g, std::move(*path), true};
    }
    auto path = CurvePath::make(g);
    if (!path || path->closed || path->pieces.empty()) return std::nullopt;
    return FilletCurve{g, std::move(*path), false};
}

std::optional<Geometry> FilletCurve::kept(Vec2 pick, Vec2 at, double sx) const {
    if (!pick.isFinite() || !at.isFinite() || !std::isfinite(sx)) return std::nullopt;
    if (g.as<ArcGeom>()) return cornerTrim(g, pick, at);
    if (g.as<CircleGeom>()) return g;
    if (const auto* line = g.as<LineGeom>()) {
        const Vec2 d = line->b - line->a;
        const LineGeom out = (at - line->a).dot(d) > (pick - line->a).dot(d) ? LineGeom{line->a, at}
                                                                              : LineGeom{at, line->b};
        if (out.a.isClose(out.b, 1e-9)) return std::nullopt;
        return Geometry(out);
    }
    const double p = path.closest(pick).s;
    if (!std::isfinite(p)) return std::nullopt;
    if (sx > p) return path.geometry(0, sx);
    return path.geometry(sx, double(path.pieces.size()));
}

std::optional<FilletResult> filletCurves(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB,
                                         double radius) {
    if (!pickA.isFinite() || !pickB.isFinite() || !std::isfinite(radius)) return std::nullopt;
    const double r = radius < 0 ? 0 : radius;
    const double span = reach(a, b);
    const auto A = FilletCurve::make(a, span);
    const auto B = FilletCurve::make(b, span);
    if (!A || !B) return std::nullopt;

    if (r < 1e-9) {
        // Lines already reach far beyond their ends, so no extension flags.
        std::optional<PathHit> corner;
        double bestSum = 0;
        for (const PathHit& hit : CurveMath::intersect(A->path, B->path, false, false)) {
            const double sum = hit.p.distance(pickA) + hit.p.distance(pickB);
            if (!corner || sum < bestSum) {
                corner = hit;
                bestSum = sum;
            }
        }
        if (!corner) return std::nullopt;
        auto first = A->kept(pickA, corner->p, corner->sa);
        auto second = B->kept(pickB, corner->p, corner->sb);
        if (!first || !second) return std::nullopt;
        return FilletResult{*first, *second, std::nullopt};
    }

    const std::vector<double> samples = sampleParams(*A);
    const double nB = double(B->path.pieces.size());
    const double tolerance = r >= 1 ? r * 1e-6 : 1e-6;
    std::optional<Candidate> chosen;

    for (double sigma : {1.0, -1.0}) {
        auto f = [&](double t) { return B->path.closest(offsetPoint(A->path, t, sigma, r)).dist - r; };
        double fPrev = f(samples.front());
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const double fCur = f(samples[i]);
            // The sign bit, so that −0 counts as negative and a sample that
            // lands exactly on a root brackets it once.
            const bool prevNeg = std::signbit(fPrev), curNeg = std::signbit(fCur);
            const bool bracket = prevNeg != curNeg || (!prevNeg && !curNeg && fCur == 0);
            const double fLeftStart = fPrev;
            fPrev = fCur;
            if (!bracket) continue;

            double left = samples[i - 1], right = samples[i], fLeft = fLeftStart;
            for (int halving = 0; halving < 60; ++halving) {
                const double m = (left + right) / 2;
                const double fm = f(m);
                if ((fm < 0) == (fLeft < 0)) {
                    left = m;
                    fLeft = fm;
                } else {
                    right = m;
                }
            }
            const double tA = (left + right) / 2;
            const Vec2 p = A->path.point(tA);
            const Vec2 center = offsetPoint(A->path, tA, sigma, r);
            const PathClosest foot = B->path.closest(center);
            if (!std::isfinite(foot.s) || !center.isFinite()) continue;

            // A centre beyond the second curve's ends has no tangent point on it.
            const PathIndex onB = B->path.index(foot.s);
            const double local = B->path.pieces[std::size_t(onB.piece)].param(center);
            if (foot.s <= 1e-9 && local < -1e-6) continue;
            if (foot.s >= nB - 1e-9 && local > 1.000001) continue;
            if (!(std::fabs(foot.dist - r) <= tolerance)) continue;

            const double score = foot.point.distance(pickB) + p.distance(pickA);
            if (!chosen || score < chosen->score) chosen = Candidate{tA, foot.s, p, foot.point, center, score};
        }
    }
    if (!chosen || chosen->pa.isClose(chosen->pb, 1e-9)) return std::nullopt;

    auto first = A->kept(pickA, chosen->pa, chosen->ta);
    auto second = B->kept(pickB, chosen->pb, chosen->tb);
    if (!first || !second) return std::nullopt;
    const Vec2 h = chosen->pa - chosen->center, l = chosen->pb - chosen->center;
    const ArcGeom arc = h.cross(l) >= 0 ? ArcGeom{chosen->center, r, h.angle(), l.angle()}
                                        : ArcGeom{chosen->center, r, l.angle(), h.angle()};
    return FilletResult{*first, *second, Geometry(arc)};
}

}  // namespace zorva::Modify
