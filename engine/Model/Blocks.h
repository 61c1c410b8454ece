#pragma once
// Block definitions: a named group of drafting entities defined once and
// placed any number of times by insert entities. An insert maps a block point
// p to its transform applied to p - basePoint, so the base point lands on the
// insert's position and the block scales and turns about it.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <boost/json/fwd.hpp>

#include <string>
#include <vector>

namespace zorva {

// Nothing checks that `name` matches the key the document stores the block
// under, that entity ids are unique, or that inserted blocks exist.
struct Block {
    std::string name;
    Vec2 basePoint;                // in the block's own coordinates
    std::vector<Entity> entities;  // block coordinates, drawing order; may insert other blocks
    std::string description;

    friend bool operator==(const Block&, const Block&) = default;
};

void hashAppend(Hasher& h, const Block& v);

// All four keys required; "entities" is written even when empty.
boost::json::value toJson(const Block& v);
void fromJson(const boost::json::value& j, Block& v);

}  // namespace zorva
