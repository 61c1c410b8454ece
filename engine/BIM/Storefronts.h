#pragma once
// Storefronts and closed rings of walls: the layout of a storefront curtain
// wall over a straight run, rings of joined walls around a polygon, and the
// corners of regular polygons. Lengths in millimetres; `make` and
// `regularPolygon` only compute, `WallLoops::create` adds to the document.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct CurtainWallGeom;
struct WallGeom;
struct ZorvaDocument;

namespace Storefronts {

// More bays than this are refused (the run against the bay width would ask
// for millions of mullions).
inline constexpr double kMaxBays = 10000;

// A curtain wall from start to end divided into equal bays as near the wished
// width as a whole count allows (halves round up), mullions 50 wide and 150
// deep with capped profiles (a partition: 40, 60, rectangular), a transom at
// `transom` above the base when it clears two mullion widths at both ends,
// and door panels ("door" or "doubledoor") in the bottom row of the bays
// named by `doorBays` (0 the first from the start; a negative index the
// middle bay; past the last, the last). None when the run, the height or the
// bay is not longer than 1e-6, or the bays would exceed kMaxBays.
std::optional<CurtainWallGeom> make(Vec2 start, Vec2 end, double height, double bay, std::optional<double> transom,
                                    const std::vector<std::int64_t>& doorBays, bool doubleDoor, bool partition);

}  // namespace Storefronts

namespace WallLoops {

// More polygon sides than this are refused.
inline constexpr std::int64_t kMaxSides = 1000;

// A ring of straight walls around the polygon, counter-clockwise, copied from
// the template (bulge 0) on layer "A-WALL", on `level` (else the current
// level) in `material` (else "Plaster"), each joined to its neighbours by
// "joinStart" (the previous wall) and "joinEnd" (the next). Repeated corners
// and a closing repeat are dropped first. The ids in ring order; empty, with
// the document unchanged, for fewer than 3 corners or a polygon without a
// finite area.
std::vector<std::int64_t> create(const std::vector<Vec2>& corners, const WallGeom& templateWall,
                                 std::optional<std::int64_t> level, const std::optional<std::string>& material,
                                 ZorvaDocument& doc);

// The corners of a regular polygon, counter-clockwise, the first at angle
// `rotation`: on the circle (inscribed), or with the middle of the edges on it
// (circumscribed; then the middle of the first edge lies at `rotation`).
// Empty for fewer than 3 or more than kMaxSides sides, a radius not above 0,
// or values (given or computed) that are not finite.
std::vector<Vec2> regularPolygon(Vec2 center, std::int64_t sides, double radius, bool inscribed, double rotation);

}  // namespace WallLoops
}  // namespace zorva
