#pragma once
// The in-process clipboard of drawing content: copies of drafting entities
// and building elements with the block definitions and layers they need, and
// the base point they were copied from. Pasting adds fresh copies (new ids)
// moved by an offset; nothing is ever written to a file.
//
// `current` and `onChange` are process-wide and unguarded: the copy and paste
// commands touch them on the main thread only.

#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Layers.h"
#include "engine/Model/ProjectInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct DraftClipboard {
    std::vector<Entity> entities;      // source ids, document order
    std::vector<BIMElement> elements;  // document order, then openings that came with their walls
    std::map<std::string, Block> blocks;
    std::vector<Layer> layers;
    Vec2 base;

    // Blocks and layers alone do not count.
    bool isEmpty() const { return entities.empty() && elements.empty(); }

    // The objects with these ids (the openings of copied walls included), the
    // blocks their inserts need at any depth and the layers they are on.
    static DraftClipboard capture(const std::vector<std::int64_t>& ids, const ZorvaDocument& doc, Vec2 base);
    // Adds the missing layers and blocks, then a copy of every entity and
    // element moved by the offset (elements on `level` when given) and the
    // openings whose host came along; the new ids, entities first.
    std::vector<std::int64_t> paste(ZorvaDocument& doc, Vec2 offset, std::optional<std::int64_t> level) const;
    // A new document holding the content with the base point at the origin.
    ZorvaDocument asDocument(Units units) const;

    static std::optional<DraftClipboard>& current();
    static std::function<void(const DraftClipboard&)>& onChange();

    friend bool operator==(const DraftClipboard&, const DraftClipboard&) = default;
};

}  // namespace zorva
