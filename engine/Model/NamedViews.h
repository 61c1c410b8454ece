#pragma once
// Looking at the model: saved views of the drawing, 3D cameras, and what a
// sheet viewport shows. Coordinates are model units (millimetres).

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

enum class ViewKind {
    plan,
    ceiling,
    elevationNorth,
    elevationSouth,
    elevationEast,
    elevationWest,
    section,
    axonometric,
    perspective,
};

// Declaration order, so these are also all the cases in order.
template <>
struct EnumTable<ViewKind> {
    static constexpr std::pair<ViewKind, std::string_view> entries[] = {
        {ViewKind::plan, "plan"},
        {ViewKind::ceiling, "ceiling"},
        {ViewKind::elevationNorth, "elevationNorth"},
        {ViewKind::elevationSouth, "elevationSouth"},
        {ViewKind::elevationEast, "elevationEast"},
        {ViewKind::elevationWest, "elevationWest"},
        {ViewKind::section, "section"},
        {ViewKind::axonometric, "axonometric"},
        {ViewKind::perspective, "perspective"},
    };
};

struct Camera {
    Vec3 eye;
    Vec3 target;
    double fov = 0;  // field of view, degrees
    bool orthographic = false;  // parallel projection; false is perspective

    friend bool operator==(const Camera&, const Camera&) = default;
};

// A plan view when it has no camera, a 3D view when it has one.
struct NamedView {
    std::string name;
    Vec2 center;        // of the saved plan window
    double height = 0;  // of the saved plan window
    std::optional<Camera> camera;

    friend bool operator==(const NamedView&, const NamedView&) = default;
};

void hashAppend(Hasher& h, const Camera& v);
void hashAppend(Hasher& h, const NamedView& v);

// All camera keys are required; a named view's "camera" is optional and
// written only when present.
boost::json::value toJson(const Camera& v);
void fromJson(const boost::json::value& j, Camera& v);
boost::json::value toJson(const NamedView& v);
void fromJson(const boost::json::value& j, NamedView& v);

}  // namespace zorva
