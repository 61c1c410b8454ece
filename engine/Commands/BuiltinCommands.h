#pragma once
// The master command table: every command group of the system, in one fixed
// order, and the undo and redo commands of the editor itself.

#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva::BuiltinCommands {

// Built anew on each call; a later row wins over an earlier one of the same
// name when registered.
std::vector<CommandDef> allDefinitions();
// Registers the whole table in order, whatever the registry's builtins flag says.
void registerAll(CommandRegistry& registry);
// U, UNDO and REDO (alias MREDO).
std::vector<CommandDef> edit();

}  // namespace zorva::BuiltinCommands
