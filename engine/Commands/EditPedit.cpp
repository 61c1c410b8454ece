// PEDIT: one polyline (or several, through "Multiple") edited from an option
// loop: open or close, join curves onto it, set the width, edit vertex by
// vertex, bend or straighten one segment, append points at an end, turn it
// into a spline, remove its arcs, reverse it, add or delete a vertex, replace
// arcs by chords (LINEARIZETOL), and take back its own changes one at a time
// ("Undo": every change first pushes the document it replaces).
//
// Picked lines and arcs may be turned into polylines first; that happens
// before the undo list starts, so Undo never takes a conversion back.

#include "engine/Commands/EditCommands.h"

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/DraftGeometry.h"
#include "engine/Drafting/PolylineEdit.h"
#include "engine/Geometry/Construct.h"
#include "engine/Geometry/Modify.h"

#include <set>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;
using UndoList = std::shared_ptr<std::vector<ZorvaDocument>>;

std::optional<PolylineGeom> polylineOf(const Editor& ed, std::int64_t id) {
    const auto index = ed.doc().entityIndex(id);
    if (!index) return std::nullopt;
    const PolylineGeom* p = ed.doc().entities[*index].geometry.as<PolylineGeom>();
    if (!p) return std::nullopt;
    return *p;
}

// The polyline written into the entity in place; skipped when the entity is
// gone or no longer a polyline.
void writePolyline(Editor& ed, std::int64_t id, PolylineGeom polyline) {
    if (!polylineOf(ed, id)) return;
    ed.editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(id)).geometry = std::move(polyline); });
}

void pushPeditUndo(Editor& ed, const UndoList& undo) { undo->push_back(ed.doc()); }

void forEachPolyline(Editor& ed, const Ids& ids, const std::function<PolylineGeom(PolylineGeom)>& change) {
    for (std::int64_t id : ids)
        if (auto p = polylineOf(ed, id)) writePolyline(ed, id, change(std::move(*p)));
}

// The polylines among the candidates, lines and arcs turned into polylines
// when the user agrees (asked once).
Task<Ids> polylinesAmong(Editor& ed, Ids candidates) {
    std::optional<bool> convert;
    Ids out;
    for (std::int64_t id : candidates) {
        const std::optional<Entity> entity = ed.doc().entity(id);
        if (!entity) continue;
        if (entity->geometry.as<PolylineGeom>()) {
            out.push_back(id);
            continue;
        }
        if (!entity->geometry.as<LineGeom>() && !entity->geometry.as<ArcGeom>()) continue;
        if (!convert) {
            Task<bool> asking = PromptHelpers::getYesNo(
                ed, "Object selected is not a polyline. Do you want to turn it into one?", true);
            convert = co_await std::move(asking);
        }
        if (!*convert) continue;
        const auto vertices = CommandHelpers::polylineVertices(entity->geometry);
        if (!vertices) continue;
        ModifyHelpers::replaceEntity(ed, id, {Geometry(PolylineGeom{vertices->vertices, false, 0})});
        out.push_back(id);
    }
    co_return out;
}

// Join: the result grown from the polyline goes into it; other merged chains
// become new entities with its properties; what joined nothing stays as it is.
Task<void> joinOntoPolyline(Editor& ed, std::int64_t id, UndoList undo) {
    const std::optional<Entity> polyline = ed.doc().entity(id);
    if (!polyline) co_return;
    ed.setSelection({});
    Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select objects to join");
    const Ids chosen = co_await std::move(selecting);
    ed.setSelection({});
    std::vector<std::int64_t> inputIds{id};
    std::vector<Geometry> inputs{polyline->geometry};
    for (std::int64_t other : chosen) {
        if (other == id) continue;
        if (auto e = ed.doc().entity(other)) {
            inputIds.push_back(other);
            inputs.push_back(e->geometry);
        }
    }
    std::vector<std::vector<std::size_t>> sources;
    const std::vector<Geometry> results = Modify::join(inputs, &sources);
    if (results.size() >= inputs.size() || !ModifyHelpers::allFinite(results)) {
        ed.print("0 segments added to polyline");
        co_return;
    }
    pushPeditUndo(ed, undo);
    std::set<std::int64_t> gone;
    for (const auto& used : sources)
        if (used.size() >= 2)
            for (std::size_t i : used)
                if (i != 0) gone.insert(inputIds[i]);
    ed.editDoc([&](ZorvaDocument& d) {
        d.remove(gone);
        for (std::size_t r = 0; r < results.size(); ++r) {
            const auto& used = sources[r];
            if (used.size() < 2) continue;
            if (std::find(used.begin(), used.end(), std::size_t(0)) != used.end()) {
                d.entities.mut(*d.entityIndex(id)).geometry = results[r];
                continue;
            }
            Entity made = *polyline;
            made.geometry = results[r];
            d.add(std::move(made));
        }
    });
    ed.print(std::to_string(inputs.size() - results.size()) + " segment(s) added to polyline");
}

