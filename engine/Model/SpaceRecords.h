#pragma once
// Payloads of rooms, curtain walls and placed components.

#include "engine/Math/Hash.h"
#include "engine/Math/Indirect.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct SolidGeom;

// ---- rooms -------------------------------------------------------------------

struct SpaceGeom {
    std::vector<Vec2> boundary;  // closed implicitly; the first vertex is not repeated
    std::string name;
    std::string number;
    double height = 0;

    friend bool operator==(const SpaceGeom&, const SpaceGeom&) = default;
};

void hashAppend(Hasher& h, const SpaceGeom& v);
boost::json::value toJson(const SpaceGeom& v);
void fromJson(const boost::json::value& j, SpaceGeom& v);

// ---- curtain walls -----------------------------------------------------------

// A glazed wall from start to end divided by mullions, either on a regular
// grid of spacings gridU (along) and gridV (up) or on explicit lines.
struct CurtainWallGeom {
    Vec2 start;
    Vec2 end;
    double height = 0;
    double baseOffset = 0;
    double gridU = 0;        // spacing of the regular vertical lines
    double gridV = 0;        // spacing of the regular horizontal lines
    double mullionSize = 0;  // mullion width in the plane of the wall
    std::optional<std::vector<double>> uLines;  // distances from start; present (even empty) replaces gridU
    std::optional<std::vector<double>> vLines;  // heights above the base; replaces gridV
    // Panel kind per cell, keyed "column,row" counted from 0 from start and
    // from the base ("2,0"); a cell without an entry is glass.
    std::map<std::string, std::string> panels;
    std::optional<std::string> mullionProfile;  // absent: "rect"
    std::optional<std::string> borderProfile;   // absent: mullionProfile
    std::optional<double> mullionDepth;         // absent: 1.5·max(mullionSize, 0.001)

    // A wall longer than this many grid spacings stops adding regular lines,
    // so a stored spacing of 1e-6 cannot hang the program or exhaust memory.
    static constexpr std::size_t kMaxGridLines = 10000;

    double length() const { return start.distance(end); }
    // Interior vertical grid lines as distances from start, ascending.
    std::vector<double> uPositions() const;
    // Interior horizontal grid lines as heights above the base, ascending.
    std::vector<double> vPositions() const;

    friend bool operator==(const CurtainWallGeom&, const CurtainWallGeom&) = default;
};

void hashAppend(Hasher& h, const CurtainWallGeom& v);
boost::json::value toJson(const CurtainWallGeom& v);
void fromJson(const boost::json::value& j, CurtainWallGeom& v);

// ---- components --------------------------------------------------------------

// A placed object in its own coordinates: origin at position, turned by
// rotation (radians), size along its own x, y and up.
struct ComponentGeom {
    std::string category;
    Vec2 position;
    double rotation = 0;
    Vec3 size;
    double baseOffset = 0;
    std::optional<std::string> block;             // a block of the document giving the shape
    std::optional<std::string> family;            // a family generating the shape
    std::optional<std::vector<Vec2>> path;        // run path, own coordinates
    std::optional<std::vector<double>> pathZ;     // one height per path vertex
    std::optional<Indirect<SolidGeom>> mesh;      // explicit solid, own coordinates; wins when present

    // path carried into plan coordinates; empty without a path.
    std::vector<Vec2> worldPath() const;
    // pathZ at vertex i, 0 outside it.
    double pathHeight(std::int64_t vertex) const;

    // Defaulted where SolidGeom is complete.
    friend bool operator==(const ComponentGeom&, const ComponentGeom&);
};

void hashAppend(Hasher& h, const ComponentGeom& v);
boost::json::value toJson(const ComponentGeom& v);
void fromJson(const boost::json::value& j, ComponentGeom& v);

}  // namespace zorva
