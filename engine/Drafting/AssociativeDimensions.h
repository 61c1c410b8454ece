#pragma once
// Dimensions and leaders that stay attached to the objects they measure.
//
// A dimension's "dimAssoc" prop maps point slots to (entity id, key):
// "0=12:1;1=15:f0.25" ties point 0 to key point 1 of entity 12 and point 1 to
// a quarter of the way along entity 15. Keys: a decimal key-point index, "c"
// (centre), "r<angle>" (on a circle at that angle), "f<fraction>" (along the
// curve) and "i<id>" (crossing of two lines). A leader's "leaderAssoc" prop
// ("40:f0.5") ties its arrow point the same way. After every edit `updateAll`
// moves the points; a reference that no longer resolves is dropped and its
// point stays. Nothing here throws.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Entity;
struct Geometry;
struct ZorvaDocument;

namespace DimAssociation {

inline constexpr std::string_view prop = "dimAssoc";

using Ref = std::pair<std::int64_t, std::string>;
using RefMap = std::map<std::int64_t, Ref>;

std::vector<std::pair<std::string, Vec2>> keyPoints(const Geometry& geometry);
std::optional<Vec2> point(const Geometry& geometry, std::string_view key);
std::optional<std::string> fractionKey(const Geometry& geometry, Vec2 near);
RefMap parse(const std::optional<std::string>& text);
std::optional<std::string> text(const RefMap& refs);
std::optional<Vec2> resolve(const Ref& ref, const ZorvaDocument& doc);
std::optional<Ref> findRef(Vec2 p, const ZorvaDocument& doc, double tol, const std::set<std::int64_t>& exclude);
std::optional<std::int64_t> circleAt(Vec2 p, const ZorvaDocument& doc, double tol);
// Ties the dimension's definition points to the objects they lie on; the
// number of tied points (0 and no change for anything but a dimension).
std::int64_t associate(Entity& entity, const ZorvaDocument& doc, double tol);
struct Recomputed;
// The dimension geometry and prop text after following its references;
// none when nothing changes.
std::optional<std::pair<Geometry, std::optional<std::string>>> recompute(const Entity& entity, const ZorvaDocument& doc);
bool updateAll(ZorvaDocument& doc);

}  // namespace DimAssociation

namespace LeaderAssociation {

inline constexpr std::string_view prop = "leaderAssoc";

std::optional<std::optional<Vec2>> resolve(std::string_view text, const ZorvaDocument& doc);
bool associate(Entity& entity, const ZorvaDocument& doc, double tol);
bool updateAll(ZorvaDocument& doc);

}  // namespace LeaderAssociation
}  // namespace zorva
