// Interpolating a clamped cubic B-spline through fit points.
//
// With n fit points p0 … pn−1 at chord-length parameters u0 = 0 … un−1 = 1, the
// spline has n + 2 control points P0 … Pn+1 and the knots
//   0 0 0 0  u1 … un−2  1 1 1 1.
// The ends are fixed outright: P0 = p0 and Pn+1 = pn−1 because the curve is
// clamped, and P1, Pn from the end tangents, because the first derivative of a
// clamped cubic at u = 0 is 3·(P1 − P0)/knots[4] (and likewise at the end).
// That leaves n − 2 inner control points and n − 2 equations C(uk) = pk, one
// per inner fit point. Each equation touches at most four neighbouring control
// points, so the matrix is banded; it is solved with partial pivoting inside
// the band, which does the same arithmetic as the dense elimination of
// `solve` while staying linear in the number of points.
//
// Example: (0,0), (5,0), (10,0) give knots 0 0 0 0 .5 1 1 1 1 and control points
// (0,0), (5/3,0), (5,0), (25/3,0), (10,0).

#include "engine/Geometry/SplineFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zorva::SplineFit {

namespace {

// Rows swapped in by partial pivoting widen the upper band by the lower one,
// so every row keeps room for kl + ku columns right of its diagonal.
class BandMatrix {
public:
    BandMatrix(std::size_t size, std::size_t lower, std::size_t upper)
        : size_(size), lower_(lower), upper_(lower + upper), width_(lower + lower + upper + 1),
          data_(size * width_, 0.0) {}

    double& at(std::size_t row, std::size_t col) { return data_[row * width_ + (col + lower_ - row)]; }
    std::size_t size() const { return size_; }
    std::size_t lower() const { return lower_; }
    // Last column a row can hold after pivoting, clipped to the matrix.
    std::size_t lastColumn(std::size_t row) const { return std::min(size_ - 1, row + upper_); }

private:
    std::size_t size_, lower_, upper_, width_;
    std::vector<double> data_;
};

struct Entry {
    std::size_t row, col;
    double value;
};

// Solves the matrix given by its entries (repeated positions add up) for the
// two right-hand sides at once; the pivot choice depends on the matrix alone,
// so this equals solving x and y separately.
std::optional<std::vector<Vec2>> solveBanded(std::size_t size, const std::vector<Entry>& entries, std::vector<Vec2> rhs) {
    std::size_t lower = 0, upper = 0;
    for (const auto& e : entries) {
        if (e.row > e.col) lower = std::max(lower, e.row - e.col);
        else upper = std::max(upper, e.col - e.row);
    }
    BandMatrix m(size, lower, upper);
    for (const auto& e : entries) m.at(e.row, e.col) += e.value;

    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t lastRow = std::min(size - 1, i + m.lower());
        std::size_t pivot = i;
        double best = std::fabs(m.at(i, i));
        for (std::size_t r = i + 1; r <= lastRow; ++r)
            if (std::fabs(m.at(r, i)) > best) best = std::fabs(m.at(r, i)), pivot = r;
        if (!(best > 1e-14)) return std::nullopt;
        const std::size_t last = m.lastColumn(i);
        if (pivot != i) {
            for (std::size_t c = i; c <= last; ++c) std::swap(m.at(i, c), m.at(pivot, c));
            std::swap(rhs[i], rhs[pivot]);
        }
        for (std::size_t r = i + 1; r <= lastRow; ++r) {
            if (m.at(r, i) == 0) continue;
            const double f = m.at(r, i) / m.at(i, i);
            for (std::size_t c = i; c <= last; ++c) m.at(r, c) -= f * m.at(i, c);
            rhs[r] -= rhs[i] * f;
        }
    }
    std::vector<Vec2> x(size);
    for (std::size_t i = size; i-- > 0;) {
        Vec2 sum = rhs[i];
        for (std::size_t k = i + 1; k <= m.lastColumn(i); ++k) sum -= x[k] * m.at(i, k);
        x[i] = sum / m.at(i, i);
    }
    return x;
}

// The span [knots[s], knots[s+1]) holding u, by bisection over s in [low, high).
// Stops once the bracket is one span wide, so knots that are not ascending
// (or a u outside them) cannot keep it looping.
int findSpan(double u, int low, int high, const std::vector<double>& knots) {
    int mid = (low + high) / 2;
    while ((u < knots[mid] || u >= knots[mid + 1]) && high - low > 1) {
        if (u < knots[mid]) high = mid;
        else low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// A direction scaled to the total chord length; zero for a direction too
// short to have one.
Vec2 scaledTangent(Vec2 direction, double totalLength) {
    const double length = direction.length();
    return length < 1e-9 ? Vec2::zero : direction / length * totalLength;
}

}  // namespace

std::vector<double> parameters(const std::vector<Vec2>& points) {
    const std::size_t n = points.size();
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) u[i] = u[i - 1] + points[i].distance(points[i - 1]);
    if (n == 0) return u;
    const double total = u[n - 1];
    if (total > 0) {
        for (auto& v : u) v /= total;
    } else {
        for (std::size_t i = 0; i < n; ++i) u[i] = n > 1 ? double(i) / double(n - 1) : 0.0;
    }
    return u;
}

