#pragma once
// A wall type's build-up as one line of text ("Plaster 15 Finish; Brick 240
// Structure"): reading it, writing it back, and storing an edited type so
// that the walls of that type take its new total thickness.

#include "engine/Model/BuildingTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace WallTypeEditor {

// The ply functions in the order abbreviations are matched.
const std::vector<std::string>& functions();

// Plies separated by ";" or "|", each material words, a thickness above 0
// and optional function words. All or nothing: none when any ply is
// malformed or there is no ply.
std::optional<std::vector<WallType::Ply>> parse(std::string_view text, const ZorvaDocument& doc);
// The ply text of a type; the empty text without plies.
std::string describe(const WallType& type);
// From the outer side of the first ply: the start of the first "Structure"
// ply and the end of the last; (0, total) without one.
std::pair<double, double> core(const WallType& type);
// Stores the type (replacing the one of exactly that name), adds the ply
// materials the document lacks and gives the walls of that type the new
// total thickness. Returns the number of walls changed.
int apply(const WallType& type, ZorvaDocument& doc);

}  // namespace WallTypeEditor
}  // namespace zorva
