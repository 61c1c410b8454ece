#pragma once
// Interpolating cubic B-splines: the clamped cubic through a list of fit
// points (chord-length parameters, optional end tangents), the basis and
// linear-solve steps it is built from, and evaluation of such a spline.

#include "engine/Model/CurveRecords.h"

#include <optional>
#include <vector>

namespace zorva::SplineFit {

// The degree-3 spline through the points, clamped at both ends: n + 2 control
// points for n distinct points, knots 0,0,0,0, u1 … un−2, 1,1,1,1, no weights,
// the distinct points as fit points. A tangent is a direction; its length is
// replaced by the total chord length (a derivative by the normalised
// parameter). Nothing when fewer than 2 distinct points remain (consecutive
// points within 1e-12 count as one) or the system is singular.
std::optional<SplineGeom> interpolate(const std::vector<Vec2>& points, std::optional<Vec2> startTangent = std::nullopt,
                                      std::optional<Vec2> endTangent = std::nullopt);

// Cumulative chord lengths normalised to [0, 1]; evenly spaced when all points
// coincide; [0] for one point, [] for none.
std::vector<double> parameters(const std::vector<Vec2>& points);

// The degree + 1 basis functions that do not vanish on knot span `span` at u.
// Empty when the span and degree do not fit inside the knot vector.
std::vector<double> basis(int span, double u, int degree, const std::vector<double>& knots);

// Gaussian elimination with partial pivoting. Nothing when a pivot is not
// above 1e-14 in magnitude, or the matrix is not square of the right side's size.
std::optional<std::vector<double>> solve(std::vector<std::vector<double>> matrix, std::vector<double> rhs);

// The non-rational point at u (clamped into the knot range). Nothing with fewer
// than 2 control points, a knot count other than controls + degree + 1, or a
// degree outside 0 … controls − 1. Weights are ignored.
std::optional<Vec2> point(const SplineGeom& spline, double u);

}  // namespace zorva::SplineFit
