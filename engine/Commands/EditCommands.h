#pragma once
// The edit and curve-edit command groups: ERASE, EXPLODE, JOIN, OFFSET, TRIM,
// EXTEND, FILLET... and the modify tools.
//
// The bodies live in files by subject (EditErase.cpp, EditExplode.cpp,
// EditOffset.cpp, EditTrimExtend.cpp, EditFillet.cpp); the geometry itself is
// the kernel's (engine/Geometry/Modify.h, ModifyCurves.h). The tables in
// EditCommands.cpp give every row of the three groups; a row whose body is
// not built yet answers with notAvailableYet.

#include "engine/Commands/CommandDef.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ModifyCommands {

std::vector<CommandDef> edits();
std::vector<CommandDef> curveEdits();

// The parts an entity breaks into: polylines into their lines and arcs,
// block references into their placed block entities, and dimensions,
// hatches, leaders and tables into what draws them. Each part carries the
// entity's properties (or, for a block member, its own, adjusted); ids are
// left for the document to give. Nothing when the entity cannot be exploded.
std::optional<std::vector<Entity>> explodeEntity(const Entity& entity, const ZorvaDocument& doc);

// Rounds (no chamfer) or bevels (chamfer = {d1, d2}) every straight corner of
// the polyline that fits within half of each neighbouring segment; returns
// the new polyline and the number of corners changed.
std::pair<PolylineGeom, int> filletPolyline(const PolylineGeom& polyline, double radius,
                                            std::optional<std::pair<double, double>> chamfer);

// The command bodies.
Task<void> eraseCommand(Editor& ed);
Task<void> explodeCommand(Editor& ed);
Task<void> offsetCommand(Editor& ed);
Task<void> trimCommand(Editor& ed);
Task<void> extendCommand(Editor& ed);
Task<void> filletCommand(Editor& ed);

}  // namespace ModifyCommands

namespace ModifyToolCommands {

std::vector<CommandDef> all();

}  // namespace ModifyToolCommands

// Editor steps the edit commands share (the others are in ModifyHelpers.h).
namespace EditSupport {

// The pick filter of the one-object prompts: drafting entities only, so that
// building elements can never be picked.
std::function<bool(std::int64_t)> entityFilter(const Editor& ed);

}  // namespace EditSupport

}  // namespace zorva
