#pragma once
// The wildcard match of names (layer patterns, contour layers, the
// outliner's search).

#include <string_view>

namespace zorva::SettingsCommands {

// Whether the whole name matches the pattern, both lower-cased, character by
// user-perceived character: "*" any run (also none), "?" exactly one, every
// other character only itself. There is no escape.
bool glob(std::string_view pattern, std::string_view name);

}  // namespace zorva::SettingsCommands
