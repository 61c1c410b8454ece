#pragma once
// The corner edits of `Modify`: fillet (exact for lines, arcs and circles,
// sampled for every other open curve), chamfer, and the corner inside one
// polyline, with the trims they share.
//
// The pick points decide which side of each geometry remains and, where
// several corners are possible, which one is meant. A refusal is nothing;
// nothing here throws or prints, and the command words the failure. Picks,
// radii and distances that are not finite are refused.

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Fillet.h"
#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace zorva::Modify {

// ---- fillet of lines, arcs and circles ------------------------------------------

// Joins a and b by an arc of the radius, trimming or extending both to its
// tangent points; a radius of 0 (or below) meets them at a sharp corner
// without an arc. When a and b are the same polyline, the corner between the
// two picked adjacent straight segments is rounded inside it. Curves other
// than lines, arcs and circles go to `filletCurves`.
std::optional<FilletResult> fillet(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double radius);

// The unbounded curve behind a line (its whole carrier line) or an arc or
// circle (its whole circle); nothing for other kinds and degenerate ones.
std::optional<CurvePiece> carrier(const Geometry& geometry);

// The curves at distance d from a carrier: two parallel lines (left first),
// or the circles of radius R + d and, when above 1e-9, R − d.
std::vector<CurvePiece> offsetCarriers(const CurvePiece& piece, double d);

// Trims or extends a line or arc to the tangent point, keeping the part that
// lies behind it against the direction `into` (the direction the fillet arc
// leaves in). Circles come back unchanged; nothing for other kinds and when
// nothing would remain.
std::optional<Geometry> tangentTrim(const Geometry& geometry, Vec2 at, Vec2 into);

// Makes the replacement vertices of a polyline corner from the corner point,
// the previous and next vertex points, and whether the first pick lies on the
// segment that ends at the corner; nothing refuses the corner.
using CornerBuilder =
    std::function<std::optional<std::vector<PolyVertex>>(Vec2 corner, Vec2 previous, Vec2 next, bool firstOnIncoming)>;

// The corner between the two adjacent straight segments of one polyline that
// the picks lie on, rebuilt by `make`. The result holds the new polyline as
// both first and second and has no arc.
std::optional<FilletResult> polylineCorner(const PolylineGeom& polyline, Vec2 pickA, Vec2 pickB,
                                           const CornerBuilder& make);

// ---- fillet of general curves -----------------------------------------------------

// A curve prepared for the sampled fillet. Lines are lengthened at both ends
// by the reach so that they can be extended to meet the other curve.
struct FilletCurve {
    Geometry g;
    CurvePath path;
    bool isLine = false;

    // Nothing for closed curves, zero-length lines and kinds that are no
    // curves.
    static std::optional<FilletCurve> make(const Geometry& geometry, double reach);

    // The part of the curve on the picked side of the cut point `at` (at path
    // parameter sx), reaching to it; lines and arcs may grow to reach it.
    std::optional<Geometry> kept(Vec2 pick, Vec2 at, double sx) const;
};

// A length sure to exceed the extent of both geometries together.
double reach(const Geometry& a, const Geometry& b);

// The fillet of any two open curves, found by sampling the first curve for
// points whose offset by the radius lies at exactly the radius from the
// second; the candidate nearest to the picks wins. Roots between two samples
// of the same sign are not found.
std::optional<FilletResult> filletCurves(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double radius);

// ---- corner trim ------------------------------------------------------------------

// Trims or extends a line or arc to the corner point, keeping the picked
// side; a circle comes back unchanged. Nothing for other kinds and when the
// result would have no length.
std::optional<Geometry> cornerTrim(const Geometry& geometry, Vec2 pick, Vec2 at);

// ---- chamfer ----------------------------------------------------------------------

// Cuts a back by d1 and b by d2 from their crossing and joins the cuts with a
// line (absent when both distances are 0). Joins lines, the straight end
// segments of open polylines, and two adjacent straight segments of one
// polyline; negative distances count as 0.
std::optional<FilletResult> chamfer(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double d1,
                                    double d2);

// The straight segment of a geometry that a chamfer may cut, and how to put a
// changed segment back.
struct EndSegment {
    LineGeom line;
    std::function<Geometry(const LineGeom&)> rebuild;
};

// A line itself, or the end segment of an open polyline nearer the pick (the
// last one on a tie) when it is straight; nothing otherwise.
std::optional<EndSegment> endSegment(const Geometry& geometry, Vec2 pick);

// The chamfer between the end segments of two geometries. Refuses a cut that
// would detach an end segment from the rest of its polyline.
std::optional<FilletResult> chamferSegments(const Geometry& a, Vec2 pickA, const Geometry& b, Vec2 pickB, double d1,
                                            double d2);

}  // namespace zorva::Modify