Task<void> editSegment(Editor& ed, std::int64_t id, UndoList undo) {
    Task<Vec2> picking = ed.requirePoint("Select the segment to change", std::nullopt, nullptr);
    const Vec2 near = co_await std::move(picking);
    const std::optional<PolylineGeom> polyline = polylineOf(ed, id);
    if (!polyline) co_return;
    const std::optional<std::size_t> found = PolylineEdit::nearestSegment(*polyline, near);
    if (!found) co_return;
    const auto index = std::ptrdiff_t(*found);
    const bool bent = std::fabs(polyline->vertices[*found].bulge) > 1e-12;
    Task<std::optional<std::string>> typing =
        ed.getKeyword("Segment type", {"Line", "Arc"}, std::string(bent ? "Line" : "Arc"));
    const std::optional<std::string> type = co_await std::move(typing);

    std::optional<PolylineGeom> changed;
    if (type != "Arc") {
        changed = PolylineEdit::setSegment(*polyline, index, std::nullopt);
    } else {
        const PolylineGeom before = *polyline;
        auto preview = [before, index](Vec2 cursor) {
            std::vector<Geometry> out;
            if (auto p = PolylineEdit::setSegment(before, index, cursor)) out.push_back(std::move(*p));
            return out;
        };
        Task<Editor::PointAnswer> pointing = ed.getPoint("Specify a point on the arc", std::nullopt, {}, preview);
        const Editor::PointAnswer answer = co_await std::move(pointing);
        const Vec2 a = polyline->vertices[*found].p;
        const Vec2 b = polyline->vertices[(*found + 1) % polyline->vertices.size()].p;
        // Enter: a half circle on the left of the segment.
        const Vec2 through = answer.point() ? *answer.point() : (a + b) / 2 + Vec2{-(b.y - a.y), b.x - a.x} * 0.5;
        changed = PolylineEdit::setSegment(*polyline, index, through);
    }
    if (!changed) {
        ed.print("Cannot make that arc.");
        co_return;
    }
    pushPeditUndo(ed, undo);
    writePolyline(ed, id, std::move(*changed));
}

Task<void> appendPoints(Editor& ed, std::int64_t id, UndoList undo) {
    const PolylineGeom start = *polylineOf(ed, id);
    Task<Editor::PointAnswer> choosing =
        ed.getPoint("Specify a point near the end to continue from", start.vertices.back().p, {}, nullptr);
    const Editor::PointAnswer chosen = co_await std::move(choosing);
    bool atStart = false;
    if (auto p = chosen.point())
        atStart = p->distance(start.vertices.front().p) < p->distance(start.vertices.back().p);
    Vec2 anchor = atStart ? start.vertices.front().p : start.vertices.back().p;
    std::vector<Vec2> points;
    for (;;) {
        auto preview = [start, points, atStart](Vec2 cursor) {
            std::vector<Vec2> all = points;
            all.push_back(cursor);
            return std::vector<Geometry>{PolylineEdit::append(start, all, atStart)};
        };
        InputRequest req;
        req.message = "Specify next point";
        req.kinds = {InputRequest::Kind::point};
        req.base = anchor;
        req.preview = preview;
        req.allowEmpty = true;
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        std::optional<Vec2> p;
        if (const Vec2* q = answer.asPoint()) p = *q;
        if (const double* n = answer.asNumber(); n && std::isfinite(*n)) {
            Vec2 dir{1, 0};
            if (ed.cursor && ed.cursor->distance(anchor) > 1e-9) dir = (*ed.cursor - anchor).normalized();
            p = anchor + dir * *n;
        }
        if (!p) break;
        if (std::fabs(p->x - anchor.x) > 1e-9 || std::fabs(p->y - anchor.y) > 1e-9) {
            points.push_back(*p);
            anchor = *p;
        }
    }
    if (points.empty()) co_return;
    const std::optional<PolylineGeom> current = polylineOf(ed, id);
    if (!current) co_return;
    pushPeditUndo(ed, undo);
    writePolyline(ed, id, PolylineEdit::append(*current, points, atStart));
}

Task<void> changeVertex(Editor& ed, std::int64_t id, UndoList undo, bool adding) {
    Task<Vec2> pointing = ed.requirePoint(adding ? "Specify a point on the segment for the new vertex"
                                                 : "Specify the vertex to remove",
                                          std::nullopt, nullptr);
    const Vec2 at = co_await std::move(pointing);
    const std::optional<PolylineGeom> polyline = polylineOf(ed, id);
    std::optional<PolylineGeom> changed;
    if (polyline) changed = adding ? DraftGeometry::insertVertex(*polyline, at) : DraftGeometry::removeVertex(*polyline, at);
    if (!changed) {
        ed.print(adding ? "No segment there." : "Cannot remove that vertex.");
        co_return;
    }
    pushPeditUndo(ed, undo);
    writePolyline(ed, id, std::move(*changed));
}

}  // namespace

