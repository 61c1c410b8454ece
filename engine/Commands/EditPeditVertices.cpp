// PEDIT's vertex editing: a current-vertex marker walked along one polyline
// entity (Next and Previous stop at the ends of an open polyline and wrap
// round a closed one) with edits at the marker: move it, insert a vertex
// after it, bend or straighten the segment after it, and straighten or break
// the stretch to a second vertex chosen the same way. Every change first
// pushes the document it replaces onto PEDIT's undo list; the polyline is
// read again from the document before every display.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/PolylineEdit.h"
#include "engine/Math/Format.h"

#include <algorithm>

namespace zorva::ModifyCommands {

namespace {

using UndoList = std::shared_ptr<std::vector<ZorvaDocument>>;

std::ptrdiff_t stepVertex(std::ptrdiff_t i, std::ptrdiff_t n, bool closed, bool forward) {
    if (closed) return forward ? (i + 1) % n : (i - 1 + n) % n;
    return forward ? std::min(i + 1, n - 1) : std::max<std::ptrdiff_t>(i - 1, 0);
}

// The polyline into the entity in place (nothing when the entity is gone).
void setVertexPolyline(Editor& ed, std::int64_t id, PolylineGeom polyline) {
    if (!ed.doc().entityIndex(id)) return;
    ed.editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(id)).geometry = std::move(polyline); });
}

// The second-vertex loop of Break and Straighten: the chosen vertex, or
// nothing for eXit.
Task<std::optional<std::ptrdiff_t>> chooseSecondVertex(Editor& ed, std::ptrdiff_t i, std::ptrdiff_t n, bool closed) {
    std::ptrdiff_t j = i;
    for (;;) {
        Task<std::optional<std::string>> asking =
            ed.getKeyword("Enter an option", {"Next", "Previous", "Go", "eXit"}, "Go");
        const std::optional<std::string> option = co_await std::move(asking);
        if (option == "Next" || option == "Previous") {
            j = stepVertex(j, n, closed, option == "Next");
            ed.print("Second vertex " + std::to_string(j + 1));
            continue;
        }
        if (option == "eXit") co_return std::nullopt;
        co_return j;
    }
}

}  // namespace

Task<void> editVertices(Editor& ed, std::int64_t id, std::shared_ptr<std::vector<ZorvaDocument>> undo) {
    std::ptrdiff_t current = 0;
    for (;;) {
        const std::optional<Entity> entity = ed.doc().entity(id);
        const PolylineGeom* found = entity ? entity->geometry.as<PolylineGeom>() : nullptr;
        if (!found || found->vertices.empty()) co_return;
        const PolylineGeom polyline = *found;
        const auto n = std::ptrdiff_t(polyline.vertices.size());
        current = std::clamp<std::ptrdiff_t>(current, 0, n - 1);
        const Vec2 at = polyline.vertices[std::size_t(current)].p;
        ed.print("Current vertex " + std::to_string(current + 1) + " of " + std::to_string(n) + " at " + fmt(at.x, 4) +
                 "," + fmt(at.y, 4));
        Task<std::optional<std::string>> asking = ed.getKeyword(
            "Enter a vertex editing option", {"Next", "Previous", "Break", "Insert", "Move", "Straighten", "Arc", "eXit"},
            "Next");
        const std::optional<std::string> answer = co_await std::move(asking);
        const std::string option = answer.value_or("Next");
        const std::ptrdiff_t i = current;

        if (option == "Next" || option == "Previous") {
            current = stepVertex(i, n, polyline.closed, option == "Next");
        } else if (option == "Move") {
            auto preview = [polyline, i](Vec2 cursor) {
                std::vector<Geometry> out;
                if (auto p = PolylineEdit::moveVertex(polyline, i, cursor)) out.push_back(std::move(*p));
                return out;
            };
            Task<Editor::PointAnswer> pointing = ed.getPoint("Specify new location for marked vertex", at, {}, preview);
            const Editor::PointAnswer to = co_await std::move(pointing);
            if (auto p = to.point())
                if (auto moved = PolylineEdit::moveVertex(polyline, i, *p)) {
                    undo->push_back(ed.doc());
                    setVertexPolyline(ed, id, std::move(*moved));
                }
        } else if (option == "Insert") {
            auto preview = [polyline, i](Vec2 cursor) {
                std::vector<Geometry> out;
                if (auto p = PolylineEdit::insertAfter(polyline, i, cursor)) out.push_back(std::move(*p));
                return out;
            };
            Task<Editor::PointAnswer> pointing = ed.getPoint("Specify location for new vertex", at, {}, preview);
            const Editor::PointAnswer to = co_await std::move(pointing);
            if (auto p = to.point()) {
                if (auto inserted = PolylineEdit::insertAfter(polyline, i, *p)) {
                    undo->push_back(ed.doc());
                    setVertexPolyline(ed, id, std::move(*inserted));
                    current = i + 1;
                } else {
                    ed.print("Cannot insert after the last vertex of an open polyline.");
                }
            }
        } else if (option == "Arc") {
            if (std::size_t(i) >= PolylineEdit::segmentCount(polyline)) {
                ed.print("No segment after the last vertex.");
                continue;
            }
            auto preview = [polyline, i](Vec2 cursor) {
                std::vector<Geometry> out;
                if (auto p = PolylineEdit::setSegment(polyline, i, cursor)) out.push_back(std::move(*p));
                return out;
            };
            InputRequest req = PromptHelpers::promptRequest("Specify a point on the arc (Enter = straight)",
                                                            {InputRequest::Kind::point}, {}, std::nullopt,
                                                            std::nullopt, preview);
            const CommandInput reply = co_await ed.ask(std::move(req));
            if (reply.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
            std::optional<Vec2> through;
            if (const Vec2* p = reply.asPoint()) through = *p;
            if (auto bent = PolylineEdit::setSegment(polyline, i, through)) {
                undo->push_back(ed.doc());
                setVertexPolyline(ed, id, std::move(*bent));
            }
        } else if (option == "Straighten" || option == "Break") {
            Task<std::optional<std::ptrdiff_t>> choosing = chooseSecondVertex(ed, i, n, polyline.closed);
            const std::optional<std::ptrdiff_t> j = co_await std::move(choosing);
            if (!j) continue;
            if (option == "Straighten") {
                if (auto straight = PolylineEdit::straighten(polyline, i, *j)) {
                    undo->push_back(ed.doc());
                    setVertexPolyline(ed, id, std::move(*straight));
                    current = std::min(i, *j);
                } else {
                    ed.print("Select two different vertices.");
                }
                continue;
            }
            undo->push_back(ed.doc());
            std::vector<Geometry> pieces;
            for (PolylineGeom& piece : PolylineEdit::breakBetween(polyline, i, *j)) pieces.push_back(std::move(piece));
            ModifyHelpers::replaceEntity(ed, id, pieces);
            co_return;
        } else {
            co_return;  // eXit
        }
    }
}

}  // namespace zorva::ModifyCommands
