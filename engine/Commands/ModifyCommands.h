#pragma once
// The modify command table: the transforms (MOVE, COPY, ROTATE, SCALE, MIRROR,
// ALIGN, STRETCH), the edit and curve-edit commands (EditCommands.h), the
// arrays and the property commands, each list in its fixed row order.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/EditCommands.h"
#include "engine/Model/BIMElement.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorva {
struct ArrayParams;
}

namespace zorva::ModifyCommands {

// Every list is built afresh on each call.
std::vector<CommandDef> transforms();  // 7 rows
std::vector<CommandDef> arrays();      // 4 rows
std::vector<CommandDef> properties();  // 7 rows
// transforms, edits, curveEdits, arrays, properties.
std::vector<CommandDef> all();

// Command bodies.
Task<void> moveCommand(Editor& editor);
Task<void> copyCommand(Editor& editor);
Task<void> rotateCommand(Editor& editor);
Task<void> scaleCommand(Editor& editor);
Task<void> mirrorCommand(Editor& editor);
Task<void> alignCommand(Editor& editor);
Task<void> stretchCommand(Editor& editor);
Task<void> arrayCommand(Editor& editor);
Task<void> arrayRectCommand(Editor& editor);
Task<void> arrayPolarCommand(Editor& editor);
Task<void> arrayPathCommand(Editor& editor);
Task<void> matchPropCommand(Editor& editor);
Task<void> chpropCommand(Editor& editor);
Task<void> drawOrderCommand(Editor& editor);
Task<void> textToFrontCommand(Editor& editor);
Task<void> hatchToBackCommand(Editor& editor);
Task<void> selectCommand(Editor& editor);
Task<void> selectAllCommand(Editor& editor);

// ---- stretch ----

// The element with each of its defining points that lies in the box (edges
// included) moved by d; sizes, bulges, slope origins, bends and openings stay.
BIMGeometry stretchElement(const BIMGeometry& geometry, const BBox2& box, Vec2 d);

// ---- arrays ----

// The rectangular, polar and path routines behind ARRAY and its three
// commands (and the classic array command): each asks its questions, makes
// the array and prints one summary line. A failure or cancel changes nothing.
Task<void> rectArray(Editor& editor, std::vector<std::int64_t> ids);
Task<void> polarArray(Editor& editor, std::vector<std::int64_t> ids);
Task<void> pathArray(Editor& editor, std::vector<std::int64_t> ids);
// Makes an associative array of the ids and stores it in the editor; false
// (nothing made) when associativity is off, a classic array is forced, an id
// names no entity, or nothing could be made.
bool associativeArray(Editor& editor, const std::vector<std::int64_t>& ids, const ArrayParams& params);
// One plain copy of the objects per placement, each from the objects
// themselves, one document change each.
void copyPlacements(Editor& editor, const std::vector<std::int64_t>& ids, const std::vector<Transform2D>& placements);
// A count prompt: a typed number cut towards zero, the default for every
// other answer; a typed value past any count stays out of range (infinite).
Task<double> askArrayCount(Editor& editor, std::string message, std::int64_t defaultValue);

// ---- property matching ----

// "Color", "Layer", "Ltype", "Ltscale", "Lineweight", "Transparency",
// "Material", "Text", "Dim", "Hatch", "Polyline": the display order.
const std::vector<std::string>& matchKinds();
// MATCHPROPSET read: absent = every kind, empty = none; names matched
// without regard to case, unknown ones ignored.
std::set<std::string> matchSet(const ZorvaDocument& doc);
// Copies the kinds in `only` (every kind when absent) from source to
// destination.
void matchEntity(const Entity& source, Entity& destination, const std::optional<std::set<std::string>>& only);
// Layer and material always; the kind's sizes when both are of one kind.
void matchElement(const BIMElement& source, BIMElement& destination);

}  // namespace zorva::ModifyCommands
