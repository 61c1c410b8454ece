// The drafting feature command group.

#include "engine/Commands/DraftFeatureCommands.h"

namespace zorva::DraftFeatureCommands {

std::vector<CommandDef> all() {
    return {
        CommandDef("HELIX", {}, "Draw",
                   "Draws a 2D/3D helix or spiral: base and top radius, turns, height and twist direction.", true,
                   helix),
    };
}

}  // namespace zorva::DraftFeatureCommands
