#pragma once
// Building constraint sets in the constraint tests and benchmarks.

#include "engine/Geometry/GeometricConstraints.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorva::testing {

// Appends an entity of this geometry under a fresh id; returns the id.
inline std::int64_t addEntity(ZorvaDocument& doc, Geometry g) {
    Entity e;
    e.id = doc.allocateID();
    e.geometry = std::move(g);
    doc.entities.push_back(e);
    return e.id;
}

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
