#pragma once
// Layer names as the layer commands and the layer tools match them: the
// wildcard matcher, and the layers the drawing's objects refer to.

#include <set>
#include <string>
#include <string_view>

namespace zorva {

struct ZorvaDocument;

namespace SettingsCommands {

// Whether the whole name matches the pattern, both lower-cased, character by
// user-perceived character: "*" any run (also none), "?" exactly one, every
// other character only itself. There is no escape.
bool glob(std::string_view pattern, std::string_view name);

// Lower-cased names of the layers that an entity, a building element, an
// entity of a block definition or an entity of a layout refers to.
std::set<std::string> usedLayers(const ZorvaDocument& doc);

}  // namespace SettingsCommands
}  // namespace zorva
