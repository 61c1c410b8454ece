#pragma once
// The hidden-objects store: entities and elements taken out of the drawing
// without deleting them, kept whole (ids included) as JSON in the document
// variable HIDDENOBJECTS. An id is in the document or in the store, never in
// both: hiding moves objects, bringing them back skips ids in use again. An
// empty store is never kept: the variable is absent instead.

#include "engine/Model/BIMElement.h"
#include "engine/Model/Entity.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct HiddenObjects {
    static constexpr std::string_view variable = "HIDDENOBJECTS";

    std::vector<Entity> entities;  // oldest first
    std::vector<BIMElement> elements;

    bool empty() const { return entities.empty() && elements.empty(); }

    // The document's store; empty when absent or unreadable.
    static HiddenObjects load(const ZorvaDocument& doc);
    // Writes the store (an empty one removes the variable); a store that
    // cannot be encoded leaves the document as it was.
    void save(ZorvaDocument& doc) const;
    // Moves the objects with those ids, and the openings hosted by walls among
    // them, into the store; the number moved.
    static std::int64_t hide(std::set<std::int64_t> ids, ZorvaDocument& doc);
    // Brings everything back whose id is free, removes the variable and keeps
    // nextID above every stored id; the number the store held.
    static std::int64_t restoreAll(ZorvaDocument& doc);

    friend bool operator==(const HiddenObjects&, const HiddenObjects&) = default;
};

boost::json::value toJson(const HiddenObjects& v);
void fromJson(const boost::json::value& j, HiddenObjects& v);

}  // namespace zorva
