#pragma once
// Grip drags turned into document edits.
//
// A front-end names the dragged grip by object id and grip position (the
// `index` of an ObjectGrip), the point the drag started from and the point
// it has reached. In stretch mode the one object is reshaped: the grip moves
// (or a grip action is applied there), optionally followed by quarter turns
// about the cursor. The other modes transform the dragged object together
// with the rest of the selection, widened to whole groups, with the start
// point as base: move by the drag, rotate by its angle from +x, scale by its
// length over a reference length, mirror in the line it draws.
//
// Queries made during a drag (the snapped point, the preview) never change
// the document, the selection or the history. A finished drag or a typed
// value is one undo step; a drag that changes nothing records nothing.
// Nothing throws: every refusal (an object that is missing or on a locked,
// frozen or hidden layer, a drag that defines no transform, an action that
// does not apply, coordinates or values that are not finite numbers) gives
// an empty list and leaves everything as it was.

#include "engine/Geometry/Grips.h"
#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

class Editor;
struct ZorvaDocument;

// One grip drag, as far as it has come.
struct GripDrag {
    std::int64_t id = 0;
    int index = 0;  // position in the object's grip list
    Vec2 from;      // where the drag started: the base of move, rotate, scale, mirror
    Vec2 to;        // the cursor
    GripMode mode = GripMode::stretch;
    std::optional<GripAction> action;  // stretch mode only; absent for a plain drag
    bool copy = false;                 // changed copies; the dragged objects stay
    int turns = 0;                     // quarter turns about `to`, modulo 4 (stretch mode only)
    bool snap = false;                 // snap `to` before use
    // The length that maps to a scale of 1; the targets' own when absent.
    std::optional<double> reference;

    friend bool operator==(const GripDrag&, const GripDrag&) = default;
};

// What a drag would make, without making it.
struct GripPreview {
    std::vector<Geometry> geometry;
    std::vector<BIMElement> elements;

    friend bool operator==(const GripPreview&, const GripPreview&) = default;
};

namespace GripEditing {

// The cursor snapped for dragging an entity's grip: object snaps (without
// tracking) against the drawing as if the grip were already far away, so it
// cannot attract itself; ortho and polar from the grip when nothing, or
// only the grid, snaps. The tolerance defaults to the pick tolerance.
Vec2 gripDragPoint(const Editor& editor, std::int64_t id, const Grip& grip, Vec2 cursor,
                   std::optional<double> tolerance = std::nullopt);

// The selection plus `id`, widened to groups, kept to existing objects on
// editable layers; ascending ids before the group members.
std::vector<std::int64_t> gripTargets(const Editor& editor, std::int64_t id);

// Half the larger side of the objects' plan box (entities' bounds, elements'
// footprints), at least 1e-6; 1 when the box is empty.
double gripReference(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids);

// The transform of a value typed during a drag in that mode: move `value`
// along base→cursor (+x when they coincide), rotate `value` degrees about
// base, scale by `value` (above 1e-12) about base. Nothing for stretch and
// mirror, or for a value that is not finite.
std::optional<Transform2D> gripTypedTransform(GripMode mode, Vec2 base, Vec2 cursor, double value);

// The unit direction from base to cursor (zero below a length of 1e-9); with
// `ortho` the axis of its larger component, +x when |x| equals |y| and for
// the zero vector.
Vec2 typedDirection(Vec2 base, Vec2 cursor, bool ortho);

// The changed geometry and elements that the drag would give; `copy` and
// `snap` are ignored.
GripPreview gripPreview(const Editor& editor, const GripDrag& drag);

// Performs the drag as one undo step: "Grip Edit" (+ " + Rotate" with quarter
// turns, or the action's title), "Grip Copy" when copying in stretch mode,
// "Grip Move"/"Grip Rotate"/... (+ " Copy") in the other modes. Returns the
// ids changed or created; a stretched wall end drags the ends of the walls of
// its level that met it, and their ids follow.
std::vector<std::int64_t> gripEdit(Editor& editor, const GripDrag& drag);

// Transforms the objects (widened to groups, on editable layers) or adds
// transformed copies, as one undo step with the label.
std::vector<std::int64_t> gripApply(Editor& editor, const std::vector<std::int64_t>& ids, const Transform2D& t,
                                    bool copy, const std::string& label);

// A value typed while dragging the grip: a stretch distance towards the
// cursor, a move distance, a rotation in degrees or a scale factor.
std::vector<std::int64_t> gripTypedValue(Editor& editor, std::int64_t id, int index, GripMode mode, double value,
                                         Vec2 cursor, bool copy);

// Finite coefficients and a non-zero determinant: the transform maps
// finite points to finite points and can be undone.
bool usableTransform(const Transform2D& t);

// "Grip Move", "Grip Rotate"...: the mode's name with a capital first letter.
std::string modeLabel(GripMode mode, bool copy);

// Applies the change to a copy of the editor's document and commits it as
// one undo step (updaters, history, dirty flag) unless it changed nothing.
// A failure of the change or the updaters is printed to the log and leaves
// the editor as it was; the result is then false.
bool commitEdit(Editor& editor, const std::string& label, const std::function<void(ZorvaDocument&)>& change);

}  // namespace GripEditing
}  // namespace zorva
