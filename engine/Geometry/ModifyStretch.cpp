// Stretch, break, lengthen and reverse: single-geometry edits.
//
// Stretch moves the points that lie in a window and leaves the rest, so a
// line with one end in the window pivots about the other. Kinds that are not
// made of free points (circles, texts, inserts...) move whole when their
// anchor lies in the window. An arc with one end in the window keeps its
// included angle and passes through the moved end.
//
// Break and lengthen work on the curve path: positions are path parameters,
// and the remaining parts are cut out of the path as geometries of the
// curve's own kind. Lengthening beyond an end carries the end piece on along
// its carrier (line or circle); shortening cuts the path at a length.

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Geometry/ModifySupport.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>

namespace zorva::Modify {

namespace {

// Just short of a full turn: an arc may grow to 2π − 1e-9 and no further.
constexpr double kFullTurnLimit = 6.283185306179586;

Geometry moved(const Geometry& geometry, Vec2 by) {
    return GeometryOps::transform(geometry, Transform2D::translation(by));
}

void stretchPoints(std::vector<Vec2>& points, const BBox2& window, Vec2 by) {
    for (Vec2& p : points)
        if (window.contains(p)) p += by;
}

void stretchVertices(std::vector<PolyVertex>& vertices, const BBox2& window, Vec2 by) {
    for (PolyVertex& v : vertices)
        if (window.contains(v.p)) v.p += by;
}

Geometry stretchArc(const Geometry& geometry, const ArcGeom& arc, const BBox2& window, Vec2 by) {
    const Vec2 start = arc.startPoint();
    const Vec2 end = arc.endPoint();
    const bool startIn = window.contains(start);
    const bool endIn = window.contains(end);
    if (startIn && endIn) return moved(geometry, by);
    if (!startIn && !endIn) return window.contains(arc.center) ? moved(geometry, by) : geometry;

    const Vec2 newStart = startIn ? start + by : start;
    const Vec2 newEnd = endIn ? end + by : end;
    if (newStart.isClose(newEnd, 1e-9)) return geometry;
    // The same included angle through the new ends.
    double included = normAngle(arc.end - arc.start);
    if (!(included >= 1e-9)) included = kTwoPi;
    return CurvePiece::bulge(newStart, newEnd, std::tan(included / 4)).geometry();
}

}  // namespace

Geometry stretch(const Geometry& geometry, const BBox2& window, Vec2 by) {
    Geometry out = geometry;
    switch (geometry.kind()) {
        case Geometry::Kind::line: {
            auto& line = *out.mut<LineGeom>();
            if (window.contains(line.a)) line.a += by;
            if (window.contains(line.b)) line.b += by;
            return out;
        }
        case Geometry::Kind::polyline:
            stretchVertices(out.mut<PolylineGeom>()->vertices, window, by);
            return out;
        case Geometry::Kind::spline: {
            auto& spline = *out.mut<SplineGeom>();
            stretchPoints(spline.controlPoints, window, by);
            stretchPoints(spline.fitPoints, window, by);
            return out;
        }
        case Geometry::Kind::dimension:
            stretchPoints(out.mut<DimensionGeom>()->points, window, by);
            return out;
        case Geometry::Kind::hatch:
            for (auto& loop : out.mut<HatchGeom>()->loops) stretchVertices(loop, window, by);
            return out;
        case Geometry::Kind::leader:
            stretchPoints(out.mut<LeaderGeom>()->points, window, by);
            return out;
        case Geometry::Kind::arc:
            return stretchArc(geometry, *geometry.as<ArcGeom>(), window, by);
        default:
            break;
    }
    // Kinds that move whole, by their anchor.
    Vec2 anchor;
    if (const auto* p = geometry.as<Vec2>()) anchor = *p;
    else if (const auto* circle = geometry.as<CircleGeom>()) anchor = circle->center;
    else if (const auto* ellipse = geometry.as<EllipseGeom>()) anchor = ellipse->center;
    else if (const auto* text = geometry.as<TextGeom>()) anchor = text->position;
    else if (const auto* insert = geometry.as<InsertGeom>()) anchor = insert->position;
    else if (const auto* image = geometry.as<ImageGeom>()) anchor = image->origin;
    else if (const auto* table = geometry.as<TableGeom>()) anchor = table->origin;
    else if (const auto* solid = geometry.as<SolidGeom>()) anchor = solid->origin.xy();
    return window.contains(anchor) ? moved(geometry, by) : geometry;
}

// ---- break -----------------------------------------------------------------------

namespace {

// A closed polyline or spline opened at path parameter t: the same loop,
// starting and ending there.
std::optional<Geometry> openAt(const CurvePath& path, double t) {
    if (path.kind != CurvePath::Kind::polyline && path.kind != CurvePath::Kind::spline) return std::nullopt;
    const double n = double(path.pieces.size());
    std::vector<CurvePiece> pieces = path.subPieces(t, n);
    const std::vector<CurvePiece> head = path.subPieces(0, t);
    pieces.insert(pieces.end(), head.begin(), head.end());
    if (pieces.empty()) return std::nullopt;

    if (path.kind == CurvePath::Kind::spline && path.eval) {
        SplineGeom spline;
        spline.degree = 3;
        spline.fitPoints.reserve(pieces.size() + 1);
        spline.fitPoints.push_back(pieces.front().p0);
        for (const CurvePiece& piece : pieces) spline.fitPoints.push_back(path.eval(piece.u1));
        return Geometry(std::move(spline));
    }
    return Geometry(PolylineGeom{ModifySupport::vertices(pieces, false), false, path.polyWidth});
}

}  // namespace

std::optional<std::vector<Geometry>> breakAt(const Geometry& geometry, Vec2 first, Vec2 second) {
    const auto path = CurvePath::make(geometry);
    if (!path) return std::nullopt;
    const double n = double(path->pieces.size());
    const double tol = 1e-9 * std::max(n, 1.0);
    const auto t1 = ModifySupport::pickParam(*path, first);
    const auto t2 = ModifySupport::pickParam(*path, second);
    if (!t1 || !t2) return std::nullopt;
    const bool onePoint = first.isClose(second, 1e-9) || std::fabs(*t1 - *t2) < tol;

    if (!onePoint) {
        if (path->closed) {
            // The stretch running forward from the first point to the second goes.
            auto kept = path->geometry(*t2, *t1);
            if (!kept) return std::nullopt;
            return std::vector<Geometry>{*kept};
        }
        const double lo = std::min(*t1, *t2);
        const double hi = std::max(*t1, *t2);
        std::vector<Geometry> out;
        if (lo > tol)
            if (auto head = path->geometry(0, lo)) out.push_back(*head);
        if (hi < n - tol)
            if (auto tail = path->geometry(hi, n)) out.push_back(*tail);
        return out;
    }

    if (path->closed) {
        auto opened = openAt(*path, *t1);
        if (!opened) return std::nullopt;
        return std::vector<Geometry>{*opened};
    }
    if (!(*t1 > tol && *t1 < n - tol)) return std::nullopt;
    auto head = path->geometry(0, *t1);
    auto tail = path->geometry(*t1, n);
    if (!head || !tail) return std::nullopt;
    return std::vector<Geometry>{*head, *tail};
}

// ---- lengthen --------------------------------------------------------------------

namespace {

std::optional<Geometry> grow(const Geometry& geometry, const CurvePath& path, bool atEnd, double length, double delta) {
    if (const auto* line = geometry.as<LineGeom>()) {
        const Vec2 u = (line->b - line->a) / length;
        const double grown = length + delta;
        return Geometry(atEnd ? LineGeom{line->a, line->a + u * grown} : LineGeom{line->b - u * grown, line->b});
    }
    if (const auto* arc = geometry.as<ArcGeom>()) {
        double sweep = normAngle(arc->end - arc->start);
        if (!(sweep >= 1e-9)) sweep = kTwoPi;
        const double angle = delta / arc->radius;
        if (!(sweep + angle < kFullTurnLimit)) return std::nullopt;
        ArcGeom out = *arc;
        if (atEnd)
            out.end = normAngle(arc->end + angle);
        else
            out.start = normAngle(arc->start - angle);
        return Geometry(out);
    }
    if (const auto* polyline = geometry.as<PolylineGeom>()) {
        const CurvePiece& piece = atEnd ? path.pieces.back() : path.pieces.front();
        const double pieceLength = piece.length();
        if (!(pieceLength > 0)) return std::nullopt;
        const double ratio = delta / pieceLength;
        if (piece.isArc && !(std::fabs(piece.sweep) * (1 + ratio) < kFullTurnLimit)) return std::nullopt;
        return Geometry(ModifySupport::movedEnd(*polyline, piece, atEnd, atEnd ? 1 + ratio : -ratio));
    }
    return std::nullopt;  // ellipses and splines have no exact continuation
}

}  // namespace

std::optional<Geometry> lengthen(const Geometry& geometry, Vec2 pick, double delta) {
    if (!std::isfinite(delta)) return std::nullopt;
    const auto path = CurvePath::make(geometry);
    if (!path || path->closed) return std::nullopt;
    const double length = path->length();
    if (!(length + delta > 1e-9)) return std::nullopt;
    const auto at = ModifySupport::pickParam(*path, pick);
    if (!at) return std::nullopt;
    const double n = double(path->pieces.size());
    const bool atEnd = *at >= n / 2;

    if (delta > 0) return grow(geometry, *path, atEnd, length, delta);
    if (geometry.kind() == Geometry::Kind::circle) return std::nullopt;
    return atEnd ? path->geometry(0, path->paramAtLength(length + delta))
                 : path->geometry(path->paramAtLength(-delta), n);
}

// ---- reverse ---------------------------------------------------------------------

Geometry reverse(const Geometry& geometry) {
    if (const auto* line = geometry.as<LineGeom>()) return Geometry(LineGeom{line->b, line->a});
    if (const auto* polyline = geometry.as<PolylineGeom>()) {
        const auto& old = polyline->vertices;
        const std::size_t n = old.size();
        if (n < 2) return geometry;
        PolylineGeom out = *polyline;
        auto& v = out.vertices;
        if (polyline->closed) {
            // Vertex 0 stays first; each vertex takes the negated bulge of the
            // old segment between it and its new successor.
            v[0] = {old[0].p, -old[n - 1].bulge};
            for (std::size_t j = 1; j < n; ++j) v[j] = {old[n - j].p, -old[n - j - 1].bulge};
        } else {
            for (std::size_t j = 0; j + 1 < n; ++j) v[j] = {old[n - 1 - j].p, -old[n - 2 - j].bulge};
            v[n - 1] = {old[0].p, 0};
        }
        return Geometry(std::move(out));
    }
    if (const auto* spline = geometry.as<SplineGeom>()) {
        SplineGeom out = *spline;
        std::reverse(out.controlPoints.begin(), out.controlPoints.end());
        std::reverse(out.fitPoints.begin(), out.fitPoints.end());
        if (out.weights) std::reverse(out.weights->begin(), out.weights->end());
        if (!out.knots.empty()) {
            const double span = out.knots.front() + out.knots.back();
            std::reverse(out.knots.begin(), out.knots.end());
            for (double& k : out.knots) k = span - k;
        }
        return Geometry(std::move(out));
    }
    if (const auto* leader = geometry.as<LeaderGeom>()) {
        LeaderGeom out = *leader;
        std::reverse(out.points.begin(), out.points.end());
        return Geometry(std::move(out));
    }
    return geometry;
}

}  // namespace zorva::Modify
