#pragma once
// Curtain-wall members: the plan sections of the named mullion profiles,
// their placement along a curtain wall, the blade heights of louvred panels,
// and the corner posts where two free-standing curtain walls meet.
//
// A section is a closed polygon in a local frame: x along the curtain wall,
// y across it, positive to the left of the direction from start to end; the
// origin is the member's centre line.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva {

struct CurtainWallGeom;
struct ZorvaDocument;

namespace CurtainMullion {

// The canonical profile names and the panel kinds, in their order.
extern const std::vector<std::string> types;
extern const std::vector<std::string> panelTypes;

// "rect", "round", "fin", "capped" or "tee" for a name in any letter case
// (with its synonyms); "rect" for anything else and for no name.
std::string normalized(const std::optional<std::string>& name);
// The section of a profile of that width and depth (each at least 0.001).
std::vector<Vec2> section(const std::optional<std::string>& name, double width, double depth);
// The mullion at station x in plan; the border ones shifted to stay inside
// the wall's ends. Empty for a curtain wall of length 1e-9 or less.
std::vector<Vec2> planSection(const CurtainWallGeom& g, double x, bool border);
// Blade heights of a louvred panel from z0 to z1; more than
// MeshLimits::loopCap of them means the panel is out of bounds.
std::vector<double> louvreBlades(double z0, double z1, double pitch);

}  // namespace CurtainMullion

namespace CurtainCorners {

struct End {
    bool joined = false;
    std::optional<std::vector<Vec2>> post;  // the corner post this end draws
    friend bool operator==(const End&, const End&) = default;
};

struct Ends {
    End start;
    End end;
    friend bool operator==(const Ends&, const Ends&) = default;
};

// The end mullion of the border profile centred on the wall's start or end.
std::vector<Vec2> centredSection(const CurtainWallGeom& g, bool atStart);
// The corners of the document's free-standing curtain walls, by element id.
std::unordered_map<std::int64_t, Ends> compute(const ZorvaDocument& doc);

}  // namespace CurtainCorners
}  // namespace zorva
