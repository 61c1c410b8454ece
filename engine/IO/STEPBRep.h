#pragma once
// Rational B-spline curve and surface values of boundary representations and
// their evaluation. The STEP and 3DM readers build them; lengths are already
// in model units.

#include "engine/Math/Vector.h"

#include <optional>
#include <vector>

namespace zorva {

struct StepBSplineCurve {
    int degree = 0;
    // Control points in ordinary (not weight-multiplied) coordinates.
    std::vector<Vec3> points;
    // One per control point; absent for a non-rational curve.
    std::optional<std::vector<double>> weights;
    // The full knot vector: points + degree + 1 values.
    std::vector<double> knots;

    // A positive degree below the point count, the full knot count and a
    // non-empty domain; the weights are not examined.
    bool isValid() const;
    // The point at t; parameters outside the domain use the end spans.
    Vec3 eval(double t) const;
};

struct StepBSplineSurface {
    int du = 0;
    int dv = 0;
    // One row per control-point index in u, each running along v.
    std::vector<std::vector<Vec3>> points;
    std::optional<std::vector<std::vector<double>>> weights;
    std::vector<double> ku;
    std::vector<double> kv;
    std::optional<double> periodU;
    std::optional<double> periodV;
    bool poleV0 = false;
    bool poleV1 = false;

    bool isValid() const;
    Vec3 eval(double u, double v) const;
};

}  // namespace zorva
