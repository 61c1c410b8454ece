#include "engine/Drafting/LayerPatterns.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

namespace zorva::SettingsCommands {

std::set<std::string> usedLayers(const ZorvaDocument& doc) {
    // A drawing has few distinct layer texts and many objects: gather the
    // texts first and lower-case each once.
    std::unordered_set<std::string> texts;
    for (const Entity& e : doc.entities) texts.insert(e.layer);
    for (const BIMElement& e : doc.elements) texts.insert(e.layer);
    for (const auto& [name, block] : *doc.blocks)
        for (const Entity& e : block.entities) texts.insert(e.layer);
    for (const Layout& layout : doc.layouts)
        for (const Entity& e : layout.entities) texts.insert(e.layer);
    std::set<std::string> used;
    for (const std::string& text : texts) used.insert(TextCase::lower(text));
    return used;
}

}  // namespace zorva::SettingsCommands
