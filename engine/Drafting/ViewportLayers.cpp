#include "engine/Drafting/ViewportLayers.h"

#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <algorithm>
#include <exception>

namespace zorva::ViewportLayers {

namespace {

using FrozenMap = std::map<std::string, std::vector<std::string>>;

// Any text that is not an object of string arrays reads as no map at all:
// half a map would thaw layers the user froze.
FrozenMap load(const ZorvaDocument& doc) {
    auto text = doc.variable(variable);
    if (!text) return {};
    try {
        boost::json::value j = Json::parse(*text);
        const auto* object = j.if_object();
        if (!object) return {};
        FrozenMap map;
        for (const auto& [k, value] : *object) {
            const auto* array = value.if_array();
            if (!array) return {};
            std::vector<std::string> names;
            for (const auto& name : *array) {
                const auto* s = name.if_string();
                if (!s) return {};
                names.emplace_back(s->data(), s->size());
            }
            map[std::string(k.data(), k.size())] = std::move(names);
        }
        return map;
    } catch (const std::exception&) {
        return {};
    }
}

// Compact with ascending keys and "/" escaped, like every structured variable;
// an empty map removes the variable.
void save(const FrozenMap& map, ZorvaDocument& doc) {
    std::string name = TextCase::upper(variable);
    if (map.empty()) {
        doc.variables.mut().erase(name);
        return;
    }
    boost::json::object object;
    for (const auto& [k, names] : map) {
        boost::json::array array;
        for (const auto& n : names) array.emplace_back(boost::json::string(n));
        object[k] = std::move(array);
    }
    std::string text;
    try {
        text = Json::write(object, {.pretty = false, .sortKeys = true, .escapeSlashes = true});
    } catch (const std::exception&) {
        return;  // the stored lists stay as they were
    }
    doc.setVariable(name, std::move(text));
}

// A user-perceived character is approximated by one UTF-8 code point, so "?"
// never splits a multi-byte letter.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Whole text against whole pattern, both lower-cased. The table bounds the
// work to (pattern + 1) x (text + 1) steps however many "*" there are.
bool glob(std::string_view pattern, std::string_view text) {
    std::string lp = TextCase::lower(pattern), lt = TextCase::lower(text);
    auto p = characters(lp), t = characters(lt);
    std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(t.size() + 1, false));
    m[0][0] = true;
    for (std::size_t i = 1; i <= p.size(); ++i) {
        for (std::size_t j = 0; j <= t.size(); ++j) {
            if (p[i - 1] == "*")
                m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
            else if (j > 0)
                m[i][j] = m[i - 1][j - 1] && (p[i - 1] == "?" || p[i - 1] == t[j - 1]);
        }
    }
    return m[p.size()][t.size()];
}

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The layer table's spellings of the layers any piece matches, in table order.
std::vector<std::string> matchLayers(const ZorvaDocument& doc, std::string_view patterns) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t comma = patterns.find(',', start);
        if (comma == std::string_view::npos) comma = patterns.size();
        auto piece = trimmed(patterns.substr(start, comma - start));
        if (!piece.empty()) pieces.push_back(piece);
        start = comma + 1;
    }
    std::vector<std::string> names;
    for (const Layer& layer : doc.layers)
        if (std::any_of(pieces.begin(), pieces.end(), [&](std::string_view p) { return glob(p, layer.name); }))
            names.push_back(layer.name);
    return names;
}

bool hiddenByTable(const ZorvaDocument& doc, std::string_view layerName) {
    auto layer = doc.layer(layerName);
    return layer && (!layer->visible || layer->frozen);
}

}  // namespace

std::string key(std::string_view layout, int viewport) { return std::string(layout) + "#" + std::to_string(viewport); }

std::map<std::string, std::vector<std::string>> all(const ZorvaDocument& doc) { return load(doc); }

std::set<std::string> frozen(const ZorvaDocument& doc, std::string_view layout, int viewport) {
    auto map = load(doc);
    std::set<std::string> names;
    if (auto it = map.find(key(layout, viewport)); it != map.end())
        for (const auto& n : it->second) names.insert(TextCase::lower(n));
    return names;
}

bool isVisible(std::string_view layerName, const ZorvaDocument& doc, std::string_view layout, int viewport) {
    if (hiddenByTable(doc, layerName)) return false;
    return !frozen(doc, layout, viewport).contains(TextCase::lower(layerName));
}

std::vector<Entity> visibleEntities(const ZorvaDocument& doc, std::string_view layout, int viewport) {
    auto names = frozen(doc, layout, viewport);
    std::vector<Entity> out;
    for (const Entity& e : doc.entities)
        if (!hiddenByTable(doc, e.layer) && !names.contains(TextCase::lower(e.layer))) out.push_back(e);
    return out;
}

ZorvaDocument document(const ZorvaDocument& doc, std::string_view layout, int viewport) {
    auto names = frozen(doc, layout, viewport);
    ZorvaDocument seen = doc;
    if (names.empty()) return seen;
    for (std::size_t i = 0; i < doc.layers->size(); ++i)
        if (names.contains(TextCase::lower((*doc.layers)[i].name)) && !(*doc.layers)[i].frozen)
            seen.layers.mut()[i].frozen = true;
    return seen;
}

void reset(ZorvaDocument& doc, std::string_view layout, const std::vector<int>& viewports) {
    auto map = load(doc);
    for (int v : viewports) map.erase(key(layout, v));
    save(map, doc);
}

int set(ZorvaDocument& doc, std::string_view patterns, bool freeze, std::string_view layout,
        const std::vector<int>& viewports) {
    auto map = load(doc);
    auto names = matchLayers(doc, patterns);
    int count = 0;
    for (int v : viewports) {
        std::string k = key(layout, v);
        std::vector<std::string> list;
        if (auto it = map.find(k); it != map.end()) list = it->second;
        for (const auto& name : names) {
            auto same = [&](const std::string& entry) { return TextCase::equalIgnoringCase(entry, name); };
            bool present = std::any_of(list.begin(), list.end(), same);
            if (freeze && !present) {
                list.push_back(name);
                ++count;
            } else if (!freeze && present) {
                std::erase_if(list, same);
                ++count;
            }
        }
        if (list.empty()) {
            map.erase(k);
        } else {
            std::sort(list.begin(), list.end());
            map[k] = std::move(list);
        }
    }
    save(map, doc);
    return count;
}

}  // namespace zorva::ViewportLayers
