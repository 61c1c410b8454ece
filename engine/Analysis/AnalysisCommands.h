#pragma once
// The analysis command groups of the master command table: so far the
// drawing times (TIME).

#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva::AnalysisCommands {

std::vector<CommandDef> all();

}  // namespace zorva::AnalysisCommands
