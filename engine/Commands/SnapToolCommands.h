#pragma once
// The switches of picking on solids: the dynamic coordinate frame (DUCS,
// document variable UCSDETECT) and the 3D object snap modes (3DOSNAP,
// variable 3DOSMODE). Both only write the variables the snapping services
// read.

#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva::SnapToolCommands {

std::vector<CommandDef> ducs();
std::vector<CommandDef> osnap3D();

}  // namespace zorva::SnapToolCommands
