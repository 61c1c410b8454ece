#pragma once
// Slab, column and beam payloads of building elements. Lengths are drawing
// units; slab slope is in degrees, directions and rotations in radians.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

// A treatment (upstand, fascia) along one boundary segment of a slab.
struct SlabEdge {
    // Segment from boundary point `edge` to the next, taken modulo the point
    // count; negative means every segment.
    std::int64_t edge = 0;
    std::string kind;  // "fascia" is told apart; anything else is an upstand
    double width = 0;
    double height = 0;
    std::optional<std::string> material;

    friend bool operator==(const SlabEdge&, const SlabEdge&) = default;
};

struct SlabGeom {
    std::vector<Vec2> boundary;  // closed implicitly
    std::vector<std::vector<Vec2>> holes;
    double thickness = 0;  // the slab hangs this far below its top
    double topOffset = 0;  // top above the level (at the slope origin when sloped)
    double slope = 0;      // degrees; |slope| <= 1e-9 is flat
    double slopeDirection = 0;         // radians; the top rises this way
    std::optional<Vec2> slopeOrigin;   // absent: the first boundary point
    // Absent and empty both mean no treatments, but they are different values.
    std::optional<std::vector<SlabEdge>> edges;

    friend bool operator==(const SlabGeom&, const SlabGeom&) = default;

    bool isSloped() const;
    // Height of the top at plan point p, relative to the level.
    double topHeight(Vec2 p) const;
};

struct ColumnGeom {
    Vec2 position;
    double width = 0;  // diameter when round
    double depth = 0;
    double height = 0;
    double rotation = 0;  // radians about position
    bool round = false;
    double baseOffset = 0;
    std::optional<std::string> profile;  // structural section name

    friend bool operator==(const ColumnGeom&, const ColumnGeom&) = default;
};

struct BeamGeom {
    Vec2 start;
    Vec2 end;
    double width = 0;
    double depth = 0;      // hangs this far below its top
    double topOffset = 0;  // top above the level, at start
    std::optional<std::string> profile;
    std::optional<double> endTopOffset;  // top at end; absent for a level beam

    friend bool operator==(const BeamGeom&, const BeamGeom&) = default;

    double endTop() const { return endTopOffset.value_or(topOffset); }
    bool isSloped() const;
};

void hashAppend(Hasher& h, const SlabEdge& v);
void hashAppend(Hasher& h, const SlabGeom& v);
void hashAppend(Hasher& h, const ColumnGeom& v);
void hashAppend(Hasher& h, const BeamGeom& v);

boost::json::value toJson(const SlabEdge& v);
boost::json::value toJson(const SlabGeom& v);
boost::json::value toJson(const ColumnGeom& v);
boost::json::value toJson(const BeamGeom& v);
void fromJson(const boost::json::value& j, SlabEdge& v);
void fromJson(const boost::json::value& j, SlabGeom& v);
void fromJson(const boost::json::value& j, ColumnGeom& v);
void fromJson(const boost::json::value& j, BeamGeom& v);

}  // namespace zorva
