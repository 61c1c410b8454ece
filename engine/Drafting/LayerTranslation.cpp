#include "engine/Drafting/LayerTranslation.h"
#include "engine/Drafting/LayerFilters.h"
#include "engine/Drafting/LayerPatterns.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <unordered_map>
#include <optional>
#include <set>

namespace zorva::LayerTranslator {

namespace {

// Splits at every line break a user's editor may write: LF, CR, CR LF, VT,
// FF, NEL, LS and PS.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    auto cut = [&](std::size_t end, std::size_t width) {
        if (end > start) out.push_back(text.substr(start, end - start));
        i = end + width;
        start = i;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            cut(i, 2);
        else if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
            cut(i, 1);
        else if (text.compare(i, 2, "\xC2\x85") == 0)
            cut(i, 2);
        else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0)
            cut(i, 3);
        else
            ++i;
    }
    if (text.size() > start) out.push_back(text.substr(start));
    return out;
}

// Separators at the very start are skipped; the first one after text splits.
std::optional<Mapping> splitPair(std::string_view line, char separator) {
    std::size_t start = line.find_first_not_of(separator);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t at = line.find(separator, start);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view from = trimBlanks(line.substr(start, at - start));
    std::string_view to = trimBlanks(line.substr(at + 1));
    if (from.empty() || to.empty()) return std::nullopt;
    return Mapping(std::string(from), std::string(to));
}

}  // namespace

std::vector<Mapping> parseMappings(std::string_view text) {
    std::vector<Mapping> mappings;
    for (std::string_view raw : lines(text)) {
        std::string_view line = trimBlanks(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        auto mapping = splitPair(line, line.find('=') != std::string_view::npos ? '=' : ',');
        if (mapping) mappings.push_back(std::move(*mapping));
    }
    return mappings;
}

Result translate(ZorvaDocument& doc, const std::vector<Mapping>& mappings, const std::vector<Layer>& standard,
                 bool forceByLayer, bool purge) {
    Result result;

    // 1. Which layers are renamed, and to what.
    for (const Layer& layer : doc.layers) {
        auto hit = std::find_if(mappings.begin(), mappings.end(),
                                [&](const Mapping& m) { return SettingsCommands::glob(m.from, layer.name); });
        if (hit == mappings.end() || TextCase::equalIgnoringCase(layer.name, hit->to)) continue;
        result.translated.insert_or_assign(TextCase::lower(layer.name), hit->to);
    }
    if (result.translated.empty()) return result;

    // 2. Targets: defined by the standard where it has them, otherwise kept,
    // otherwise created from their first source.
    const std::vector<Layer> before(doc.layers.begin(), doc.layers.end());
    std::set<std::string> targets;
    for (const auto& [source, target] : result.translated) targets.insert(target);
    for (const std::string& target : targets) {
        auto defined = std::find_if(standard.begin(), standard.end(),
                                    [&](const Layer& l) { return TextCase::equalIgnoringCase(l.name, target); });
        if (defined != standard.end()) {
            if (auto index = doc.layerIndex(target)) {
                Layer& layer = doc.layers.mut()[*index];
                const std::string keep = layer.name;
                layer = *defined;
                layer.name = keep;
            } else {
                doc.layers.mut().push_back(*defined);
            }
            continue;
        }
        if (doc.layer(target)) continue;
        auto source = std::find_if(before.begin(), before.end(), [&](const Layer& l) {
            auto found = result.translated.find(TextCase::lower(l.name));
            return found != result.translated.end() && found->second == target;
        });
        // Every target came from a recorded source, so one is always found.
        if (source == before.end()) continue;
        Layer created = *source;
        created.name = target;
        doc.layers.mut().push_back(std::move(created));
    }

    // 3. Objects move to the target's name as the table now writes it.
    std::map<std::string, std::string> finalName;
    for (const auto& [source, target] : result.translated) {
        auto layer = doc.layer(target);
        finalName[source] = layer ? layer->name : target;
    }
    // Many objects share few layer texts: each text is lower-cased once.
    std::unordered_map<std::string, const std::string*> targetByText;
    auto targetOf = [&](const std::string& layer) -> const std::string* {
        auto [it, fresh] = targetByText.try_emplace(layer, nullptr);
        if (fresh)
            if (auto found = finalName.find(TextCase::lower(layer)); found != finalName.end()) it->second = &found->second;
        return it->second;
    };
    auto onSource = [&](const auto& object) { return targetOf(object.layer) != nullptr; };
    auto moveEntity = [&](Entity& e) {
        e.layer = *targetOf(e.layer);
        if (forceByLayer) {
            e.color = ColorRef::byLayer();
            e.linetype.reset();
            e.lineweight.reset();
        }
        ++result.moved;
    };
    // One by one, so untouched parts of the shared lists stay shared.
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (onSource(doc.entities[i])) moveEntity(doc.entities.mut(i));
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (onSource(doc.elements[i])) {
            BIMElement& e = doc.elements.mut(i);
            e.layer = *targetOf(e.layer);
            ++result.moved;
        }
    auto touches = [&](const std::vector<Entity>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Entity& e) { return onSource(e); });
    };
    if (std::any_of(doc.blocks->begin(), doc.blocks->end(), [&](const auto& b) { return touches(b.second.entities); }))
        for (auto& [name, block] : doc.blocks.mut())
            for (Entity& e : block.entities)
                if (onSource(e)) moveEntity(e);
    if (std::any_of(doc.layouts.begin(), doc.layouts.end(), [&](const Layout& l) { return touches(l.entities); }))
        for (Layout& layout : doc.layouts.mut())
            for (Entity& e : layout.entities)
                if (onSource(e)) moveEntity(e);

    if (auto found = finalName.find(TextCase::lower(doc.currentLayer)); found != finalName.end())
        doc.currentLayer = found->second;

    // 4. Purge the emptied sources; "0" and the current layer always stay.
    if (purge) {
        const auto used = SettingsCommands::usedLayers(doc);
        auto removable = [&](const Layer& l) {
            const std::string key = TextCase::lower(l.name);
            return finalName.contains(key) && !used.contains(key) && l.name != "0" && l.name != doc.currentLayer;
        };
        for (const Layer& l : doc.layers)
            if (removable(l)) result.purged.push_back(l.name);
        if (!result.purged.empty()) std::erase_if(doc.layers.mut(), removable);
    }
    return result;
}

}  // namespace zorva::LayerTranslator
