#pragma once
// The vertical range of walls and the slab surfaces they stand on or run up
// to. Heights are absolute (level elevation plus offsets); a level that does
// not exist counts as elevation 0. Pure functions, safe on any thread.

#include "engine/Math/Vector.h"

#include <optional>
#include <string_view>
#include <utility>

namespace zorva {

struct BIMElement;
struct ZorvaDocument;

namespace BIMConstraints {

// The element named by an element's prop (a decimal id, "#" and blanks
// around it ignored); none when missing, not a number, the element itself,
// or no element of the document.
std::optional<BIMElement> attached(const BIMElement& e, std::string_view key, const ZorvaDocument& doc);
// A slab's top and underside above a plan point; none for other elements.
std::optional<double> slabTop(const BIMElement& e, Vec2 p, const ZorvaDocument& doc);
std::optional<double> slabBottom(const BIMElement& e, Vec2 p, const ZorvaDocument& doc);
// The bottom and top of a wall: its level and base offset, its top level,
// and the slabs named by "attachBaseTo" and "attachTopTo"; (0, 0) for other
// elements.
std::pair<double, double> wallRange(const BIMElement& e, const ZorvaDocument& doc);
// The plan cut height above a level: CUTPLANE when its whole text is a
// finite number, else 1200 mm in drawing units.
double cutHeight(const ZorvaDocument& doc);

}  // namespace BIMConstraints
}  // namespace zorva
