#pragma once
// Model groups: a set of building elements defined once and placed many times.
//
// A group's definition holds copies of its members in group-local
// coordinates (ids 0; an opening hosted by another member refers to it as
// -(position + 1)). A placed instance is a set of ordinary elements carrying
// five props: the group name, the instance number, and the instance's
// insertion point and rotation. There is no table of instances; membership
// lives in those props alone.
//
// None of the operations prints or throws: an empty outcome (0, an empty list)
// means nothing was changed. The calling command records the undo step.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"

#include <boost/json/fwd.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct ModelGroup {
    std::string name;                // lookups ignore case
    std::vector<BIMElement> elements;  // the definition, group-local

    friend bool operator==(const ModelGroup&, const ModelGroup&) = default;
};

void hashAppend(Hasher& h, const ModelGroup& v);
// "name" required ("elements" defaults to empty); null counts as missing.
boost::json::value toJson(const ModelGroup& v);
void fromJson(const boost::json::value& j, ModelGroup& v);

struct GroupPlacement {
    Vec2 origin;
    double rotation = 0;  // radians, counter-clockwise

    friend bool operator==(const GroupPlacement&, const GroupPlacement&) = default;
};

namespace ModelGroups {

inline constexpr std::string_view groupKey = "group";
inline constexpr std::string_view instanceKey = "groupInstance";
inline constexpr std::string_view xKey = "groupX";
inline constexpr std::string_view yKey = "groupY";
inline constexpr std::string_view rotationKey = "groupRot";
inline constexpr std::array<std::string_view, 5> keys = {groupKey, instanceKey, xKey, yKey, rotationKey};

// The members in group-local coordinates about origin and rotation; pure.
std::vector<BIMElement> definition(const std::vector<BIMElement>& members, Vec2 origin, double rotation);
// Makes (or redefines, ignoring case) the group from the chosen elements and
// the openings their walls host; they become instance 1. Returns the member
// count, 0 when nothing was made.
std::int64_t create(std::string_view name, const std::vector<std::int64_t>& ids, Vec2 origin, ZorvaDocument& doc);
// Instance number to its element ids in element-list order.
std::map<std::int64_t, std::vector<std::int64_t>> instances(std::string_view name, const ZorvaDocument& doc);
// Places a new instance; the new ids in definition order (empty for an
// unknown group or an empty definition).
std::vector<std::int64_t> place(std::string_view name, Vec2 at, double rotation, std::optional<std::int64_t> level,
                                std::optional<std::int64_t> instance, ZorvaDocument& doc);
// Insertion point and rotation from the element's props; 0 where unreadable.
GroupPlacement placement(const BIMElement& element);
// Redefines the group from the instance holding the element and rebuilds
// every other instance; the number rebuilt.
std::int64_t update(std::int64_t fromInstanceOf, ZorvaDocument& doc);
// Releases the instance's elements from the group; the number released.
std::int64_t ungroup(std::int64_t instanceOf, ZorvaDocument& doc);

}  // namespace ModelGroups
}  // namespace zorva
