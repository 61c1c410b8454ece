#include "engine/BIM/BIMUpdaters.h"

#include "engine/BIM/Round7Updaters.h"
#include "engine/Model/Document.h"
#include "engine/Model/DocumentEquality.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace zorva::BIMUpdaters {

namespace {

Chain initialChain() {
    Chain c;
    c.secondGroup.update = [](ZorvaDocument& doc) { return Round7Updaters::updateAll(doc); };
    c.secondGroup.hasContent = [](const ZorvaDocument& doc) { return Round7Updaters::hasContent(doc); };
    return c;
}

bool runSlot(const Slot& slot, ZorvaDocument& doc) { return slot.update && slot.update(doc); }

bool askSlot(const Slot& slot, const ZorvaDocument& doc) { return slot.hasContent && slot.hasContent(doc); }

// Automatic dimension chains and live sections are marked on their entities;
// a solid instead depends on something when it, or a feature of its history,
// is rebuilt from a source.
bool associativeEntity(const Entity& e) {
    if (const auto* solid = e.geometry.as<SolidGeom>()) {
        if (solid->source) return true;
        if (!solid->history) return false;
        const auto& features = solid->history->features;
        return std::any_of(features.begin(), features.end(), [](const SolidFeature& f) { return f.source.has_value(); });
    }
    if (e.props.empty()) return false;
    for (const char* key : {"autoDimSet", "autoDimGrids", "sectionBlock", "sectionLive"})
        if (e.props.contains(key)) return true;
    return false;
}

// The one memo of `regenerated`: the last input that needed the chain and
// what the chain made of it. The mutex guards the pair and nothing else.
struct RegeneratedMemo {
    std::mutex lock;
    std::optional<std::pair<ZorvaDocument, ZorvaDocument>> cached;
};

RegeneratedMemo& regeneratedMemo() {
    static RegeneratedMemo memo;  // made once, thread-safely, on first use
    return memo;
}

}  // namespace

Chain& chain() {
    static Chain c = initialChain();
    return c;
}

bool run(ZorvaDocument& doc) {
    const Chain& c = chain();
    bool changed = false;
    for (const Slot* slot : {&c.secondGroup, &c.globalParameters, &c.areaSchemes, &c.autoDimensions,
                             &c.associativeSolids, &c.familyInstances, &c.sectionPlanes, &c.gridHosting,
                             &c.stairRailings, &c.hostedComponents, &c.rooms, &c.schedules, &c.projectViews,
                             &c.secondGroup})
        changed |= runSlot(*slot, doc);
    for (const Slot* slot : {&c.datums, &c.structuralDetails, &c.adaptiveComponents, &c.cornerWindows,
                             &c.scriptedComponents, &c.sketches})
        if (askSlot(*slot, doc)) changed |= runSlot(*slot, doc);
    return changed;
}

bool hasAssociative(const ZorvaDocument& doc) {
    for (const BIMElement& e : doc.elements)
        if (!e.props.empty())
            if (const auto it = e.props.find("areaAuto"); it != e.props.end() && it->second == "1") return true;
    for (const Entity& e : doc.entities)
        if (associativeEntity(e)) return true;
    if (!doc.families.empty()) return true;
    const Chain& c = chain();
    for (const Slot* slot : {&c.globalParameters, &c.gridHosting, &c.stairRailings, &c.hostedComponents, &c.rooms})
        if (askSlot(*slot, doc)) return true;
    if (!doc.schedules.empty() || !doc.views.empty() || !doc.scopeBoxes.empty()) return true;
    // The second group, the gated slots, and the tests of slots whose content
    // is otherwise known by the marks above.
    for (const Slot* slot : {&c.secondGroup, &c.datums, &c.structuralDetails, &c.adaptiveComponents,
                             &c.cornerWindows, &c.scriptedComponents, &c.sketches, &c.areaSchemes,
                             &c.autoDimensions, &c.associativeSolids, &c.familyInstances, &c.sectionPlanes,
                             &c.schedules, &c.projectViews})
        if (askSlot(*slot, doc)) return true;
    return false;
}

ZorvaDocument regenerated(const ZorvaDocument& doc) {
    if (!hasAssociative(doc)) return doc;
    auto& memo = regeneratedMemo();
    {
        std::lock_guard guard(memo.lock);
        if (memo.cached && equalSharing(memo.cached->first, doc)) return memo.cached->second;
    }
    ZorvaDocument updated = doc;
    run(updated);
    std::lock_guard guard(memo.lock);
    memo.cached.emplace(doc, updated);
    return updated;
}

}  // namespace zorva::BIMUpdaters
