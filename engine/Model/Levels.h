#pragma once
// Building storeys. Elements, viewports and many analysis records refer to a
// level by `id`, a numbering separate from entity and element ids. Lengths are
// model units (millimetres).

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zorva {

struct Level {
    std::int64_t id = 0;
    std::string name;
    double elevation = 0;  // datum above the project zero
    double height = 0;     // floor to floor
    // Plan ends of the datum line drawn in elevations and sections; the line
    // spans the whole model unless both are present and distinct.
    std::optional<Vec2> extentStart;
    std::optional<Vec2> extentEnd;
    // Ends carrying a level head: "start", "end", "both" or "none", any
    // letter case; absent reads as "end". See headEnds().
    std::optional<std::string> heads;
    // Above `elevation`; decides which walls bound rooms. Absent is off.
    std::optional<double> computationHeight;

    struct HeadEnds {
        bool start = false;
        bool end = true;
        friend bool operator==(const HeadEnds&, const HeadEnds&) = default;
    };

    // Both extents present and more than 1e-9 apart.
    bool hasExtents() const;
    // Unknown texts show the end head only, like an absent `heads`.
    HeadEnds headEnds() const;

    friend bool operator==(const Level&, const Level&) = default;
};

void hashAppend(Hasher& h, const Level& v);

// "id", "name", "elevation" and "height" are required; the optional keys are
// written only when present.
boost::json::value toJson(const Level& v);
void fromJson(const boost::json::value& j, Level& v);

}  // namespace zorva
