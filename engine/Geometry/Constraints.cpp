#include "engine/Geometry/Constraints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorva::Constraints {

// ---------------------------------------------------------------------------
// Dense linear solve

std::optional<std::vector<double>> solveLinear(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    if (a.size() < n) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i].size() < n) return std::nullopt;

    // An infinite entry would make the threshold infinite and every column
    // "singular", turning a meaningless system into a finite answer.
    double scale = 0;
    bool anyEntry = false;
    for (const auto& row : a)
        for (double v : row) {
            if (!std::isfinite(v)) return std::nullopt;
            scale = std::max(scale, std::fabs(v));
            anyEntry = true;
        }
    for (double v : b)
        if (!std::isfinite(v)) return std::nullopt;
    if (!anyEntry) scale = 1;
    const double threshold = scale <= 1e-30 ? 1e-43 : 1e-13 * scale;

    for (std::size_t j = 0; j < n; ++j) {
        std::size_t p = j;
        for (std::size_t r = j + 1; r < n; ++r)
            if (std::fabs(a[r][j]) > std::fabs(a[p][j])) p = r;
        if (std::fabs(a[p][j]) < threshold) {
            // Regularise: the unknown of this column takes its share of the
            // cleared right-hand side, zero, and the column stays as it is.
            a[j][j] = threshold;
            b[j] = 0;
            continue;
        }
        std::swap(a[p], a[j]);
        std::swap(b[p], b[j]);
        const auto& pivotRow = a[j];
        for (std::size_t l = j + 1; l < n; ++l) {
            const double f = a[l][j] / pivotRow[j];
            if (f == 0) continue;
            auto& row = a[l];
            for (std::size_t c = j; c < n; ++c) row[c] -= f * pivotRow[c];
            b[l] -= f * b[j];
        }
    }

    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double sum = b[i];
        for (std::size_t c = i + 1; c < n; ++c) sum -= a[i][c] * x[c];
        x[i] = sum / a[i][i];
        if (!std::isfinite(x[i])) return std::nullopt;
    }
    return x;
}

}  // namespace zorva::Constraints
