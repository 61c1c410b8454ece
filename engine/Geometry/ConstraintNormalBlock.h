#pragma once
// One diagonal block of the solver's normal matrix J W⁻¹ Jᵀ + μI (the rows
// of one connected component), kept sparse and solved by Gaussian
// elimination with partial pivoting step for step as `solveLinear` treats the
// whole dense matrix.
//
// Why the very same steps: where constraints meet in a degenerate
// configuration the matrix is nearly singular, and any other elimination
// (a Cholesky factor, another row order) answers differently in the last
// digits that such a system magnifies; the solution then drifts off the
// dense solver's. In the whole matrix the other blocks' rows hold exact
// zeros in this block's columns, so they are never chosen as pivots and
// never change this block's rows: eliminating the block alone, its rows in
// their order and the regularisation threshold of the whole matrix, repeats
// every operation on its entries. Used by the constraint solver only.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zorva::Constraints {

class NormalBlock {
public:
    // The Jacobian's pattern: for each of its columns the entries, as (row,
    // index of the value), rows ascending.
    void analyse(std::size_t rows, const std::vector<std::size_t>& columnStart,
                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& columnEntries);

    // J W⁻¹ Jᵀ from the Jacobian's values; `weights[c]` is the weight of
    // column c, and columns of infinite (or not-a-number) weight are left
    // out. Every entry sums its terms column by column, as the dense product
    // does. False when an entry is not finite.
    bool form(const std::vector<double>& jacobian, const std::vector<double>& weights);
    // The largest diagonal entry (0 for none) before μ.
    double largestDiagonal() const { return largestDiagonal_; }
    // The largest |entry| once μ is on the diagonal.
    double largestMagnitude(double mu) const;

    // Solves (J W⁻¹ Jᵀ + μI) y = rhs in place. A column whose best pivot is
    // below `threshold` is regularised as `solveLinear` does. False when a
    // component of the solution is not finite.
    bool solve(double mu, double threshold, std::vector<double>& rhs) const;

private:
    struct Contribution {
        std::uint32_t upper, lower;  // positions in values_ of (a, b) and (b, a)
        std::uint32_t first, second;  // the Jacobian values multiplied
    };
    std::size_t rows_ = 0;
    std::vector<std::size_t> rowStart_;       // each row's first position in columns_/values_
    std::vector<std::uint32_t> columns_;      // each row's columns, ascending
    std::vector<double> values_;
    std::vector<std::uint32_t> diagonal_;     // position of each row's diagonal entry
    std::vector<std::size_t> contributionStart_;  // per Jacobian column
    std::vector<Contribution> contributions_;
    double largestDiagonal_ = 0;

    // The elimination's working state, kept so later solves reuse its memory.
    using SparseRow = std::vector<std::pair<std::uint32_t, double>>;
    mutable std::vector<SparseRow> work_;
    mutable std::vector<std::vector<std::uint32_t>> rowsOfColumn_;
    mutable std::vector<std::uint32_t> rowAt_, placeOf_, head_;
    mutable SparseRow merged_;
    mutable std::vector<double> x_;
};

}  // namespace zorva::Constraints
