#pragma once
// The drafting feature commands: array editing and classic arrays, macro
// buttons, helices, the system-variable monitor, the relative zero, block
// reference clipping and property tables, text lists, colour books,
// dimension extras, layer descriptions, text columns and fraction stacking.
// Most are front ends to services in engine/Drafting and keep their data in
// entity props and drawing variables. The bodies live in the Draft*.cpp
// files next to this one.

#include "engine/Commands/CommandDef.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorva {

class Editor;
struct Entity;

namespace DraftFeatureCommands {

// The sixteen definitions in registry order (a fresh list on every call).
std::vector<CommandDef> all();

CommandDef arrayEdit();
CommandDef arrayClassic();
CommandDef macroButton();
CommandDef sysVarMonitor();
CommandDef relZero();
CommandDef xclip();
CommandDef btable();
CommandDef textList();
CommandDef colorBook();
CommandDef dimTol();
CommandDef dimAlt();
CommandDef dimInspect();
CommandDef layDesc();
CommandDef textColumns();
CommandDef autoStack();

// The bodies.
Task<void> arrayEditBody(Editor& editor);
Task<void> arrayClassicBody(Editor& editor);
Task<void> macroButtonBody(Editor& editor);
// HELIX: a helix, conical helix or flat spiral as one open polyline.
Task<void> helix(Editor& editor);
Task<void> sysVarMonitorBody(Editor& editor);
Task<void> relZeroBody(Editor& editor);
Task<void> xclipBody(Editor& editor);
Task<void> btableBody(Editor& editor);
Task<void> textListBody(Editor& editor);
Task<void> colorBookBody(Editor& editor);
Task<void> dimTolBody(Editor& editor);
Task<void> dimAltBody(Editor& editor);
Task<void> dimInspectBody(Editor& editor);
Task<void> layDescBody(Editor& editor);
Task<void> textColumnsBody(Editor& editor);
Task<void> autoStackBody(Editor& editor);

// Changes a copy of the first entity with this id and, when the change
// returns true, stores it as one change of the editor's document. False when
// the id names no entity or the change declined.
bool changeEntity(Editor& editor, std::int64_t id, const std::function<bool(Entity&)>& change);

// The selection step of the three dimension commands: the dimension
// entities among the selected ids, in selection order; the editor's
// selection is cleared; "No dimensions selected." when none is left.
Task<std::vector<std::int64_t>> dimensions(Editor& editor, std::string message);

}  // namespace DraftFeatureCommands
}  // namespace zorva
