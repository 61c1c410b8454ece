// BREAKALL and LINEGAP: curves cut where other objects cross them. BREAKALL
// splits each selected object at its crossings with the other selected
// objects; LINEGAP leaves a gap of a given width in each selected object
// wherever an object that is not selected crosses it.
//
// The crossings of two objects are those of every curve path of one with
// every path of the other, neither extended, a point dropped when an earlier
// point of the pair lies within 1e-7 in x and y. Pairs are found through a
// box tree over each object's paths, grown a little past the intersector's
// own 1e-7 piece test, and visited in the order a full scan would take, so
// the cuts and counts are those of testing every pair.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/BoxTree.h"
#include "engine/Geometry/Construct.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Intersections.h"

#include <algorithm>

namespace zorva::ModifyToolCommands {

namespace {

constexpr double kSameCrossingPoint = 1e-7;
constexpr double kCrossingBoxMargin = 1e-6;

// The curve paths of some objects with a box tree over their extents.
struct CrossingObjects {
    std::vector<std::int64_t> ids;
    std::vector<Geometry> geometries;
    std::vector<std::vector<CurvePath>> paths;
    BoxTree tree;

    void add(const Entity& e, const ZorvaDocument& doc) {
        ids.push_back(e.id);
        geometries.push_back(e.geometry);
        paths.push_back(CurvePath::all(e.geometry, &doc, 0));
    }
    void index() {
        std::vector<BBox2> boxes;
        boxes.reserve(paths.size());
        for (const auto& list : paths) boxes.push_back(extent(list));
        tree = BoxTree::build(std::move(boxes));
    }
    static BBox2 extent(const std::vector<CurvePath>& list) {
        BBox2 box;
        for (const CurvePath& p : list)
            for (const CurvePiece& piece : p.pieces) box.add(piece.bounds());
        return box.isEmpty() ? box : box.expanded(kCrossingBoxMargin);
    }
    // The objects whose extent meets the box, in list order.
    std::vector<std::size_t> near(const BBox2& box) const {
        std::vector<std::size_t> found;
        tree.query(box, [&](std::uint32_t i) { found.push_back(i); });
        std::sort(found.begin(), found.end());
        return found;
    }
};

std::vector<Vec2> crossingsBetween(const std::vector<CurvePath>& a, const std::vector<CurvePath>& b) {
    std::vector<Vec2> points;
    for (const CurvePath& p : a)
        for (const CurvePath& q : b)
            for (const PathHit& hit : CurveMath::intersect(p, q, false, false)) points.push_back(hit.p);
    return CurveMath::dedupe(points, kSameCrossingPoint);
}

}  // namespace

Task<void> breakAllCommand(Editor& ed) {
    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(ed, "Select objects");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    CrossingObjects kept;
    std::vector<Geometry> geometries;
    for (std::int64_t id : ids)
        if (auto e = ed.doc().entity(id)) geometries.push_back(e->geometry);
    if (!CurvePath::withinBudget(geometries, &ed.doc())) throw CommandError::invalid(EditSupport::kTooManyCurves);
    for (std::int64_t id : ids)
        if (auto e = ed.doc().entity(id)) kept.add(*e, ed.doc());
    kept.index();

    // The geometries as selected cut throughout: an object already split
    // still cuts the later ones along its whole former shape.
    std::size_t made = 0;
    for (std::size_t a = 0; a < kept.ids.size(); ++a) {
        std::vector<Vec2> cuts;
        for (std::size_t b : kept.near(CrossingObjects::extent(kept.paths[a]))) {
            if (kept.ids[b] == kept.ids[a]) continue;
            const std::vector<Vec2> points = crossingsBetween(kept.paths[a], kept.paths[b]);
            cuts.insert(cuts.end(), points.begin(), points.end());
        }
        if (cuts.empty()) continue;
        const std::vector<Geometry> pieces = Construct::split(kept.geometries[a], cuts);
        if (pieces.size() <= 1 || !ModifyHelpers::allFinite(pieces)) continue;
        ModifyHelpers::replaceEntity(ed, kept.ids[a], pieces);
        made += pieces.size() - 1;
    }
    ed.print(std::to_string(made) + " new piece(s) created.");
}

Task<void> lineGapCommand(Editor& ed) {
    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(ed, "Select objects to interrupt");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    const double remembered = ModifyHelpers::numberVariable(ed.doc(), "LINEGAPWIDTH").value_or(100);
    Task<double> asking = PromptHelpers::getPositive(ed, "Specify gap width", std::nullopt, remembered, false);
    const double width = co_await std::move(asking);
    ModifyHelpers::storeNumberVariable(ed, "LINEGAPWIDTH", width);

    // The crossing objects are fixed now: pieces made for one selected
    // object never interrupt the next.
    const std::set<std::int64_t> chosen(ids.begin(), ids.end());
    CrossingObjects crossing;
    {
        const ZorvaDocument& doc = ed.doc();
        std::vector<Geometry> all;
        std::vector<const Entity*> candidates;
        for (const Entity& e : doc.entities) {
            if (chosen.count(e.id)) continue;
            if (auto layer = doc.layer(e.layer); layer && (!layer->visible || layer->frozen)) continue;
            candidates.push_back(&e);
            if (e.geometry.as<InsertGeom>()) all.push_back(e.geometry);
        }
        if (!CurvePath::withinBudget(all, &doc)) throw CommandError::invalid(EditSupport::kTooManyCurves);
        for (const Entity* e : candidates) crossing.add(*e, doc);
    }
    crossing.index();

    std::size_t gaps = 0;
    for (std::int64_t id : ids) {
        const std::optional<Entity> entity = ed.doc().entity(id);
        if (!entity) continue;
        const std::vector<CurvePath> paths = CurvePath::all(entity->geometry, &ed.doc(), 0);
        std::vector<Vec2> points;
        for (std::size_t c : crossing.near(CrossingObjects::extent(paths))) {
            const std::vector<Vec2> found = crossingsBetween(paths, crossing.paths[c]);
            points.insert(points.end(), found.begin(), found.end());
        }
        if (points.empty()) continue;
        std::vector<Geometry> pieces = Construct::gaps(entity->geometry, points, width);
        gaps += points.size();
        if (!ModifyHelpers::allFinite(pieces)) continue;
        ModifyHelpers::replaceEntity(ed, id, pieces);
    }
    ed.print(std::to_string(gaps) + " gap(s) created.");
}

}  // namespace zorva::ModifyToolCommands
