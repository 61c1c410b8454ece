// TRIM and EXTEND: cut a curve back to its cutting edges, or lengthen it to
// the nearest boundary beyond the picked end. Both start from every entity as
// an edge, or from the pre-selection, and let the user choose the edges again.
// Each change pushes the document it replaced on the run's own snapshot list,
// which the "Undo" option pops; the editor's history still records the whole
// run as one step.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Geometry/Modify.h"

#include <set>
#include <string>

namespace zorva::ModifyCommands {

namespace {

using EdgeList = std::optional<std::vector<std::int64_t>>;  // absent: every entity

const std::string kNoCut = "Object does not intersect a cutting edge.";
const std::string kNoEdge = "Object does not intersect an edge.";

// Points closer than this on both axes are one crossing.
constexpr double kSameCrossing = 1e-7;

// The pre-selection's entities become the edges; it is then cleared.
EdgeList takeEdgesFromSelection(Editor& ed) {
    EdgeList edges;
    if (!ed.selection().empty()) {
        edges.emplace();
        for (std::int64_t id : ed.selection())
            if (ed.doc().entityIndex(id)) edges->push_back(id);
    }
    ed.setSelection({});
    return edges;
}

EdgeList edgesFrom(std::vector<std::int64_t> ids) {
    if (ids.empty()) return std::nullopt;
    return ids;
}

enum class TrimOutcome { trimmed, notCut, tooManyCurves };

// Trims the entity at the pick; notCut when it is gone, locked, hidden or not
// cut, tooManyCurves when the edges' block references expand past the
// kernel's budget (the edges would be incomplete).
TrimOutcome trimAt(Editor& ed, std::int64_t id, Vec2 pick, const EdgeList& edges) {
    const ZorvaDocument& doc = ed.doc();
    const std::optional<Entity> entity = doc.entity(id);
    if (!entity || !Picking::isSelectable(doc, id)) return TrimOutcome::notCut;
    const std::vector<Geometry> boundaries = ModifyHelpers::curveGeometries(doc, edges, id);
    if (!CurvePath::withinBudget(boundaries, &doc)) return TrimOutcome::tooManyCurves;
    const auto pieces = Modify::trim(entity->geometry, pick, boundaries, &doc);
    if (!pieces) return TrimOutcome::notCut;
    ModifyHelpers::replaceEntity(ed, id, *pieces);
    return TrimOutcome::trimmed;
}

// Every fence segment trims each selectable entity it crosses once, at the
// first crossing that trims; returns the number of trims, or -1 when it
// stopped at edges past the budget.
int trimAlongFence(Editor& ed, const std::vector<Vec2>& fence, const EdgeList& edges) {
    int trimmed = 0;
    for (std::size_t k = 1; k < fence.size(); ++k) {
        const std::vector<CurvePath> segment = CurvePath::all(Geometry(LineGeom{fence[k - 1], fence[k]}));
        if (segment.empty()) continue;
        std::vector<std::int64_t> ids;
        for (const Entity& e : ed.doc().entities) ids.push_back(e.id);
        for (std::int64_t id : ids) {
            std::vector<Vec2> crossings;
            {
                const ZorvaDocument& doc = ed.doc();
                const std::optional<Entity> entity = doc.entity(id);
                if (!entity || !Picking::isSelectable(doc, id)) continue;
                const std::vector<CurvePath> paths = CurvePath::all(entity->geometry, &doc, 0);
                for (const CurvePath& s : segment)
                    for (const CurvePath& p : paths)
                        for (const PathHit& hit : CurveMath::intersect(s, p)) crossings.push_back(hit.p);
            }
            for (Vec2 at : CurveMath::dedupe(crossings, kSameCrossing)) {
                const TrimOutcome outcome = trimAt(ed, id, at, edges);
                if (outcome == TrimOutcome::tooManyCurves) return -1;
                if (outcome == TrimOutcome::trimmed) {
                    ++trimmed;
                    break;
                }
            }
        }
    }
    return trimmed;
}

}  // namespace

Task<void> trimCommand(Editor& ed) {
    EdgeList edges = takeEdgesFromSelection(ed);
    std::vector<ZorvaDocument> snapshots;
    for (;;) {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(
            ed, "Select object to trim", {"cuTting", "Fence", "Erase", "Undo"}, EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);

        if (const PickHelpers::Pick* pick = answer.pick()) {
            ZorvaDocument before = ed.doc();
            const TrimOutcome outcome = trimAt(ed, pick->id, pick->point, edges);
            if (outcome == TrimOutcome::trimmed)
                snapshots.push_back(std::move(before));
            else
                ed.print(outcome == TrimOutcome::notCut ? kNoCut : EditSupport::kTooManyCurves);
            continue;
        }
        const std::string* k = answer.keywordText();
        if (!k) co_return;  // Enter, or the pick prompt gave up

        if (*k == "cuTting") {
            ed.setSelection({});
            Task<std::vector<std::int64_t>> selecting =
                PickHelpers::getEntitySelection(ed, "Select cutting edges (Enter for all objects)");
            std::vector<std::int64_t> chosen = co_await std::move(selecting);
            edges = edgesFrom(std::move(chosen));
            ed.setSelection({});
        } else if (*k == "Fence") {
            std::vector<Vec2> fence;
            Task<Vec2> firstPoint = ed.requirePoint("Specify first fence point", std::nullopt, nullptr);
            const Vec2 first = co_await std::move(firstPoint);
            fence.push_back(first);
            for (;;) {
                Task<Editor::PointAnswer> next = ed.getPoint("Specify next fence point", fence.back(), {}, nullptr);
                const Editor::PointAnswer point = co_await std::move(next);
                if (!point.point()) break;
                fence.push_back(*point.point());
            }
            ZorvaDocument before = ed.doc();
            const int trimmed = trimAlongFence(ed, fence, edges);
            if (trimmed < 0) {
                // Stopped at the first edge set past the budget; trims made
                // before it stay and can be taken back together.
                if (!before.sameContent(ed.doc())) snapshots.push_back(std::move(before));
                ed.print(EditSupport::kTooManyCurves);
                continue;
            }
            if (trimmed > 0) snapshots.push_back(std::move(before));
            ed.print(std::to_string(trimmed) + " object(s) trimmed.");
        } else if (*k == "Erase") {
            ed.setSelection({});
            Task<std::vector<std::int64_t>> selecting =
                ObjectSelection::getSelection(ed, "Select objects to erase", nullptr);
            const std::vector<std::int64_t> ids = co_await std::move(selecting);
            if (!ids.empty()) {
                snapshots.push_back(ed.doc());
                const std::set<std::int64_t> gone(ids.begin(), ids.end());
                ed.editDoc([&](ZorvaDocument& d) { d.remove(gone); });
            }
            ed.setSelection({});
        } else if (*k == "Undo") {
            if (!EditSupport::undoLast(ed, snapshots)) ed.print("Nothing to undo.");
        }
    }
}

Task<void> extendCommand(Editor& ed) {
    EdgeList edges = takeEdgesFromSelection(ed);
    std::vector<ZorvaDocument> snapshots;
    for (;;) {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, "Select object to extend",
                                                                        {"Boundary", "Undo"},
                                                                        EditSupport::entityFilter(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(picking);

        if (const PickHelpers::Pick* pick = answer.pick()) {
            const ZorvaDocument& doc = ed.doc();
            const std::optional<Entity> entity = doc.entity(pick->id);
            std::optional<Geometry> extended;
            if (entity) {
                const std::vector<Geometry> boundaries = ModifyHelpers::curveGeometries(doc, edges, pick->id);
                if (!CurvePath::withinBudget(boundaries, &doc)) {
                    ed.print(EditSupport::kTooManyCurves);
                    continue;
                }
                extended = Modify::extend(entity->geometry, pick->point, boundaries, &doc);
            }
            if (!extended) {
                ed.print(kNoEdge);
                continue;
            }
            snapshots.push_back(ed.doc());
            ModifyHelpers::replaceEntity(ed, pick->id, {*extended});
            continue;
        }
        const std::string* k = answer.keywordText();
        if (!k) co_return;

        if (*k == "Boundary") {
            Task<std::vector<std::int64_t>> selecting =
                PickHelpers::getEntitySelection(ed, "Select boundary edges (Enter for all objects)");
            std::vector<std::int64_t> chosen = co_await std::move(selecting);
            edges = edgesFrom(std::move(chosen));
            ed.setSelection({});
        } else if (*k == "Undo") {
            EditSupport::undoLast(ed, snapshots);
        }
    }
}

}  // namespace zorva::ModifyCommands
