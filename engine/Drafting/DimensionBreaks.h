#pragma once
// Breaks of a dimension kept where other objects cross it.
//
// A dimension carrying "dimbreak" is maintained: "manual" (any case) freezes
// its breaks, "*" or "auto" (any case) lets every line-like object of the
// drawing on a shown, thawed layer break it, and any other text is a list of
// entity ids ("12,15", "#12, #15"; unreadable pieces skipped) that break it
// whatever their kind or layer. "dimbreakSize" (a number above 0) is the full
// gap width; otherwise the style's arrow size × 1.5 × its scale. The breaks
// live in the dimension's points (DimensionGaps.h), so they follow copies,
// undo and files; jogs are never touched. Nothing here throws.

#include "engine/Math/Vector.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zorva {

struct DimensionGeom;
struct DimStyle;
struct Entity;
struct Geometry;
struct ZorvaDocument;

namespace DimBreaks {

inline constexpr std::string_view prop = "dimbreak";
inline constexpr std::string_view sizeProp = "dimbreakSize";

double size(const Entity& entity, const ZorvaDocument& doc);
double defaultSize(const DimStyle& style);
// Where the dimension's drawn lines (without breaks and jogs) cross the
// geometries, in the order found; points closer than 1 % of the scaled arrow
// size in both coordinates count once.
std::vector<Vec2> crossings(const DimensionGeom& dimension, const DimStyle& style, const std::vector<Geometry>& with,
                            const ZorvaDocument* doc);
// The dimension with its breaks recomputed; none when nothing changes, the
// entity is no dimension, has no "dimbreak" or is marked manual.
std::optional<Geometry> recompute(const Entity& entity, const ZorvaDocument& doc);
// One pass in document order; later dimensions see earlier ones' new breaks.
bool updateAll(ZorvaDocument& doc);
// Ends the maintenance: drops both props and every break (jogs stay).
void remove(Entity& entity);
// One more break centred between the two points, radius half their distance.
DimensionGeom addManual(const DimensionGeom& dimension, Vec2 from, Vec2 to, const DimStyle& style);

}  // namespace DimBreaks
}  // namespace zorva
