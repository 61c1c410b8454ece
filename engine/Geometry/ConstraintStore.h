#pragma once
// The stored constraint set, decoded once per stored text, and saving it in
// parts. A drawing with thousands of constraints keeps a text of megabytes
// in GEOMCONSTRAINTS; the updater reads it after every edit and the solver
// writes it back with a fresh snapshot and nothing else changed, so the
// constraints are decoded once and shared from one text to the next.
// Used by the constraint files only.

#include "engine/Geometry/GeometricConstraints.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorva::Constraints {

using ConstraintList = std::shared_ptr<const std::vector<GeoConstraint>>;
using ParameterTable = std::shared_ptr<const std::map<std::string, std::string>>;
using Snapshot = std::map<std::string, std::vector<double>>;

struct StoredConstraints {
    ConstraintList constraints;  // never null
    std::int64_t nextID = 1;
    ParameterTable parameters;   // never null
    Snapshot snapshot;
    // The snapshot entry of an entity, by id: entries keyed by exactly the
    // id's decimal text, which is how a solve looks them up.
    std::unordered_map<std::int64_t, const std::vector<double>*> snapshotOf;
    // Every entity that a reference names, ascending, once.
    std::vector<std::int64_t> referenced;

    StoredConstraints(ConstraintList constraints, std::int64_t nextID, ParameterTable parameters, Snapshot snapshot);
    StoredConstraints(const StoredConstraints&) = delete;
    StoredConstraints& operator=(const StoredConstraints&) = delete;

    // The set as `ConstraintSet::load` gives it.
    ConstraintSet set() const;
};

// What `ConstraintSet::load` gives for the drawing, shared and read-only.
std::shared_ptr<const StoredConstraints> storedConstraints(const ZorvaDocument& doc);

// `ConstraintSet::save` of the set made of these parts.
void saveConstraints(ZorvaDocument& doc, ConstraintList constraints, std::int64_t nextID, ParameterTable parameters,
                     Snapshot snapshot);

}  // namespace zorva::Constraints
