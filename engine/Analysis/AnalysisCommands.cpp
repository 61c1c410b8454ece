#include "engine/Analysis/AnalysisCommands.h"

#include "engine/Analysis/EditTime.h"

namespace zorva::AnalysisCommands {

std::vector<CommandDef> all() { return {EditTime::command()}; }

}  // namespace zorva::AnalysisCommands
