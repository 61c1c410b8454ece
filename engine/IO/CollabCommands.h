#pragma once
// The collaboration and lifecycle command group: VERSIONS, RECOVER,
// RECOVERYFILES and JOURNAL, then PDFIMPORT and PDFMARKUPS. The import and
// export group places it before the signature commands.

#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva::CollabCommands {

CommandDef versions();
CommandDef recover();
CommandDef drawingRecovery();  // RECOVERYFILES
CommandDef journal();

std::vector<CommandDef> all();

}  // namespace zorva::CollabCommands
