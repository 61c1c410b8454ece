#pragma once
// Grip edits of one drafting entity, for clients that hold a grip record
// (`Grip`: point, kind, index) rather than a grip position: stretch or mode
// edits, grip actions and typed stretch distances.
//
// Unlike the selection's grip editing (GripEditing.h) these act on the one
// entity only: never on building elements, never on the rest of the
// selection, never widened to groups. Each change is one undo step; a change
// that leaves the drawing as it was records nothing. Nothing throws: an id
// that names no entity, an entity on a locked, frozen or hidden layer, a
// mode drag that defines no transform, an action the grip does not offer,
// or a value that is not a finite number gives no result and changes
// nothing.

#include "engine/Geometry/Grips.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zorva {

class Editor;
struct Geometry;

namespace EntityGripEdit {

// Stretch ("Grip Stretch") or a mode transform with the grip point as base
// ("Grip Move", "Grip Rotate"...), on the entity or, with `copy`, on a new
// copy (same label). With `snap`, `to` is first snapped as a dragged grip.
// Returns the changed or new entity id.
std::optional<std::int64_t> gripEdit(Editor& editor, std::int64_t id, const Grip& grip, Vec2 to, GripMode mode,
                                     bool copy, bool snap, double reference);

// Gives the entity the geometry, or adds a copy of it with that geometry and
// a new id, as one undo step with the label. No layer check. Nothing when no
// entity has the id.
std::optional<std::int64_t> commitGrip(Editor& editor, std::int64_t id, const Geometry& geometry,
                                       const std::string& label, bool copy);

// Applies an action the grip offers, labelled with the action's title
// ("Add Vertex"). True when the entity was found and the action applied,
// also when that changed nothing.
bool gripAction(Editor& editor, std::int64_t id, const Grip& grip, GripAction action, Vec2 to, bool snap);

// Stretches the grip by `distance` along `angle` (radians) when given, else
// towards `toward` (+x when absent), squared to an axis with ortho on.
// "Grip Stretch". True when the entity was found and stretched.
bool gripTyped(Editor& editor, std::int64_t id, const Grip& grip, double distance,
               std::optional<Vec2> toward = std::nullopt, std::optional<double> angle = std::nullopt);

}  // namespace EntityGripEdit
}  // namespace zorva
