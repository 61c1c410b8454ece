#pragma once
// The wall payload of a building element: a wall standing on a plan reference
// line, straight or arched, with its mouldings and reveals, an optional top
// constraint and the shape modifiers that make it non-prismatic.
// Lengths are drawing units; slant is in degrees.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

// Where the wall body lies relative to its reference line (looking from start
// to end): on it, to its right (the line is the left face) or to its left.
enum class WallJustification { center, left, right };

template <>
struct EnumTable<WallJustification> {
    static constexpr std::pair<WallJustification, std::string_view> entries[] = {
        {WallJustification::center, "center"},
        {WallJustification::left, "left"},
        {WallJustification::right, "right"},
    };
};

// One moulding (cornice, skirting, cove...) or reveal running along a wall face.
struct WallSweep {
    std::string profile;  // section name; see outline()
    double depth = 0;     // out from the face (into it, for a reveal)
    double height = 0;
    double elevation = 0;  // bottom of the section above the wall's base
    double side = 0;       // only the sign counts: >= 0 one face, < 0 the other
    std::optional<std::string> material;
    std::optional<bool> reveal;  // absent counts as false

    friend bool operator==(const WallSweep&, const WallSweep&) = default;

    bool isReveal() const { return reveal.value_or(false); }

    // The closed cross-section without its first point repeated, in the local
    // plane of the sweep: x runs out from the face, y is the height z above
    // the sweep's bottom. Knows "cornice", "skirting", "baseboard" and "cove"
    // in any letter case; every other name gives the rectangle. Sizes are
    // floored at 1e-6 so a degenerate sweep still has an area.
    std::vector<Vec2> outline() const;
};

struct WallGeom {
    Vec2 start;
    Vec2 end;
    double thickness = 0;   // full thickness (at the base, when tapered)
    double height = 0;      // top above the base when no top constraint applies
    double baseOffset = 0;  // base above the element's level elevation
    WallJustification justification = WallJustification::center;
    double bulge = 0;  // 0 straight; else tan(included angle / 4), as polyline bulges
    std::optional<std::string> wallType;
    std::vector<WallSweep> sweeps;
    std::optional<std::int64_t> topLevel;  // level id the top is attached to
    double topOffset = 0;                  // top above topLevel; meaningful only with topLevel
    // Elevation outline replacing the rectangle: x along the wall from start,
    // y above the base.
    std::optional<std::vector<Vec2>> profile;
    std::optional<double> slant;  // degrees; positive leans towards the left side
    std::optional<double> topThickness;

    friend bool operator==(const WallGeom&, const WallGeom&) = default;

    // The chord, also for an arched wall.
    double length() const { return start.distance(end); }
    // Unit chord direction; zero when the wall is shorter than 1e-9.
    Vec2 direction() const;
    // Signed distance of the centreline along the chord's left normal.
    double centerOffset() const;
    Vec2 centerStart() const;
    Vec2 centerEnd() const;
    bool isSlantedOrTapered() const;
};

void hashAppend(Hasher& h, const WallSweep& v);
void hashAppend(Hasher& h, const WallGeom& v);

boost::json::value toJson(const WallSweep& v);
boost::json::value toJson(const WallGeom& v);
void fromJson(const boost::json::value& j, WallSweep& v);
void fromJson(const boost::json::value& j, WallGeom& v);

}  // namespace zorva
