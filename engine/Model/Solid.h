#pragma once
// Three-dimensional solids of the drawing: the payload of a solid entity, its
// editable feature history and the recipe it is rebuilt from.
//
// The records nest: a solid carries a history of (history-free) solids; a
// history's features and the solid itself carry recipes; a recipe carries
// copies of the geometries it was built from, which may be solids again. The
// cycle is broken by std::vector (solids inside a history, geometries inside a
// recipe) and by the solid case of Geometry holding its SolidGeom behind an
// Indirect, so every record stays a plain value: copy, == and hash reach all
// the way down.
//
// Lengths are millimetres; angles radians, counter-clockwise. Nothing here
// validates: a shape that gives no solid, a tool index out of range or a
// pattern count out of range stays as written, and the builders that read the
// records treat it as "no effect".

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct SolidGeom;

// ---- rebuild recipe ------------------------------------------------------------

// How a solid was made from other entities of the same drawing, so that it can
// be rebuilt when they change. Which fields a kind reads:
//   sweep     profiles[0] closed profile; path (plan path at elevation);
//             twist, endScale (a plain sweep when |twist| and |endScale-1|
//             are both <= 1e-12)
//   loft      every profile a closed section; heights[i] of section i
//   pipe      path at elevation; heights[0] radius, heights[1] wall thickness
//   revolve   profiles[0]; params: axis start x, y, axis end x, y, angle,
//             profile height
//   sweep3D   profiles[0]; path, its plan at elevation
//   followMe  profiles[0]; path at elevation; params: reference point x, y
//   extrude   profiles[0]; params: base height, extrusion height, [taper]
//   hole      profiles[0] a point, circle or arc centre; params: diameter,
//             depth, hole type (1 counterbore, 2 countersink, else simple),
//             second diameter, second depth, countersink full angle, top height
//   csgTree   expression: a boolean tree over solid entities named by id
//   script    expression: solid script source; params[0..2] an offset
//   binder    profiles[0] a solid entity; params: mode, pick x, pick y, face
//             mode, offset x, y, z
// A recipe missing what its kind needs builds nothing.
struct SolidSource {
    enum class Kind { sweep, loft, pipe, revolve, sweep3D, followMe, extrude, hole, csgTree, script, binder };

    Kind kind = Kind::sweep;
    std::vector<std::int64_t> profiles;  // entity ids, in order
    std::optional<std::int64_t> path;    // entity id of the path
    double elevation = 0;                // height of a plan path
    std::vector<double> heights;
    double twist = 0;     // radians over the whole path
    double endScale = 1;  // profile scale at the path's end, growing linearly from 1
    // The input geometries as they were at the last build (profiles in order,
    // then the path); a difference from the drawing means "rebuild". Kept up to
    // date by the builders; a fresh recipe may leave it empty.
    std::vector<Geometry> inputs;
    std::optional<std::vector<double>> params;
    std::optional<std::string> expression;

    friend bool operator==(const SolidSource&, const SolidSource&) = default;
};

template <>
struct EnumTable<SolidSource::Kind> {
    using K = SolidSource::Kind;
    static constexpr std::pair<K, std::string_view> entries[] = {
        {K::sweep, "sweep"},       {K::loft, "loft"},         {K::pipe, "pipe"},
        {K::revolve, "revolve"},   {K::sweep3D, "sweep3D"},   {K::followMe, "followMe"},
        {K::extrude, "extrude"},   {K::hole, "hole"},         {K::csgTree, "csgTree"},
        {K::script, "script"},     {K::binder, "binder"},
    };
};

// ---- feature history -----------------------------------------------------------

// Repeats a feature's tool. The first instance is always the tool where it
// stands. Counts are clamped to 1...500 when the pattern is expanded.
struct FeaturePattern {
    enum class Kind { linear, polar };

    Kind kind = Kind::linear;
    std::int64_t count = 1;              // instances along the first direction, or around the centre
    Vec3 step;                           // linear: offset between neighbours
    std::optional<std::int64_t> count2;  // linear: rows; absent is one row
    std::optional<Vec3> step2;           // linear: offset between rows; absent is zero
    Vec2 center;                         // polar: plan centre of the vertical axis
    double angle = 0;                    // polar: angle spanned, radians

    static FeaturePattern linear(std::int64_t count, Vec3 step, std::optional<std::int64_t> count2 = std::nullopt,
                                 std::optional<Vec3> step2 = std::nullopt);
    static FeaturePattern polar(std::int64_t count, Vec2 center, double angle);

    friend bool operator==(const FeaturePattern&, const FeaturePattern&) = default;
};

template <>
struct EnumTable<FeaturePattern::Kind> {
    static constexpr std::pair<FeaturePattern::Kind, std::string_view> entries[] = {
        {FeaturePattern::Kind::linear, "linear"},
        {FeaturePattern::Kind::polar, "polar"},
    };
};

// Adds one mirrored copy of every instance, after all of them: across the
// vertical plane through the plan line a-b, or, when z is present, across the
// horizontal plane at height z (a and b then unused).
struct FeatureMirror {
    Vec2 a;
    Vec2 b;
    std::optional<double> z;

    static FeatureMirror across(Vec2 a, Vec2 b) { return {a, b, std::nullopt}; }
    static FeatureMirror atHeight(double z) { return {Vec2{0, 0}, Vec2{1, 0}, z}; }

    friend bool operator==(const FeatureMirror&, const FeatureMirror&) = default;
};

