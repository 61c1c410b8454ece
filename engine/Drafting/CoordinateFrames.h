#pragma once
// The frames in which typed plan coordinates are read: the drawing's current
// user coordinate frame, its shared survey coordinates, and the record that
// bundles them with the drawing unit for the input parser. Plain values.

#include "engine/Math/Vector.h"
#include "engine/Model/ProjectInfo.h"

namespace zorva {

struct ZorvaDocument;

// A user coordinate frame in plan.
struct UCSFrame {
    Vec2 origin;       // world plan coordinates, drawing units
    double angle = 0;  // radians, counter-clockwise from world x

    static const UCSFrame world;

    // The document's current frame, from UCSORG ("x,y") and UCSANG (degrees);
    // what is absent or malformed counts as the world frame's value.
    static UCSFrame current(const ZorvaDocument& doc);

    friend bool operator==(const UCSFrame&, const UCSFrame&) = default;
};

inline constexpr UCSFrame UCSFrame::world{};

// The relation between drawing coordinates and shared survey coordinates.
struct SharedCoordinates {
    Vec2 basePoint;         // the drawing point that carries the survey values
    double easting = 0;
    double northing = 0;
    double northAngle = 0;  // degrees, counter-clockwise
    double elevation = 0;

    // From PBPOINT, EASTING0, NORTHING0, PBELEVATION and the project's north
    // angle; missing or unreadable values count as 0.
    static SharedCoordinates current(const ZorvaDocument& doc);

    friend bool operator==(const SharedCoordinates&, const SharedCoordinates&) = default;
};

// How typed coordinates are read: drawing unit, current frame, survey frame.
struct ParseContext {
    Units units = Units::millimeters;
    UCSFrame ucs;
    SharedCoordinates shared;

    friend bool operator==(const ParseContext&, const ParseContext&) = default;
};

}  // namespace zorva
