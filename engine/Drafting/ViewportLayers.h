#pragma once
// Layers frozen in one viewport of one layout only, on top of the layer
// table's own on and frozen flags.
//
// Every viewport's list lives in the document variable "VPLAYER", a compact
// JSON object from viewport key ("Sheet1#0": layout name as the layout spells
// it, "#", zero-based position in its viewport list) to the layer names frozen
// there. Names are matched ignoring case, so a list may outlive or misspell
// the layers it names without harm. An absent or unreadable variable means
// nothing is frozen anywhere.

#include "engine/Model/Entity.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ViewportLayers {

inline constexpr std::string_view variable = "VPLAYER";

std::string key(std::string_view layout, int viewport);

// Viewport key to frozen names as stored; empty when absent or unreadable.
std::map<std::string, std::vector<std::string>> all(const ZorvaDocument& doc);
// The lower-cased names frozen in that viewport.
std::set<std::string> frozen(const ZorvaDocument& doc, std::string_view layout, int viewport);

// False when the layer is off or frozen in the table, or frozen in the
// viewport; a name missing from the table counts only the viewport's list.
bool isVisible(std::string_view layerName, const ZorvaDocument& doc, std::string_view layout, int viewport);
// The model-space entities that show in the viewport, in drawing order.
std::vector<Entity> visibleEntities(const ZorvaDocument& doc, std::string_view layout, int viewport);
// The document with the viewport's frozen layers frozen in the layer table;
// the input itself when the viewport freezes nothing.
ZorvaDocument document(const ZorvaDocument& doc, std::string_view layout, int viewport);

// Forgets the lists of these viewports.
void reset(ZorvaDocument& doc, std::string_view layout, const std::vector<int>& viewports);
// Freezes (or thaws) the layers matched by comma-separated wildcard patterns
// ("*" any run, "?" one character, case ignored) in each viewport. Returns one
// per layer added to or removed from one viewport's list. Positions are not
// checked against the layout; that is the caller's job.
int set(ZorvaDocument& doc, std::string_view patterns, bool freeze, std::string_view layout,
        const std::vector<int>& viewports);

}  // namespace ViewportLayers

}  // namespace zorva
