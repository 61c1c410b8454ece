#pragma once
// Geometric constraints: the numeric routines that the constraint solver
// shares with the construction tools. Identifiers in formula text are
// replaced by engine/Model/FormulaText.h.

#include "engine/Model/FormulaText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::Constraints {

// Solves a·x = b for square a given as rows (n = b.size(); each of the first
// n rows needs at least n entries). Gaussian elimination with partial
// pivoting; a column whose best pivot is below 1e-13 × the largest |entry|
// (1e-43 for matrices of entries at most 1e-30) is regularised instead of
// eliminated, so a singular system still gives a finite answer that need not
// satisfy the equations: callers that care substitute back. Nothing when a
// component of the solution is not finite, when an input entry is not
// finite, or when a has too few rows or a row too few entries.
std::optional<std::vector<double>> solveLinear(std::vector<std::vector<double>> a, std::vector<double> b);

}  // namespace zorva::Constraints
