#pragma once
// The layer tool commands: named layer states, layer filters, the layer
// translator, layer walking and merging, moving objects to the current
// layer, layer-settings undo and per-viewport layer freezing; and the two
// text-file routines the settings commands share.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/LayerToolFiles.h"
#include "engine/Commands/Task.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;

namespace LayerToolCommands {

// LAYERSTATE, LAYFILTER, LAYTRANS, LAYWALK, LAYMRG, LAYCUR, LAYERP, VPLAYER.
std::vector<CommandDef> all();

// "?", "Save", "Restore", "Delete", "Import", "Export", "Rename".
const std::vector<std::string>& layerStateOptions();

// One LAYERSTATE option, spelled exactly as listed; any other word does
// nothing.
Task<void> runLayerState(std::string option, Editor& editor);

// The file name LAYERSTATE Export offers for a state: the name with path
// separators and a leading dot turned into "_", so a name taken from a
// drawing cannot point outside the home folder.
std::string exportFileName(std::string_view stateName);

}  // namespace LayerToolCommands
}  // namespace zorva
