// The largest ellipse inscribed in a convex quadrilateral.
//
// The ellipses tangent to four lines form a one-parameter family, and the
// natural way to write it down is projective. In the dual picture a conic is
// the set of its tangent lines: a line (a, b, c) touches the conic with dual
// coefficients (A, B, C, D, E, F) when
//
//     A·a² + 2B·ab + C·b² + 2D·ac + 2E·bc + F·c² = 0,
//
// which is linear in the six coefficients. Four tangent lines give four
// linear conditions, so the conics touching all four form the two-dimensional
// null space of a 4×6 matrix: the pencil cos t·N0 + sin t·N1, where half a
// turn of t covers every member up to sign. Normalised to F = 1, a member's
// centre is (D, E) and its shape matrix (D² − A, DE − B, E² − C); it is a
// real ellipse when that matrix is positive definite, and its determinant is
// (semi-major · semi-minor)², so maximising the determinant maximises area.
//
// The family also holds ellipses tangent to the side lines outside the
// quadrilateral (in the corner regions); requiring the centre to lie inside
// the quadrilateral keeps the inscribed ones. The area is smooth in t but the
// valid range has hard edges, so a fine scan (3600 steps over the half turn)
// finds the best bracket and golden-section search refines it.
//
// Example: the square with corners (±1, ±1) has sides x = ±1 and y = ±1; the
// best member is the unit circle, whose shape matrix is the identity.
//
// The corners are normalised (centred on their mean, scaled by the largest
// corner distance) before building the conditions, so that the c² entries of
// the matrix are of the same order as the a² and b² ones whatever the units.

#include "engine/Geometry/EllipseFit.h"

#include <algorithm>
#include <cmath>

namespace zorva::InscribedEllipse {

namespace {

constexpr double kGolden = 0.6180339887498949;
constexpr int kScanSteps = 3600;  // over half a turn of the pencil
constexpr int kMaxRefineScores = 200;

std::vector<double> member(const std::vector<std::vector<double>>& basis, double t) {
    std::vector<double> v(6);
    const double c = std::cos(t);
    const double s = std::sin(t);
    for (std::size_t k = 0; k < 6; ++k) v[k] = c * basis[0][k] + s * basis[1][k];
    return v;
}

EllipseGeom ellipseOf(const EllipseParts& parts) {
    const auto [q0, q1, q2] = parts.q;
    const double e = (q0 + q2) / 2;
    const double f = std::sqrt(std::max((q0 - q2) * (q0 - q2) / 4 + q1 * q1, 0.0));
    const double major = std::sqrt(e + f);
    const double minor = std::sqrt(std::max(e - f, 0.0));
    // The eigenvector of the larger eigenvalue e + f.
    Vec2 direction = std::fabs(q1) > 1e-300 ? Vec2{e + f - q2, q1} : (q0 >= q2 ? Vec2{1, 0} : Vec2{0, 1});
    if (direction.lengthSquared() < 1e-300) direction = {1, 0};
    // Divided by its own length, however short: a near-circle has a tiny
    // q1 and so a tiny direction vector, and cutting that to zero would
    // lose the whole ellipse. The test above keeps the length above 1e-150.
    direction = direction / direction.length();
    EllipseGeom out;
    out.center = parts.center;
    out.majorAxis = direction * major;
    out.ratio = major > 0 ? minor / major : 1;
    out.start = 0;
    out.end = kTwoPi;
    return out;
}

}  // namespace

std::optional<EllipseGeom> inQuadrilateral(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
    const Vec2 corners[4] = {p0, p1, p2, p3};
    const Vec2 e[4] = {p1 - p0, p2 - p1, p3 - p2, p0 - p3};
    // Turn at corner k + 1, coming in along edge k.
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
        const double turn = e[k].cross(e[(k + 1) % 4]);
        if (!(std::fabs(turn) >= std::max(e[k].lengthSquared(), 1.0) * 1e-12)) return std::nullopt;
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return std::nullopt;
        sign = s;
    }

    const Vec2 mean = (p0 + p1 + p2 + p3) * 0.25;
    double scale = 0;
    for (Vec2 p : corners) scale = std::max(scale, p.distance(mean));
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    std::vector<Vec2> unit;
    for (Vec2 p : corners) unit.push_back((p - mean) / scale);

    std::vector<ImplicitLine> lines;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = unit[std::size_t(i)];
        const Vec2 d = unit[std::size_t((i + 1) % 4)] - a;
        const double l = d.length();
        if (!(l > 1e-12)) return std::nullopt;
        const Vec2 n = d.perp() / l;
        lines.push_back({n.x, n.y, -a.dot(n)});
    }
    auto ellipse = tangentToLines(lines, unit);
    if (!ellipse) return std::nullopt;
    ellipse->center = ellipse->center * scale + mean;
    ellipse->majorAxis = ellipse->majorAxis * scale;
    ellipse->start = 0;
    ellipse->end = kTwoPi;
    return ellipse;
}

std::optional<EllipseGeom> tangentToFourLines(const std::vector<std::pair<Vec2, Vec2>>& lines) {
    if (lines.size() != 4) return std::nullopt;
    Vec2 corner[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const auto [a0, a1] = lines[k];
        const auto [b0, b1] = lines[(k + 1) % 4];
        const Vec2 c = a1 - a0;
        const Vec2 e = b1 - b0;
        const double cross = c.cross(e);
        if (!(std::fabs(cross) > c.length() * e.length() * 1e-12)) return std::nullopt;
        corner[k] = a0 + c * ((b0 - a0).cross(e) / cross);
    }
    // Line k runs from corner k - 1 to corner k.
    return inQuadrilateral(corner[3], corner[0], corner[1], corner[2]);
}

