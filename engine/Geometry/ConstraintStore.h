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

// What a solve needs to know about a list of constraints, worked out once
// per list and shared by every stored text that holds the same list.
struct ConstraintIndex {
    // Every entity that a reference names, ascending, once.
    std::vector<std::int64_t> referenced;
    // The references of constraint i are refPosition[refStart[i]] up to
    // refPosition[refStart[i + 1]]: their entities' places in `referenced`.
    std::vector<std::uint32_t> refStart;
    std::vector<std::uint32_t> refPosition;
    // The places in `referenced` of the entities that constraints other than
    // reference constraints name, ascending.
    std::vector<std::uint32_t> activePlaces;

    explicit ConstraintIndex(const std::vector<GeoConstraint>& constraints);
};

struct StoredConstraints {
    ConstraintList constraints;  // never null
    std::int64_t nextID = 1;
    ParameterTable parameters;   // never null
    Snapshot snapshot;
    std::shared_ptr<const ConstraintIndex> index;  // of `constraints`
    // The snapshot entry of each entity of index->referenced, or null: the
    // entry keyed by exactly the id's decimal text, which is how a solve
    // looks it up.
    std::vector<const std::vector<double>*> snapshotOfReferenced;

    // `index` may be given when it was made for this very list.
    StoredConstraints(ConstraintList constraints, std::int64_t nextID, ParameterTable parameters, Snapshot snapshot,
                      std::shared_ptr<const ConstraintIndex> index = nullptr);
    StoredConstraints(const StoredConstraints&) = delete;
    StoredConstraints& operator=(const StoredConstraints&) = delete;

    // The set as `ConstraintSet::load` gives it.
    ConstraintSet set() const;
};

// What `ConstraintSet::load` gives for the drawing, shared and read-only.
std::shared_ptr<const StoredConstraints> storedConstraints(const ZorvaDocument& doc);

// `ConstraintSet::save` of the set made of these parts; `index`, when given,
// was made for `constraints`.
void saveConstraints(ZorvaDocument& doc, ConstraintList constraints, std::int64_t nextID, ParameterTable parameters,
                     Snapshot snapshot, std::shared_ptr<const ConstraintIndex> index = nullptr);

}  // namespace zorva::Constraints
