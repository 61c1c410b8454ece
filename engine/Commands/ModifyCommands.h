#pragma once
// The modify command table: the transforms (MOVE, COPY, ROTATE, SCALE, MIRROR,
// ALIGN, STRETCH), the edit and curve-edit commands (EditCommands.h), the
// arrays and the property commands, each list in its fixed row order.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/EditCommands.h"

#include <vector>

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

}  // namespace zorva::ModifyCommands
