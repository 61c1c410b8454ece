#pragma once
// The constraint system of one solve, split into connected components and
// solved with sparse matrices (ConstraintSystem.cpp tells how). Used by the
// constraint solver files only.

#include "engine/Geometry/GeometricConstraints.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zorva::Constraints {

// What one solving pass reached.
struct SolvePass {
    std::vector<double> x;  // the unknowns
    std::vector<double> r;  // the residuals there, constraint by constraint in set order
    std::int64_t iterations = 0;
};

// The largest |entry| (0 for none); a NaN entry is passed over, as every
// convergence test of the solver has always done.
double largestResidual(const std::vector<double>& r);

class ComponentSystem {
public:
    // The system of `active` (targets in the same order) over the unknowns;
    // `tol` is the residual at which a pass stops. The constraints must
    // outlive the system.
    ComponentSystem(const std::vector<const GeoConstraint*>& active, const std::vector<std::optional<double>>& targets,
                    const Unknowns& unknowns, double tol);
    ~ComponentSystem();
    ComponentSystem(const ComponentSystem&) = delete;
    ComponentSystem& operator=(const ComponentSystem&) = delete;

    // One pass from the starting unknowns with these weights (+∞: held).
    SolvePass iterate(const std::vector<double>& weights, std::int64_t maxIterations);
    // Rank and redundant constraints at `x`, as `rankAnalysis` finds them.
    RankResult rank(const std::vector<double>& x);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zorva::Constraints
