// Curve pieces and the parameter queries of curve paths. Building paths from
// geometry lives in CurvePathBuild.cpp.

#include "engine/Geometry/CurveMath.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

// ⌊s⌋ as an index into [lo, hi]; NaN goes to lo. Keeps the cast defined for
// any double.
int floorIndex(double s, int lo, int hi) {
    double f = std::floor(s);
    if (!(f >= lo)) return lo;
    if (f > hi) return hi;
    return int(f);
}

}  // namespace

// ---- pieces ------------------------------------------------------------------

Vec2 CurvePiece::point(double t) const {
    if (!isArc) return p0 + (p1 - p0) * t;
    return center + Vec2::polar(radius, a0 + t * sweep);
}

double CurvePiece::length() const { return isArc ? std::fabs(sweep) * radius : (p1 - p0).length(); }

double CurvePiece::param(Vec2 point) const {
    if (!isArc) {
        const Vec2 d = p1 - p0;
        const double dd = d.lengthSquared();
        if (!(dd >= 1e-24)) return 0;
        return (point - p0).dot(d) / dd;
    }
    const double span = std::fabs(sweep);
    if (!(span > 1e-15)) return 0;
    const double theta = (point - center).angle();
    double r = normAngle(sweep >= 0 ? theta - a0 : a0 - theta);
    // Beyond the arc and nearer its start going backwards: count negative.
    if (r > span + 1e-12 && r - span > kTwoPi - r) r = -(kTwoPi - r);
    return r / span;
}

Vec2 CurvePiece::closestPoint(Vec2 p) const { return point(std::clamp(param(p), 0.0, 1.0)); }

Vec2 CurvePiece::tangent(double t) const {
    if (isArc) {
        const double phi = a0 + t * sweep;
        const Vec2 v{-std::sin(phi), std::cos(phi)};
        return sweep < 0 ? -v : v;
    }
    const Vec2 d = p1 - p0;
    const double l = d.length();
    return l < 1e-9 ? Vec2{} : d / l;
}

double CurvePiece::paramEps() const {
    const double l = length();
    if (!(l > 1e-12)) return 10000;
    return std::max(1e-8 / l, 1e-9);
}

CurvePiece CurvePiece::sub(double ta, double tb) const {
    CurvePiece r = *this;
    if (isArc) {
        r.a0 = a0 + ta * sweep;
        r.sweep = (tb - ta) * sweep;
        r.p0 = center + Vec2::polar(radius, r.a0);
        r.p1 = center + Vec2::polar(radius, r.a0 + r.sweep);
    } else {
        r.p0 = p0 + (p1 - p0) * ta;
        r.p1 = p0 + (p1 - p0) * tb;
    }
    // Exact end points where the cut falls on an end, so chains stay joined.
    if (ta == 0) r.p0 = p0;
    if (ta == 1) r.p0 = p1;
    if (tb == 1) r.p1 = p1;
    if (tb == 0) r.p1 = p0;
    r.u0 = u0 + ta * (u1 - u0);
    r.u1 = u0 + tb * (u1 - u0);
    return r;
}

std::optional<CurvePiece> CurvePiece::withEnd(Vec2 point) const {
    const double c = param(point);
    if (!(c > paramEps())) return std::nullopt;
    CurvePiece r = *this;
    if (isArc) r.sweep = c * sweep;
    r.p1 = point;
    r.approx = false;
    r.u0 = r.u1 = 0;
    return r;
}

std::optional<CurvePiece> CurvePiece::withStart(Vec2 point) const {
    const double c = param(point);
    if (!(c < 1 - paramEps())) return std::nullopt;
    CurvePiece r = *this;
    if (isArc) {
        r.a0 = a0 + c * sweep;
        r.sweep = (1 - c) * sweep;
    }
    r.p0 = point;
    r.approx = false;
    r.u0 = r.u1 = 0;
    return r;
}

BBox2 CurvePiece::bounds() const {
    BBox2 box;
    box.add(p0);
    box.add(p1);
    if (!isArc) return box;
    const double span = std::fabs(sweep);
    const double start = sweep >= 0 ? a0 : a0 + sweep;
    const bool full = span >= kTwoPi - 1e-12;
    for (int k = 0; k < 4; ++k) {
        const double theta = k * (kPi / 2);
        if (full || normAngle(theta - start) <= span) box.add(center + Vec2::polar(radius, theta));
    }
    return box;
}

Geometry CurvePiece::geometry() const {
    if (!isArc) return LineGeom{p0, p1};
    if (sweep >= 0) return ArcGeom{center, radius, normAngle(a0), normAngle(a0 + sweep)};
    return ArcGeom{center, radius, normAngle(a0 + sweep), normAngle(a0)};
}

CurvePiece CurvePiece::bulge(Vec2 a, Vec2 b, double bulge) {
    CurvePiece piece;
    piece.p0 = a;
    piece.p1 = b;
    if (!(std::fabs(bulge) >= 1e-12) || !std::isfinite(bulge) || a.isClose(b, 1e-12)) return piece;
    // bulgeArc puts the centre across the chord for sweeps beyond a half turn.
    const BulgeArc arc = GeometryOps::bulgeArc(a, b, bulge);
    piece.isArc = true;
    piece.center = arc.center;
    piece.radius = arc.radius;
    piece.a0 = arc.start;
    piece.sweep = arc.sweep;
    return piece;
}

