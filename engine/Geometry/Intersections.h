#pragma once
// Where curves meet.
//
// `CurveMath::intersect` on two pieces is the exact solver (line with line,
// line with circle, circle with circle); on two paths it runs the piece solver
// over the piece pairs whose boxes meet, maps the hits to path parameters and,
// where one side is a chord of an ellipse or spline and the other is exact,
// moves the hit onto the true curve by bisection. `Intersections` holds the
// geometry-level entry points the commands call.
//
// Emission order is part of the contract: path hits are listed by the first
// path's piece, then the second's, then the piece solver's order. Nothing is
// merged, so a crossing at a vertex shared by two pieces is reported once per
// piece pair that finds it; callers merge with `dedupe`.

#include "engine/Geometry/CurveMath.h"
#include "engine/Math/Vector.h"

#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

// A meeting of two pieces: the point and its piece parameters on each.
struct PieceHit {
    Vec2 p;
    double ta = 0;
    double tb = 0;

    friend bool operator==(const PieceHit&, const PieceHit&) = default;
};

// A meeting of two paths: the point and its path parameters on each.
struct PathHit {
    Vec2 p;
    double sa = 0;
    double sb = 0;

    friend bool operator==(const PathHit&, const PathHit&) = default;
};

namespace CurveMath {

// An extension flag makes its operand unbounded: a straight piece its whole
// carrier line, an arc its whole circle. Hits outside it then carry piece
// parameters below 0 or above 1 (arcs by the nearer end, as `param` does).
// Parallel and collinear segments and concentric circles give no hit.
std::vector<PieceHit> intersect(const CurvePiece& a, const CurvePiece& b, bool extA = false, bool extB = false);
// Without extension, pieces whose boxes (widened by 1e-7) miss are skipped;
// with either flag every pair is solved.
std::vector<PathHit> intersect(const CurvePath& a, const CurvePath& b, bool extA = false, bool extB = false);

// Keeps the first point of every cluster (both coordinate differences within
// tol of a kept point), in order of first appearance.
std::vector<Vec2> dedupe(const std::vector<Vec2>& points, double tol);
// Sorted ascending, a value kept only when it exceeds the last kept by more than tol.
std::vector<double> dedupeSorted(std::vector<double> values, double tol);

}  // namespace CurveMath

namespace Intersections {

// The paths a geometry is intersected with. Extended, an elliptical arc is
// replaced by its whole ellipse (lines and arcs are extended by the solver).
std::vector<CurvePath> paths(const Geometry& geometry, const ZorvaDocument* doc = nullptr, bool extended = false);
// Every point where the two geometries meet, merged within 1e-7. Extended,
// lines and arcs count as their carrier lines and circles and elliptical
// arcs as their whole ellipses; other kinds are never extended.
std::vector<Vec2> of(const Geometry& g1, const Geometry& g2, const ZorvaDocument* doc = nullptr,
                     bool extended = false);
// Where a curve crosses itself; neighbouring pieces are not compared.
std::vector<Vec2> selfIntersections(const Geometry& geometry);

}  // namespace Intersections
}  // namespace zorva