std::vector<double> basis(int span, double u, int degree, const std::vector<double>& knots) {
    const std::int64_t p = degree, s = span, count = std::int64_t(knots.size());
    if (p < 0 || s + 1 - p < 0 || s + p >= count) return {};
    std::vector<double> n(p + 1, 0.0), left(p + 1, 0.0), right(p + 1, 0.0);
    n[0] = 1;
    for (std::int64_t j = 1; j <= p; ++j) {
        left[j] = u - knots[s + 1 - j];
        right[j] = knots[s + j] - u;
        double saved = 0;
        for (std::int64_t r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double temp = den == 0 ? 0.0 : n[r] / den;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t size = b.size();
    if (a.size() != size) return std::nullopt;
    for (const auto& row : a)
        if (row.size() != size) return std::nullopt;
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t pivot = i;
        for (std::size_t r = i + 1; r < size; ++r)
            if (std::fabs(a[r][i]) > std::fabs(a[pivot][i])) pivot = r;
        if (!(std::fabs(a[pivot][i]) > 1e-14)) return std::nullopt;
        std::swap(a[i], a[pivot]);
        std::swap(b[i], b[pivot]);
        for (std::size_t r = i + 1; r < size; ++r) {
            if (a[r][i] == 0) continue;
            const double f = a[r][i] / a[i][i];
            for (std::size_t c = i; c < size; ++c) a[r][c] -= f * a[i][c];
            b[r] -= f * b[i];
        }
    }
    std::vector<double> x(size, 0.0);
    for (std::size_t i = size; i-- > 0;) {
        double sum = b[i];
        for (std::size_t k = i + 1; k < size; ++k) sum -= a[i][k] * x[k];
        x[i] = sum / a[i][i];
    }
    return x;
}

std::optional<SplineGeom> interpolate(const std::vector<Vec2>& points, std::optional<Vec2> startTangent,
                                      std::optional<Vec2> endTangent) {
    std::vector<Vec2> p;
    for (auto q : points)
        if (p.empty() || !q.isClose(p.back(), 1e-12)) p.push_back(q);
    const std::size_t n = p.size();
    if (n < 2) return std::nullopt;

    const auto u = parameters(p);
    double total = 0;
    for (std::size_t i = 1; i < n; ++i) total += p[i].distance(p[i - 1]);

    Vec2 t0, t1;
    if (n == 2) {
        t0 = t1 = (p[1] - p[0]) / (u[1] - u[0]);
    } else {
        const double d0 = u[1] - u[0], d1 = u[2] - u[1], r0 = d0 / (u[2] - u[0]);
        t0 = (p[1] - p[0]) * ((1 + r0) / d0) - (p[2] - p[1]) * (r0 / d1);
        const double da = u[n - 1] - u[n - 2], db = u[n - 2] - u[n - 3], r1 = da / (u[n - 1] - u[n - 3]);
        t1 = (p[n - 1] - p[n - 2]) * ((1 + r1) / da) - (p[n - 2] - p[n - 3]) * (r1 / db);
    }
    if (startTangent) t0 = scaledTangent(*startTangent, total);
    if (endTangent) t1 = scaledTangent(*endTangent, total);

    SplineGeom spline;
    spline.degree = 3;
    spline.knots.assign(4, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) spline.knots.push_back(u[i]);
    spline.knots.insert(spline.knots.end(), 4, 1.0);
    const auto& knots = spline.knots;

    auto& ctrl = spline.controlPoints;
    ctrl.assign(n + 2, Vec2::zero);
    ctrl[0] = p[0];
    ctrl[n + 1] = p[n - 1];
    ctrl[1] = p[0] + t0 * (knots[4] / 3);
    ctrl[n] = p[n - 1] - t1 * ((1 - knots[n + 1]) / 3);

    if (n > 2) {
        // Unknowns are P2 … Pn−1, column j − 2 for control point j.
        std::vector<Entry> entries;
        std::vector<Vec2> rhs(p.begin() + 1, p.end() - 1);
        const int last = int(n) + 2;
        for (std::size_t k = 1; k + 1 < n; ++k) {
            const int span = u[k] >= knots[last] ? int(n) + 1 : findSpan(u[k], 3, last, knots);
            const auto nb = basis(span, u[k], 3, knots);
            if (nb.size() != 4) return std::nullopt;
            for (int i = 0; i < 4; ++i) {
                const std::size_t j = std::size_t(span - 3 + i);
                if (j == 0 || j == 1 || j == n || j == n + 1) rhs[k - 1] -= ctrl[j] * nb[i];
                else entries.push_back({k - 1, j - 2, nb[i]});
            }
        }
        const auto inner = solveBanded(n - 2, entries, rhs);
        if (!inner) return std::nullopt;
        std::copy(inner->begin(), inner->end(), ctrl.begin() + 2);
    }
    // Non-finite input (or parameters that collapse) would leave NaN control
    // points: no spline rather than a curve that is not one.
    for (auto c : ctrl)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;

    spline.fitPoints = std::move(p);
    spline.closed = false;
    return spline;
}

std::optional<Vec2> point(const SplineGeom& spline, double u) {
    const auto& ctrl = spline.controlPoints;
    const auto& knots = spline.knots;
    const std::int64_t count = std::int64_t(ctrl.size()), p = spline.degree;
    if (count < 2 || p < 0 || p > count - 1 || std::int64_t(knots.size()) != count + p + 1) return std::nullopt;
    if (std::isnan(u)) return std::nullopt;
    u = std::max(u, knots[p]);
    u = std::min(u, knots[count]);
    const int span = u >= knots[count] ? int(count - 1) : findSpan(u, int(p), int(count), knots);
    const auto n = basis(span, u, int(p), knots);
    if (n.size() != std::size_t(p + 1)) return std::nullopt;
    Vec2 sum;
    for (std::int64_t i = 0; i <= p; ++i) sum += ctrl[span - p + i] * n[i];
    return sum;
}

}  // namespace zorva::SplineFit
