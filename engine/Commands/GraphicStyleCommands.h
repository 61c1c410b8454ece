#pragma once
// The graphic-style commands: named line styles (LINESTYLES), the lineweight
// table by view scale (LWTABLE), pen sets (PENSETS) and graphic filters
// (GFILTERS). They keep their data
// in document variables through GraphicStyles (engine/Drafting).

#include "engine/Commands/CommandDef.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zorva::GraphicStyleCommands {

std::vector<CommandDef> lineStyles();
std::vector<CommandDef> lwTable();
std::vector<CommandDef> penSets();
std::vector<CommandDef> graphicFilters();

// A lineweight answer: a decimal number from 0 to 5 mm; nothing for
// "ByLayer", ".", other text or a number outside that range.
std::optional<double> parseLineweight(std::string_view text);

}  // namespace zorva::GraphicStyleCommands
