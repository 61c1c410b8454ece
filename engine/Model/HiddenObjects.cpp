#include "engine/Model/HiddenObjects.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <algorithm>
#include <limits>

namespace zorva {

boost::json::value toJson(const HiddenObjects& v) {
    Json::ObjectWriter w;
    w.set("entities", v.entities).set("elements", v.elements);
    return w.take();
}

void fromJson(const boost::json::value& j, HiddenObjects& v) {
    Json::ObjectReader r(j);
    r.required("entities", v.entities);
    r.required("elements", v.elements);
}

HiddenObjects HiddenObjects::load(const ZorvaDocument& doc) {
    const auto text = doc.variable(variable);
    if (!text) return {};
    try {
        HiddenObjects store;
        fromJson(Json::parse(*text), store);
        return store;
    } catch (const std::exception&) {
        return {};
    }
}

void HiddenObjects::save(ZorvaDocument& doc) const {
    if (empty()) {
        doc.variables.mut().erase(std::string(variable));
        return;
    }
    try {
        doc.setVariable(variable, Json::write(toJson(*this)));
    } catch (const std::exception&) {
        // Left as it was: the caller keeps the objects it meant to store.
    }
}

std::int64_t HiddenObjects::hide(std::set<std::int64_t> ids, ZorvaDocument& doc) {
    for (const auto& e : doc.elements)
        if (const auto* o = std::get_if<OpeningGeom>(&e.geometry.value); o && ids.count(o->hostWall)) ids.insert(e.id);
    auto store = load(doc);
    std::int64_t moved = 0;
    for (const auto& e : doc.entities)
        if (ids.count(e.id)) store.entities.push_back(e), ++moved;
    for (const auto& e : doc.elements)
        if (ids.count(e.id)) store.elements.push_back(e), ++moved;
    if (moved == 0) return 0;
    doc.remove(ids);
    store.save(doc);
    return moved;
}

std::int64_t HiddenObjects::restoreAll(ZorvaDocument& doc) {
    const auto store = load(doc);
    const auto ids = doc.allIDs();
    const std::set<std::int64_t> inUse(ids.begin(), ids.end());
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    for (const auto& e : store.entities) {
        largest = std::max(largest, e.id);
        if (inUse.count(e.id)) continue;
        doc.ensureLayer(e.layer);
        doc.entities.push_back(e);
    }
    for (const auto& e : store.elements) {
        largest = std::max(largest, e.id);
        if (inUse.count(e.id)) continue;
        doc.ensureLayer(e.layer);
        doc.elements.push_back(e);
    }
    if (!store.empty() && largest >= doc.nextID && largest < std::numeric_limits<std::int64_t>::max())
        doc.nextID = largest + 1;
    doc.variables.mut().erase(std::string(variable));
    return static_cast<std::int64_t>(store.entities.size() + store.elements.size());
}

}  // namespace zorva
