// Fillets of lines, arcs and circles, corners inside one polyline, and the
// corner trim shared with the chamfer and the sampled fillet.
//
// A fillet arc of radius r touching two curves has its centre at distance r
// from both, so the candidate centres are the crossings of the curves'
// offsets by r: two parallel lines for a line, two concentric circles for an
// arc or circle. Each crossing is a possible fillet; its tangent points are
// the centre's feet on the two carriers, and the candidate whose tangent
// points lie nearest to the picks is the one the user meant. Both geometries
// are then cut (or extended) to their tangent points, keeping the side the
// arc leaves towards.
//
// Example: the x and y axes as lines from the origin to (20, 0) and (0, 20),
// radius 10, picked on their far halves. The offsets y = ±10 and x = ±10
// cross at four centres; (10, 10) has the tangent points (10, 0) and (0, 10)
// nearest the picks, the lines become (10, 0)→(20, 0) and (0, 10)→(0, 20), and
// the arc runs a quarter turn counter-clockwise about (10, 10) from angle π
// to −π/2.

#include "engine/Geometry/ModifyCurves.h"

#include "engine/Geometry/Intersections.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::Modify {

namespace {

// The sine of 2π as the library computes it: the end point of a full-circle
// piece, kept so that its p1 matches what a swept evaluation gives.
constexpr double kSinTwoPi = -2.4492935982947064e-16;

bool filletCoincide(Vec2 a, Vec2 b) { return a.isClose(b, 1e-9); }

CurvePiece straightPiece(Vec2 a, Vec2 b) { return CurvePiece{.isArc = false, .p0 = a, .p1 = b}; }

CurvePiece arcPiece(Vec2 c, double radius, double a0, double sweep) {
    return CurvePiece{.isArc = true,
                      .p0 = c + Vec2::polar(radius, a0),
                      .p1 = c + Vec2::polar(radius, a0 + sweep),
                      .center = c,
                      .radius = radius,
                      .a0 = a0,
                      .sweep = sweep};
}

CurvePiece fullCirclePiece(Vec2 c, double radius) {
    CurvePiece p = arcPiece(c, radius, 0, kTwoPi);
    p.p0 = c + Vec2{radius, 0};
    p.p1 = c + Vec2{radius, radius * kSinTwoPi};
    return p;
}

// The counter-clockwise sweep of a stored arc, a full turn for equal angles.
double arcSweep(const ArcGeom& arc) {
    const double sweep = normAngle(arc.end - arc.start);
    return sweep < 1e-9 ? kTwoPi : sweep;
}

// The point where a centre's perpendicular meets a carrier, or nothing for a
// centre on an arc carrier's own centre.
std::optional<Vec2> tangentPoint(const CurvePiece& carrier, Vec2 j) {
    if (carrier.isArc) {
        const Vec2 d = j - carrier.center;
        if (d.length() < 1e-12) return std::nullopt;
        return carrier.center + d.normalized() * carrier.radius;
    }
    const Vec2 d = carrier.p1 - carrier.p0;
    const double len2 = d.lengthSquared();
    const double s = len2 < 1e-24 ? 0 : (j - carrier.p0).dot(d) / len2;
    return carrier.p0 + d * s;
}

std::optional<FilletResult> sharpCorner(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB,
                                        const CurvePiece& ca, const CurvePiece& cb) {
    std::optional<Vec2> corner;
    double bestSum = 0;
    for (const PieceHit& hit : CurveMath::intersect(ca, cb, true, true)) {
        const double sum = hit.p.distance(pickA) + hit.p.distance(pickB);
        if (!corner || sum < bestSum) {
            corner = hit.p;
            bestSum = sum;
        }
    }
    if (!corner) return std::nullopt;
    auto first = cornerTrim(a, pickA, *corner);
    auto second = cornerTrim(b, pickB, *corner);
    if (!first || !second) return std::nullopt;
    return FilletResult{*first, *second, std::nullopt};
}

std::optional<FilletResult> roundCorner(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB,
                                        const CurvePiece& ca, const CurvePiece& cb, double r) {
    struct Candidate {
        Vec2 center, ta, tb;
        double score = 0;
    };
    std::optional<Candidate> chosen;
    for (const CurvePiece& oa : offsetCarriers(ca, r))
        for (const CurvePiece& ob : offsetCarriers(cb, r))
            for (const PieceHit& hit : CurveMath::intersect(oa, ob, true, true)) {
                const auto ta = tangentPoint(ca, hit.p);
                const auto tb = tangentPoint(cb, hit.p);
                if (!ta || !tb) continue;
                const double score = ta->distance(pickA) + tb->distance(pickB);
                if (!chosen || score < chosen->score) chosen = Candidate{hit.p, *ta, *tb, score};
            }
    if (!chosen || filletCoincide(chosen->ta, chosen->tb)) return std::nullopt;

    const Vec2 f = chosen->center;
    const Vec2 h = chosen->ta - f, l = chosen->tb - f;
    const double w = h.cross(l);
    const double sigma = w >= 0 ? 1 : -1;
    // The arc leaves the first tangent point along ±perp(h) and arrives at the
    // second along ±perp(l); the second geometry keeps the side behind the
    // reverse of that arrival.
    auto first = tangentTrim(a, chosen->ta, h.perp().normalized() * sigma);
    auto second = tangentTrim(b, chosen->tb, Vec2{l.y, -l.x}.normalized() * sigma);
    if (!first || !second) return std::nullopt;
    const double angleH = h.angle(), angleL = l.angle();
    const ArcGeom arc = w >= 0 ? ArcGeom{f, r, angleH, angleL} : ArcGeom{f, r, angleL, angleH};
    return FilletResult{*first, *second, Geometry(arc)};
}

}  // namespace

