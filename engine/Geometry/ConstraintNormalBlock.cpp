#include "engine/Geometry/ConstraintNormalBlock.h"

#include <algorithm>
#include <cmath>

namespace zorva::Constraints {

void NormalBlock::analyse(std::size_t rows, const std::vector<std::size_t>& columnStart,
                          const std::vector<std::pair<std::uint32_t, std::uint32_t>>& columnEntries) {
    rows_ = rows;
    const std::size_t jacobianColumns = columnStart.empty() ? 0 : columnStart.size() - 1;
    // Rows sharing a Jacobian column share an entry: first every such pair
    // (and the diagonal) into each row's slice, then each slice sorted and
    // made unique in place.
    std::vector<std::size_t> slice(rows + 1, 0);
    for (std::size_t r = 0; r < rows; ++r) slice[r + 1] = 1;
    for (std::size_t c = 0; c < jacobianColumns; ++c) {
        const std::size_t d = columnStart[c + 1] - columnStart[c];
        for (std::size_t t = columnStart[c]; t < columnStart[c + 1]; ++t) slice[columnEntries[t].first + 1] += d - 1;
    }
    for (std::size_t r = 0; r < rows; ++r) slice[r + 1] += slice[r];
    std::vector<std::uint32_t> all(slice[rows]);
    std::vector<std::size_t> fill(slice.begin(), slice.end() - 1);
    for (std::uint32_t r = 0; r < rows; ++r) all[fill[r]++] = r;
    for (std::size_t c = 0; c < jacobianColumns; ++c)
        for (std::size_t t = columnStart[c]; t < columnStart[c + 1]; ++t)
            for (std::size_t u = columnStart[c]; u < columnStart[c + 1]; ++u)
                if (u != t) all[fill[columnEntries[t].first]++] = columnEntries[u].first;
    rowStart_.assign(rows + 1, 0);
    columns_.clear();
    columns_.reserve(all.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const auto begin = all.begin() + std::ptrdiff_t(slice[r]), end = all.begin() + std::ptrdiff_t(slice[r + 1]);
        std::sort(begin, end);
        columns_.insert(columns_.end(), begin, std::unique(begin, end));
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
    std::size_t pairs = 0;
    for (std::size_t c = 0; c < jacobianColumns; ++c) {
        const std::size_t d = columnStart[c + 1] - columnStart[c];
        pairs += d * (d + 1) / 2;
    }
    contributions_.reserve(pairs);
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
    // A row's entries before head[r] lie left of every column still to be
    // eliminated and are never read again.
    std::vector<SparseRow>& rows = work_;
    std::vector<std::vector<std::uint32_t>>& rowsOfColumn = rowsOfColumn_;
    std::vector<std::uint32_t>& head = head_;
    rows.resize(n);
    rowsOfColumn.resize(n);
    head.assign(n, 0);
    for (std::uint32_t r = 0; r < n; ++r) {
        rows[r].clear();
        rowsOfColumn[r].clear();
        // Room for the fill of a band as wide again (the pattern is
        // symmetric: column r has as many entries as row r), so that the
        // elimination mostly allocates nothing, and later solves not at all.
        const std::size_t length = rowStart_[r + 1] - rowStart_[r];
        rows[r].reserve(2 * length);
        rowsOfColumn[r].reserve(2 * length);
    }
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::size_t k = rowStart_[r]; k < rowStart_[r + 1]; ++k) {
            rows[r].push_back({columns_[k], values_[k]});
            rowsOfColumn[columns_[k]].push_back(r);
        }
        rows[r][diagonal_[r] - rowStart_[r]].second += mu;
    }
    std::vector<std::uint32_t>& rowAt = rowAt_;
    std::vector<std::uint32_t>& placeOf = placeOf_;
    rowAt.resize(n);
    placeOf.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) rowAt[i] = placeOf[i] = i;
    // The entry of row r in column j, once everything left of j is skipped.
    auto entryAt = [&](std::uint32_t r, std::uint32_t j) -> double* {
        SparseRow& row = rows[r];
        std::uint32_t& h = head[r];
        while (h < row.size() && row[h].first < j) ++h;
        return h < row.size() && row[h].first == j ? &row[h].second : nullptr;
    };

    SparseRow& merged = merged_;
    for (std::uint32_t j = 0; j < n; ++j) {
        // The pivot: the largest |entry| of column j from place j down, the
        // first place on equal magnitudes.
        const double* own = entryAt(rowAt[j], j);
        double best = own ? *own : 0.0;
        std::uint32_t bestPlace = j;
        for (std::uint32_t r : rowsOfColumn[j]) {
            const std::uint32_t place = placeOf[r];
            if (place <= j) continue;
            const double v = *entryAt(r, j);
            if (std::fabs(v) > std::fabs(best) || (std::fabs(v) == std::fabs(best) && place < bestPlace))
                best = v, bestPlace = place;
        }
        if (std::fabs(best) < threshold) {
            // Regularised: this unknown takes its share of a cleared right-hand side.
            const std::uint32_t r = rowAt[j];
            if (double* e = entryAt(r, j))
                *e = threshold;
            else
                rows[r].insert(rows[r].begin() + std::ptrdiff_t(head[r]), {j, threshold});
            b[r] = 0;
            continue;
        }
        std::swap(rowAt[j], rowAt[bestPlace]);
        placeOf[rowAt[j]] = j;
        placeOf[rowAt[bestPlace]] = bestPlace;
        const std::uint32_t pivotRow = rowAt[j];
        entryAt(pivotRow, j);
        const SparseRow& pivot = rows[pivotRow];
        const auto pivotTail = pivot.begin() + std::ptrdiff_t(head[pivotRow]) + 1;  // after its entry in column j
        for (std::uint32_t r : rowsOfColumn[j]) {
            if (placeOf[r] <= j) continue;
            const double f = *entryAt(r, j) / best;
            if (f == 0) continue;
            // row[c] -= f·pivot[c] for the columns after j, new entries
            // joining the row; its entry in column j is never read again.
            SparseRow& row = rows[r];
            merged.clear();
            auto a = row.begin() + std::ptrdiff_t(head[r]) + 1;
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
            // Copied rather than swapped: each row keeps its own storage.
            row.assign(merged.begin(), merged.end());
            head[r] = 0;
            b[r] -= f * b[pivotRow];
        }
    }

    std::vector<double>& x = x_;
    x.assign(n, 0.0);
    for (std::size_t i = n; i-- > 0;) {
        const std::uint32_t r = rowAt[i];
        double sum = b[r];
        const double* diagonal = entryAt(r, std::uint32_t(i));
        for (auto e = rows[r].begin() + std::ptrdiff_t(head[r]); e != rows[r].end(); ++e)
            if (e->first > i) sum -= e->second * x[e->first];
        x[i] = sum / *diagonal;
        if (!std::isfinite(x[i])) return false;
    }
    b.assign(x.begin(), x.end());
    return true;
}

}  // namespace zorva::Constraints
