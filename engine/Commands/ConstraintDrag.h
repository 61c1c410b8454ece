#pragma once
// Dragging a characteristic point of a constrained entity (an end, a centre,
// a vertex) with the drawing's constraints re-solved at every cursor move.
//
// A front-end calls beginDragSolve when the pointer grabs, dragSolve for each
// move and endDragSolve when it lets go. While dragging, the editor's
// document holds the latest solved geometry but no undo step exists; ending
// with commit records the whole drag as one step labelled "Drag" whose
// snapshot is the document of the drag's beginning, and ending without
// commit puts that document back. Nothing here throws; refusals answer
// false or nothing and change nothing.

#include "engine/Geometry/GeometricConstraints.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"

#include <optional>

namespace zorva {

class Editor;

// The drag in progress, held in Editor::constraintDrag.
struct ConstraintDragState {
    CRef ref;                 // the dragged characteristic point
    ZorvaDocument before;     // the document when the drag began
    std::optional<SolveReport> lastReport;  // of the latest step
};

namespace ConstraintDrag {

// Starts dragging the point: the entity must exist, be on an editable layer
// (or one that no longer exists) and be a kind the solver handles, and the
// part must be one of its characteristic points. A drag in progress is
// committed first.
bool beginDragSolve(Editor& editor, const CRef& ref);

// Starts dragging the characteristic point nearest the cursor within the
// tolerance (absent: the editor's pick tolerance). Points of constrained
// entities count as 0.001 x tolerance nearer; on equal footing the earlier
// entity and point win. The reference dragged, or nothing.
std::optional<CRef> beginDragSolve(Editor& editor, Vec2 near, std::optional<double> tolerance = std::nullopt);

// Moves the dragged point to the cursor and re-solves; without a drag in
// progress it first starts one near the cursor. The solver's report, or
// nothing when no drag could start, the cursor is not a finite point or the
// solver could not take the point.
std::optional<SolveReport> dragSolve(Editor& editor, Vec2 point);

// Ends the drag: keeps its result as one undo step, or restores the drawing.
void endDragSolve(Editor& editor, bool commit);

}  // namespace ConstraintDrag
}  // namespace zorva
