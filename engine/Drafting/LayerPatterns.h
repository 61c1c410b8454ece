#pragma once
// Layer names as the layer commands and the layer tools match them: the
// wildcard matcher, and the layers the drawing's objects refer to.

#include "engine/Math/TextGlob.h"

#include <set>
#include <string>
#include <string_view>

namespace zorva {

struct ZorvaDocument;

namespace SettingsCommands {

// Lower-cased names of the layers that an entity, a building element, an
// entity of a block definition or an entity of a layout refers to.
std::set<std::string> usedLayers(const ZorvaDocument& doc);

}  // namespace SettingsCommands
}  // namespace zorva
