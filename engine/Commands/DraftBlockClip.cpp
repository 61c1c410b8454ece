// XCLIP: a new clip boundary for block references (a rectangle, a polygon or
// a closed curve), or the clip switched on, off or removed. The boundary is
// cleaned and checked before any reference changes; each reference is
// written as one change of the document.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/BlockClip.h"
#include "engine/Geometry/EntityLoops.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Document.h"

#include <cmath>

namespace zorva::DraftFeatureCommands {

namespace {

using InputKind = InputRequest::Kind;

std::function<std::vector<Geometry>(Vec2)> clipPolygonPreview(std::vector<Vec2> points) {
    return [points = std::move(points)](Vec2 cursor) {
        std::vector<Vec2> ring = points;
        ring.push_back(cursor);
        return std::vector<Geometry>{Geometry(PolylineGeom::fromPoints(ring, true))};
    };
}

std::vector<Vec2> clipRectangle(Vec2 a, Vec2 b) { return {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}; }

Task<Vec2> clipFirstPoint(Editor& editor, std::string message) {
    InputRequest request = PromptHelpers::promptRequest(std::move(message), {InputKind::point});
    const CommandInput answer = co_await editor.ask(std::move(request));
    const Vec2* p = answer.asPoint();
    if (!p) throw CommandError::cancelled();
    co_return *p;
}

Task<std::vector<Vec2>> clipPolygon(Editor& editor) {
    Task<Vec2> askingFirst = clipFirstPoint(editor, "Specify first point");
    const Vec2 first = co_await std::move(askingFirst);
    std::vector<Vec2> points(1, first);
    for (;;) {
        InputRequest request = PromptHelpers::promptRequest("Specify next point or <Enter to finish>", {InputKind::point},
                                                            {}, std::nullopt, points.back(), clipPolygonPreview(points));
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = answer.asPoint()) {
            points.push_back(*p);
        } else if (const double* d = answer.asNumber()) {
            const Vec2 last = points.back();
            Vec2 direction{1, 0};
            if (editor.cursor) {
                const Vec2 toward = *editor.cursor - last;
                const double length = std::hypot(toward.x, toward.y);
                if (length >= 1e-9) direction = {toward.x / length, toward.y / length};
            }
            points.push_back({last.x + *d * direction.x, last.y + *d * direction.y});
        } else {
            co_return points;
        }
    }
}

Task<std::vector<Vec2>> clipBoundary(Editor& editor) {
    Task<std::optional<std::string>> asking = editor.getKeyword(
        "Specify clipping boundary", {"Select", "Polygonal", "Rectangular"}, std::string("Rectangular"));
    const std::string kind = (co_await std::move(asking)).value_or("Rectangular");
    if (kind == "Select") {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(editor, "Select closed polyline", {}, nullptr);
        const PickHelpers::PickAnswer answer = co_await std::move(picking);
        const PickHelpers::Pick* pick = answer.pick();
        const std::optional<Entity> curve = pick ? editor.doc().entity(pick->id) : std::nullopt;
        const auto loop = curve ? EntityLoops::closedLoop(curve->geometry) : std::nullopt;
        if (!loop) throw CommandError::invalid("Select a closed polyline.");
        co_return GeometryOps::polylinePoints(*loop, true);
    }
    if (kind == "Polygonal") {
        Task<std::vector<Vec2>> polygon = clipPolygon(editor);
        co_return co_await std::move(polygon);
    }
    Task<Vec2> askingCorner = clipFirstPoint(editor, "Specify first corner");
    const Vec2 first = co_await std::move(askingCorner);
    auto preview = [first](Vec2 cursor) {
        return std::vector<Geometry>{Geometry(PolylineGeom::fromPoints(clipRectangle(first, cursor), true))};
    };
    Task<Editor::PointAnswer> askingOpposite = editor.getPoint("Specify opposite corner", first, {}, preview);
    const Editor::PointAnswer opposite = co_await std::move(askingOpposite);
    const std::optional<Vec2> second = opposite.point();
    if (!second) throw CommandError::cancelled();
    co_return clipRectangle(first, *second);
}

}  // namespace

Task<void> xclipBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(editor, "Select block references");
    const std::vector<std::int64_t> selected = co_await std::move(selecting);
    std::vector<std::int64_t> references;
    for (std::int64_t id : selected)
        if (const auto index = editor.doc().entityIndex(id); index && editor.doc().entities[*index].geometry.as<InsertGeom>())
            references.push_back(id);
    editor.setSelection({});
    if (references.empty()) throw CommandError::invalid("No block references selected.");

    Task<std::optional<std::string>> asking =
        editor.getKeyword("Enter clipping option", {"ON", "OFF", "Delete", "New"}, std::string("New"));
    const std::string option = (co_await std::move(asking)).value_or("New");
    const std::string offKey(BlockClip::offProp);
    std::size_t updated = references.size();
    if (option == "ON" || option == "OFF" || option == "Delete") {
        for (std::int64_t id : references)
            changeEntity(editor, id, [&](Entity& e) {
                if (option == "ON") {
                    e.props.erase(offKey);
                } else if (option == "OFF") {
                    if (e.props.contains(std::string(BlockClip::prop))) e.props[offKey] = "1";
                } else {
                    BlockClip::setBoundary(std::nullopt, e);
                }
                return true;
            });
    } else {
        Task<std::vector<Vec2>> drawing = clipBoundary(editor);
        const std::vector<Vec2> boundary = RG::dedupe(co_await std::move(drawing), true, 1e-9);
        if (boundary.size() < 3 || !(std::fabs(GeometryOps::signedArea(boundary)) > 1e-9))
            throw CommandError::invalid("The boundary must enclose an area.");
        for (std::int64_t id : references) {
            // A reference of zero scale has no block frame to store the
            // boundary in; it is left as it is and not counted.
            const bool stored = changeEntity(editor, id, [&](Entity& e) {
                if (!BlockClip::setBoundary(boundary, e)) return false;
                e.props.erase(offKey);
                return true;
            });
            if (!stored && editor.doc().entityIndex(id)) --updated;
        }
    }
    editor.print(std::to_string(updated) + " reference(s) updated.");
}

}  // namespace zorva::DraftFeatureCommands
