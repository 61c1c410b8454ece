#pragma once
// The family engine: a parametric family definition (parameters, types,
// formulas, reference planes, forms, voids, arrays, nested families), whose
// every number is an expression text, evaluated into solids per material,
// plan outlines, symbolic plan lines, named reference planes and error texts.
//
// Evaluation never fails as a whole: what cannot be built is skipped and, for
// the cases a user must hear of, reported as a text beginning with the
// family's name ("Door.Frame: no profile"); the rest is still built. The
// engine keeps no state: each call works on its arguments and the result it
// is handed, so evaluations with separate results run on any thread.
//
// Units are millimetres in the family's own frame (x, y in plan, z up); a
// placement carries everything into world coordinates, so a result is
// already placed. The work of one evaluation is bounded: at most 500 copies
// per form, six nesting levels (depth 0 to 5), `kCopyBudget` form copies and
// `kCutTriangleBudget` triangles through void cuts in all, so a foreign
// family cannot multiply its way out of memory or time.

#include "engine/BIM/MeshAcc.h"
#include "engine/BIM/MeshHooks.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct FamilyDefinition;
struct FamilyProfile;
struct ZorvaDocument;
struct WallFrame;

// Where one evaluation is put: a family point (x, y, z) goes to
// (ox + x·cos r − y·sin r, oy + x·sin r + y·cos r, oz + z).
struct FamilyPlacement {
    Vec3 origin;
    double rotation = 0;  // radians, counter-clockwise about the vertical through the origin
};

// One symbolic plan line of an evaluated family, placed.
struct FamilySymbolLine {
    std::vector<Vec2> points;
    bool closed = false;
    bool dashed = false;
    friend bool operator==(const FamilySymbolLine&, const FamilySymbolLine&) = default;
};

struct FamilyPlane {
    std::string axis;  // lower-cased
    double offset = 0;
    friend bool operator==(const FamilyPlane&, const FamilyPlane&) = default;
};

namespace FamilyEngine {

// Form copies one evaluation makes in all, nested families included.
inline constexpr std::size_t kCopyBudget = 20000;
// Triangles the voids of one evaluation may cut in all (each cut counts the
// solid's triangles and the cutter's).
inline constexpr std::size_t kCutTriangleBudget = 2000000;

struct Result {
    std::map<std::string, MeshAcc> parts;     // material name to its solids
    std::vector<std::vector<Vec2>> outlines;  // closed plan outlines
    std::vector<FamilySymbolLine> symbols;
    std::vector<std::string> errors;          // in the order they arose
    std::map<std::string, FamilyPlane> planes;  // by name as written

    // The box of every position of every part; empty without positions.
    BBox3 bounds() const;
};

// Evaluates a definition into `into`, adding to what it holds. `overrides`
// are instance values by parameter name (any case), `extra` host numbers.
void build(const FamilyDefinition& definition, const ZorvaDocument& doc,
           const std::map<std::string, std::string>& overrides, const std::optional<std::string>& type,
           const std::map<std::string, double>& extra, const FamilyPlacement& placement, int depth, Result& into);
// A fresh result of an element's instance values ("fp." props) and type
// ("familyType") at a placement.
Result evaluate(const FamilyDefinition& definition, const ZorvaDocument& doc,
                const std::map<std::string, std::string>& props, const std::map<std::string, double>& extra,
                Vec3 origin, double rotation);
// The "fp."-prefixed props without their prefix.
std::map<std::string, std::string> overrides(const std::map<std::string, std::string>& props);
// A family profile's counter-clockwise outline at the given values; none
// when fewer than three distinct points or no area remain.
std::optional<std::vector<Vec2>> profilePoints(const FamilyProfile& profile, const std::map<std::string, double>& values);

// ---- form geometry ---------------------------------------------------------------
// A solid lofted from a base profile at z 0 to a top profile at `height`.
void blend(const std::vector<Vec2>& base, const std::vector<Vec2>& top, double height, MeshAcc& into);
// Two profiles lofted along a path, blended by length.
void sweptBlend(const std::vector<Vec2>& base, const std::vector<Vec2>& top, const std::vector<Vec3>& path,
                MeshAcc& into);
MeshAcc transformed(const MeshAcc& mesh, const FamilyPlacement& placement);
// A flat-shaded mesh of a triangle soup with planar UVs in metres and the
// feature edges of its welded form (none past 20,000 welded triangles).
MeshAcc fromTriangles(const std::vector<std::array<Vec3, 3>>& triangles);

// ---- instances in the model --------------------------------------------------------
// A component of a document family at base height z0, one group per material.
GroupList meshGroups(const FamilyDefinition& definition, const BIMElement& element, const ComponentGeom& g,
                     const ZorvaDocument& doc, double z0);
// A door, window or opening whose props "family" names a document family:
// the opening's width, height, sill, frame width and the wall's thickness
// are handed to the family, x along the wall, z 0 at the sill.
GroupList openingGroups(const FamilyDefinition& definition, const BIMElement& element, const OpeningGeom& o,
                        const WallFrame& f, double zBase, const ZorvaDocument& doc);

}  // namespace FamilyEngine

namespace FamilyInstances {

// Keeps the size and "familyErrors" of every component of a document family
// in step with the family; true when any element changed.
bool updateAll(ZorvaDocument& doc);
// Components and openings that show the family (name ignoring case).
std::size_t count(std::string_view family, const ZorvaDocument& doc);
// The plan lines of a component of a document family, placed: its outlines
// (closed) and symbolic lines; none when the element is no such instance.
std::optional<std::vector<FamilySymbolLine>> planLines(const BIMElement& element, const ZorvaDocument& doc);
// Fills the mesh builder's family hooks, the profile hook and the family
// slot of the building-model updater chain. Start-up calls it once; calling
// it again changes nothing.
void install();

}  // namespace FamilyInstances
}  // namespace zorva
