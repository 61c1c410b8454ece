#pragma once
// Work planes and survey coordinates.
//
// A reference plane is an ordinary line entity tagged with its name in the
// prop "refplane" on the layer "Reference Planes": saved, copied, undone and
// drawn like any line, and usable as the current user frame.
//
// Shared coordinates relate drawing coordinates to survey coordinates (the
// value lives in CoordinateFrames.h): a drawing point, the project base
// point, carries an easting, a northing and an elevation, and true north is
// turned `northAngle` degrees counter-clockwise from the drawing's y axis.

#include "engine/Drafting/CoordinateFrames.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ReferencePlane {
    std::string name;
    std::int64_t id = 0;
    Vec2 a;  // first point; the origin of its work plane
    Vec2 b;  // second point; the work plane's x axis points from a to b

    friend bool operator==(const ReferencePlane&, const ReferencePlane&) = default;
};

namespace ReferencePlanes {

inline constexpr std::string_view prop = "refplane";
inline constexpr std::string_view layer = "Reference Planes";

// Every tagged line, in entity order; tagged entities of other kinds are not planes.
std::vector<ReferencePlane> all(const ZorvaDocument& doc);
// The first plane of that name, letter case ignored.
std::optional<ReferencePlane> find(std::string_view name, const ZorvaDocument& doc);
// "Ref Plane N" for the smallest N not taken, so gaps are filled first.
std::string nextName(const ZorvaDocument& doc);
// A new plane entity (id 0, colour by layer), not yet added to any document;
// nothing when the points are 1e-9 or less apart.
std::optional<Entity> make(std::string name, Vec2 a, Vec2 b);
// Adds the dashed green "Reference Planes" layer unless a layer of that name
// (any letter case) exists; an existing layer is left as it is.
void ensureLayer(ZorvaDocument& doc);
// The frame with origin a and x axis towards b.
std::optional<UCSFrame> frame(std::string_view name, const ZorvaDocument& doc);

}  // namespace ReferencePlanes

namespace SharedCoordinateOps {

// Writes PBPOINT, EASTING0, NORTHING0 and PBELEVATION (8 decimals) and the
// project's north angle.
void apply(const SharedCoordinates& shared, ZorvaDocument& doc);

// No base point offset, no easting or northing and no north rotation; the
// elevation does not count.
bool isIdentity(const SharedCoordinates& shared);

Vec2 toShared(const SharedCoordinates& shared, Vec2 drawing);
Vec2 fromShared(const SharedCoordinates& shared, Vec2 survey);
// The drawing point whose shared coordinates are (0, 0).
Vec2 surveyPoint(const SharedCoordinates& shared);
// Unit vector of true north in drawing coordinates.
Vec2 trueNorth(const SharedCoordinates& shared);
// Degrees clockwise from true north, in [0, 360).
double bearing(const SharedCoordinates& shared, Vec2 direction);

// The plan view's rotation (radians) when PLANORIENT asks for true north
// (its text begins with "t", any case); 0 otherwise.
double viewRotation(const ZorvaDocument& doc);

}  // namespace SharedCoordinateOps

}  // namespace zorva
