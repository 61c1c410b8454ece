#pragma once
// Spline editing through edit points (the control points when there are at
// least two, else the fit points), the control-vertex form of a fit-point
// spline, spline evaluation, the outward end tangent of any curve and the
// blend curve between two curve ends. Pure functions; the optional document
// only resolves block references for tessellation.

#include "engine/Model/CurveRecords.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace SplineTools {

// A curve's end point and the unit direction leaving the curve there (at the
// start against the direction of travel, at the end along it).
struct EndTangent {
    Vec2 point;
    Vec2 dir;
    friend bool operator==(const EndTangent&, const EndTangent&) = default;
};

std::vector<Vec2> editPoints(const SplineGeom& spline);
// A fit-point spline takes the points as fit points; a control-vertex one as
// control points with its degree capped by the point count, knots emptied
// and weights kept per index (1 for new points).
SplineGeom withEditPoints(const SplineGeom& spline, const std::vector<Vec2>& points);
// The first of the nearest edit points; nothing without edit points.
std::optional<std::size_t> nearestPoint(const SplineGeom& spline, Vec2 point);
// The point inserted on the nearest leg between edit points, or before the
// first / after the last when it lies beyond that end of an open spline.
SplineGeom addPoint(const SplineGeom& spline, Vec2 point);
// Nothing for an index out of range or when only two edit points are left.
std::optional<SplineGeom> deletePoint(const SplineGeom& spline, std::ptrdiff_t index);
std::optional<SplineGeom> movePoint(const SplineGeom& spline, std::ptrdiff_t index, Vec2 to);
// The cubic of Bézier spans with Catmull-Rom tangents through the fit points
// (degree 1 for two points); nothing unless the spline is a fit-point spline
// with at least two fit points.
std::optional<SplineGeom> controlForm(const SplineGeom& spline);
// The point at parameter t (clamped to the knot range); nothing for fewer
// than two control points.
std::optional<Vec2> evaluate(const SplineGeom& spline, double t);

std::optional<EndTangent> endTangent(const Geometry& geometry, bool atStart, const ZorvaDocument* doc = nullptr);
// True when the start is at least as near the point as the end, or when
// either end has no tangent.
bool nearestEndIsStart(const Geometry& geometry, Vec2 point, const ZorvaDocument* doc = nullptr);
// The spline leaving p0 along t0 and arriving at p1 from t1 (both outward end
// directions): cubic, or of degree 5 when smooth.
SplineGeom blend(Vec2 p0, Vec2 t0, Vec2 p1, Vec2 t1, bool smooth);

}  // namespace SplineTools
}  // namespace zorva
