#pragma once
// Terrain from survey points: a Delaunay triangulation of their plan
// positions, the terrain surface (the points themselves as vertices, every
// triangle counter-clockwise in plan), a closed terrain solid with walls down
// to a flat base, the height at a plan point, and contour lines chained into
// polylines. TopoContours turns drawn contour lines into survey points.
// Pure functions; none throws.

#include "engine/BIM/Mesh.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Entity;
struct SolidGeom;
struct ZorvaDocument;

namespace Terrain {

using Segment = std::pair<Vec2, Vec2>;
struct ContourLevel {
    double z = 0;
    std::vector<std::vector<Vec2>> lines;
    friend bool operator==(const ContourLevel&, const ContourLevel&) = default;
};

// At most this many contour heights.
inline constexpr int kMaxContourLevels = 2000;

// Index triples, counter-clockwise, by insertion into a super-triangle in x
// order; duplicates (within 1e-9 of the plan extent of one of the last eight
// points inserted) are skipped.
std::vector<std::array<std::int64_t, 3>> delaunay(const std::vector<Vec2>& points);
// The same by the literal scan of every triangle for every point (O(n²)),
// kept to compare with in tests and benchmarks.
std::vector<std::array<std::int64_t, 3>> delaunayScan(const std::vector<Vec2>& points);
IndexedMesh surface(const std::vector<Vec3>& points);
// The surface with walls down to the base (given, or 1000 below the lowest
// point, or a fifth of the height range when that is more); none without
// triangles. The solid's origin z is the base height.
std::optional<SolidGeom> solid(const std::vector<Vec3>& points, std::optional<double> baseZ = std::nullopt);
// The highest surface height over the point among counter-clockwise triangles.
std::optional<double> elevation(Vec2 at, const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);
// Contours at multiples of the interval strictly between the lowest height
// (raised to minZ) and the highest one, ascending.
std::vector<ContourLevel> contours(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles,
                                   double interval, std::optional<double> minZ = std::nullopt);
// Segments joined end to end where their ends meet; a closed run repeats
// its first point.
std::vector<std::vector<Vec2>> chain(const std::vector<Segment>& segments);

}  // namespace Terrain

namespace TopoContours {

// The whole name against the whole pattern, case ignored: "*" any run, "?"
// one character.
bool wildcard(std::string_view pattern, std::string_view name);
// Survey points along a contour entity, at most `step` apart: heights from
// its "vertexZ" when that fits its polyline, else `elevation`.
std::vector<Vec3> points(const Entity& entity, const ZorvaDocument& doc, double elevation, double step);

}  // namespace TopoContours
}  // namespace zorva
