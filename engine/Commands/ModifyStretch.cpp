// STRETCH: the points of the objects a crossing window takes that lie in the
// window move by one displacement; the others stay.
//
// A drafting entity whose whole box lies in the window (edges included) moves
// as a whole; any other entity is reshaped by the kernel's stretch, which
// moves each of its defining points in the window (kinds placed by one point
// move whole when that point is inside). A building element moves each of
// its defining points in the window on its own and keeps every other field,
// so an arc wall keeps its bulge and a slab its slope origin.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/GridLineRecords.h"
#include "engine/Model/RoofRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/SpaceRecords.h"
#include "engine/Model/StairRecords.h"
#include "engine/Model/WallRecords.h"

#include <type_traits>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;

// A NaN coordinate fails every comparison, so it is never inside.
void moveIfInside(Vec2& p, const BBox2& box, Vec2 d) {
    if (box.contains(p)) p = p + d;
}

void moveInside(std::vector<Vec2>& points, const BBox2& box, Vec2 d) {
    for (Vec2& p : points) moveIfInside(p, box, d);
}

// The stretch of one run, on the document given (the editor's copy, or the
// preview's snapshot).
void stretchObjects(ZorvaDocument& doc, const Ids& ids, const BBox2& window, Vec2 d) {
    const Transform2D move = Transform2D::translation(d);
    for (std::int64_t id : ids) {
        if (auto index = doc.entityIndex(id)) {
            const Entity& entity = doc.entities[*index];
            const BBox2 b = GeometryOps::bounds(entity.geometry, &doc);
            Geometry g = window.contains(b.min) && window.contains(b.max) ? GeometryOps::transform(entity.geometry, move)
                                                                          : Modify::stretch(entity.geometry, window, d);
            doc.entities.mut(*index).geometry = std::move(g);
        } else if (auto el = doc.elementIndex(id)) {
            BIMGeometry g = stretchElement(doc.elements[*el].geometry, window, d);
            doc.elements.mut(*el).geometry = std::move(g);
        }
    }
}

PolylineGeom windowOutline(const BBox2& b) {
    return PolylineGeom::fromPoints({b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}}, true);
}

}  // namespace

BIMGeometry stretchElement(const BIMGeometry& geometry, const BBox2& box, Vec2 d) {
    BIMGeometry out = geometry;
    std::visit(
        [&](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom> || std::is_same_v<G, BeamGeom> ||
                          std::is_same_v<G, CurtainWallGeom> || std::is_same_v<G, GridLineGeom>) {
                moveIfInside(g.start, box, d);
                moveIfInside(g.end, box, d);
            } else if constexpr (std::is_same_v<G, SlabGeom>) {
                moveInside(g.boundary, box, d);
                for (auto& hole : g.holes) moveInside(hole, box, d);
            } else if constexpr (std::is_same_v<G, ColumnGeom> || std::is_same_v<G, ComponentGeom>) {
                moveIfInside(g.position, box, d);
            } else if constexpr (std::is_same_v<G, RoofGeom> || std::is_same_v<G, SpaceGeom>) {
                moveInside(g.boundary, box, d);
            } else if constexpr (std::is_same_v<G, StairGeom>) {
                moveIfInside(g.start, box, d);
            } else if constexpr (std::is_same_v<G, RailingGeom>) {
                moveInside(g.path, box, d);
            }
            // Openings stay: they follow their host wall through its offset.
        },
        out.value);
    return out;
}

Task<void> stretchCommand(Editor& editor) {
    Task<Vec2> firstPrompt =
        editor.requirePoint("Select objects to stretch by crossing-window. Specify first corner", std::nullopt, nullptr);
    const Vec2 first = co_await std::move(firstPrompt);
    auto windowPreview = [first](Vec2 cursor) {
        return std::vector<Geometry>{windowOutline(BBox2(std::vector<Vec2>{first, cursor}))};
    };
    Task<Vec2> oppositePrompt = editor.requirePoint("Specify opposite corner", first, windowPreview);
    const Vec2 opposite = co_await std::move(oppositePrompt);
    const BBox2 window(std::vector<Vec2>{first, opposite});

    const Ids ids = ObjectSelection::select(editor.doc(), window, true);
    editor.print(std::to_string(ids.size()) + " found");
    if (ids.empty()) co_return;

    Task<Vec2> basePrompt = editor.requirePoint("Specify base point", std::nullopt, nullptr);
    const Vec2 base = co_await std::move(basePrompt);
    // The preview stretches a snapshot taken now, so it never shows an edit
    // made meanwhile twice.
    const ZorvaDocument snapshot = editor.doc();
    auto stretchPreview = [snapshot, ids, window, base](Vec2 cursor) {
        ZorvaDocument doc = snapshot;
        stretchObjects(doc, ids, window, cursor - base);
        std::vector<Geometry> out;
        for (std::int64_t id : ids)
            if (auto index = doc.entityIndex(id)) out.push_back(doc.entities[*index].geometry);
        return out;
    };
    Task<Editor::PointAnswer> secondPrompt = editor.getPoint("Specify second point", base, {}, stretchPreview);
    const Editor::PointAnswer second = co_await std::move(secondPrompt);
    // Enter reads the base point as the displacement.
    const Vec2 d = second.point() ? *second.point() - base : base;

    editor.editDoc([&](ZorvaDocument& doc) { stretchObjects(doc, ids, window, d); });
    editor.setSelection({});
}

}  // namespace zorva::ModifyCommands
