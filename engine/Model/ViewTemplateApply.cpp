// Laying a view template onto a document and capturing one from it.

#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

namespace zorva {

ZorvaDocument ViewTemplate::apply(const ZorvaDocument& doc) const {
    ZorvaDocument copy = doc;
    for (const auto& [key, value] : settings) {
        std::string name = TextCase::upper(key);
        if (!value.empty()) {
            copy.variables.mut()[name] = value;
        } else if (copy.variables->count(name)) {
            copy.variables.mut().erase(name);
        }
    }
    for (const auto& layerName : hiddenLayers) {
        if (auto i = copy.layerIndex(layerName)) {
            if (copy.layers[*i].visible) copy.layers.mut()[*i].visible = false;
        }
    }
    return copy;
}

ViewTemplate ViewTemplate::capture(std::string name, const ZorvaDocument& doc, bool hiddenLayers) {
    ViewTemplate t;
    t.name = std::move(name);
    for (const auto& key : keys()) {
        auto it = doc.variables->find(key);
        if (it != doc.variables->end()) t.settings[key] = it->second;
    }
    if (hiddenLayers) {
        for (const auto& layer : doc.layers)
            if (!layer.visible) t.hiddenLayers.push_back(layer.name);
    }
    return t;
}

}  // namespace zorva