// ---- paths -------------------------------------------------------------------

bool operator==(const CurvePath& l, const CurvePath& r) {
    return l.kind == r.kind && l.pieces == r.pieces && l.closed == r.closed && bool(l.eval) == bool(r.eval) &&
           l.ellipse == r.ellipse && l.spline == r.spline && l.polyWidth == r.polyWidth;
}

PathIndex CurvePath::index(double s) const {
    if (pieces.empty()) return {};
    const int i = floorIndex(s, 0, int(pieces.size()) - 1);
    return {i, s - i};
}

double CurvePath::length() const {
    double sum = 0;
    for (const CurvePiece& piece : pieces) sum += piece.length();
    return sum;
}

double CurvePath::lengthAt(double s) const {
    if (pieces.empty()) return 0;
    const PathIndex at = index(s);
    double sum = 0;
    for (int i = 0; i < at.piece; ++i) sum += pieces[std::size_t(i)].length();
    return sum + at.t * pieces[std::size_t(at.piece)].length();
}

Vec2 CurvePath::point(double s) const {
    if (pieces.empty()) return {};
    const PathIndex at = index(s);
    return pieces[std::size_t(at.piece)].point(at.t);
}

double CurvePath::paramAtLength(double length) const {
    double start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double l = pieces[i].length();
        const double end = start + l;
        if (length - 1e-12 <= end) {
            const double t = l < 1e-15 ? 0.0 : std::clamp((length - start) / l, 0.0, 1.0);
            return double(i) + t;
        }
        start = end;
    }
    return double(pieces.size());
}

PathClosest CurvePath::closest(Vec2 p) const {
    PathClosest best;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // param() gives 0 for the degenerate pieces that have no direction.
        const double t = std::clamp(pieces[i].param(p), 0.0, 1.0);
        const Vec2 q = pieces[i].point(t);
        const double dist = q.distance(p);
        if (dist < best.dist) best = {double(i) + t, q, dist};
    }
    return best;
}

std::vector<CurvePiece> CurvePath::subPieces(double sa, double sb) const {
    std::vector<CurvePiece> out;
    if (!(sa < sb) || pieces.empty()) return out;
    const int n = int(pieces.size());
    const int i0 = floorIndex(sa, 0, n);
    const int i1 = floorIndex(sb - 1e-12, -1, n - 1);
    for (int i = i0; i <= i1; ++i) {
        const double lo = std::max(sa - i, 0.0);
        const double hi = std::min(sb - i, 1.0);
        if (hi - lo > 1e-12) out.push_back(pieces[std::size_t(i)].sub(lo, hi));
    }
    return out;
}

std::optional<Geometry> CurvePath::geometry(double sa, double sb) const {
    std::vector<CurvePiece> parts;
    if (closed && sa >= sb) {
        parts = subPieces(sa, double(pieces.size()));
        const auto rest = subPieces(0, sb);
        parts.insert(parts.end(), rest.begin(), rest.end());
    } else {
        parts = subPieces(sa, sb);
    }
    double total = 0;
    for (const CurvePiece& piece : parts) total += piece.length();
    if (!(total > 1e-9)) return std::nullopt;

    switch (kind) {
    case Kind::line: return Geometry(LineGeom{parts.front().p0, parts.back().p1});
    case Kind::arc:
    case Kind::circle: {
        const CurvePiece& own = pieces.front();
        return Geometry(
            ArcGeom{own.center, own.radius, normAngle(sa * own.sweep + own.a0), normAngle(sb * own.sweep + own.a0)});
    }
    case Kind::ellipse: {
        if (!ellipse) return std::nullopt;
        EllipseGeom e = *ellipse;
        e.start = normAngle(parts.front().u0);
        e.end = normAngle(parts.back().u1);
        if (std::fabs(e.end - e.start) < 1e-12) e.end = e.start + kTwoPi;
        return Geometry(e);
    }
    case Kind::polyline:
    case Kind::other: {
        PolylineGeom poly;
        poly.width = polyWidth;
        poly.vertices.reserve(parts.size() + 1);
        for (const CurvePiece& piece : parts)
            poly.vertices.push_back({piece.p0, piece.isArc ? std::tan(piece.sweep / 4) : 0.0});
        poly.vertices.push_back({parts.back().p1, 0});
        return Geometry(std::move(poly));
    }
    case Kind::spline: {
        if (!eval) return std::nullopt;
        std::vector<Vec2> fit;
        fit.reserve(parts.size() + 1);
        fit.push_back(eval(parts.front().u0));
        for (const CurvePiece& piece : parts) fit.push_back(eval(piece.u1));
        fit.front() = parts.front().p0;
        fit.back() = parts.back().p1;
        if (fit.size() == 2) return Geometry(LineGeom{fit[0], fit[1]});
        SplineGeom s;
        s.degree = 3;
        s.fitPoints = std::move(fit);
        return Geometry(std::move(s));
    }
    }
    return std::nullopt;
}

}  // namespace zorva
