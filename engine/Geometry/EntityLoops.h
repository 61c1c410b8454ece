#pragma once
// Drafting geometry as polyline vertex lists and closed loops: what commands
// and the building details (shaft outlines) read off an entity's geometry.
// Pure; no result is an absent value.

#include "engine/Math/Vector.h"
#include "engine/Model/CurveRecords.h"

#include <optional>
#include <vector>

namespace zorva {

struct Geometry;

namespace EntityLoops {

struct PolylineVertices {
    std::vector<PolyVertex> vertices;
    bool closed = false;

    friend bool operator==(const PolylineVertices&, const PolylineVertices&) = default;
};

// Two vertices (start with its bulge, end), or for an arc of more than
// 0.9995 of a turn three: start, opposite point, start again.
std::vector<PolyVertex> arcVertices(const ArcGeom& arc);
// Lines, circles, arcs, ellipses, polylines and splines as vertex lists
// (ellipses and splines sampled); nothing for every other kind.
std::optional<PolylineVertices> polylineVertices(const Geometry& geometry);
// The closed outline of a closed geometry without a repeated closing vertex:
// closed polylines, open polylines whose ends meet (4 vertices or more),
// full circles, ellipses and closed splines, and a hatch's first loop.
std::optional<std::vector<PolyVertex>> closedLoop(const Geometry& geometry);
// The loop's point run with arcs flattened by the chord rule and no repeated
// closing point.
std::vector<Vec2> loopPoints(const std::vector<PolyVertex>& loop);

}  // namespace EntityLoops
}  // namespace zorva
