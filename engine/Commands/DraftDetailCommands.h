#pragma once
// The detail commands' shared steps that other text tools use too.

#include "engine/Commands/CommandDef.h"

#include <cstdint>
#include <vector>

namespace zorva {

class Editor;

namespace DraftDetailCommands {

// "Select text objects": the text entities among the selected ids, in
// selection order; the editor's selection is cleared; "No text selected."
// when none is left.
Task<std::vector<std::int64_t>> textSelection(Editor& editor);

}  // namespace DraftDetailCommands
}  // namespace zorva
