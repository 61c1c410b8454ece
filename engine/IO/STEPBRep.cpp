#include "engine/IO/STEPBRep.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

// The span index i with knots[i] <= t < knots[i + 1], clamped to the spans of
// the domain [knots[degree], knots[count]].
std::size_t bsplineSpan(const std::vector<double>& knots, int degree, std::size_t count, double t) {
    const auto p = static_cast<std::size_t>(degree);
    if (t >= knots[count]) {
        std::size_t i = count - 1;
        while (i > p && knots[i] >= knots[count]) --i;
        return i;
    }
    if (t <= knots[p]) {
        std::size_t i = p;
        while (i + 1 < count && knots[i + 1] <= knots[p]) ++i;
        return i;
    }
    const auto it = std::upper_bound(knots.begin() + static_cast<std::ptrdiff_t>(p),
                                     knots.begin() + static_cast<std::ptrdiff_t>(count) + 1, t);
    return static_cast<std::size_t>(it - knots.begin()) - 1;
}

// The degree + 1 non-zero basis functions at t in span i (Cox-de Boor).
std::vector<double> bsplineBasis(const std::vector<double>& knots, int degree, std::size_t i, double t) {
    const auto p = static_cast<std::size_t>(degree);
    std::vector<double> n(p + 1, 0.0), left(p + 1, 0.0), right(p + 1, 0.0);
    n[0] = 1;
    for (std::size_t j = 1; j <= p; ++j) {
        left[j] = t - knots[i + 1 - j];
        right[j] = knots[i + j] - t;
        double saved = 0;
        for (std::size_t r = 0; r < j; ++r) {
            const double denom = right[r + 1] + left[j - r];
            const double temp = denom != 0 ? n[r] / denom : 0;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

}  // namespace

bool StepBSplineCurve::isValid() const {
    const auto n = points.size();
    return degree > 0 && static_cast<std::size_t>(degree) < n &&
           knots.size() == n + static_cast<std::size_t>(degree) + 1 && knots[n] > knots[std::size_t(degree)];
}

Vec3 StepBSplineCurve::eval(double t) const {
    const std::size_t span = bsplineSpan(knots, degree, points.size(), t);
    const std::vector<double> basis = bsplineBasis(knots, degree, span, t);
    Vec3 sum;
    double wsum = 0;
    for (std::size_t j = 0; j < basis.size(); ++j) {
        const std::size_t k = span - static_cast<std::size_t>(degree) + j;
        const double w = weights && k < weights->size() ? (*weights)[k] : 1.0;
        sum = sum + points[k] * (basis[j] * w);
        wsum += basis[j] * w;
    }
    return wsum > 1e-300 ? sum / wsum : sum;
}

bool StepBSplineSurface::isValid() const {
    if (du <= 0 || dv <= 0 || points.empty()) return false;
    const auto rows = points.size();
    const auto cols = points[0].size();
    if (static_cast<std::size_t>(du) >= rows || static_cast<std::size_t>(dv) >= cols) return false;
    for (const auto& row : points)
        if (row.size() != cols) return false;
    return ku.size() == rows + std::size_t(du) + 1 && kv.size() == cols + std::size_t(dv) + 1 &&
           ku[rows] > ku[std::size_t(du)] && kv[cols] > kv[std::size_t(dv)];
}

Vec3 StepBSplineSurface::eval(double u, double v) const {
    const std::size_t su = bsplineSpan(ku, du, points.size(), u);
    const std::size_t sv = bsplineSpan(kv, dv, points[0].size(), v);
    const std::vector<double> bu = bsplineBasis(ku, du, su, u);
    const std::vector<double> bv = bsplineBasis(kv, dv, sv, v);
    Vec3 sum;
    double wsum = 0;
    for (std::size_t a = 0; a < bu.size(); ++a) {
        const std::size_t i = su - std::size_t(du) + a;
        for (std::size_t b = 0; b < bv.size(); ++b) {
            const std::size_t j = sv - std::size_t(dv) + b;
            const double w = weights ? (*weights)[i][j] : 1.0;
            const double f = bu[a] * bv[b] * w;
            sum = sum + points[i][j] * f;
            wsum += f;
        }
    }
    return wsum > 1e-300 ? sum / wsum : sum;
}

}  // namespace zorva
