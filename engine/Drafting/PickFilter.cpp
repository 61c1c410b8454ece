#include "engine/Drafting/PickFilter.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/ModelSets.h"
#include "engine/Render/PlanRepresentation.h"

#include <charconv>

namespace zorva {

namespace {

// An optional sign, then decimal digits only, within 64 bits.
std::optional<std::int64_t> filterInteger(std::string_view s) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

const std::string* prop(const std::map<std::string, std::string>& props, const char* key) {
    auto it = props.find(key);
    return it == props.end() ? nullptr : &it->second;
}

}  // namespace

PickFilter::PickFilter(const ZorvaDocument& document) : doc(document) {
    for (const Layer& layer : doc.layers)
        if (!layer.visible || layer.frozen || layer.locked) blocked.insert(TextCase::lower(layer.name));
    for (const Layer& layer : doc.layers)
        rowBlocked_.emplace(layer.name, blocked.count(TextCase::lower(layer.name)) > 0);
    modelSets = ModelSets::active(doc);
    draftingView = doc.variable("DRAFTINGEDIT");
    if (auto start = doc.variable("DRAFTINGSTART"))
        draftingStart = filterInteger(*start).value_or(std::numeric_limits<std::int64_t>::max());
}

bool PickFilter::isBlocked(const std::string& layerName) const {
    if (blocked.empty()) return false;
    if (auto it = rowBlocked_.find(layerName); it != rowBlocked_.end()) return it->second;
    return blocked.count(TextCase::lower(layerName)) > 0;
}

bool PickFilter::displayed(const Entity& entity) const {
    if (draftingView) {
        const std::string* tag = prop(entity.props, "draftingView");
        // Untagged objects older than the editing belong to the model behind it.
        if (!(tag && *tag == *draftingView) && entity.id < draftingStart) return false;
    }
    if (const std::string* level = prop(entity.props, "level"); level && !level->empty())
        if (auto id = filterInteger(*level); id && *id != doc.currentLevel) return false;
    return !modelSets || ModelSets::isShown(entity.props, doc);
}

bool PickFilter::pickable(const Entity& entity) const {
    if (isBlocked(entity.layer)) return false;
    return displayed(entity);
}

bool PickFilter::pickable(const BIMElement& element) const {
    if (isBlocked(element.layer)) return false;
    // No element may be picked while a drafting view or a block is edited.
    if (element.level != doc.currentLevel || draftingView) return false;
    return !modelSets || ModelSets::isShown(element.props, doc);
}

namespace Picking {

bool isSelectable(const ZorvaDocument& doc, std::int64_t id) {
    std::string layerName;
    if (auto entity = doc.entity(id))
        layerName = entity->layer;
    else if (auto element = doc.element(id))
        layerName = element->layer;
    else
        return false;
    auto layer = doc.layer(layerName);
    return !layer || (layer->visible && !layer->frozen && !layer->locked);
}

std::optional<std::int64_t> pick(const ZorvaDocument& doc, Vec2 at, double tolerance) {
    return pick(doc, at, tolerance, nullptr);
}

std::optional<std::int64_t> pick(const ZorvaDocument& doc, Vec2 at, double tolerance,
                                 const std::function<bool(std::int64_t)>& accept) {
    const PickFilter filter(doc);
    // A relative allowance for floating-point error between equal distances.
    const double eps = std::max(tolerance, 1.0) * 1e-12;
    std::optional<std::int64_t> best;
    double bestDistance = kInfinity;
    for (const Entity& entity : doc.entities) {
        if (!filter.pickable(entity) || (accept && !accept(entity.id))) continue;
        const double d = GeometryOps::distance(at, entity.geometry, &doc);
        if (!(d <= tolerance)) continue;  // NaN never picks
        if (!best || d <= bestDistance + eps) best = entity.id;
        bestDistance = std::min(bestDistance, d);
    }
    for (const BIMElement& element : doc.elements) {
        if (!filter.pickable(element) || (accept && !accept(element.id))) continue;
        const double d = PlanRepresentation::distance(at, element, doc);
        if (!(d <= tolerance)) continue;
        if (best ? d < bestDistance : !std::isinf(d)) {
            best = element.id;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace Picking

}  // namespace zorva
