#pragma once
// What a click or a selection may reach. A PickFilter, built from the
// document for one pick or one selection, tells whether an entity or a
// building element is shown and may be picked: layers that are off, frozen
// or locked; the isolation of a drafting view or of a block edited in place
// (DRAFTINGEDIT, DRAFTINGSTART); entities tied to another level; elements off
// the current level; and the model-set filters (worksets, design options,
// building-services systems).
//
// Picking then finds the nearest pickable object within a tolerance, and the
// selectable test is the layer test applied to ids given to commands.

#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace zorva {

struct PickFilter {
    ZorvaDocument doc;  // as it was when the filter was built
    std::set<std::string> blocked;  // lower-cased names of layers off, frozen or locked
    bool modelSets = false;          // a model-set filter is in force
    std::optional<std::string> draftingView;  // DRAFTINGEDIT, while a view or block is edited
    // DRAFTINGSTART: the first id drawn during that editing; the largest id
    // when absent or malformed, which hides every untagged entity.
    std::int64_t draftingStart = std::numeric_limits<std::int64_t>::max();

private:
    // The answer of isBlocked for every layer row's own spelling, so that the
    // usual exact spelling costs one hash lookup instead of a case mapping.
    std::unordered_map<std::string, bool> rowBlocked_;

public:

    explicit PickFilter(const ZorvaDocument& document);

    // Whether the layer of that name is blocked (letter case ignored).
    bool isBlocked(const std::string& layerName) const;

    // Shown and not on a blocked layer.
    bool pickable(const Entity& entity) const;
    bool pickable(const BIMElement& element) const;
    // Shown: the drafting-view isolation, the level tie and the model sets.
    bool displayed(const Entity& entity) const;
};

namespace Picking {

// The id names an entity or else an element whose layer is missing, or
// visible, not frozen and not locked.
bool isSelectable(const ZorvaDocument& doc, std::int64_t id);

// The pickable object nearest to the point within the tolerance (drawing
// units): entities by their geometry, elements by their plan symbol. Among
// entities at practically the same distance the later one wins; an element
// wins only when strictly nearer.
std::optional<std::int64_t> pick(const ZorvaDocument& doc, Vec2 at, double tolerance);
// The same among the objects whose id `accept` takes.
std::optional<std::int64_t> pick(const ZorvaDocument& doc, Vec2 at, double tolerance,
                                 const std::function<bool(std::int64_t)>& accept);

}  // namespace Picking

}  // namespace zorva
