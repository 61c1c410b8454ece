#pragma once
// The drafting feature commands: helices and the other drafting tools whose
// services live in engine/Drafting. Each body is in its own file.

#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva {

class Editor;

namespace DraftFeatureCommands {

// The group in registry order (a fresh list on every call).
std::vector<CommandDef> all();

// HELIX: a helix, conical helix or flat spiral as one open polyline.
Task<void> helix(Editor& editor);

}  // namespace DraftFeatureCommands
}  // namespace zorva
