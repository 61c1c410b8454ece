#pragma once
// The plan layout of a stair: every tread, landing and winder with its step
// number, the walking line, the straight flights and the newel posts at the
// pivots of winder fans. The one source of stair geometry for meshes, plan
// symbols, railings along stairs and rule checks; pure and deterministic.
// Step k lies k riser heights above the stair's base.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct StairGeom;

struct StairTread {
    std::vector<Vec2> poly;
    std::int64_t step = 1;  // the surface is the top of this step (1-based)
    bool landing = false;
    bool winder = false;
    friend bool operator==(const StairTread&, const StairTread&) = default;
};

struct StairRun {
    Vec2 origin;  // on the flight's centre line where its first tread begins
    Vec2 dir;     // unit direction of climb
    std::int64_t count = 0;
    std::int64_t firstStep = 1;
    friend bool operator==(const StairRun&, const StairRun&) = default;
};

struct StairLayout {
    std::vector<StairTread> treads;  // climbing order
    std::vector<Vec2> walkLine;
    std::vector<StairRun> runs;
    std::vector<Vec2> posts;
    friend bool operator==(const StairLayout&, const StairLayout&) = default;
};

namespace StairShapes {

// Empty for a stair of more surfaces than MeshLimits::loopCap.
StairLayout layout(const StairGeom& stair);
// Winders cut from a turning zone by rays from the pivot at equal angles;
// none when a ray misses the outer polyline.
std::vector<std::vector<Vec2>> fan(Vec2 pivot, const std::vector<Vec2>& outer, std::int64_t count, double a0, double sweep);
// The going of one winder on the walking line; none without winders.
std::optional<double> winderWalkGoing(const StairGeom& stair);

}  // namespace StairShapes
}  // namespace zorva
