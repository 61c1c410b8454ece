#pragma once
// Shafts: vertical openings through floors and roofs (ducts, lift shafts,
// stair voids). A shaft is no building element but a closed drawing outline
// on layer "A-SHAFT" whose props mark it ("shaft" = "1") and say what it
// cuts: the slab or roof "shaftHost" names, else every slab and roof whose
// level lies from "shaftBase" to "shaftTop" (1e-6 margins; an unreadable
// or unknown level is no limit). Skylights hosted by a slab or roof cut it
// as well. Holes are clockwise loops.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

struct BIMElement;
struct Entity;
struct ZorvaDocument;

// One shaft outline as read once per geometry context.
struct ShaftLoop {
    std::vector<Vec2> loop;  // clockwise
    std::optional<std::int64_t> host;
    std::optional<std::int64_t> base, top;
    BBox2 box;  // of the loop
};

namespace Shafts {

// Adds the shaft outline (and the "A-SHAFT" layer when the drawing has none)
// and returns its id.
std::int64_t add(const std::vector<Vec2>& outline, std::optional<std::int64_t> base, std::optional<std::int64_t> top,
                 std::optional<std::int64_t> host, ZorvaDocument& doc);
bool isShaft(const Entity& e);
// The outline as a clockwise loop; none for no shaft, open or degenerate geometry.
std::optional<std::vector<Vec2>> loop(const Entity& e);
// Every usable shaft of the drawing, in entity order.
std::vector<ShaftLoop> collect(const ZorvaDocument& doc);
// The outlines of the skylight components that name a host, in element
// order (as drawn, not turned).
std::vector<ShaftLoop> skylights(const ZorvaDocument& doc);
// The holes cut into a slab or roof: its shafts, then its skylights. Only
// loops whose box meets `near` (the element's outline box) are given: a
// shaft elsewhere on the level cuts nothing there, and bridging to it
// would cost time and make false faces.
inline constexpr BBox2 kEverywhere{{-kInfinity, -kInfinity}, {kInfinity, kInfinity}};
std::vector<std::vector<Vec2>> holes(const BIMElement& e, const ZorvaDocument& doc);
std::vector<std::vector<Vec2>> holes(const BIMElement& e, const ZorvaDocument& doc, const std::vector<ShaftLoop>& shafts,
                                     const std::vector<ShaftLoop>& skylights, const BBox2& near = kEverywhere);
// The plan cross: the two diagonals of the outline's box, clipped to it.
std::vector<std::pair<Vec2, Vec2>> cross(const Entity& e);

}  // namespace Shafts
}  // namespace zorva
