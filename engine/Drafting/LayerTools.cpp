// The layer walk (which objects each layer carries) and the layer merge.
// Layer states are in LayerStates.cpp.

#include "engine/Drafting/LayerTools.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zorva {

namespace {

// Names are matched by lower-casing both sides, the way objects' layer names
// are compared with the table's throughout the layer tools.
std::unordered_set<std::string> lowered(const std::vector<std::string>& names) {
    std::unordered_set<std::string> set;
    for (const auto& n : names) set.insert(TextCase::lower(n));
    return set;
}

}  // namespace

namespace LayerWalk {

std::vector<std::int64_t> objects(const std::vector<std::string>& layers, const ZorvaDocument& doc) {
    auto wanted = lowered(layers);
    std::vector<std::int64_t> ids;
    for (const Entity& e : doc.entities)
        if (wanted.contains(TextCase::lower(e.layer))) ids.push_back(e.id);
    for (const BIMElement& e : doc.elements)
        if (wanted.contains(TextCase::lower(e.layer))) ids.push_back(e.id);
    return ids;
}

std::vector<LayerCount> counts(const ZorvaDocument& doc) {
    std::unordered_map<std::string, std::int64_t> tally;
    for (const Entity& e : doc.entities) ++tally[TextCase::lower(e.layer)];
    for (const BIMElement& e : doc.elements) ++tally[TextCase::lower(e.layer)];
    for (const auto& [name, block] : *doc.blocks)
        for (const Entity& e : block.entities) ++tally[TextCase::lower(e.layer)];
    for (const Layout& layout : doc.layouts)
        for (const Entity& e : layout.entities) ++tally[TextCase::lower(e.layer)];
    std::vector<LayerCount> result;
    result.reserve(doc.layers.size());
    for (const Layer& layer : doc.layers) {
        auto found = tally.find(TextCase::lower(layer.name));
        result.push_back({layer.name, found == tally.end() ? 0 : found->second});
    }
    return result;
}

ZorvaDocument show(const std::vector<std::string>& layers, const ZorvaDocument& doc) {
    auto wanted = lowered(layers);
    ZorvaDocument copy = doc;
    for (Layer& layer : copy.layers.mut()) {
        layer.visible = wanted.contains(TextCase::lower(layer.name));
        if (layer.visible) layer.frozen = false;
    }
    return copy;
}

}  // namespace LayerWalk

namespace LayerMerge {

std::int64_t merge(const std::vector<std::string>& sources, std::string_view target, ZorvaDocument& doc) {
    auto merged = lowered(sources);
    merged.erase(TextCase::lower(target));
    if (merged.empty()) return 0;

    doc.ensureLayer(target);
    const std::string spelling = doc.layer(target)->name;

    // Many objects share few layer texts: each text is lower-cased once.
    std::unordered_map<std::string, bool> memo;
    auto inMerge = [&](const std::string& layer) {
        auto [it, fresh] = memo.try_emplace(layer, false);
        if (fresh) it->second = merged.contains(TextCase::lower(layer));
        return it->second;
    };
    std::int64_t moved = 0;
    auto move = [&](auto& object) {
        if (!inMerge(object.layer)) return;
        object.layer = spelling;
        ++moved;
    };
    // Entities and elements are changed one by one so that untouched leaves of
    // their shared lists stay shared with earlier copies of the document.
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (inMerge(doc.entities[i].layer)) move(doc.entities.mut(i));
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (inMerge(doc.elements[i].layer)) move(doc.elements.mut(i));
    bool blocksTouched = std::any_of(doc.blocks->begin(), doc.blocks->end(), [&](const auto& entry) {
        return std::any_of(entry.second.entities.begin(), entry.second.entities.end(),
                           [&](const Entity& e) { return inMerge(e.layer); });
    });
    if (blocksTouched)
        for (auto& [name, block] : doc.blocks.mut())
            for (Entity& e : block.entities) move(e);
    bool layoutsTouched = std::any_of(doc.layouts.begin(), doc.layouts.end(), [&](const Layout& layout) {
        return std::any_of(layout.entities.begin(), layout.entities.end(),
                           [&](const Entity& e) { return inMerge(e.layer); });
    });
    if (layoutsTouched)
        for (Layout& layout : doc.layouts.mut())
            for (Entity& e : layout.entities) move(e);

    if (merged.contains(TextCase::lower(doc.currentLayer))) doc.currentLayer = spelling;

    // The layer "0" is the drawing's base layer and is never deleted.
    auto& layers = doc.layers.mut();
    std::erase_if(layers, [&](const Layer& l) { return l.name != "0" && merged.contains(TextCase::lower(l.name)); });
    return moved;
}

}  // namespace LayerMerge

}  // namespace zorva
