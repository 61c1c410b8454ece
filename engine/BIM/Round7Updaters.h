#pragma once
// The second group of associative updaters: parameters read from table cells
// and reported from measurements, stair and railing types, stacked walls,
// wall parts, property expressions, material tags, repeating details,
// control-vertex surfaces and projected outlines. The updater chain
// (BIMUpdaters::run) runs the group first and again last.
//
// The group is a table of slots in running order; each service fills its
// own at start-up, before any thread runs the chain, and an empty slot
// changes nothing. `hasContent` is the group's gate: a document that uses
// none of these features skips the whole group. Every slot works only on the
// document it is given and keeps no state, since the chain also runs on
// renderer threads on private copies.

#include <functional>

namespace zorva {

struct ZorvaDocument;

namespace Round7Updaters {

using Updater = std::function<bool(ZorvaDocument&)>;

// The slots in running order.
struct Group {
    Updater spreadsheetParameters;  // 1. global parameters bound to a table cell
    Updater reportingParameters;    // 2. family parameters that report a measured value
    Updater systemTypes;            // 3. stairs and railings that name a stair or railing type
    Updater stackedWalls;           // 4. the member walls of stacked walls
    Updater wallParts;              // 5. the layer parts of divided walls
    Updater expressions;            // 6. fields and props computed from "expr." props
    Updater materialTags;           // 7. material tags
    Updater repeatingDetails;       // 8. detail components repeated along a line
    Updater surfaces;               // 9. control-vertex surfaces
    Updater projectedGeometry;      // 10. projected outlines
};

// The process-wide table. Fill slots at start-up; tests may swap the table
// and put it back.
Group& group();

// True as soon as the document holds something the group maintains: a
// global parameter bound to a cell, a family parameter with a reporting
// binding, a railing type, an element prop "stairType", "railingType",
// "stack", "stackOf", "partOf" or "expr.*", an entity prop "expr.*",
// "materialTagOf", "repeatDetail", "repeatOf", "cvGrid" or "projectedFrom"
// (keys exact; only their presence counts).
bool hasContent(const ZorvaDocument& doc);

// Nothing when hasContent is false; else every filled slot once, in order,
// each on the document as the previous left it. True when any changed it.
bool updateAll(ZorvaDocument& doc);

}  // namespace Round7Updaters
}  // namespace zorva
