#include "engine/Drafting/DocumentUpdaters.h"

#include "engine/Geometry/GeometricConstraints.h"
#include "engine/Model/Document.h"

namespace zorva::DocumentUpdaters {

namespace {

UpdaterTable initialTable() {
    UpdaterTable t;
    t.constraints = [](ZorvaDocument& doc) { return Constraints::updateAll(doc); };
    return t;
}

// One step on a working copy (copies share storage, so this costs only what
// the updater changes): an updater that throws half-way loses its edits
// instead of leaving the document half-updated.
bool step(ZorvaDocument& doc, const DocumentUpdater& update) {
    if (!update) return false;
    ZorvaDocument working = doc;
    try {
        const bool changed = update(working);
        doc = std::move(working);
        return changed;
    } catch (...) {
        return false;
    }
}

bool buildingModelStep(ZorvaDocument& doc, const UpdaterTable& t) {
    if (!t.hasBuildingModel || !t.buildingModel) return false;
    try {
        if (!t.hasBuildingModel(doc)) return false;
    } catch (...) {
        return false;
    }
    return step(doc, t.buildingModel);
}

}  // namespace

UpdaterTable& table() {
    static UpdaterTable t = initialTable();
    return t;
}

bool run(ZorvaDocument& doc) {
    // A copy, so a slot filled while the pipeline runs waits for the next run.
    const UpdaterTable t = table();
    bool changed = false;
    changed |= step(doc, t.constraints);
    changed |= buildingModelStep(doc, t);
    changed |= step(doc, t.fields);
    changed |= step(doc, t.annotative);
    changed |= step(doc, t.tableFormulas);
    changed |= step(doc, t.associativeMarks);
    changed |= step(doc, t.associativeHatch);
    changed |= step(doc, t.floorPatterns);
    changed |= step(doc, t.materialPatterns);
    changed |= step(doc, t.equalityDimensions);
    changed |= step(doc, t.dimAssociation);
    changed |= step(doc, t.leaderAssociation);
    changed |= step(doc, t.dimOverrides);
    changed |= step(doc, t.dimBreaks);
    changed |= step(doc, t.assocArray);
    changed |= step(doc, t.revisionClouds);
    return changed;
}

}  // namespace zorva::DocumentUpdaters
