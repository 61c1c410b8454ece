#include "engine/Render/PlanDetails.h"

#include "engine/BIM/Shafts.h"
#include "engine/Render/RenderHooks.h"

namespace zorva::PlanDetails {

std::vector<DrawItem> shaftCross(const Entity& e, RGBA color) {
    std::vector<DrawItem> out;
    for (const auto& [a, b] : Shafts::cross(e)) out.push_back(DrawItem::stroke({a, b}, false, StrokeStyle{color, 0.18, {}}));
    return out;
}

void install() { RenderServices::hooks().shaftItems = shaftCross; }

}  // namespace zorva::PlanDetails
