#pragma once
// Payloads of the stair and railing building elements. The records hold only
// dimensions and choices; treads, landings, balusters and meshes are derived
// from them elsewhere. Lengths are drawing units unless a field says otherwise.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

// ---- stairs ------------------------------------------------------------------

enum class StairKind { straight, lShape, uShape, spiral };

template <>
struct EnumTable<StairKind> {
    static constexpr std::pair<StairKind, std::string_view> entries[] = {
        {StairKind::straight, "straight"},
        {StairKind::lShape, "lShape"},
        {StairKind::uShape, "uShape"},
        {StairKind::spiral, "spiral"},
    };
};

struct StairGeom {
    Vec2 start;               // centre of the first riser; a spiral's column centre
    double direction = 0;     // radians: walking direction of the first flight, or a spiral's first tread
    double width = 0;
    double totalRise = 0;
    std::int64_t riserCount = 0;
    double treadDepth = 0;
    StairKind kind = StairKind::straight;
    std::optional<double> landingDepth;     // absent: the stair width
    std::optional<std::int64_t> landingAt;  // risers below the landing
    std::optional<std::int64_t> topLevel;   // level id the rise was taken from
    std::optional<std::int64_t> winders;    // winder treads at the turn; see winderCount()
    std::optional<bool> clockwise;          // absent turns left
    std::optional<double> innerRadius;      // spiral column radius; see spiralInnerRadius()
    // Riser lines of a sketched stair, bottom to top; when present they take
    // over from start, direction, kind and the landing fields.
    std::optional<std::vector<std::vector<Vec2>>> sketchRisers;

    // totalRise shared over at least one riser.
    double riserHeight() const;
    // Plan length of all treads in one straight run: one tread fewer than risers.
    double runLength() const;
    bool turnsRight() const { return clockwise.value_or(false); }
    // innerRadius, else max(0.15·width, 100); never below 0.001.
    double spiralInnerRadius() const;
    // Winder treads actually laid: 2…6 on an L, 3…10 on a U, none otherwise.
    std::int64_t winderCount() const;

    friend bool operator==(const StairGeom&, const StairGeom&) = default;
};

void hashAppend(Hasher& h, const StairGeom& v);
boost::json::value toJson(const StairGeom& v);
void fromJson(const boost::json::value& j, StairGeom& v);

// ---- railings ----------------------------------------------------------------

// A railing along a plan path. The type fields (railProfile to
// extensionLength) are millimetres whatever the drawing units; the builder of
// typed railings converts them.
struct RailingGeom {
    std::vector<Vec2> path;
    double height = 0;      // top of the railing above its base
    double baseOffset = 0;  // base above the element's level
    std::optional<std::string> railProfile;      // absent: "rect"
    std::optional<double> railSize;              // absent: 50
    std::optional<std::string> infill;           // "glass", "cables", "none"; else balusters
    std::optional<std::string> balusterProfile;  // absent: "rect"
    std::optional<double> balusterSize;          // absent: 20 (6 for cables)
    std::optional<double> balusterSpacing;       // absent: 120 (100 for cables)
    std::optional<double> postSpacing;           // absent: 1200
    std::optional<bool> bottomRail;
    std::optional<double> extensionLength;       // handrail beyond each end; <= 0 none
    std::optional<std::vector<double>> pathZ;    // height added at each path vertex

    // Any of the fields that choose a railing type is set (presence counts,
    // not the value); railSize and the baluster profile and size alone do not.
    bool isTyped() const;
    // Some pathZ entry is more than 1e-9 away from 0.
    bool isSloped() const;
    // pathZ at vertex i, 0 outside it.
    double z(std::int64_t vertex) const;
    // pathZ interpolated at the path point nearest p; 0 unless pathZ has one
    // entry per vertex of a path of two or more points.
    double z(Vec2 p) const;

    friend bool operator==(const RailingGeom&, const RailingGeom&) = default;
};

void hashAppend(Hasher& h, const RailingGeom& v);
boost::json::value toJson(const RailingGeom& v);
void fromJson(const boost::json::value& j, RailingGeom& v);

}  // namespace zorva
