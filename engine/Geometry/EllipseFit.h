#pragma once
// The largest ellipse inscribed in a convex quadrilateral, as the command
// that draws an ellipse inside four corners or tangent to four lines needs
// it. See EllipseFit.cpp for the method.

#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

namespace InscribedEllipse {

// The line a·x + b·y + c = 0.
struct ImplicitLine {
    double a = 0;
    double b = 0;
    double c = 0;

    friend bool operator==(const ImplicitLine&, const ImplicitLine&) = default;
};

// An ellipse as its centre and shape matrix [[q0, q1], [q1, q2]], whose
// eigenvalues are the squared semi-axes (so q0·q2 − q1² grows with the area).
struct EllipseParts {
    Vec2 center;
    std::array<double, 3> q{};

    friend bool operator==(const EllipseParts&, const EllipseParts&) = default;
};

// Corners in order along the boundary, either orientation. Nothing unless
// the quadrilateral is strictly convex.
std::optional<EllipseGeom> inQuadrilateral(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);
// Four lines, each through two points, taken in order round the figure.
std::optional<EllipseGeom> tangentToFourLines(const std::vector<std::pair<Vec2, Vec2>>& lines);
// The largest ellipse tangent to the lines whose centre lies in the polygon.
std::optional<EllipseGeom> tangentToLines(const std::vector<ImplicitLine>& lines, const std::vector<Vec2>& inside);
// How far the line through p and q misses touching the ellipse; +∞ when p
// and q coincide within 1e-12.
double tangencyResidual(const EllipseGeom& ellipse, Vec2 p, Vec2 q);
// A basis of the null space, one vector per free column in ascending order.
std::vector<std::vector<double>> nullSpace(const std::vector<std::vector<double>>& matrix);
// The real ellipse of dual-conic coefficients (A, B, C, D, E, F), or nothing.
std::optional<EllipseParts> ellipseParts(const std::vector<double>& coefficients);
// Points on an edge count as inside.
bool pointInConvex(Vec2 point, const std::vector<Vec2>& polygon);

}  // namespace InscribedEllipse
}  // namespace zorva