std::optional<EllipseGeom> tangentToLines(const std::vector<ImplicitLine>& lines, const std::vector<Vec2>& inside) {
    std::vector<std::vector<double>> rows;
    rows.reserve(lines.size());
    for (const ImplicitLine& l : lines)
        rows.push_back({l.a * l.a, 2 * l.a * l.b, l.b * l.b, 2 * l.a * l.c, 2 * l.b * l.c, l.c * l.c});
    if (rows.empty()) return std::nullopt;
    const auto basis = nullSpace(rows);
    if (basis.size() < 2 || basis[0].size() != 6) return std::nullopt;

    const auto score = [&](double t) {
        const auto parts = ellipseParts(member(basis, t));
        if (!parts || !pointInConvex(parts->center, inside)) return -1.0;
        return parts->q[0] * parts->q[2] - parts->q[1] * parts->q[1];
    };

    const double step = kPi / kScanSteps;
    double best = -1;
    double tBest = 0;
    for (int i = 0; i < kScanSteps; ++i) {
        const double t = i * step;
        const double s = score(t);
        if (s > best) {
            best = s;
            tBest = t;
        }
    }
    if (!(best > 0)) return std::nullopt;

    double lo = tBest - step;
    double hi = tBest + step;
    double x1 = hi - kGolden * (hi - lo);
    double x2 = lo + kGolden * (hi - lo);
    double f1 = score(x1);
    double f2 = score(x2);
    for (int scored = 0; scored < kMaxRefineScores && !(hi - lo < 1e-15); ++scored) {
        if (f1 < f2) {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = score(x2);
        } else {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = score(x1);
        }
    }
    const double tRefined = f1 > f2 ? x1 : x2;
    const double t = std::max(f1, f2) > best ? tRefined : tBest;

    const auto parts = ellipseParts(member(basis, t));
    if (!parts) return std::nullopt;
    return ellipseOf(*parts);
}

double tangencyResidual(const EllipseGeom& ellipse, Vec2 p, Vec2 q) {
    const Vec2 d = q - p;
    const double l = d.length();
    if (!(l > 1e-12)) return kInfinity;
    const Vec2 n = d.perp() / l;
    const Vec2 major = ellipse.majorAxis;
    const Vec2 minor = major.perp() * ellipse.ratio;
    // The support distance of the ellipse along n against the centre's distance.
    const double reach = std::sqrt(n.dot(major) * n.dot(major) + n.dot(minor) * n.dot(minor));
    return std::fabs(std::fabs(n.dot(ellipse.center - p)) - reach);
}

std::vector<std::vector<double>> nullSpace(const std::vector<std::vector<double>>& matrix) {
    if (matrix.empty()) return {};
    const std::size_t rows = matrix.size();
    const std::size_t cols = matrix[0].size();
    std::vector<std::vector<double>> m(rows, std::vector<double>(cols, 0.0));
    double largest = 0;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols && c < matrix[r].size(); ++c) {
            m[r][c] = matrix[r][c];
            largest = std::max(largest, std::fabs(m[r][c]));
        }
    if (largest == 0) largest = 1;
    const double tol = largest <= 1e-300 ? 1e-313 : 1e-13 * largest;

    std::vector<bool> isPivot(cols, false);
    std::vector<std::size_t> pivotColumn;  // of row k
    for (std::size_t i = 0; i < rows; ++i) {
        double best = 0;
        std::size_t bestRow = rows;
        std::size_t bestCol = cols;
        for (std::size_t r = i; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c)
                if (!isPivot[c] && std::fabs(m[r][c]) > best) {
                    best = std::fabs(m[r][c]);
                    bestRow = r;
                    bestCol = c;
                }
        if (bestRow == rows || !(best > tol)) break;
        std::swap(m[i], m[bestRow]);
        const double pivot = m[i][bestCol];
        for (double& v : m[i]) v /= pivot;
        for (std::size_t r = 0; r < rows; ++r) {
            if (r == i || m[r][bestCol] == 0) continue;
            const double factor = m[r][bestCol];
            for (std::size_t c = 0; c < cols; ++c) m[r][c] -= factor * m[i][c];
        }
        isPivot[bestCol] = true;
        pivotColumn.push_back(bestCol);
    }

    std::vector<std::vector<double>> basis;
    for (std::size_t f = 0; f < cols; ++f) {
        if (isPivot[f]) continue;
        std::vector<double> v(cols, 0.0);
        v[f] = 1;
        for (std::size_t k = 0; k < pivotColumn.size(); ++k) v[pivotColumn[k]] = -m[k][f];
        basis.push_back(std::move(v));
    }
    return basis;
}

std::optional<EllipseParts> ellipseParts(const std::vector<double>& v) {
    if (v.size() != 6 || !(std::fabs(v[5]) > 1e-300)) return std::nullopt;
    const double A = v[0] / v[5];
    const double B = v[1] / v[5];
    const double C = v[2] / v[5];
    const double D = v[3] / v[5];
    const double E = v[4] / v[5];
    EllipseParts parts;
    parts.center = {D, E};
    parts.q = {D * D - A, D * E - B, E * E - C};
    const double det = parts.q[0] * parts.q[2] - parts.q[1] * parts.q[1];
    if (!(parts.q[0] > 0) || !(parts.q[2] > 0) || !(det > 0) || !std::isfinite(det)) return std::nullopt;
    return parts;
}

bool pointInConvex(Vec2 point, const std::vector<Vec2>& polygon) {
    int sign = 0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 v = polygon[i];
        const double c = (polygon[(i + 1) % n] - v).cross(point - v);
        if (std::fabs(c) < 1e-12) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

}  // namespace zorva::InscribedEllipse
