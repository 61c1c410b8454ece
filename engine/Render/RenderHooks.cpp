#include "engine/Render/RenderHooks.h"

#include "engine/BIM/Schedules.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Render/ObjectStyles.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/VisibilityGraphics.h"

namespace zorva::RenderServices {

RenderHooks& hooks() {
    static RenderHooks table;
    return table;
}

std::string category(const BIMElement& element) {
    if (const auto& hook = hooks().category) return hook(element);
    return VisibilityGraphics::category(element);
}

std::string categoryKey(std::string_view word) {
    if (const auto& hook = hooks().categoryKey) return hook(word);
    return VisibilityGraphics::norm(word);
}

std::string scheduleValue(std::string_view field, const BIMElement& element, const ZorvaDocument& doc) {
    if (const auto& hook = hooks().scheduleValue) return hook(field, element, doc);
    Schedules::Obj row;
    row.id = element.id;
    row.element = &element;
    return Schedules::value(field, row, doc);
}

bool scheduleCompare(std::string_view cell, std::string_view op, std::string_view target) {
    if (const auto& hook = hooks().scheduleCompare) return hook(cell, op, target);
    return Schedules::compare(cell, op, target);
}

std::optional<RGBA> scheduleColor(std::string_view text) {
    if (const auto& hook = hooks().scheduleColor) return hook(text);
    return ScheduleCommands::color(text);
}

RGBA screenBackground() {
    if (const auto& hook = hooks().screenBackground) return hook();
    return RGBA(0.11, 0.12, 0.14, 1);
}

void connectGeometryHooks() {
    GeometryServices::hooks().elementsPlanBounds = [](const ZorvaDocument& doc,
                                                      const std::vector<const BIMElement*>& elements) {
        return PlanRepresentation::bounds(elements, doc);
    };
}

namespace {

// The kernel asks for element extents through its hook table; this layer
// fills its entry when the library is loaded, as start-up code would.
[[maybe_unused]] const bool connected = (connectGeometryHooks(), true);

}  // namespace

}  // namespace zorva::RenderServices