Task<void> peditCommand(Editor& ed) {
    Task<PickHelpers::PickAnswer> picking =
        PickHelpers::pickObject(ed, "Select polyline", {"Multiple"}, EditSupport::entityFilter(ed));
    const PickHelpers::PickAnswer picked = co_await std::move(picking);
    Ids candidates;
    if (const PickHelpers::Pick* pick = picked.pick()) {
        candidates.push_back(pick->id);
    } else if (picked.keywordText()) {
        Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select objects");
        candidates = co_await std::move(selecting);
        ed.setSelection({});
    } else {
        co_return;
    }
    Task<Ids> converting = polylinesAmong(ed, candidates);
    const Ids ids = co_await std::move(converting);
    if (ids.empty()) throw CommandError::invalid("No polylines selected.");

    const UndoList undo = std::make_shared<std::vector<ZorvaDocument>>();
    const bool single = ids.size() == 1;
    const std::int64_t first = ids.front();
    for (;;) {
        const std::optional<PolylineGeom> head = polylineOf(ed, first);
        const std::string closeWord = head && head->closed ? "Open" : "Close";
        Task<std::optional<std::string>> asking =
            ed.getKeyword("Enter an option",
                          {closeWord, "Join", "Width", "Edit", "SEgment", "APpend", "Spline", "Decurve", "Reverse",
                           "Addvertex", "delVertex", "Linearize", "Undo", "eXit"},
                          "eXit");
        const std::optional<std::string> answer = co_await std::move(asking);
        const std::string option = answer.value_or("eXit");

        if (option == "Addvertex" || option == "delVertex" || option == "Edit") {
            if (!single) {
                ed.print("Vertex editing works on a single polyline.");
                continue;
            }
            if (option == "Edit") {
                Task<void> editing = editVertices(ed, first, undo);
                co_await std::move(editing);
            } else {
                Task<void> changing = changeVertex(ed, first, undo, option == "Addvertex");
                co_await std::move(changing);
            }
        } else if (option == "SEgment") {
            if (!single || !polylineOf(ed, first)) {
                ed.print("Segment editing works on a single polyline.");
                continue;
            }
            Task<void> editing = editSegment(ed, first, undo);
            co_await std::move(editing);
        } else if (option == "APpend") {
            const auto p = polylineOf(ed, first);
            if (!single || !p || p->closed || p->vertices.empty()) {
                ed.print("Append works on a single open polyline.");
                continue;
            }
            Task<void> appending = appendPoints(ed, first, undo);
            co_await std::move(appending);
        } else if (option == "Linearize") {
            const double deviation = ModifyHelpers::numberVariable(ed.doc(), "LINEARIZETOL").value_or(0);
            pushPeditUndo(ed, undo);
            forEachPolyline(ed, ids, [deviation](PolylineGeom p) { return DraftGeometry::linearize(p, deviation); });
        } else if (option == "Close" || option == "Open") {
            pushPeditUndo(ed, undo);
            const bool closed = option == "Close";
            forEachPolyline(ed, ids, [closed](PolylineGeom p) {
                p.closed = closed;
                return p;
            });
        } else if (option == "Width") {
            Task<double> asking =
                PromptHelpers::getPositive(ed, "Specify new width for all segments", std::nullopt, 0, true);
            const double width = co_await std::move(asking);
            pushPeditUndo(ed, undo);
            forEachPolyline(ed, ids, [width](PolylineGeom p) {
                p.width = width;
                return p;
            });
        } else if (option == "Decurve") {
            pushPeditUndo(ed, undo);
            forEachPolyline(ed, ids, [](PolylineGeom p) {
                for (PolyVertex& v : p.vertices) v.bulge = 0;
                return p;
            });
        } else if (option == "Reverse") {
            pushPeditUndo(ed, undo);
            for (std::int64_t id : ids)
                if (auto e = ed.doc().entity(id)) ModifyHelpers::replaceEntity(ed, id, {Modify::reverse(e->geometry)});
        } else if (option == "Spline") {
            pushPeditUndo(ed, undo);
            for (std::int64_t id : ids)
                if (auto p = polylineOf(ed, id))
                    if (auto spline = Construct::splineFromPolyline(*p))
                        ModifyHelpers::replaceEntity(ed, id, {Geometry(std::move(*spline))});
            co_return;
        } else if (option == "Join") {
            if (!single || !ed.doc().entity(first)) {
                ed.print("Join works on a single polyline.");
                continue;
            }
            Task<void> joining = joinOntoPolyline(ed, first, undo);
            co_await std::move(joining);
        } else if (option == "Undo") {
            EditSupport::undoLast(ed, *undo);
        } else {
            co_return;
        }
    }
}

}  // namespace zorva::ModifyCommands
