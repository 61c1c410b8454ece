#pragma once
// The commands that put detached file signatures in the user's hands:
// SIGNKEY, SIGNFILE, VERIFYSIGNATURE and TRUSTSIGNER.

#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva::SignatureCommands {

// The four rows, in the order the import and export group lists them.
std::vector<CommandDef> all();

}  // namespace zorva::SignatureCommands
