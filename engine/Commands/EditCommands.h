#pragma once
// The edit and curve-edit command groups: ERASE, EXPLODE, JOIN, OFFSET, TRIM,
// EXTEND, FILLET... and the modify tools.
//
// The bodies live in files by subject (EditErase.cpp, EditExplode.cpp,
// EditOffset.cpp, EditTrimExtend.cpp, EditFillet.cpp, EditChamfer.cpp,
// EditBreak.cpp, EditJoinWeld.cpp, EditLengthen.cpp, EditPedit.cpp...); the
// geometry itself is the kernel's (engine/Geometry/Modify.h, ModifyCurves.h).
// The tables in EditCommands.cpp give every row of the three groups.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <functional>
#include <memory>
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

// The unit direction of the geometry's drawn segment nearest the point (the
// first of equally near ones); (0, 0) for a segment under 1e-9, (1, 0) when
// the geometry draws no segment.
Vec2 tangent(const Geometry& geometry, Vec2 at, const ZorvaDocument& doc);

// PEDIT's vertex editing of one polyline entity: each change appends the
// document it replaces to `undo` (PEDIT's own list). Returns on eXit, after a
// Break, or when the entity is no longer an editable polyline.
Task<void> editVertices(Editor& ed, std::int64_t id, std::shared_ptr<std::vector<ZorvaDocument>> undo);

// The command bodies.
Task<void> eraseCommand(Editor& ed);
Task<void> explodeCommand(Editor& ed);
Task<void> offsetCommand(Editor& ed);
Task<void> trimCommand(Editor& ed);
Task<void> extendCommand(Editor& ed);
Task<void> filletCommand(Editor& ed);
Task<void> chamferCommand(Editor& ed);
Task<void> breakCommand(Editor& ed);
Task<void> breakAtPointCommand(Editor& ed);
Task<void> joinCommand(Editor& ed);
Task<void> lengthenCommand(Editor& ed);
Task<void> divideCommand(Editor& ed);
Task<void> measureCommand(Editor& ed);
Task<void> reverseCommand(Editor& ed);
Task<void> peditCommand(Editor& ed);

}  // namespace ModifyCommands

namespace ModifyToolCommands {

std::vector<CommandDef> all();

// The curve changed in length by `delta` at the end nearer the pick: the
// kernel's lengthen first, then for elliptical arcs and open splines a search
// for the end that gives the length. Nothing when it cannot be done.
std::optional<Geometry> extendBy(const Geometry& geometry, Vec2 pick, double delta, const ZorvaDocument* doc);

Task<void> extendByCommand(Editor& ed);
Task<void> breakAllCommand(Editor& ed);
Task<void> lineGapCommand(Editor& ed);
Task<void> clipPolyCommand(Editor& ed);
Task<void> weldCommand(Editor& ed);
Task<void> convertToPlineCommand(Editor& ed);
Task<void> plineToSplineCommand(Editor& ed);
Task<void> pasteToPointsCommand(Editor& ed);
Task<void> moveRotateCommand(Editor& ed);
Task<void> rotate2Command(Editor& ed);
Task<void> alignRefCommand(Editor& ed);

}  // namespace ModifyToolCommands

// Editor steps the edit commands share (the others are in ModifyHelpers.h).
namespace EditSupport {

// The pick filter of the one-object prompts: drafting entities only, so that
// building elements can never be picked.
std::function<bool(std::int64_t)> entityFilter(const Editor& ed);

// One drafting entity picked with no keywords (through entityFilter);
// nothing for Enter or a prompt that gives up.
Task<std::optional<PickHelpers::Pick>> pickEntity(Editor& ed, std::string message);

// The in-command Undo of the edit commands that keep their own list of the
// documents they replaced: the last one back into the editor. False when the
// list is empty (nothing changes).
bool undoLast(Editor& ed, std::vector<ZorvaDocument>& snapshots);

// The "Select 2D polyline" pick of FILLET and CHAMFER: the picked entity when
// it is a polyline; otherwise "Not a polyline." is printed and nothing comes
// back.
Task<std::optional<Entity>> pickPolyline(Editor& ed);

// What TRIM, EXTEND, BREAKALL and LINEGAP say instead of working with edges
// whose block references expand past the kernel's budget (blocks inserting
// themselves many times over): the crossings found would be incomplete.
inline constexpr const char* kTooManyCurves =
    "The block references among the edges hold too many curves; explode or pick fewer edges.";

}  // namespace EditSupport

}  // namespace zorva
