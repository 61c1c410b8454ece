#include "engine/Commands/PickingTools.h"

#include "engine/Commands/ObjectSelection.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Drafting/SelectionGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/ElementTransform.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <cmath>

namespace zorva::PickingTools {

std::vector<std::int64_t> pickCandidates(const Editor& editor, Vec2 at, std::optional<double> tolerance) {
    const double radius = tolerance.value_or(editor.pickTolerance);
    const ZorvaDocument& doc = editor.doc();
    const PickFilter filter(doc);
    struct Candidate {
        double distance;
        std::int64_t id;
    };
    std::vector<Candidate> found;
    for (const Entity& entity : doc.entities) {
        if (!filter.pickable(entity)) continue;
        const double d = GeometryOps::distance(at, entity.geometry, &doc);
        if (d <= radius) found.push_back({d, entity.id});  // NaN never qualifies
    }
    for (const BIMElement& element : doc.elements) {
        if (!filter.pickable(element)) continue;
        const double d = PlanRepresentation::distance(at, element, doc);
        if (d <= radius) found.push_back({d, element.id});
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.id > b.id;
    });
    std::vector<std::int64_t> ids;
    ids.reserve(found.size());
    for (const Candidate& c : found) ids.push_back(c.id);
    return ids;
}

std::optional<std::int64_t> cyclePick(Editor& editor, Vec2 at, std::optional<double> tolerance) {
    const std::vector<std::int64_t> candidates = pickCandidates(editor, at, tolerance);
    if (candidates.empty()) {
        editor.pickCycle.reset();
        return std::nullopt;
    }
    const auto count = static_cast<std::int64_t>(candidates.size());
    std::int64_t position = 0;
    if (editor.pickCycle && editor.pickCycle->point.distance(at) <= tolerance.value_or(editor.pickTolerance)) {
        // The remembered position may come from a longer list.
        position = (editor.pickCycle->index % count + 1) % count;
        if (position < 0) position += count;
    }
    editor.pickCycle = Editor::PickCycle{at, position};
    return candidates[static_cast<std::size_t>(position)];
}

std::vector<std::int64_t> selectLasso(const Editor& editor, const std::vector<Vec2>& lasso,
                                      std::optional<bool> crossing) {
    std::vector<Vec2> points;
    points.reserve(lasso.size());
    for (Vec2 p : lasso)
        if (points.empty() || !points.back().isClose(p, 1e-9)) points.push_back(p);
    if (points.size() < 3) return {};
    const double area = GeometryOps::signedArea(points);
    if (!(std::fabs(area) > 1e-12)) return {};
    const bool crosses = crossing.value_or(area > 0);
    const auto mode = crosses ? SelectionGeometry::Mode::crossingPolygon : SelectionGeometry::Mode::windowPolygon;
    return SelectionGeometry::select(editor.doc(), points, mode, editor.doc().currentLevel);
}

std::set<std::int64_t> applyLasso(Editor& editor, const std::vector<Vec2>& lasso, bool remove,
                                  std::optional<bool> crossing) {
    const std::vector<std::int64_t> taken =
        ObjectSelection::expandGroups(editor.doc(), selectLasso(editor, lasso, crossing));
    const std::set<std::int64_t> ids(taken.begin(), taken.end());
    std::set<std::int64_t> selection = editor.selection();
    if (remove)
        for (std::int64_t id : ids) selection.erase(id);
    else
        selection.insert(ids.begin(), ids.end());
    editor.setSelection(std::move(selection));
    return ids;
}

double nudgeStep(const Editor& editor, double pixels) {
    if (editor.settings.gridSnap && editor.settings.gridSpacing > 0) return editor.settings.gridSpacing;
    return pixels * editor.pickTolerance / 6;
}

std::int64_t nudgeSelection(Editor& editor, Vec2 by) {
    const ZorvaDocument& doc = editor.doc();
    const std::vector<std::int64_t> selected(editor.selection().begin(), editor.selection().end());
    std::vector<std::int64_t> ids;
    for (std::int64_t id : ObjectSelection::expandGroups(doc, selected))
        if (Picking::isSelectable(doc, id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    // A NaN or infinite offset would destroy the geometry it touches.
    if (ids.empty() || !(by.length() > 0) || !std::isfinite(by.length())) return 0;

    const Transform2D shift = Transform2D::translation(by);
    std::int64_t moved = 0;
    editor.transaction("Nudge", [&](ZorvaDocument& copy) {
        for (std::int64_t id : ids) {
            if (auto i = copy.entityIndex(id)) {
                Entity& entity = copy.entities.mut(*i);
                entity.geometry = GeometryOps::transform(entity.geometry, shift);
                ++moved;
            } else if (auto j = copy.elementIndex(id)) {
                BIMElement& element = copy.elements.mut(*j);
                element.geometry = CommandHelpers::transform(element.geometry, shift);
                ++moved;
            }
        }
    });
    return moved;
}

}  // namespace zorva::PickingTools
