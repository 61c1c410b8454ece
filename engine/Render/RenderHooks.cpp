#include "engine/Render/RenderHooks.h"

#include "engine/Geometry/GeometryServices.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Render/ObjectStyles.h"
#include "engine/Render/PlanRepresentation.h"

namespace zorva::RenderServices {

RenderHooks& hooks() {
    static RenderHooks table;
    return table;
}

std::string category(const BIMElement& element) {
    if (const auto& hook = hooks().category) return hook(element);
    if (element.props.count("partOf")) return "part";
    using Case = BIMGeometry::Case;
    switch (element.geometry.kind()) {
    case Case::slab: {
        auto kind = element.props.find("kind");
        return kind != element.props.end() && kind->second == "ceiling" ? "ceiling" : "slab";
    }
    case Case::space: return element.props.count("areaScheme") ? "area" : "room";
    case Case::wall: return "wall";
    case Case::column: return "column";
    case Case::beam: return "beam";
    case Case::opening:
        switch (std::get<OpeningGeom>(element.geometry.value).kind) {
        case OpeningKind::door: return "door";
        case OpeningKind::window: return "window";
        case OpeningKind::opening: return "opening";
        }
        return "opening";
    case Case::roof: return "roof";
    case Case::stair: return "stair";
    case Case::railing: return "railing";
    case Case::curtainWall: return "curtainWall";
    case Case::component: return "component";
    case Case::gridLine: return "grid";
    }
    return "component";
}

std::string categoryKey(std::string_view word) {
    if (const auto& hook = hooks().categoryKey) return hook(word);
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
    std::string key = TextValues::lower(word);
    if (!key.empty() && key.back() == 's') key.pop_back();
    return key;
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
