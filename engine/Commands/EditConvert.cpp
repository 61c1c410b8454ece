// REVERSE, CONVERTTOPLINE and PLINETOSPLINE: the selected entities keep their
// id, layer, colour, line type, weight and props; only the geometry changes.
// REVERSE runs curves the other way with the same shape; CONVERTTOPLINE turns
// curves into polylines (ellipses and splines sampled within the deviation
// remembered in CONVERTTOL); PLINETOSPLINE fits splines through the vertices
// of polylines and lines.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/Construct.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"

namespace zorva {

namespace {

using Ids = std::vector<std::int64_t>;

// Each entity whose geometry the conversion gives a result for takes it, one
// document change per entity; the number converted.
std::size_t convertEach(Editor& ed, const Ids& ids,
                        const std::function<std::optional<Geometry>(const Geometry&)>& convert) {
    std::size_t count = 0;
    for (std::int64_t id : ids) {
        const std::optional<Entity> entity = ed.doc().entity(id);
        if (!entity) continue;
        std::optional<Geometry> converted = convert(entity->geometry);
        if (!converted || !GeometryOps::isFinite(*converted)) continue;
        ed.editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(id)).geometry = std::move(*converted); });
        ++count;
    }
    return count;
}

}  // namespace

Task<void> ModifyCommands::reverseCommand(Editor& ed) {
    Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select objects");
    const Ids ids = co_await std::move(selecting);
    for (std::int64_t id : ids)
        if (auto entity = ed.doc().entity(id)) ModifyHelpers::replaceEntity(ed, id, {Modify::reverse(entity->geometry)});
    ed.setSelection({});
    ed.print(std::to_string(ids.size()) + " object(s) reversed.");
}

Task<void> ModifyToolCommands::convertToPlineCommand(Editor& ed) {
    Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select objects to convert");
    const Ids ids = co_await std::move(selecting);
    const double remembered = ModifyHelpers::numberVariable(ed.doc(), "CONVERTTOL").value_or(1);
    Task<double> asking = PromptHelpers::getPositive(ed, "Specify maximum deviation", std::nullopt, remembered, false);
    const double tolerance = co_await std::move(asking);
    ModifyHelpers::storeNumberVariable(ed, "CONVERTTOL", tolerance);

    const ZorvaDocument* doc = &ed.doc();
    const std::size_t count = convertEach(ed, ids, [tolerance, doc](const Geometry& g) -> std::optional<Geometry> {
        if (g.as<PolylineGeom>()) return std::nullopt;
        const auto vertices = Construct::polylineVertices(g, tolerance, doc);
        if (!vertices || vertices->vertices.size() < 2) return std::nullopt;
        return Geometry(PolylineGeom{vertices->vertices, vertices->closed, 0});
    });
    ed.print(std::to_string(count) + " object(s) converted to polylines.");
}

Task<void> ModifyToolCommands::plineToSplineCommand(Editor& ed) {
    Task<Ids> selecting = PickHelpers::getEntitySelection(ed, "Select polylines");
    const Ids ids = co_await std::move(selecting);
    const std::size_t count = convertEach(ed, ids, [](const Geometry& g) -> std::optional<Geometry> {
        if (const auto* line = g.as<LineGeom>())
            return Geometry(SplineGeom{3, {}, {}, std::nullopt, {line->a, line->b}, false});
        if (const auto* polyline = g.as<PolylineGeom>())
            if (auto spline = Construct::splineFromPolyline(*polyline)) return Geometry(std::move(*spline));
        return std::nullopt;
    });
    ed.print(std::to_string(count) + " object(s) converted to splines.");
}

}  // namespace zorva
