#pragma once
// The point-cloud commands: POINTCLOUDVIEW (clip and thin the shown scan
// points by hiding them on an invisible layer), PCPLANE (fit a plane at a
// picked scan point) and SCANTOBIM (walls and floor slabs from detected
// planes). They join the collaboration group of the command table through
// CollabCommands::setPointCloudCommands at start-up.

#include "engine/Analysis/ScanToBIM.h"
#include "engine/Commands/CommandDef.h"

#include <vector>

namespace zorva::PointCloudCommands {

// The layer that holds hidden scan points; each keeps its former layer in
// props "pcLayer" while it sits there.
inline constexpr const char* hiddenLayer = "POINTCLOUD-HIDDEN";

CommandDef view();       // POINTCLOUDVIEW
CommandDef plane();      // PCPLANE
CommandDef scanToBIM();  // SCANTOBIM
// The three, in that order.
std::vector<CommandDef> all();

}  // namespace zorva::PointCloudCommands
