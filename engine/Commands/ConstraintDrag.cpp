#include "engine/Commands/ConstraintDrag.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"

#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <utility>

namespace zorva::ConstraintDrag {

namespace {

// A missing layer does not stop an edit; an existing one must be shown,
// thawed and unlocked.
bool onEditableLayer(const ZorvaDocument& doc, const Entity& entity) {
    const auto layer = doc.layer(entity.layer);
    return !layer || layer->isEditable();
}

}  // namespace

bool beginDragSolve(Editor& editor, const CRef& ref) {
    const ZorvaDocument& doc = editor.doc();
    const auto index = doc.entityIndex(ref.entity);
    if (!index) return false;
    const Entity& entity = doc.entities[*index];
    if (!onEditableLayer(doc, entity) || !Constraints::params(entity.geometry)) return false;
    if (!Constraints::point(entity.geometry, ref.part)) return false;

    if (editor.constraintDrag) endDragSolve(editor, true);
    editor.constraintDrag = std::make_shared<ConstraintDragState>(ConstraintDragState{ref, editor.doc(), std::nullopt});
    return true;
}

std::optional<CRef> beginDragSolve(Editor& editor, Vec2 near, std::optional<double> tolerance) {
    const double tol = tolerance.value_or(editor.pickTolerance);
    if (!(tol >= 0) || !std::isfinite(tol) || !near.isFinite()) return std::nullopt;
    const ZorvaDocument& doc = editor.doc();

    std::set<std::int64_t> constrained;
    for (const GeoConstraint& c : ConstraintSet::load(doc).constraints)
        for (const CRef& r : c.refs) constrained.insert(r.entity);
    // A constrained entity's point wins over one of a free entity that is
    // nearer by less than this: pressing on a shared corner grabs the
    // constraint's end.
    const double preference = 0.001 * tol;

    std::optional<CRef> best;
    double bestScore = 0;
    for (const Entity& entity : doc.entities) {
        if (!onEditableLayer(doc, entity)) continue;
        bool describable = false, checked = false;
        for (const auto& [part, p] : Constraints::points(entity.geometry)) {
            const double d = p.distance(near);
            if (!(d <= tol)) continue;
            if (!checked) {
                describable = Constraints::params(entity.geometry).has_value();
                checked = true;
            }
            if (!describable) break;
            const double score = constrained.count(entity.id) ? d - preference : d;
            if (!best || score < bestScore) {
                best = CRef{entity.id, part};
                bestScore = score;
            }
        }
    }
    if (!best || !beginDragSolve(editor, *best)) return std::nullopt;
    return best;
}

std::optional<SolveReport> dragSolve(Editor& editor, Vec2 point) {
    if (!point.isFinite()) return std::nullopt;
    if (!editor.constraintDrag && !beginDragSolve(editor, point, std::nullopt)) return std::nullopt;
    // Held apart from the editor: storing the document runs callbacks.
    const std::shared_ptr<ConstraintDragState> state = editor.constraintDrag;
    ZorvaDocument solved = editor.doc();
    const auto report = Constraints::dragSolve(solved, state->ref, point);
    if (!solved.sameContent(editor.doc())) editor.setDoc(std::move(solved));
    state->lastReport = report;
    return report;
}

void endDragSolve(Editor& editor, bool commit) {
    if (!editor.constraintDrag) return;
    const std::shared_ptr<ConstraintDragState> state = std::exchange(editor.constraintDrag, nullptr);
    if (state->before.sameContent(editor.doc())) return;
    if (!commit) {
        editor.setDoc(state->before);
        return;
    }
    ZorvaDocument updated = editor.doc();
    try {
        editorServices().runUpdaters(updated);
    } catch (const std::exception& e) {
        // The drag itself is kept: the user sees it and can undo it.
        editor.print(e.what());
        updated = editor.doc();
    }
    editor.history.record("Drag", state->before);
    editor.setDoc(std::move(updated));
    editor.isDirty = true;
}

}  // namespace zorva::ConstraintDrag
