#pragma once
// Layer translation: brings a drawing's layers into line with an office
// standard. Layers whose names match a source pattern are folded into target
// layers, the targets take their definitions from a standard layer table when
// it has them, every object moves to its target, and the emptied sources can
// be purged. Nothing that merely names a layer (states, filters, viewport
// freeze lists) is rewritten.

#include "engine/Model/Layers.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace LayerTranslator {

struct Mapping {
    std::string from;  // "*" and "?" pattern over the whole layer name, caseless
    std::string to;    // the target layer's name as written

    Mapping() = default;
    Mapping(std::string from_, std::string to_) : from(std::move(from_)), to(std::move(to_)) {}

    friend bool operator==(const Mapping&, const Mapping&) = default;
    friend auto operator<=>(const Mapping&, const Mapping&) = default;
};

struct Result {
    std::int64_t moved = 0;  // objects whose layer changed
    // Lower-cased source layer name to the target text of its mapping.
    std::map<std::string, std::string> translated;
    std::vector<std::string> purged;  // removed layers, in table order

    friend bool operator==(const Result&, const Result&) = default;
};

// One mapping a line, "FROM=TO" or "FROM,TO"; lines starting with "#" or ";"
// are comments; lines that give no two non-empty parts are left out.
std::vector<Mapping> parseMappings(std::string_view text);

// The first matching mapping decides a layer's fate. With no layer to rename
// the document is left exactly as it was.
Result translate(ZorvaDocument& doc, const std::vector<Mapping>& mappings, const std::vector<Layer>& standard,
                 bool forceByLayer, bool purge);

}  // namespace LayerTranslator

}  // namespace zorva
