#pragma once
// The building element: the attributes every element shares, and its
// geometry, one of twelve kinds each carrying its payload record.
//
// In JSON the geometry is one object: the kind's tag under "type" with the
// payload's own keys beside it, e.g.
//   {"type":"column","position":{"x":0,"y":0},"width":300,...}
// The tag is the case name, except that an opening is tagged by its kind
// ("door", "window", "opening") and a grid line by "grid".

#include "engine/Math/Hash.h"
#include "engine/Model/GridLineRecords.h"
#include "engine/Model/OpeningRecords.h"
#include "engine/Model/RoofRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/SpaceRecords.h"
#include "engine/Model/StairRecords.h"
#include "engine/Model/WallRecords.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zorva {

struct BIMGeometry {
    // In the order of the variant's alternatives: Case(value.index()).
    enum class Case { wall, slab, column, beam, opening, roof, stair, railing, space, curtainWall, component, gridLine };

    using Value = std::variant<WallGeom, SlabGeom, ColumnGeom, BeamGeom, OpeningGeom, RoofGeom, StairGeom, RailingGeom,
                               SpaceGeom, CurtainWallGeom, ComponentGeom, GridLineGeom>;

    Value value;

    BIMGeometry() = default;
    template <class Payload>
        requires std::is_constructible_v<Value, Payload&&>
    BIMGeometry(Payload&& payload) : value(std::forward<Payload>(payload)) {}

    Case kind() const { return static_cast<Case>(value.index()); }
    // The JSON tag of the kind ("wall", "door", "grid"...).
    std::string typeName() const;

    friend bool operator==(const BIMGeometry&, const BIMGeometry&) = default;
};

struct BIMElement {
    std::int64_t id = 0;     // shared id space with entities; handed out by the document
    std::int64_t level = 0;  // level id; payload offsets are measured from its elevation
    std::string name;
    std::string layer;
    std::optional<std::string> material;
    BIMGeometry geometry;
    std::map<std::string, std::string> props;  // attributes without a field of their own

    std::string typeName() const { return geometry.typeName(); }

    friend bool operator==(const BIMElement&, const BIMElement&) = default;
};

void hashAppend(Hasher& h, const BIMGeometry& v);
void hashAppend(Hasher& h, const BIMElement& v);

boost::json::value toJson(const BIMGeometry& v);
boost::json::value toJson(const BIMElement& v);
// An unknown "type" fails with "Unknown element <tag>" at the "type" key.
void fromJson(const boost::json::value& j, BIMGeometry& v);
void fromJson(const boost::json::value& j, BIMElement& v);

}  // namespace zorva
