#pragma once
// The curve model of every curve edit and curve query: a curve is a
// `CurvePath`, an ordered chain of `CurvePiece` values, each a straight
// segment or a circular arc.
//
// Lines, arcs, circles and polylines (bulges included) are exact. Ellipses and
// splines become chords that remember the source parameter range they stand
// for (`u0`, `u1`), and the path keeps an exact evaluator beside them, so that
// intersections can be refined on the true curve and sub-ranges rebuilt as
// true ellipses and splines. Texts, dimensions, hatches, leaders, inserts and
// the remaining kinds become paths of kind `other` for intersection purposes.
//
// Parameters. A piece runs from t = 0 at `p0` to t = 1 at `p1`, linearly in
// length; a straight piece continues along its carrier line and an arc along
// its circle for t outside [0, 1]. A path runs from s = 0 to s = n (the piece
// count): the integer part picks the piece, the fraction is the piece
// parameter. Pieces differ in length, so s is not proportional to length.
//
// Both types are values built on demand and never stored in a drawing.
// Nothing here throws; degenerate input gives nothing or an empty list.
// `Geometry` is only declared here: callers of the functions that take or
// return one include engine/Model/Entity.h.

#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

struct CurvePiece {
    bool isArc = false;
    Vec2 p0;
    Vec2 p1;
    Vec2 center;        // arcs only
    double radius = 0;  // arcs only
    double a0 = 0;      // arcs only: start angle, radians
    double sweep = 0;   // arcs only: signed, positive counter-clockwise
    bool approx = false;  // a chord standing for part of an ellipse or spline
    double u0 = 0;        // approximating chords: source parameter at p0
    double u1 = 0;        // approximating chords: source parameter at p1
    // The source element the piece came from: polyline segment, point-list
    // segment or chord index.
    int tag = 0;

    friend bool operator==(const CurvePiece&, const CurvePiece&) = default;

    // The point at piece parameter t; any t reaches the carrier line or circle.
    Vec2 point(double t) const;
    double length() const;
    // The parameter of the point's projection onto the carrier, not clamped.
    // Arcs: a point beyond the arc counts backwards from the start when that
    // is nearer, so it gets a negative value.
    double param(Vec2 point) const;
    // The nearest point of the bounded piece.
    Vec2 closestPoint(Vec2 point) const;
    // Unit direction of travel at t; (0, 0) for a segment shorter than 1e-9.
    Vec2 tangent(double t) const;
    // One hundred-millionth of a drawing unit along the piece as a parameter,
    // never below 1e-9; 10000 for a degenerate piece, so every parameter test
    // on it fails.
    double paramEps() const;
    // The part between two piece parameters (either order, any values).
    CurvePiece sub(double ta, double tb) const;
    // The piece ending (starting) at a point of its carrier; nothing when the
    // point lies at or behind the other end. The result is exact, no longer a chord.
    std::optional<CurvePiece> withEnd(Vec2 point) const;
    std::optional<CurvePiece> withStart(Vec2 point) const;
    // The exact box, circle extremes included.
    BBox2 bounds() const;
    // A line, or an arc running counter-clockwise whatever the sweep's sign.
    Geometry geometry() const;

    // The segment a→b of a polyline with this bulge (tan of a quarter of the
    // signed included angle): straight for |bulge| < 1e-12 or coinciding ends.
    static CurvePiece bulge(Vec2 a, Vec2 b, double bulge);
};

// The piece and piece parameter of a path parameter.
struct PathIndex {
    int piece = 0;
    double t = 0;

    friend bool operator==(const PathIndex&, const PathIndex&) = default;
};

// The nearest point of a path: its path parameter, the point and the distance.
struct PathClosest {
    double s = 0;
    Vec2 point;
    double dist = kInfinity;

    friend bool operator==(const PathClosest&, const PathClosest&) = default;
};

// The exact evaluator of a spline over its parameter range, with the number
// of chords its path uses.
struct SplineEvaluator {
    std::function<Vec2(double)> f;
    double u0 = 0;
    double u1 = 0;
    int samples = 0;
};

struct CurvePath {
    // The geometry kind the path was made from; `other` marks paths built from
    // point lists (text boxes, dimension line work, leaders, tessellations).
    enum class Kind { line, arc, circle, ellipse, polyline, spline, other };

    Kind kind = Kind::other;
    std::vector<CurvePiece> pieces;  // each starts where the previous one ends
    bool closed = false;             // the last piece ends at the first one's start
    // Ellipse and spline paths: the source curve at the parameter that the
    // chords' u0 and u1 use. Empty for every other path.
    std::function<Vec2(double)> eval;
    std::optional<EllipseGeom> ellipse;  // ellipse paths: the source
    std::optional<SplineGeom> spline;    // spline paths: the source
    double polyWidth = 0;                // polylines: the source's width

    // Field by field; evaluators are derived from the sources, so only their
    // presence is compared.
    friend bool operator==(const CurvePath& l, const CurvePath& r);

    // ---- construction ----------------------------------------------------------

    // The path of one curve geometry (line, circle, arc, ellipse, polyline,
    // spline); nothing for other kinds and for degenerate curves.
    static std::optional<CurvePath> make(const Geometry& geometry);
    // Every path a geometry contributes to intersections, in source order.
    // Inserts expand through the document's blocks down to depth 7 (callers
    // pass 0); without a document they contribute nothing.
    static std::vector<CurvePath> all(const Geometry& geometry, const ZorvaDocument* doc = nullptr, int depth = 0);
    // The work one `all` call may do (pieces gathered plus block references
    // expanded); past it further inserts are left out.
    static constexpr std::size_t kExpansionBudget = 4'000'000;
    // False when the block references among the geometries would expand
    // past that budget, so `all` would leave curves out. Each block is
    // counted once per nesting depth, so the check itself stays cheap.
    static bool withinBudget(const std::vector<Geometry>& geometries, const ZorvaDocument* doc);
    static std::optional<CurvePath> polylinePath(const std::vector<PolyVertex>& vertices, bool closed);
    // Chords of the ellipse from parameter `from` over `sweep` (64 to 2048).
    static std::optional<CurvePath> ellipsePath(const EllipseGeom& ellipse, double from, double sweep, bool closed);
    static std::optional<CurvePath> splinePath(const SplineGeom& spline);
    static std::optional<SplineEvaluator> splineEvaluator(const SplineGeom& spline);
    // Straight pieces through the points; coinciding neighbours give no piece.
    static std::optional<CurvePath> fromPoints(const std::vector<Vec2>& points, bool closed, Kind kind);

    // ---- queries (a path made here always has at least one piece) ---------------

    double length() const;
    double lengthAt(double s) const;
    Vec2 point(double s) const;
    // The path parameter at a length from the start; n beyond the end.
    double paramAtLength(double length) const;
    // The first of equally near pieces wins.
    PathClosest closest(Vec2 point) const;
    // s below 0 stays on the first piece with a negative parameter, s above n
    // on the last with a parameter above 1. s must be finite.
    PathIndex index(double s) const;
    // The pieces covering [sa, sb]; empty unless sa < sb.
    std::vector<CurvePiece> subPieces(double sa, double sb) const;
    // The part between two path parameters as a geometry of the path's own
    // kind (polylines for kind `other`); on a closed path sa >= sb wraps over
    // the seam. Nothing when the part is no longer than 1e-9.
    std::optional<Geometry> geometry(double sa, double sb) const;
};

}  // namespace zorva
