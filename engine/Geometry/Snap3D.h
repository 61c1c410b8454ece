#pragma once
// Three-dimensional object snap and dynamic coordinate frames on faces.
//
// Solids offer their corners, edge midpoints and face centres, splines their
// defining points at the object's elevation; the searches find them along a
// view ray, near a plan cursor, or as the height under a plan point. The
// features of a solid are extracted once and cached for the process (keyed
// by the solid's value, so an edited solid gets a new entry).
//
// `DynamicUCS` finds the highest solid face under a plan point and describes
// it as a frame in which typed coordinates can be read.

#include "engine/Geometry/DraftSettings.h"
#include "engine/Math/Vector.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;
struct ZorvaDocument;

namespace Snap3D {

inline constexpr std::string_view variable = "3DOSMODE";

// The raw value is the mode's bit in 3DOSMODE.
enum class Mode { vertex = 2, midpoint = 4, faceCenter = 8, knot = 16, perpendicular = 32, nearest = 64 };
inline constexpr Mode allModes[] = {Mode::vertex, Mode::midpoint, Mode::faceCenter,
                                    Mode::knot,   Mode::perpendicular, Mode::nearest};
std::optional<Mode> modeFromRaw(std::int64_t raw);
// "ZVertex", "ZMidpoint", "ZCenter", "ZKnot", "ZPerpendicular", "ZNearest".
std::string_view keyword(Mode mode);

using Triangle = std::array<Vec3, 3>;

struct Features {
    std::vector<Vec3> vertices;
    std::vector<Vec3> midpoints;
    std::vector<Vec3> faceCenters;
    std::vector<Vec3> knots;
    std::vector<Triangle> triangles;
    BBox2 bounds = BBox2::empty;
};

struct Result {
    Vec3 point;
    Mode mode = Mode::vertex;
    std::optional<std::int64_t> entity;

    friend bool operator==(const Result&, const Result&) = default;
};

struct PlanCandidate {
    Vec2 point;
    SnapKind kind = SnapKind::endpoint;
    std::int64_t entity = 0;

    friend bool operator==(const PlanCandidate&, const PlanCandidate&) = default;
};

// Enabled modes from 3DOSMODE: none when absent, not an integer, or odd.
std::set<Mode> modes(const ZorvaDocument& doc);
// Writes the sum of the modes' bits, or 1 (all off) for none.
void setModes(const std::set<Mode>& modes, ZorvaDocument& doc);

// Features of a solid or a spline; nothing for other objects and for solids
// that yield no triangles.
std::optional<Features> features(const Entity& entity, const ZorvaDocument& doc);
// Border edges and creases sharper than one degree.
std::vector<std::vector<Vec3>> featureEdges(const std::vector<Triangle>& triangles);
// Area-weighted centres of the planar faces the triangles form.
std::vector<Vec3> faceCenters(const std::vector<Triangle>& triangles);
// Möller–Trumbore: the ray parameter of the hit (in direction lengths).
std::optional<double> hit(Vec3 origin, Vec3 direction, const Triangle& triangle);
// Height of the highest triangle above or below the plan point.
std::optional<double> topHit(const Features& features, Vec2 point);

std::optional<Result> find(Vec3 rayOrigin, Vec3 direction, const ZorvaDocument& doc, double tolerance,
                           std::optional<Vec3> base = std::nullopt,
                           const std::optional<std::set<Mode>>& modes = std::nullopt);
std::vector<PlanCandidate> planCandidates(Vec2 cursor, double tolerance, const ZorvaDocument& doc);
std::optional<double> elevation(Vec2 point, const ZorvaDocument& doc, double tolerance);

// Entries in the process-wide features cache (for tests and diagnostics).
std::size_t cacheSize();
void clearCache();

}  // namespace Snap3D

namespace DynamicUCS {

inline constexpr std::string_view variable = "UCSDETECT";

struct Face {
    Vec3 origin;
    Vec3 normal;  // unit, z not negative
    Vec3 xAxis;   // unit, horizontal
    std::int64_t entity = 0;

    friend bool operator==(const Face&, const Face&) = default;

    Vec3 yAxis() const;
    bool isHorizontal() const { return normal.z > 0.999999999; }
    Vec3 toWorld(Vec3 p) const;
    Vec3 vectorToWorld(Vec3 v) const;
    Vec3 fromWorld(Vec3 p) const;
    // The point of the face's plane above or below (x, y); nothing for a vertical face.
    std::optional<Vec3> planePoint(Vec2 p) const;
    // A horizontal face with its x axis turned to the angle; others unchanged.
    Face rotatedX(double angle) const;
};

bool isOn(const ZorvaDocument& doc);
std::optional<Face> face(Vec2 point, const ZorvaDocument& doc);
std::optional<Face> activeFace(Vec2 point, const ZorvaDocument& doc);
std::optional<double> elevation(Vec2 point, const ZorvaDocument& doc);

}  // namespace DynamicUCS

}  // namespace zorva
