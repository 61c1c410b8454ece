#pragma once
// The structural grid line payload of a building element: straight, arched by
// a bulge, or bent into straight segments, with the ends that carry its head.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct GridLineGeom {
    Vec2 start;
    Vec2 end;
    std::string label;  // shown in the heads; may be empty
    double bulge = 0;   // 0 straight; else tan(included angle / 4); ignored while bent
    // Inner vertices relative to the line, so they follow its ends: (u, v)
    // stands for start + u·L·d + v·L·n, with L the length start→end, d its
    // unit direction and n = (−d.y, d.x).
    std::vector<Vec2> bends;
    // "start", "end", "both" or "none" in any letter case; absent and any
    // other text mean "start".
    std::optional<std::string> heads;

    struct HeadEnds {
        bool start = false;
        bool end = false;
        friend bool operator==(const HeadEnds&, const HeadEnds&) = default;
    };

    // The line through the given plan points, their inner points becoming
    // bends; absent for fewer than two points or ends 1e-9 or less apart.
    static std::optional<GridLineGeom> through(const std::vector<Vec2>& points, std::string label);

    // start, the bends in plan coordinates, end; the bends are dropped when
    // the ends coincide.
    std::vector<Vec2> vertices() const;
    // The polyline to draw: the vertices when bent, the arc in steps of at
    // most 3.75 degrees (never fewer than eight) when arched, else the ends.
    std::vector<Vec2> points() const;
    bool isStraight() const;
    HeadEnds headEnds() const;

    friend bool operator==(const GridLineGeom&, const GridLineGeom&) = default;
};

void hashAppend(Hasher& h, const GridLineGeom& v);
boost::json::value toJson(const GridLineGeom& v);
void fromJson(const boost::json::value& j, GridLineGeom& v);

}  // namespace zorva
