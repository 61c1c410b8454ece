// Chamfers: two straight segments cut back from their crossing by a distance
// each and joined by a line.
//
// The segments are lines, the straight end segments of open polylines, or two
// adjacent straight segments of one polyline. The pick decides which side of
// the crossing a segment keeps: the cut point is the crossing moved by the
// distance towards the picked side, and it must stay strictly inside what
// remains of the segment. An end segment is only ever moved at its free end,
// so a chamfer cannot tear it away from the rest of its polyline.
//
// Example: lines (0, 0)→(10, 0) and (0, 0)→(0, 10) picked at (5, 0) and
// (0, 5) with distances 3 and 4 become (3, 0)→(10, 0) and (0, 4)→(0, 10),
// joined by the chamfer line (3, 0)→(0, 4).

#include "engine/Geometry/ModifyCurves.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::Modify {

namespace {

bool chamferCoincide(Vec2 a, Vec2 b) { return a.isClose(b, 1e-9); }

struct Cut {
    LineGeom segment;
    Vec2 point;  // the end that moved
};

// A segment cut back by d from the crossing x towards the picked side; the
// kept end stays where it was.
std::optional<Cut> cutBack(const LineGeom& s, Vec2 pick, Vec2 x, double d) {
    const Vec2 dir = s.b - s.a;
    const Vec2 u = dir.normalized();
    const double tol = std::max(dir.length(), 1.0) * 1e-9;
    const CurvePiece piece{.isArc = false, .p0 = s.a, .p1 = s.b};
    if (piece.param(x) <= piece.param(pick)) {
        // The pick lies beyond the crossing towards b.
        const Vec2 cut = x + u * d;
        if (!(u.dot(s.b - cut) > tol)) return std::nullopt;
        return Cut{{cut, s.b}, cut};
    }
    const Vec2 cut = x - u * d;
    if (!(u.dot(cut - s.a) > tol)) return std::nullopt;
    return Cut{{s.a, cut}, cut};
}

struct TwoSegments {
    LineGeom a, b;
    std::optional<LineGeom> chamfer;
};

std::optional<TwoSegments> chamferTwo(const LineGeom& a, Vec2 pickA, const LineGeom& b, Vec2 pickB, double d1,
                                      double d2) {
    const Vec2 da = a.b - a.a, db = b.b - b.a;
    const double c = da.cross(db);
    if (!(std::fabs(c) >= 1e-300) || std::fabs(c) <= 1e-12 * da.length() * db.length()) return std::nullopt;
    const Vec2 x = a.a + da * ((b.a - a.a).cross(db) / c);
    if (!x.isFinite()) return std::nullopt;
    const auto newA = cutBack(a, pickA, x, d1);
    const auto newB = cutBack(b, pickB, x, d2);
    if (!newA || !newB) return std::nullopt;
    TwoSegments out{newA->segment, newB->segment, std::nullopt};
    if (!chamferCoincide(newA->point, newB->point)) out.chamfer = LineGeom{newA->point, newB->point};
    return out;
}

// True when the new segment still hangs on to its polyline: it must keep the
// end of the old segment that the rest of the polyline is attached to.
bool staysAttached(const Geometry& source, const LineGeom& oldSegment, const LineGeom& newSegment) {
    const auto* poly = source.as<PolylineGeom>();
    if (!poly) return true;
    const auto& v = poly->vertices;
    const std::size_t n = v.size();
    const bool isLast = n >= 2 && chamferCoincide(oldSegment.a, v[n - 2].p) && chamferCoincide(oldSegment.b, v[n - 1].p);
    const Vec2 fixed = isLast ? oldSegment.a : oldSegment.b;
    return chamferCoincide(newSegment.a, fixed) || chamferCoincide(newSegment.b, fixed);
}

}  // namespace

std::optional<EndSegment> endSegment(const Geometry& g, Vec2 pick) {
    if (const auto* line = g.as<LineGeom>())
        return EndSegment{*line, [](const LineGeom& l) { return Geometry(l); }};
    const auto* poly = g.as<PolylineGeom>();
    if (!poly || poly->closed || poly->vertices.size() < 2 || !pick.isFinite()) return std::nullopt;
    const auto& v = poly->vertices;
    const std::size_t n = v.size();
    const double toFirst = GeometryOps::distance(pick, v[0].p, v[1].p);
    const double toLast = GeometryOps::distance(pick, v[n - 2].p, v[n - 1].p);
    // Ties, and the single segment of a two-vertex polyline, go to the last.
    const std::size_t start = (n == 2 || toFirst >= toLast) ? n - 2 : 0;
    if (!(std::fabs(v[start].bulge) < 1e-12)) return std::nullopt;
    PolylineGeom base = *poly;
    return EndSegment{LineGeom{v[start].p, v[start + 1].p}, [base, start](const LineGeom& l) {
                          PolylineGeom out = base;
                          out.vertices[start].p = l.a;
                          out.vertices[start + 1].p = l.b;
                          return Geometry(out);
                      }};
}

std::optional<FilletResult> chamferSegments(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double d1,
                                            double d2) {
    const auto segA = endSegment(a, pickA);
    const auto segB = endSegment(b, pickB);
    if (!segA || !segB) return std::nullopt;
    const auto cut = chamferTwo(segA->line, pickA, segB->line, pickB, d1, d2);
    if (!cut) return std::nullopt;
    if (!staysAttached(a, segA->line, cut->a) || !staysAttached(b, segB->line, cut->b)) return std::nullopt;
    std::optional<Geometry> line;
    if (cut->chamfer) line = Geometry(*cut->chamfer);
    return FilletResult{segA->rebuild(cut->a), segB->rebuild(cut->b), line};
}

std::optional<FilletResult> chamfer(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double d1,
                                    double d2) {
    if (!pickA.isFinite() || !pickB.isFinite() || !std::isfinite(d1) || !std::isfinite(d2)) return std::nullopt;
    d1 = std::max(d1, 0.0);
    d2 = std::max(d2, 0.0);

    if (a == b) {
        if (const auto* poly = a.as<PolylineGeom>()) {
            // d1 always applies to the segment picked first.
            auto builder = [d1, d2](Vec2 v, Vec2 p, Vec2 n,
                                    bool firstOnIncoming) -> std::optional<std::vector<PolyVertex>> {
                const double towardsP = firstOnIncoming ? d1 : d2;
                const double towardsN = firstOnIncoming ? d2 : d1;
                if (towardsP < 1e-9 && towardsN < 1e-9) return std::vector<PolyVertex>{{v, 0}};
                if (!(towardsP <= p.distance(v) + 1e-9 && towardsN <= n.distance(v) + 1e-9)) return std::nullopt;
                return std::vector<PolyVertex>{{v + (p - v).normalized() * towardsP, 0},
                                               {v + (n - v).normalized() * towardsN, 0}};
            };
            return polylineCorner(*poly, pickA, pickB, builder);
        }
    }

    const auto* lineA = a.as<LineGeom>();
    const auto* lineB = b.as<LineGeom>();
    if (lineA && lineB) {
        const auto cut = chamferTwo(*lineA, pickA, *lineB, pickB, d1, d2);
        if (!cut) return std::nullopt;
        std::optional<Geometry> line;
        if (cut->chamfer) line = Geometry(*cut->chamfer);
        return FilletResult{Geometry(cut->a), Geometry(cut->b), line};
    }
    return chamferSegments(a, pickA, b, pickB, d1, d2);
}

}  // namespace zorva::Modify
