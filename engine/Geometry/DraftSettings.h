#pragma once
// The editor's drawing aids and the defaults that commands offer. Owned by the
// editor, not stored in the drawing.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Model/WallRecords.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <set>

namespace zorva {

// Object-snap kinds: the running snap set, what a snap search reports, and
// what the override words of point input select.
enum class SnapKind {
    endpoint,
    midpoint,
    center,
    node,
    quadrant,
    intersection,
    extension,
    insertion,
    perpendicular,
    tangent,
    nearest,
    parallel,
    grid,
};

template <>
struct EnumTable<SnapKind> {
    static constexpr std::pair<SnapKind, std::string_view> entries[] = {
        {SnapKind::endpoint, "endpoint"},         {SnapKind::midpoint, "midpoint"},
        {SnapKind::center, "center"},             {SnapKind::node, "node"},
        {SnapKind::quadrant, "quadrant"},         {SnapKind::intersection, "intersection"},
        {SnapKind::extension, "extension"},       {SnapKind::insertion, "insertion"},
        {SnapKind::perpendicular, "perpendicular"}, {SnapKind::tangent, "tangent"},
        {SnapKind::nearest, "nearest"},           {SnapKind::parallel, "parallel"},
        {SnapKind::grid, "grid"},
    };
};

struct DraftSettings {
    bool ortho = false;
    bool gridSnap = false;
    double gridSpacing = 100;  // drawing units, grid and grid snap alike
    bool showGrid = true;
    bool objectSnap = true;
    std::set<SnapKind> snapModes{SnapKind::endpoint, SnapKind::midpoint,      SnapKind::center, SnapKind::intersection,
                                 SnapKind::perpendicular, SnapKind::quadrant, SnapKind::node,   SnapKind::insertion};
    bool polarTracking = true;
    double polarIncrement = 45;  // degrees
    bool dynamicInput = true;
    bool lineweightDisplay = true;
    double textHeight = 250;
    double wallThickness = 200;
    double wallHeight = 3000;
    WallJustification wallJustification = WallJustification::center;
    double offsetDistance = 100;
    double filletRadius = 0;
    double chamferDistance = 0;
    bool objectSnapTracking = true;
    bool isometric = false;
    std::int64_t isoPlane = 0;  // 0 left, 1 top, 2 right
    // Running snaps that are no SnapKind.
    bool geometricCenterSnap = false;
    bool apparentIntersectionSnap = false;
    // Direction in radians that point input is locked to; never saved.
    std::optional<double> axisLock;

    friend bool operator==(const DraftSettings&, const DraftSettings&) = default;
};

void hashAppend(Hasher& h, const DraftSettings& v);

// The axis lock is never written and always reads as none. Unreadable snap
// modes or justification keep their defaults; any other bad value fails.
boost::json::value toJson(const DraftSettings& v);
void fromJson(const boost::json::value& j, DraftSettings& v);

}  // namespace zorva
