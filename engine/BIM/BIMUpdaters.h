#pragma once
// The associative updater chain: after every command, everything in the
// building model that depends on something else (hosted and generated
// elements, automatic rooms, areas and dimension chains, parameter and
// expression bindings, schedules, views) is brought up to date, in a fixed
// order in which later updaters see the results of earlier ones.
//
// The chain is a table of slots in running order. Each updater's service
// fills its slot at start-up, before any thread runs the chain; an empty
// slot changes nothing. The second updater group (Round7Updaters) holds the
// first slot and runs again after the thirteenth; the last six slots are
// gated: each runs only when its test answers on the document as the
// earlier slots left it.
//
// `run` takes the document in place (the editor's updater pipeline fills its
// building-model slot with `hasAssociative` and `run`); `regenerated` gives
// the renderers an updated copy and keeps the last one it made. The chain
// also runs on renderer threads on private copies, so every slot must touch
// only the document it is given (and caches under locks of their own), and
// none may call `regenerated`.

#include <functional>

namespace zorva {

struct ZorvaDocument;

namespace BIMUpdaters {

using Updater = std::function<bool(ZorvaDocument&)>;
using ContentTest = std::function<bool(const ZorvaDocument&)>;

// One updater and its read-only test for anything to maintain. The tests of
// the first thirteen slots only widen `hasAssociative` (their updaters always
// run); those of the gated slots also decide whether the updater runs, and a
// gated slot without a test never runs.
struct Slot {
    Updater update;
    ContentTest hasContent;
};

// The slots in running order.
struct Chain {
    Slot secondGroup;         // 1 and 14: Round7Updaters, filled from the start
    Slot globalParameters;    // 2. test: any element dimension bound to a global parameter
    Slot areaSchemes;         // 3. automatic areas
    Slot autoDimensions;      // 4. automatic dimension chains
    Slot associativeSolids;   // 5. solids rebuilt from their source
    Slot familyInstances;     // 6.
    Slot sectionPlanes;       // 7. live sections
    Slot gridHosting;         // 8. test: elements hosted on grids
    Slot stairRailings;       // 9. test: railings generated along stairs
    Slot hostedComponents;    // 10. test: components hosted on elements
    Slot rooms;               // 11. test: rooms placed by a seed point
    Slot schedules;           // 12.
    Slot projectViews;        // 13.
    // Gated, in this order.
    Slot datums;              // 15.
    Slot structuralDetails;   // 16.
    Slot adaptiveComponents;  // 17.
    Slot cornerWindows;       // 18.
    Slot scriptedComponents;  // 19.
    Slot sketches;            // 20.
};

// The process-wide table. Fill slots at start-up; tests may swap the table
// and put it back.
Chain& chain();

// Every slot once in order (the second group twice), the gated ones when
// their test answers; no early exit. True when any updater changed the
// document.
bool run(ZorvaDocument& doc);

// A cheap read-only test, stopping at the first hit, whether the document
// holds anything some updater maintains: an element with "areaAuto" = "1",
// an entity with "autoDimSet", "autoDimGrids", "sectionBlock" or
// "sectionLive" (a solid instead by having a source, itself or in a feature
// of its history), families, schedules, views or scope boxes, or content that
// a slot's test or the second group's test finds. Plain drafting documents
// answer false.
bool hasAssociative(const ZorvaDocument& doc);

// The document with the chain run on a copy of it, or the document itself
// when hasAssociative is false; the argument is never changed. The last
// input that needed the chain is kept with its result behind a lock, and an
// equal input (shared storage compared first) gets the kept result. Safe to
// call from several threads at once: the chain runs outside the lock, and of
// two threads that miss together the one that stores last wins.
ZorvaDocument regenerated(const ZorvaDocument& doc);

}  // namespace BIMUpdaters
}  // namespace zorva
