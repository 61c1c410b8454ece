#pragma once
// What the wall command bodies share: the wall variables read as numbers,
// the chain links between walls, and element props written through the
// editor so its document observer sees every write.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <string>

namespace zorva::WallCommands {

// A wall, niche or grid variable read as a plain decimal number, or the
// fallback.
double variableOr(const ZorvaDocument& doc, std::string_view key, double fallback);
// Sets (or with no value removes) one prop of an element; nothing when the
// element is gone.
void setElementProp(Editor& ed, std::int64_t id, const std::string& key, std::optional<std::string> value);
// previous."joinEnd" = next and next."joinStart" = previous, each stored at
// once; nothing unless both elements exist.
void linkWalls(Editor& ed, std::int64_t previous, std::int64_t next);
// The wall payload of an element of the document, or null.
const WallGeom* wallOf(const ZorvaDocument& doc, std::int64_t id);

}  // namespace zorva::WallCommands
