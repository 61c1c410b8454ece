#pragma once
// Centre marks and centre lines that follow their objects. Both are plain
// line entities with props naming their sources:
//     centermarkOf   id of the circle or arc (a cross bar through its centre)
//     centermarkAxis "v" for the vertical bar, anything else horizontal
//     centerlineOf   "12,15": the two lines the centre line runs between
//     centerExt      reach beyond the circle or the line ends (drawing units)
// A mark whose sources are gone or of the wrong kind stays where it is.

namespace zorva {

struct ZorvaDocument;

namespace AssociativeMarks {

// Rebuilds every mark line of the entity list from its sources; true when
// any moved by more than 1e-9. Never throws.
bool updateAll(ZorvaDocument& doc);

}  // namespace AssociativeMarks
}  // namespace zorva
