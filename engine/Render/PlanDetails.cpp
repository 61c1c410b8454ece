#include "engine/Render/PlanDetails.h"

#include "engine/BIM/RoofSlabDetails.h"
#include "engine/BIM/Round7Shapes.h"
#include "engine/BIM/Shafts.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/SpaceRecords.h"
#include "engine/Render/RenderHooks.h"

namespace zorva::PlanDetails {

std::vector<DrawItem> shaftCross(const Entity& e, RGBA color) {
    std::vector<DrawItem> out;
    for (const auto& [a, b] : Shafts::cross(e)) out.push_back(DrawItem::stroke({a, b}, false, StrokeStyle{color, 0.18, {}}));
    return out;
}

std::vector<DrawItem> skylightPlan(const ComponentGeom& c, RGBA color, double unit) {
    auto [outer, inner] = RoofDetails::skylightOutlines(c, unit);
    std::vector<DrawItem> out;
    out.push_back(DrawItem::stroke(outer, true, StrokeStyle{color, 0.25, {}}));
    if (inner.size() == 4) {
        out.push_back(DrawItem::stroke(inner, true, StrokeStyle{color, 0.13, {}}));
        out.push_back(DrawItem::stroke({inner[0], inner[2]}, false, StrokeStyle{color, 0.13, {}}));
    }
    return out;
}

std::vector<DrawItem> slabEdgeItems(const SlabGeom& slab, const StrokeStyle& style) {
    std::vector<DrawItem> out;
    for (auto& quad : Round7Shapes::slabEdgePlan(slab)) out.push_back(DrawItem::stroke(std::move(quad), true, style));
    return out;
}

void install() { RenderServices::hooks().shaftItems = shaftCross; }

}  // namespace zorva::PlanDetails
