// CLIPPOLY: the selected curves cut by a closed boundary, keeping the parts
// inside (or outside) it. The boundary is its first tessellated run, so a
// curved boundary clips along its chords. Point entities are not cut: each
// stays or goes whole by the even-odd rule. Objects without a curve path
// (texts, hatches, inserts...) are left alone and counted nowhere.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Geometry/Construct.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <set>

namespace zorva::ModifyToolCommands {

Task<void> clipPolyCommand(Editor& ed) {
    Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(
        ed, "Select closed boundary (polyline, circle, ellipse, spline)", {}, EditSupport::entityFilter(ed));
    const PickHelpers::PickAnswer answer = co_await std::move(picking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return;
    const std::optional<Entity> boundary = ed.doc().entity(pick->id);
    if (!boundary) co_return;
    const auto runs = GeometryOps::tessellate(boundary->geometry, &ed.doc(), 0);
    const auto path = CurvePath::make(boundary->geometry);
    if (runs.empty() || runs.front().size() < 3 || !path || !path->closed)
        throw CommandError::invalid("The boundary must be closed.");
    const std::vector<Vec2> polygon = runs.front();

    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(ed, "Select objects to clip");
    std::vector<std::int64_t> ids = co_await std::move(selecting);
    std::erase(ids, boundary->id);
    Task<std::optional<std::string>> siding = ed.getKeyword("Keep", {"Inside", "Outside"}, "Inside");
    const std::optional<std::string> side = co_await std::move(siding);
    const bool keepInside = side.value_or("Inside") == "Inside";

    // The polygon's box decides most objects without cutting them: one wholly
    // outside it is wholly outside the polygon.
    const BBox2 polygonBox(polygon);
    std::size_t kept = 0;
    // Erased together at the end: one pass over the entity list instead of
    // one per object.
    std::set<std::int64_t> erased;
    for (std::int64_t id : ids) {
        const std::optional<Entity> entity = ed.doc().entity(id);
        if (!entity) continue;
        if (const Vec2* p = entity->geometry.as<Vec2>()) {
            if (GeometryOps::pointInPolygon(*p, polygon) == keepInside)
                ++kept;
            else
                erased.insert(id);
            continue;
        }
        const auto curve = CurvePath::make(entity->geometry);
        if (!curve) continue;
        // The kernel finds crossings only where piece boxes meet, and judges
        // an uncut curve by a point on its pieces: a curve whose pieces all
        // lie off the polygon's box is wholly outside, without cutting.
        BBox2 box;
        for (const CurvePiece& piece : curve->pieces) box.add(piece.bounds());
        std::vector<Geometry> pieces;
        if (!box.isEmpty() && !box.expanded(1e-6).intersects(polygonBox)) {
            if (!keepInside) pieces.push_back(entity->geometry);
        } else {
            pieces = Construct::clip(entity->geometry, polygon, keepInside, &ed.doc());
        }
        if (!ModifyHelpers::allFinite(pieces)) continue;
        if (pieces.empty()) {
            erased.insert(id);
            continue;
        }
        kept += pieces.size();
        // A curve wholly on the kept side comes back as itself.
        if (pieces.size() == 1 && pieces.front() == entity->geometry) continue;
        ModifyHelpers::replaceEntity(ed, id, pieces);
    }
    if (!erased.empty()) ed.editDoc([&](ZorvaDocument& d) { d.remove(erased); });
    ed.print(std::to_string(kept) + " piece(s) kept, " + std::to_string(erased.size()) + " object(s) removed.");
}

}  // namespace zorva::ModifyToolCommands
