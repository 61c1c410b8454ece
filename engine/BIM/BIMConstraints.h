#pragma once
// The vertical range of walls and the other vertical elements, the slab
// surfaces they stand on or run up to, the plan cut, the levels on whose
// plans an element shows, and the stair rules. Heights are absolute (level
// elevation plus offsets) in drawing units; a level that does not exist
// counts as elevation 0. Pure functions, safe on any thread; only `sync`
// changes the document it is given.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct BIMElement;
struct StairGeom;
struct ZorvaDocument;
enum class Units;

namespace BIMConstraints {

// The elevation of an element's level (0 when it does not exist), plus a
// wall's base offset.
double wallNominalBase(const BIMElement& e, const ZorvaDocument& doc);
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
double wallHeight(const BIMElement& e, const ZorvaDocument& doc);
// The bottom and top of a wall, column, curtain wall or stair; none for
// other kinds.
std::optional<std::pair<double, double>> zRange(const BIMElement& e, const ZorvaDocument& doc);
// The plan cut height above a level: CUTPLANE when its whole text is a
// plain decimal number (TextValues::decimal), else 1200 mm in drawing units.
double cutHeight(const ZorvaDocument& doc);
// The levels other than its own, in stored order, on whose plans a vertical
// element also shows: those whose cut plane it passes through (strictly), or
// for a stair the level it arrives at.
std::vector<std::int64_t> extraLevels(const BIMElement& e, const ZorvaDocument& doc);

// Finds the host wall of an opening by id; null when there is none.
using HostLookup = std::function<const BIMElement*(std::int64_t)>;
// Whether an element shows on a level's plan: its own level; a wall, column,
// curtain wall or stair also on its extra levels; grid lines on every level;
// an opening of a wall from a lower level where the cut passes through the
// opening. Hosts are looked up in `hosts` when given (a host it does not
// know is none), else in the document.
bool shown(const BIMElement& e, std::int64_t level, const ZorvaDocument& doc, const HostLookup& hosts = {});

// Rewrites the height of walls and the rise of stairs that are bound to an
// existing top level, where it differs; the count of those rewritten. A top
// level at or below the base is left alone.
int sync(ZorvaDocument& doc);

// The comfort and safety rules a stair fails, one message each in the
// order of the checks; limits and printed values in millimetres whatever
// the drawing unit. Empty when it passes.
std::vector<std::string> stairIssues(const StairGeom& stair, Units units);

}  // namespace BIMConstraints
}  // namespace zorva
