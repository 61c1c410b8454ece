#pragma once
// The roof payload of a building element: a footprint with a kind, a pitch and
// an eave edge, optionally with a special section, an extruded profile or a
// shape-edited flat top. Lengths are drawing units; pitches are degrees and
// the extrusion direction radians.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

enum class RoofKind { flat, shed, gable, hip };

template <>
struct EnumTable<RoofKind> {
    static constexpr std::pair<RoofKind, std::string_view> entries[] = {
        {RoofKind::flat, "flat"},
        {RoofKind::shed, "shed"},
        {RoofKind::gable, "gable"},
        {RoofKind::hip, "hip"},
    };
};

// A mansard or gambrel section (two pitches with a break line) or a curved
// dome or barrel vault, whose rise is the roof's own pitch (45° is a half
// circle).
struct RoofProfile {
    enum class Form { mansard, gambrel, dome, barrel };

    Form form = Form::mansard;
    double upperPitch = 0;     // degrees, above the break line
    double breakDistance = 0;  // plan distance from the eave to the break line

    friend bool operator==(const RoofProfile&, const RoofProfile&) = default;

    bool isCurved() const { return form == Form::dome || form == Form::barrel; }
};

template <>
struct EnumTable<RoofProfile::Form> {
    static constexpr std::pair<RoofProfile::Form, std::string_view> entries[] = {
        {RoofProfile::Form::mansard, "mansard"},
        {RoofProfile::Form::gambrel, "gambrel"},
        {RoofProfile::Form::dome, "dome"},
        {RoofProfile::Form::barrel, "barrel"},
    };
};

// A cross-section swept along a straight line.
struct RoofExtrusion {
    Vec2 origin;           // where the profile's x = 0 lies
    double direction = 0;  // radians; the profile's x runs this way
    // Open line: x across the width along `direction`, y a height.
    std::vector<Vec2> profile;
    double depth = 0;  // length of the sweep, to the left of `direction`

    friend bool operator==(const RoofExtrusion&, const RoofExtrusion&) = default;

    // The plan rectangle the extrusion covers, counter-clockwise from
    // origin + lo·d; empty when the profile spans no width or depth <= 0.
    std::vector<Vec2> footprint() const;
};

struct RoofGeom {
    std::vector<Vec2> boundary;  // closed implicitly
    RoofKind kind = RoofKind::flat;
    double pitch = 0;  // degrees; the lower pitch with a two-pitch section
    double thickness = 0;
    double overhang = 0;
    double baseOffset = 0;  // eaves above the level
    // Edge i runs from boundary[i] to the next point; unchecked here, the roof
    // shape reduces it modulo the point count.
    std::int64_t eaveEdge = 0;
    std::optional<RoofProfile> profile;
    std::optional<RoofExtrusion> extrusion;
    // Flat roofs only: plan x, y and height z above the flat top.
    std::optional<std::vector<Vec3>> shapePoints;

    friend bool operator==(const RoofGeom&, const RoofGeom&) = default;
};

void hashAppend(Hasher& h, const RoofProfile& v);
void hashAppend(Hasher& h, const RoofExtrusion& v);
void hashAppend(Hasher& h, const RoofGeom& v);

boost::json::value toJson(const RoofProfile& v);
boost::json::value toJson(const RoofExtrusion& v);
boost::json::value toJson(const RoofGeom& v);
void fromJson(const boost::json::value& j, RoofProfile& v);
void fromJson(const boost::json::value& j, RoofExtrusion& v);
void fromJson(const boost::json::value& j, RoofGeom& v);

}  // namespace zorva
