#pragma once
// The link of an associative hatch to the objects that bound it, kept in the
// hatch's props:
//     hatchBoundary  the boundary ids, decimal, joined by ","
//     hatchAssoc     "select": the objects themselves are the loops; anything
//                    else: the loops are the region around a seed point
//     hatchSeed      "u,v": the seed as fractions of the boundary's box
//     hatchSig       FNV-1a of the boundary geometry when the loops last fit
// After every edit `updateAll` finds the loops again for each hatch whose
// boundary signature changed; a hatch whose boundary is gone stops being
// associative and keeps its last loops.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorva {
struct Entity;
struct ZorvaDocument;
}  // namespace zorva

namespace zorva::AssociativeHatch {

inline constexpr std::string_view boundaryProp = "hatchBoundary";
inline constexpr std::string_view modeProp = "hatchAssoc";
inline constexpr std::string_view seedProp = "hatchSeed";
inline constexpr std::string_view sigProp = "hatchSig";

using Loop = std::vector<PolyVertex>;

bool isAssociative(const Entity& hatch);

// The loop as a closed point loop without a repeated last point (arcs flattened).
std::vector<Vec2> pointLoop(const Loop& loop);

// The boundary ids in order; empty or non-numeric parts are skipped, and a
// hatch without the prop has none.
std::vector<std::int64_t> ids(const Entity& hatch);

// Lower-case hexadecimal FNV-1a over the compact sorted-key JSON of each
// boundary geometry in id order ("missing<id>" for an absent one).
std::string signature(const std::vector<std::int64_t>& ids, const ZorvaDocument& doc);
// The union of the existing boundary objects' boxes.
BBox2 bounds(const std::vector<std::int64_t>& ids, const ZorvaDocument& doc);
// A point inside the first loop and outside the others.
std::optional<Vec2> interiorPoint(const HatchGeom& hatch);

// Makes the hatch associative with the boundary ("pick" with a seed,
// "select" without). Nothing for an unknown hatch id or an empty boundary.
void attach(ZorvaDocument& doc, std::int64_t hatch, const std::vector<std::int64_t>& boundary,
            std::optional<Vec2> seed);
// Makes the hatch an ordinary one: the four association props are removed.
void detach(Entity& hatch);

struct Keep {};
struct Lost {};
using Outcome = std::variant<Keep, Lost, HatchGeom>;
Outcome recompute(const Entity& hatch, const ZorvaDocument& doc);

// True when any associative hatch needed attention. Never throws.
bool updateAll(ZorvaDocument& doc);

// The ids of the candidates (curves only) that lie along the loops.
std::vector<std::int64_t> boundaryObjects(const std::vector<Loop>& loops, const std::vector<Entity>& candidates,
                                          const ZorvaDocument& doc);
// Largest absolute area first; equal areas keep their order.
std::vector<Loop> sortLoops(std::vector<Loop> loops);

}  // namespace zorva::AssociativeHatch