std::optional<CurvePiece> carrier(const Geometry& g) {
    if (const auto* line = g.as<LineGeom>()) {
        if (!line->a.isFinite() || !line->b.isFinite() || line->a.isClose(line->b, 1e-12)) return std::nullopt;
        return straightPiece(line->a, line->b);
    }
    if (const auto* arc = g.as<ArcGeom>()) {
        if (!(arc->radius > 1e-9) || !std::isfinite(arc->radius) || !arc->center.isFinite() ||
            !std::isfinite(arc->start) || !std::isfinite(arc->end))
            return std::nullopt;
        return arcPiece(arc->center, arc->radius, arc->start, arcSweep(*arc));
    }
    if (const auto* circle = g.as<CircleGeom>()) {
        if (!(circle->radius > 1e-9) || !std::isfinite(circle->radius) || !circle->center.isFinite())
            return std::nullopt;
        return fullCirclePiece(circle->center, circle->radius);
    }
    return std::nullopt;
}

std::vector<CurvePiece> offsetCarriers(const CurvePiece& piece, double d) {
    if (piece.isArc) {
        std::vector<CurvePiece> out{fullCirclePiece(piece.center, piece.radius + d)};
        if (piece.radius - d > 1e-9) out.push_back(fullCirclePiece(piece.center, piece.radius - d));
        return out;
    }
    const Vec2 n = (piece.p1 - piece.p0).normalized().perp();
    return {straightPiece(piece.p0 + n * d, piece.p1 + n * d), straightPiece(piece.p0 - n * d, piece.p1 - n * d)};
}

std::optional<Geometry> tangentTrim(const Geometry& g, Vec2 at, Vec2 into) {
    if (!at.isFinite() || !into.isFinite()) return std::nullopt;
    if (const auto* line = g.as<LineGeom>()) {
        const double da = (line->a - at).dot(into), db = (line->b - at).dot(into);
        const double tol = -1e-9 * std::max(line->a.distance(line->b), 1.0);
        if (da <= db) {
            if (da < tol) return Geometry(LineGeom{line->a, at});
            return std::nullopt;
        }
        if (db < tol) return Geometry(LineGeom{at, line->b});
        return std::nullopt;
    }
    if (const auto* arc = g.as<ArcGeom>()) {
        const double theta = (at - arc->center).angle();
        // v points counter-clockwise along the circle at θ when it has a
        // positive component along (−sin θ, cos θ).
        const bool counterClockwise = into.y * std::cos(theta) > into.x * std::sin(theta);
        const ArcGeom out = counterClockwise ? ArcGeom{arc->center, arc->radius, arc->start, theta}
                                             : ArcGeom{arc->center, arc->radius, theta, arc->end};
        if (!(normAngle(out.end - out.start) > 1e-9)) return std::nullopt;
        return Geometry(out);
    }
    if (g.as<CircleGeom>()) return g;
    return std::nullopt;
}

