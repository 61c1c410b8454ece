// Offset: the parallel copy of a curve on the side of a pick.
//
// Lines move sideways and circles and arcs change radius. A polyline is
// offset piece by piece (segments move along their left normal, arc pieces
// change radius) and the corners are then re-joined sharp: adjoining offset
// pieces, taken as their whole carrier lines and circles, are cut back or
// carried on to their intersection. Where a piece is swallowed by the corner
// (the meeting point lies behind its start or beyond its end, as happens to a
// short segment on the inside of a bend) the piece is dropped and the corners
// are joined again without it. Only pieces that never meet (parallel
// segments head-on, circles apart) get a round corner about the original
// vertex.
//
//     L (0,0)→(10,0)→(10,10), distance 1 to the outside (right side):
//     raw pieces (0,-1)→(10,-1) and (11,0)→(11,10) meet at (11,-1)
//     → (0,-1)→(11,-1)→(11,10), still a sharp L.
//
// Ellipses and splines have no exact offset in our kinds; they come back as
// fit-point splines through offset samples of the true curve.

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Geometry/Modify.h"
#include "engine/Geometry/ModifySupport.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zorva::Modify {

namespace {

// An offset piece and the input vertex at the end of the piece it came from,
// the centre of a round corner should one be needed there.
struct OffsetRecord {
    CurvePiece piece;
    Vec2 vEnd;
};

std::vector<OffsetRecord> rawOffset(const CurvePath& path, double s) {
    std::vector<OffsetRecord> out;
    out.reserve(path.pieces.size());
    for (const CurvePiece& piece : path.pieces) {
        CurvePiece moved;
        if (piece.isArc) {
            // Left of a counter-clockwise arc is towards its centre.
            const double radius = piece.sweep >= 0 ? piece.radius - s : piece.radius + s;
            if (!(radius > 1e-9)) continue;  // the arc collapses
            moved = ModifySupport::arcPiece(piece.center, radius, piece.a0, piece.sweep);
        } else {
            const Vec2 d = piece.p1 - piece.p0;
            const Vec2 normal = d.length() < 1e-9 ? Vec2::zero : d.perp() / d.length();
            moved.p0 = piece.p0 + normal * s;
            moved.p1 = piece.p1 + normal * s;
        }
        moved.tag = piece.tag;
        out.push_back({moved, piece.p1});
    }
    return out;
}

double signedAreaOf(const std::vector<PolyVertex>& vertices) {
    return GeometryOps::signedArea(GeometryOps::polylinePoints(vertices, true));
}

// One corner pass over the pieces. Returns the finished vertices, or the index
// of a raw record to drop before the next pass.
struct CornerPass {
    std::vector<PolyVertex> vertices;
    std::optional<std::size_t> drop;
};

CornerPass joinCorners(const std::vector<OffsetRecord>& raw, bool closed, double tol) {
    std::vector<OffsetRecord> work = raw;
    std::map<std::size_t, CurvePiece> cornerArcs;  // by the index of the piece they follow
    const std::size_t n = work.size();
    const std::size_t corners = closed ? n : n - 1;
    for (std::size_t i = 0; i < corners; ++i) {
        const std::size_t j = (i + 1) % n;
        CurvePiece& a = work[i].piece;
        CurvePiece& b = work[j].piece;
        if (a.p1.isClose(b.p0, tol)) {
            b.p0 = a.p1;
            continue;
        }
        const auto hits = CurveMath::intersect(a, b, true, true);
        if (hits.empty()) {
            const Vec2 centre = work[i].vEnd;
            const double start = (a.p1 - centre).angle();
            double sweep = (b.p0 - centre).angle() - start;
            if (sweep > kPi) sweep -= kTwoPi;
            if (sweep <= -kPi) sweep += kTwoPi;
            CurvePiece arc = ModifySupport::arcPiece(centre, (a.p1 - centre).length(), start, sweep);
            arc.p0 = a.p1;
            arc.p1 = b.p0;
            cornerArcs[i] = arc;
            continue;
        }
        const Vec2 mid = (a.p1 + b.p0) * 0.5;
        const PieceHit* nearest = &hits.front();
        for (const PieceHit& hit : hits)
            if (hit.p.distance(mid) < nearest->p.distance(mid)) nearest = &hit;
        const auto cutA = a.withEnd(nearest->p);
        if (!cutA) return {{}, i};
        const auto cutB = b.withStart(nearest->p);
        if (!cutB) return {{}, j};
        a = *cutA;
        b = *cutB;
    }

    CornerPass done;
    for (std::size_t i = 0; i < n; ++i) {
        const CurvePiece& piece = work[i].piece;
        done.vertices.push_back({piece.p0, piece.isArc ? std::tan(piece.sweep / 4) : 0.0});
        if (auto arc = cornerArcs.find(i); arc != cornerArcs.end())
            done.vertices.push_back({arc->second.p0, std::tan(arc->second.sweep / 4)});
    }
    if (!closed) done.vertices.push_back({work.back().piece.p1, 0});
    return done;
}

}  // namespace

