#pragma once
// Equality dimension chains: three or more objects kept equally spaced along
// a direction, one "EQ" dimension per neighbouring pair.
//
// Every dimension of a chain carries "eqGroup" (the group number), "eqRefs"
// (the objects' ids in chain order, "4,7,9"), "eqDir" (the direction angle,
// radians) and "eqShow" ("EQ" or "value"), and is associated to its two
// objects ("dimAssoc"), so it follows them. After every edit the interior
// objects are spaced again between the first and the last; a chain whose id
// list is short or names a missing object is dissolved into plain associative
// dimensions. An object stands in the chain by its reference point: a line's
// midpoint, an arc's, circle's or ellipse's centre, a polyline's first
// vertex, a point, text or insert's position. Nothing here throws.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace EqualityDimensions {

inline constexpr std::string_view groupProp = "eqGroup";
inline constexpr std::string_view refsProp = "eqRefs";
inline constexpr std::string_view dirProp = "eqDir";
inline constexpr std::string_view showProp = "eqShow";

std::optional<std::string> refKey(const Geometry& geometry);
std::optional<Vec2> refPoint(const Geometry& geometry);
// Group number to entity indices in document order.
std::map<std::int64_t, std::vector<std::size_t>> groups(const ZorvaDocument& doc);
// Spaces the interior objects evenly between the first and last along the
// unit direction; true when any moved (by more than 1e-9).
bool respace(const std::vector<std::int64_t>& ids, Vec2 dir, ZorvaDocument& doc);
// The new chain's dimension ids in chain order; empty (and no change) when
// fewer than three objects can take part.
std::vector<std::int64_t> create(const std::vector<std::int64_t>& ids, Vec2 direction, Vec2 location,
                                 ZorvaDocument& doc, const std::optional<std::string>& style = std::nullopt);
// "EQ" shows EQ; any other word shows the measured values.
void setDisplay(std::string_view display, std::int64_t group, ZorvaDocument& doc);
void dissolve(std::int64_t group, ZorvaDocument& doc);
bool updateAll(ZorvaDocument& doc);

}  // namespace EqualityDimensions
}  // namespace zorva