std::optional<Geometry> cornerTrim(const Geometry& g, Vec2 pick, Vec2 at) {
    if (!pick.isFinite() || !at.isFinite()) return std::nullopt;
    if (const auto* line = g.as<LineGeom>()) {
        const CurvePiece piece = straightPiece(line->a, line->b);
        const double tp = piece.param(pick), tx = piece.param(at);
        const LineGeom out = tx > tp ? LineGeom{line->a, at} : LineGeom{at, line->b};
        if (filletCoincide(out.a, out.b)) return std::nullopt;
        return Geometry(out);
    }
    if (g.as<CircleGeom>()) return g;
    if (const auto* arc = g.as<ArcGeom>()) {
        const CurvePiece piece = arcPiece(arc->center, arc->radius, arc->start, arcSweep(*arc));
        const double angleX = (at - arc->center).angle();
        const double tx = piece.param(at);
        ArcGeom out = *arc;
        if (tx < 0) {
            out.start = angleX;  // the corner lies behind the start, nearer to it
        } else if (tx > 1) {
            out.end = angleX;
        } else {
            const double tp = std::clamp(piece.param(pick), 0.0, 1.0);
            if (tp < tx) out.end = angleX;
            else out.start = angleX;
        }
        if (!(normAngle(out.end - out.start) > 1e-9)) return std::nullopt;
        return Geometry(out);
    }
    return std::nullopt;
}

std::optional<FilletResult> polylineCorner(const PolylineGeom& poly, Vec2 pickA, Vec2 pickB,
                                           const CornerBuilder& make) {
    if (!pickA.isFinite() || !pickB.isFinite()) return std::nullopt;
    const auto path = CurvePath::polylinePath(poly.vertices, poly.closed);
    if (!path) return std::nullopt;
    const double sa = path->closest(pickA).s, sb = path->closest(pickB).s;
    if (!std::isfinite(sa) || !std::isfinite(sb)) return std::nullopt;
    const int i = path->index(sa).piece, j = path->index(sb).piece;
    if (i == j) return std::nullopt;
    const CurvePiece& pi = path->pieces[std::size_t(i)];
    const CurvePiece& pj = path->pieces[std::size_t(j)];
    if (pi.isArc || pj.isArc) return std::nullopt;

    // Tags are the segment start vertices: adjacent segments share the
    // vertex that ends the first one.
    const int n = int(poly.vertices.size());
    const int f = pi.tag, g = pj.tag;
    int k = 0;
    Vec2 previous, next, corner;
    bool firstOnIncoming = false;
    if (g == (f + 1) % n) {
        k = g;
        previous = pi.p0;
        next = pj.p1;
        corner = pi.p1;
        firstOnIncoming = true;
    } else if (f == (g + 1) % n) {
        k = f;
        previous = pj.p0;
        next = pi.p1;
        corner = pj.p1;
    } else {
        return std::nullopt;
    }
    if (!poly.closed && !(0 < k && k < n - 1)) return std::nullopt;
    const PolyVertex old = poly.vertices[std::size_t(k)];
    if (!filletCoincide(corner, old.p)) return std::nullopt;

    auto replacement = make(old.p, previous, next, firstOnIncoming);
    if (!replacement || replacement->empty()) return std::nullopt;
    replacement->back().bulge = old.bulge;
    PolylineGeom out = poly;
    out.vertices.erase(out.vertices.begin() + k);
    out.vertices.insert(out.vertices.begin() + k, replacement->begin(), replacement->end());
    return FilletResult{Geometry(out), Geometry(out), std::nullopt};
}

std::optional<FilletResult> fillet(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double radius) {
    if (!pickA.isFinite() || !pickB.isFinite() || !std::isfinite(radius)) return std::nullopt;
    const double r = radius < 0 ? 0 : radius;

    if (a == b) {
        if (const auto* poly = a.as<PolylineGeom>()) {
            // Rounds the corner V between P→V and V→N by an arc whose tangent
            // points lie h = r / tan(θ/2) back along each segment.
            auto builder = [r](Vec2 v, Vec2 p, Vec2 n, bool) -> std::optional<std::vector<PolyVertex>> {
                if (r <= 1e-9) return std::vector<PolyVertex>{{v, 0}};
                const Vec2 u = (p - v).normalized(), w = (n - v).normalized();
                const double theta = std::acos(std::clamp(u.dot(w), -1.0, 1.0));
                if (!(1e-9 < theta && theta < 3.141592652589793)) return std::nullopt;
                const double h = r / std::tan(theta / 2);
                if (!(h <= p.distance(v) + 1e-9 && h <= n.distance(v) + 1e-9)) return std::nullopt;
                const double magnitude = std::tan((kPi - theta) / 4);
                const double bulge = (v - p).cross(n - v) >= 0 ? magnitude : -magnitude;
                return std::vector<PolyVertex>{{v + u * h, bulge}, {v + w * h, 0}};
            };
            return polylineCorner(*poly, pickA, pickB, builder);
        }
    }

    const auto ca = carrier(a), cb = carrier(b);
    if (!ca || !cb) return filletCurves(a, pickA, b, pickB, r);
    if (r < 1e-9) return sharpCorner(a, pickA, b, pickB, *ca, *cb);
    return roundCorner(a, pickA, b, pickB, *ca, *cb, r);
}

}  // namespace zorva::Modify