bool leftSide(const CurvePath& path, Vec2 point) {
    if (path.pieces.empty() || !point.isFinite()) return false;
    if (!path.closed) {
        const PathClosest near = path.closest(point);
        if (!std::isfinite(near.s)) return false;
        const PathIndex at = path.index(near.s);
        const Vec2 t = path.pieces[std::size_t(at.piece)].tangent(at.t);
        return (point.y - near.point.y) * t.x > (point.x - near.point.x) * t.y;
    }
    // A closed path: inside a counter-clockwise loop is its left.
    std::vector<Vec2> polygon;
    for (const CurvePiece& piece : path.pieces) {
        if (!piece.isArc) {
            polygon.push_back(piece.p0);
            continue;
        }
        const int m = GeometryOps::segments(piece.radius, piece.sweep);
        for (int i = 0; i < m; ++i)
            polygon.push_back(piece.center + Vec2::polar(piece.radius, piece.a0 + double(i) * piece.sweep / m));
    }
    const bool inside = GeometryOps::pointInPolygon(point, polygon);
    return inside == (GeometryOps::signedArea(polygon) > 0);
}

std::optional<Geometry> offsetPolyline(const PolylineGeom& polyline, double distance, Vec2 pick) {
    const double d = std::fabs(distance);
    if (!std::isfinite(d)) return std::nullopt;
    const auto path = CurvePath::polylinePath(polyline.vertices, polyline.closed);
    if (!path) return std::nullopt;
    const double s = leftSide(*path, pick) ? d : -d;
    std::vector<OffsetRecord> raw = rawOffset(*path, s);
    const double tol = 1e-7 * std::max(d, 1.0);

    // Each failed pass drops one record, so the pieces run out before the limit.
    const std::size_t passes = path->pieces.size() + 2;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        if (raw.empty() || (polyline.closed && raw.size() == 1)) return std::nullopt;
        CornerPass result = joinCorners(raw, polyline.closed, tol);
        if (result.drop) {
            raw.erase(raw.begin() + std::ptrdiff_t(*result.drop));
            continue;
        }
        if (polyline.closed) {
            // An outline turned inside out or collapsed is no offset.
            const double before = signedAreaOf(polyline.vertices);
            const double after = signedAreaOf(result.vertices);
            if (!((before > 0) == (after > 0) && std::fabs(after) > 1e-12)) return std::nullopt;
        }
        return Geometry(PolylineGeom{std::move(result.vertices), polyline.closed, polyline.width});
    }
    return std::nullopt;
}

std::optional<Geometry> offsetSampled(const CurvePath& path, double distance) {
    if (!path.eval || path.pieces.empty() || !std::isfinite(distance)) return std::nullopt;
    const double ua = path.pieces.front().u0;
    const double ub = path.pieces.back().u1;
    if (!std::isfinite(ua) || !std::isfinite(ub)) return std::nullopt;
    const int count = int(std::clamp<std::size_t>(path.pieces.size(), 64, 512));
    const double h = 1e-5 * (ub - ua);
    const double lo = std::min(ua, ub);
    const double hi = std::max(ua, ub);

    SplineGeom spline;
    spline.degree = 3;
    spline.closed = path.closed;
    const int last = path.closed ? count - 1 : count;
    spline.fitPoints.reserve(std::size_t(last) + 1);
    for (int i = 0; i <= last; ++i) {
        const double u = ua + double(i) * (ub - ua) / count;
        double before = u - h;
        double after = u + h;
        if (!path.closed) {
            before = std::clamp(before, lo, hi);
            after = std::clamp(after, lo, hi);
        }
        const Vec2 delta = path.eval(after) - path.eval(before);
        const Vec2 normal = delta.length() < 1e-9 ? Vec2::zero : delta.perp() / delta.length();
        spline.fitPoints.push_back(path.eval(u) + normal * distance);
    }
    return Geometry(std::move(spline));
}

std::optional<Geometry> offset(const Geometry& geometry, double distance, Vec2 towards) {
    const double d = std::fabs(distance);
    if (!(d > 1e-9) || !std::isfinite(d) || !towards.isFinite()) return std::nullopt;

    if (const auto* line = geometry.as<LineGeom>()) {
        const Vec2 along = line->b - line->a;
        if (!(along.length() >= 1e-9)) return std::nullopt;
        const Vec2 u = along / along.length();
        // A pick on the line counts as the left side.
        const bool left = (towards.y - line->a.y) * u.x - (towards.x - line->a.x) * u.y >= 0;
        const Vec2 shift = u.perp() * (left ? d : -d);
        return Geometry(LineGeom{line->a + shift, line->b + shift});
    }
    auto newRadius = [&](Vec2 centre, double radius) {
        return towards.distance(centre) < radius ? radius - d : radius + d;
    };
    if (const auto* circle = geometry.as<CircleGeom>()) {
        const double radius = newRadius(circle->center, circle->radius);
        if (!(radius > 1e-9)) return std::nullopt;
        return Geometry(CircleGeom{circle->center, radius});
    }
    if (const auto* arc = geometry.as<ArcGeom>()) {
        const double radius = newRadius(arc->center, arc->radius);
        if (!(radius > 1e-9)) return std::nullopt;
        ArcGeom out = *arc;
        out.radius = radius;
        return Geometry(out);
    }
    if (const auto* polyline = geometry.as<PolylineGeom>()) return offsetPolyline(*polyline, d, towards);
    if (geometry.as<EllipseGeom>() || geometry.as<SplineGeom>()) {
        const auto path = CurvePath::make(geometry);
        if (!path) return std::nullopt;
        return offsetSampled(*path, leftSide(*path, towards) ? d : -d);
    }
    return std::nullopt;
}

}  // namespace zorva::Modify
