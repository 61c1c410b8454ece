#pragma once
// The document updater pipeline: after every edit, everything derived from
// other parts of the drawing (constrained geometry, building-model data,
// fields, annotative heights, table formulas, centre marks, associative
// hatches and patterns, dimensions, leaders, arrays, revision clouds) is
// brought back in line by one call, `run`, before the edit's undo step is
// recorded, so derived data belong to the same step.
//
// The updaters run once each, in the fixed order of the table below, each
// seeing what the earlier ones left; there is no early exit and no second
// pass (a later step's change reaches an earlier step at the next edit).
// Each service fills its own slot at start-up; an empty slot changes
// nothing. An updater takes the document in place and returns whether it
// changed anything.

#include <functional>

namespace zorva {

struct ZorvaDocument;

using DocumentUpdater = std::function<bool(ZorvaDocument&)>;

// The slots in running order.
struct UpdaterTable {
    // 1. Geometric and dimensional constraints. Filled from the start.
    DocumentUpdater constraints;
    // 2. Associative building-model data; run only when `hasBuildingModel`
    //    says the document holds any (asked on the document as step 1 left it).
    std::function<bool(const ZorvaDocument&)> hasBuildingModel;
    DocumentUpdater buildingModel;
    // 3. Field texts (volatile fields such as dates are left as they are).
    DocumentUpdater fields;
    // 4. Heights of annotative texts, leaders and tables.
    DocumentUpdater annotative;
    // 5. Formula cells of tables.
    DocumentUpdater tableFormulas;
    // 6. Centre marks and centre lines.
    DocumentUpdater associativeMarks;
    // 7. Associative hatches.
    DocumentUpdater associativeHatch;
    // 8. Floor patterns.
    DocumentUpdater floorPatterns;
    // 9. Hatches that show a material's pattern.
    DocumentUpdater materialPatterns;
    // 10. Equality dimensions.
    DocumentUpdater equalityDimensions;
    // 11. Associative dimensions.
    DocumentUpdater dimAssociation;
    // 12. Associative leaders.
    DocumentUpdater leaderAssociation;
    // 13. Dimension overrides.
    DocumentUpdater dimOverrides;
    // 14. Dimension breaks.
    DocumentUpdater dimBreaks;
    // 15. Associative arrays.
    DocumentUpdater assocArray;
    // 16. Revision clouds attached to objects.
    DocumentUpdater revisionClouds;
};

namespace DocumentUpdaters {

// The process-wide table, touched on the main thread. Fill slots at
// start-up; tests may swap the table and put it back.
UpdaterTable& table();

// Runs every filled slot once, in order, on the document; true when any
// changed it. Never throws: an updater that throws leaves the document as
// it found it and counts as no change.
bool run(ZorvaDocument& doc);

}  // namespace DocumentUpdaters
}  // namespace zorva