// One step of a history: combine the tool solid with the body built so far.
struct SolidFeature {
    // `unionWith` is "union" in text (the case name is a C++ keyword).
    enum class Op { unionWith, subtract, intersect };

    // A tool index naming the body as built so far: only the body's pattern
    // and mirror copies are combined with it.
    static constexpr std::int64_t bodyTool = -1;

    Op op = Op::unionWith;
    std::int64_t tool = 0;  // index into SolidHistory::solids; out of range changes nothing
    bool suppressed = false;
    std::string name;
    std::optional<SolidSource> source;  // present: the tool is rebuilt from this recipe
    std::optional<FeaturePattern> pattern;
    std::optional<FeatureMirror> mirror;

    friend bool operator==(const SolidFeature&, const SolidFeature&) = default;
};

template <>
struct EnumTable<SolidFeature::Op> {
    static constexpr std::pair<SolidFeature::Op, std::string_view> entries[] = {
        {SolidFeature::Op::unionWith, "union"},
        {SolidFeature::Op::subtract, "subtract"},
        {SolidFeature::Op::intersect, "intersect"},
    };
};

// The base solid at index 0, then the tool solids in the order they were
// added (the first tool is 1), and the steps applied to the base in order.
struct SolidHistory {
    std::vector<SolidGeom> solids;
    std::vector<SolidFeature> features;

    SolidHistory() = default;
    // Stores the base and the tools with their own histories removed (their
    // recipes stay); features are taken as given, unchecked.
    // (No default argument for the tools: SolidGeom is still incomplete here.)
    SolidHistory(const SolidGeom& base, std::vector<SolidFeature> features, const std::vector<SolidGeom>& tools);
    SolidHistory(const SolidGeom& base, std::vector<SolidFeature> features);

    // The base solid. Throws std::out_of_range on a history without solids,
    // which only hand-made or read values can be.
    const SolidGeom& base() const;

    friend bool operator==(const SolidHistory&, const SolidHistory&) = default;
};

// ---- the solid -----------------------------------------------------------------

// A parametric shape or a triangle mesh. The local frame: a local plan point p
// lies at origin.xy + p turned by `rotation` about (0, 0); local heights are
// added to origin.z. Fields each kind reads:
//   box        origin is a corner; local rectangle (0,0)-(size.x,size.y);
//              heights origin.z to origin.z + size.z (either sign)
//   cylinder   base centre origin; radius size.x (> 0); height size.z (!= 0)
//   sphere     centre origin; radius size.x (> 0)
//   cone       base centre origin; radii size.x (base), size.y (top), a
//              negative radius counting as 0, not both 0; height size.z (> 0)
//   extrusion  profile (>= 3 points) between origin.z and origin.z + height
//   revolve    profile (>= 2 distinct points) about the local y axis: (x, y) at
//              sweep θ lies at local (x·cosθ, y), height origin.z + x·sinθ;
//              θ runs 0...|height|, a full turn when |height| < 1e-9 or > 2π
//   mesh       meshVertices and meshTriangles only, in model coordinates
//              (triangles with an index out of range, and a trailing partial
//              triple, are skipped)
struct SolidGeom {
    enum class Kind { box, cylinder, sphere, cone, extrusion, revolve, mesh };

    Kind kind = Kind::box;
    Vec3 origin;
    Vec3 size;
    std::vector<Vec2> profile;  // implicitly closed outline in the local plan frame
    double height = 0;          // extrusion height, or revolve sweep angle
    double rotation = 0;        // turn of the local frame about the vertical through origin
    std::vector<Vec3> meshVertices;
    std::vector<std::int64_t> meshTriangles;  // zero-based, three per triangle
    std::optional<SolidHistory> history;
    std::optional<SolidSource> source;

    friend bool operator==(const SolidGeom&, const SolidGeom&) = default;
};

template <>
struct EnumTable<SolidGeom::Kind> {
    using K = SolidGeom::Kind;
    static constexpr std::pair<K, std::string_view> entries[] = {
        {K::box, "box"},             {K::cylinder, "cylinder"}, {K::sphere, "sphere"}, {K::cone, "cone"},
        {K::extrusion, "extrusion"}, {K::revolve, "revolve"},   {K::mesh, "mesh"},
    };
};

void hashAppend(Hasher& h, const SolidSource& v);
void hashAppend(Hasher& h, const FeaturePattern& v);
void hashAppend(Hasher& h, const FeatureMirror& v);
void hashAppend(Hasher& h, const SolidFeature& v);
void hashAppend(Hasher& h, const SolidHistory& v);
void hashAppend(Hasher& h, const SolidGeom& v);

// Keyed objects named by the fields. Every non-optional field is a required
// key; optional ones are written only when present.
boost::json::value toJson(const SolidSource& v);
boost::json::value toJson(const FeaturePattern& v);
boost::json::value toJson(const FeatureMirror& v);
boost::json::value toJson(const SolidFeature& v);
boost::json::value toJson(const SolidHistory& v);
boost::json::value toJson(const SolidGeom& v);
void fromJson(const boost::json::value& j, SolidSource& v);
void fromJson(const boost::json::value& j, FeaturePattern& v);
void fromJson(const boost::json::value& j, FeatureMirror& v);
void fromJson(const boost::json::value& j, SolidFeature& v);
void fromJson(const boost::json::value& j, SolidHistory& v);
void fromJson(const boost::json::value& j, SolidGeom& v);

}  // namespace zorva
