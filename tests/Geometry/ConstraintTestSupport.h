#pragma once
// Building constraint sets in the constraint tests and benchmarks.

#include "engine/Geometry/GeometricConstraints.h"

#include <optional>
#include <utility>
#include <vector>

namespace zorva::testing {

// Appends a constraint that takes the set's next id; returns it for further fields.
inline GeoConstraint& appendConstraint(ConstraintSet& set, ConstraintKind kind, std::vector<CRef> refs,
                                       std::optional<double> value = std::nullopt,
                                       std::optional<Vec2> anchor = std::nullopt) {
    GeoConstraint c;
    c.id = set.nextID++;
    c.kind = kind;
    c.refs = std::move(refs);
    c.value = value;
    c.anchor = anchor;
    set.constraints.push_back(std::move(c));
    return set.constraints.back();
}

}  // namespace zorva::testing
