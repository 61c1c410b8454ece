// Drafting entities and datums in 3D.
//
// A solid is tessellated; a block insert expands into the entities of its
// block, each group carrying the outermost insert's id and the insert's
// props winning over its entities' own; any other entity with a "thickness"
// prop is extruded: closed outlines into prisms, open ones into walls seen
// from both sides. Inserts nest at most eight deep, and an insert whose
// expansion would pass the loop cap (blocks inserting themselves many times
// over) gives nothing.

#include "engine/BIM/MeshBuilder.h"

#include "engine/BIM/MeshHooks.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>

namespace zorva::MeshBuilder {

namespace {

using PropMap = std::map<std::string, std::string>;

std::optional<double> numberProp(const PropMap& props, const char* key) {
    auto it = props.find(key);
    if (it == props.end()) return std::nullopt;
    return TextValues::number(it->second);
}

bool closedOutline(const Geometry& g) {
    if (g.as<CircleGeom>()) return true;
    if (const auto* e = g.as<EllipseGeom>()) return e->isFull();
    if (const auto* p = g.as<PolylineGeom>()) return p->closed;
    if (const auto* s = g.as<SplineGeom>()) return s->closed;
    return false;
}

Vec3 lift(Vec2 p, double z) { return {p.x, p.y, z}; }

void twoSidedQuad(MeshAcc& acc, const std::vector<Vec3>& quad) {
    for (bool reversed : {false, true}) {
        std::vector<Vec3> q = quad;
        if (reversed) std::reverse(q.begin(), q.end());
        const Vec3 n = Mesh::polygonNormal(q);
        if (n.length() > 0.5) acc.mesh.addPolygon(q, n);
    }
}

std::optional<MeshGroup> extrudedEntity(const Geometry& g, std::int64_t id, const PropMap& props,
                                        const ZorvaDocument& doc, const std::string& material) {
    const auto t = numberProp(props, "thickness");
    if (!t || !(std::fabs(*t) > 1e-9)) return std::nullopt;
    const double e = numberProp(props, "elevation").value_or(0);
    const double z0 = std::min(e, e + *t), z1 = std::max(e, e + *t);
    const bool closed = closedOutline(g);
    const bool smooth = g.as<CircleGeom>() != nullptr;
    MeshAcc acc;
    for (auto run : GeometryOps::tessellate(g, &doc, 0)) {
        // A closed run's repeated first point does not count: two distinct
        // points make a wall, not a prism.
        if (closed && run.size() > 2 && run.front() == run.back()) run.pop_back();
        if (run.size() < 2) continue;
        if (!closed || run.size() == 2) {
            for (std::size_t i = 0; i + 1 < run.size(); ++i) {
                const Vec2 p = run[i], q = run[i + 1];
                if (!(p.distance(q) > 1e-12)) continue;
                twoSidedQuad(acc, {lift(p, z0), lift(q, z0), lift(q, z1), lift(p, z1)});
            }
            for (double z : {z0, z1}) {
                std::vector<Vec3> line;
                for (Vec2 p : run) line.push_back(lift(p, z));
                acc.edges.push_back(std::move(line));
            }
        } else {
            acc.prism(run, {}, z0, z1, smooth, true);
        }
    }
    return std::move(acc).group(id, "extrusion", material);
}

// Insert expansion shares one budget of expanded entities.
struct ExpansionBudget {
    std::size_t left = MeshLimits::loopCap;
    bool exceeded = false;
};

std::vector<MeshGroup> entityGroupsWithin(const Geometry& g, std::int64_t id, const std::string& layer,
                                          const PropMap& props, const ZorvaDocument& doc, int depth,
                                          ExpansionBudget& budget) {
    std::vector<MeshGroup> out;
    auto materialIt = props.find("material");
    const std::string material = materialIt == props.end() ? "Concrete" : materialIt->second;
    if (const auto* insert = g.as<InsertGeom>()) {
        if (depth > 7) return out;
        auto found = doc.blocks->find(insert->block);
        if (found == doc.blocks->end()) return out;
        const Block& block = found->second;
        const Transform2D m = insert->transform() * Transform2D::translation(-block.basePoint);
        for (const Entity& inner : block.entities) {
            if (budget.left == 0) {
                budget.exceeded = true;
                return out;
            }
            --budget.left;
            PropMap merged = inner.props;
            for (const auto& [k, v] : props) merged[k] = v;
            auto groups = entityGroupsWithin(GeometryOps::transform(inner.geometry, m), id, layer, merged, doc,
                                             depth + 1, budget);
            out.insert(out.end(), std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
        }
        return out;
    }
    if (const auto* s = g.as<SolidGeom>()) {
        MeshAcc acc;
        solid(*s, acc);
        if (auto soften = numberProp(props, "softenAngle"); soften && *soften > 0)
            if (const auto& hook = MeshServices::hooks().softenEdges) hook(acc, *soften);
        if (auto imprint = props.find("imprint"); imprint != props.end())
            if (const auto& hook = MeshServices::hooks().imprintSegments)
                for (const auto& [a, b] : hook(imprint->second)) acc.edges.push_back({a, b});
        if (auto group = std::move(acc).group(id, "solid", material)) out.push_back(std::move(*group));
        return out;
    }
    if (auto group = extrudedEntity(g, id, props, doc, material)) out.push_back(std::move(*group));
    return out;
}

}  // namespace

std::vector<MeshGroup> entityGroups(const Geometry& g, std::int64_t id, const std::string& layer,
                                    const std::map<std::string, std::string>& props, const ZorvaDocument& doc, int depth) {
    ExpansionBudget budget;
    auto out = entityGroupsWithin(g, id, layer, props, doc, depth, budget);
    if (budget.exceeded) return {};
    return out;
}

std::vector<MeshGroup> datumGroups(const ZorvaDocument& doc) {
    BBox2 box;
    const auto& footprint = MeshServices::hooks().footprint;
    for (const BIMElement& e : doc.elements) {
        if (std::holds_alternative<OpeningGeom>(e.geometry.value)) continue;
        if (const auto* grid = std::get_if<GridLineGeom>(&e.geometry.value)) {
            for (Vec2 p : grid->points()) box.add(p);
        } else if (footprint) {
            for (Vec2 p : footprint(e, doc)) box.add(p);
        }
    }
    if (box.isEmpty() || doc.levels.empty()) return {};
    std::vector<Level> levels(doc.levels.begin(), doc.levels.end());
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.elevation < b.elevation; });
    const double s = unitScale(doc);
    const double bottom = levels.front().elevation, top = levels.back().elevation + levels.back().height;
    const BBox2 grown = box.expanded(1500 * s);
    const double x0 = grown.min.x, y0 = grown.min.y, x1 = grown.max.x, y1 = grown.max.y;
    std::vector<MeshGroup> out;
    Polylines3 levelLines;
    for (const Level& l : levels) {
        const double z = l.elevation;
        levelLines.push_back({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {x0, y0, z}});
        levelLines.push_back({{x1, y0, z}, {x1 + 250 * s, y0, z + 250 * s}, {x1 + 250 * s, y0, z - 250 * s}, {x1, y0, z}});
    }
    out.emplace_back(std::nullopt, "datum", "Datum", Mesh{}, std::move(levelLines));
    for (const BIMElement& e : doc.elements) {
        const auto* grid = std::get_if<GridLineGeom>(&e.geometry.value);
        if (!grid || !(grid->start.distance(grid->end) > 1e-9)) continue;
        std::vector<Vec2> pts = grid->points();
        if (pts.size() < 2) pts = {grid->start, grid->end};
        Polylines3 lines;
        for (const Level& l : levels) {
            std::vector<Vec3> trace;
            for (Vec2 p : pts) trace.push_back(lift(p, l.elevation));
            lines.push_back(std::move(trace));
        }
        lines.push_back({lift(grid->start, bottom), lift(grid->start, top)});
        lines.push_back({lift(grid->end, bottom), lift(grid->end, top)});
        const Vec2 dir = (pts[1] - pts[0]).normalized();
        std::vector<Vec3> bubble;
        for (int l = 0; l <= 32; ++l) {
            const double a = kTwoPi * l / 32;
            const Vec2 p = grid->start + dir * (std::cos(a) * 400 * s);
            bubble.push_back(lift(p, top + 400 * s + std::sin(a) * 400 * s));
        }
        lines.push_back(std::move(bubble));
        out.emplace_back(e.id, "datum", "Datum", Mesh{}, std::move(lines));
    }
    return out;
}

}  // namespace zorva::MeshBuilder
