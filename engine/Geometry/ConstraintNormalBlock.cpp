#include "engine/Geometry/ConstraintNormalBlock.h"

#include <algorithm>
#include <cmath>

namespace zorva::Constraints {

namespace {

double* normalBlockEntry(std::vector<std::pair<std::uint32_t, double>>& row, std::uint32_t col) {
    auto it = std::lower_bound(row.begin(), row.end(), col, [](const auto& e, std::uint32_t c) { return e.first < c; });
    return it != row.end() && it->first == col ? &it->second : nullptr;
}

}  // namespace

void NormalBlock::analyse(std::size_t rows, const std::vector<std::size_t>& columnStart,
                          const std::vector<std::pair<std::uint32_t, std::uint32_t>>& columnEntries) {
    rows_ = rows;
    std::vector<std::vector<std::uint32_t>> pattern(rows);
    for (std::uint32_t r = 0; r < rows; ++r) pattern[r].push_back(r);
    const std::size_t jacobianColumns = columnStart.empty() ? 0 : columnStart.size() - 1;
    for (std::size_t c = 0; c < jacobianColumns; ++c)
        for (std::size_t t = columnStart[c]; t < columnStart[c + 1]; ++t)
            for (std::size_t u = columnStart[c]; u < t; ++u) {
                pattern[columnEntries[t].first].push_back(columnEntries[u].first);
                pattern[columnEntries[u].first].push_back(columnEntries[t].first);
            }
    rowStart_.assign(rows + 1, 0);
    columns_.clear();
    for (std::uint32_t r = 0; r < rows; ++r) {
        auto& p = pattern[r];
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
        columns_.insert(columns_.end(), p.begin(), p.end());
        rowStart_[r + 1] = columns_.size();
    }
    values_.assign(columns_.size(), 0.0);
    auto position = [&](std::uint32_t r, std::uint32_t c) {
        const auto begin = columns_.begin() + std::ptrdiff_t(rowStart_[r]);
        const auto end = columns_.begin() + std::ptrdiff_t(rowStart_[r + 1]);
        return std::uint32_t(std::lower_bound(begin, end, c) - columns_.begin());
    };
    diagonal_.resize(rows);
    for (std::uint32_t r = 0; r < rows; ++r) diagonal_[r] = position(r, r);

    contributionStart_.assign(jacobianColumns + 1, 0);
    contributions_.clear();
    for (std::size_t c = 0; c < jacobianColumns; ++c) {
        for (std::size_t t = columnStart[c]; t < columnStart[c + 1]; ++t)
            for (std::size_t u = columnStart[c]; u <= t; ++u) {
                const auto [a, first] = columnEntries[t];
                const auto [b, second] = columnEntries[u];
                contributions_.push_back({position(a, b), position(b, a), first, second});
            }
        contributionStart_[c + 1] = contributions_.size();
    }
}

bool NormalBlock::form(const std::vector<double>& jacobian, const std::vector<double>& weights) {
    std::fill(values_.begin(), values_.end(), 0.0);
    for (std::size_t c = 0; c + 1 < contributionStart_.size(); ++c) {
        const double w = weights[c];
        if (!std::isfinite(w)) continue;
        for (std::size_t k = contributionStart_[c]; k < contributionStart_[c + 1]; ++k) {
            const Contribution& t = contributions_[k];
            const double term = jacobian[t.first] * jacobian[t.second] / w;
            values_[t.upper] += term;
            if (t.lower != t.upper) values_[t.lower] += term;
        }
    }
    largestDiagonal_ = 0;
    for (std::uint32_t d : diagonal_) largestDiagonal_ = std::max(largestDiagonal_, values_[d]);
    return std::all_of(values_.begin(), values_.end(), [](double v) { return std::isfinite(v); });
}

double NormalBlock::largestMagnitude(double mu) const {
    double m = 0;
    for (double v : values_) m = std::max(m, std::fabs(v));
    for (std::uint32_t d : diagonal_) m = std::max(m, std::fabs(values_[d] + mu));
    return m;
}

bool NormalBlock::solve(double mu, double threshold, std::vector<double>& b) const {
    const std::size_t n = rows_;
    // Working rows by identity; rows change places only through exchanges.
    std::vector<SparseRow>& rows = work_;
    std::vector<std::vector<std::uint32_t>>& rowsOfColumn = rowsOfColumn_;
    rows.resize(n);
    rowsOfColumn.resize(n);
    for (std::uint32_t r = 0; r < n; ++r) {
        rows[r].clear();
        rowsOfColumn[r].clear();
    }
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::size_t k = rowStart_[r]; k < rowStart_[r + 1]; ++k) {
            rows[r].push_back({columns_[k], values_[k]});
            rowsOfColumn[columns_[k]].push_back(r);
        }
        *normalBlockEntry(rows[r], r) += mu;
    }
    std::vector<std::uint32_t>& rowAt = rowAt_;
    std::vector<std::uint32_t>& placeOf = placeOf_;
    rowAt.resize(n);
    placeOf.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) rowAt[i] = placeOf[i] = i;

    SparseRow& merged = merged_;
    for (std::uint32_t j = 0; j < n; ++j) {
        // The pivot: the largest |entry| of column j from place j down, the
        // first place on equal magnitudes.
        const double* own = normalBlockEntry(rows[rowAt[j]], j);
        double best = own ? *own : 0.0;
        std::uint32_t bestPlace = j;
        for (std::uint32_t r : rowsOfColumn[j]) {
            const std::uint32_t place = placeOf[r];
            if (place <= j) continue;
            const double v = *normalBlockEntry(rows[r], j);
            if (std::fabs(v) > std::fabs(best) || (std::fabs(v) == std::fabs(best) && place < bestPlace))
                best = v, bestPlace = place;
        }
        if (std::fabs(best) < threshold) {
            // Regularised: this unknown takes its share of a cleared right-hand side.
            SparseRow& row = rows[rowAt[j]];
            if (double* e = normalBlockEntry(row, j))
                *e = threshold;
            else
                row.insert(std::partition_point(row.begin(), row.end(), [&](const auto& e) { return e.first < j; }),
                           {j, threshold});
            b[rowAt[j]] = 0;
            continue;
        }
        std::swap(rowAt[j], rowAt[bestPlace]);
        placeOf[rowAt[j]] = j;
        placeOf[rowAt[bestPlace]] = bestPlace;
        const std::uint32_t pivotRow = rowAt[j];
        const SparseRow& pivot = rows[pivotRow];
        const auto pivotTail = std::partition_point(pivot.begin(), pivot.end(), [&](const auto& e) { return e.first <= j; });
        for (std::uint32_t r : rowsOfColumn[j]) {
            if (placeOf[r] <= j) continue;
            SparseRow& row = rows[r];
            const double f = *normalBlockEntry(row, j) / best;
            if (f == 0) continue;
            // row[c] -= f·pivot[c] for the columns after j (column j itself
            // is never read again), new entries joining the row.
            merged.clear();
            auto a = row.begin();
            for (auto p = pivotTail; p != pivot.end(); ++p) {
                while (a != row.end() && a->first < p->first) merged.push_back(*a++);
                if (a != row.end() && a->first == p->first) {
                    merged.push_back({p->first, a->second - f * p->second});
                    ++a;
                } else {
                    merged.push_back({p->first, 0.0 - f * p->second});
                    rowsOfColumn[p->first].push_back(r);
                }
            }
            merged.insert(merged.end(), a, row.end());
            row.swap(merged);
            b[r] -= f * b[pivotRow];
        }
    }

    std::vector<double>& x = x_;
    x.assign(n, 0.0);
    for (std::size_t i = n; i-- > 0;) {
        SparseRow& row = rows[rowAt[i]];
        double sum = b[rowAt[i]];
        for (const auto& [c, v] : row)
            if (c > i) sum -= v * x[c];
        x[i] = sum / *normalBlockEntry(row, std::uint32_t(i));
        if (!std::isfinite(x[i])) return false;
    }
    b.assign(x.begin(), x.end());
    return true;
}

}  // namespace zorva::Constraints
