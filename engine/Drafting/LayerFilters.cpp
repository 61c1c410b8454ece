// Layer filters and the layer-name matching they rest on.
//
// Both wildcard matchers fill a truth table (pattern prefix by text prefix)
// instead of backtracking, so a pattern with many "*" against a long name
// costs the product of the two lengths and never more. Characters are Unicode
// scalars, so "?" takes one "ß" rather than one of its bytes.

#include "engine/Drafting/LayerFilters.h"

#include "engine/Drafting/LayerPatterns.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva {

namespace {

// UTF-8 to scalars; a byte that starts no valid sequence stands for itself,
// so invalid text still compares byte for byte.
std::u32string scalars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b >= 0xF8 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
        char32_t c = b;
        bool ok = extra > 0 && i + extra < text.size();
        if (ok) {
            c = b & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                const auto cont = static_cast<unsigned char>(text[i + k]);
                if ((cont & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                c = (c << 6) | (cont & 0x3F);
            }
        }
        if (ok) {
            out.push_back(c);
            i += extra + 1;
        } else {
            // Invalid bytes map above the Unicode range so they never equal a scalar.
            out.push_back(b < 0x80 ? char32_t(b) : char32_t(0x110000 + b));
            ++i;
        }
    }
    return out;
}

bool isDigitCodePoint(char32_t c) { return c >= U'0' && c <= U'9'; }

// ASCII letters, and the letters of the other scripts from Latin-1 onwards
// (the two arithmetic signs of Latin-1 excepted).
bool isLetter(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
    return c >= 0xC0 && c < 0x110000 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x2BFF) &&
           !(c >= 0x3000 && c <= 0x303F);
}

std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// One cell per pattern prefix and text prefix; `single` says whether a pattern
// character other than "*" takes the text character.
template <class Single>
bool tableMatch(const std::u32string& p, const std::u32string& t, Single single) {
    std::vector<char> previous(t.size() + 1, 0), row(t.size() + 1, 0);
    previous[0] = 1;
    for (char32_t c : p) {
        for (std::size_t j = 0; j <= t.size(); ++j) {
            if (c == U'*')
                row[j] = previous[j] || (j > 0 && row[j - 1]);
            else
                row[j] = j > 0 && previous[j - 1] && single(c, t[j - 1]);
        }
        std::swap(previous, row);
    }
    return previous[t.size()] != 0;
}

bool containsWildcard(std::string_view token) { return token.find_first_of("*?#@") != std::string_view::npos; }

bool tokenMatches(std::string_view token, std::string_view name) {
    if (containsWildcard(token)) return LayerFilter::wildcard(token, name);
    if (token.empty()) return false;
    return TextCase::lower(name).find(TextCase::lower(token)) != std::string::npos;
}

std::optional<double> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string colorHex(const ColorRef& ref) {
    if (const auto* aci = ref.asAci()) return aciColor(aci->index).hex();
    if (const auto* rgb = ref.asRgb()) return RGBA(rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1).hex();
    return {};
}

bool colorRuleHolds(std::string_view value, const Layer& layer) {
    const std::string own = layer.color.hex();
    for (std::string_view piece : splitDroppingEmpty(value, ',')) {
        auto ref = ColorRef::parse(piece);
        if (!ref) continue;
        std::string hex = colorHex(*ref);
        if (!hex.empty() && hex == own) return true;
    }
    return false;
}

bool ruleHolds(const std::string& key, const std::string& value, const Layer& layer,
               const std::set<std::string>& used) {
    auto flagIs = [&](bool actual) {
        auto wanted = LayerFilter::flag(value);
        return !wanted || *wanted == actual;
    };
    if (key == "name") return LayerFilter::globAny(value, layer.name);
    if (key == "pattern") return LayerFilter::matchesPattern(value, layer.name);
    if (key == "description") return LayerFilter::globAny(value, layer.description);
    if (key == "linetype") return LayerFilter::globAny(value, layer.linetype);
    if (key == "color") return colorRuleHolds(value, layer);
    if (key == "lineweight") {
        auto weight = decimal(value);
        return weight && std::abs(*weight - layer.lineweight) < 1e-9;
    }
    if (key == "on") return flagIs(layer.visible);
    if (key == "visible") return flagIs(layer.visible && !layer.frozen);
    if (key == "frozen") return flagIs(layer.frozen);
    if (key == "locked") return flagIs(layer.locked);
    if (key == "plot") return flagIs(layer.plot);
    if (key == "used") return flagIs(used.contains(TextCase::lower(layer.name)));
    return true;  // keys this version does not know never restrict
}

// ---- one value as JSON in one document variable --------------------------

template <class T>
std::optional<T> loadVariable(const ZorvaDocument& doc, std::string_view name) {
    auto text = doc.variable(name);
    if (!text) return std::nullopt;
    try {
        T value{};
        fromJson(Json::parse(*text), value);
        return value;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

template <class T>
void saveVariable(const T& value, ZorvaDocument& doc, std::string_view name, bool empty) {
    const std::string key = TextCase::upper(name);
    if (empty) {
        if (doc.variables->contains(key)) doc.variables.mut().erase(key);
        return;
    }
    std::string text;
    try {
        text = Json::write(toJson(value), {.pretty = false, .sortKeys = true, .escapeSlashes = true});
    } catch (const std::exception&) {
        return;  // the stored value stays as it was
    }
    doc.setVariable(key, std::move(text));
}

bool sameName(std::string_view a, std::string_view b) { return TextCase::equalIgnoringCase(a, b); }

}  // namespace

// ---- LayerFilter ----------------------------------------------------------

bool LayerFilter::matches(const Layer& layer, const std::set<std::string>& used) const {
    if (kind == Kind::group) {
        if (layers.empty()) return inverted;
        bool member = std::any_of(layers.begin(), layers.end(),
                                  [&](const std::string& n) { return sameName(n, layer.name); });
        return member != inverted;
    }
    bool passes = true;
    for (const auto& [key, value] : rules)
        if (!ruleHolds(TextCase::lower(key), value, layer, used)) {
            passes = false;
            break;
        }
    return passes != inverted;
}

bool LayerFilter::matchesPattern(std::string_view pattern, std::string_view name) {
    std::vector<std::string_view> include, exclude;
    for (std::string_view piece : splitDroppingEmpty(pattern, ',')) {
        piece = trimBlanks(piece);
        if (piece.empty()) continue;
        if (piece.front() == '~')
            exclude.push_back(piece.substr(1));
        else
            include.push_back(piece);
    }
    for (std::string_view token : exclude)
        if (tokenMatches(token, name)) return false;
    if (include.empty()) return true;
    return std::any_of(include.begin(), include.end(), [&](std::string_view t) { return tokenMatches(t, name); });
}

bool LayerFilter::wildcard(std::string_view pattern, std::string_view text) {
    return tableMatch(scalars(TextCase::lower(pattern)), scalars(TextCase::lower(text)), [](char32_t p, char32_t t) {
        if (p == U'?') return true;
        if (p == U'#') return isDigitCodePoint(t);
        if (p == U'@') return isLetter(t);
        return p == t;
    });
}

bool LayerFilter::globAny(std::string_view patterns, std::string_view text) {
    auto pieces = splitDroppingEmpty(patterns, ',');
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](std::string_view piece) { return SettingsCommands::glob(trimBlanks(piece), text); });
}

std::optional<bool> LayerFilter::flag(std::string_view text) {
    const std::string word = TextCase::lower(text);
    for (std::string_view yes : {"1", "yes", "y", "on", "true"})
        if (word == yes) return true;
    for (std::string_view no : {"0", "no", "n", "off", "false"})
        if (word == no) return false;
    return std::nullopt;
}

std::string_view rawText(LayerFilter::Kind kind) { return kind == LayerFilter::Kind::group ? "group" : "property"; }

void hashAppend(Hasher& h, const LayerFilter& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.kind);
    hashAppend(h, static_cast<std::int64_t>(v.rules.size()));
    for (const auto& [key, value] : v.rules) {
        hashAppend(h, key);
        hashAppend(h, value);
    }
    hashAppend(h, v.layers);
    hashAppend(h, v.inverted);
}

boost::json::value toJson(const LayerFilter& v) {
    Json::ObjectWriter w;
    w.set("name", v.name);
    w.set("kind", std::string(rawText(v.kind)));
    w.set("rules", v.rules);
    w.set("layers", v.layers);
    w.set("inverted", v.inverted);
    return w.take();
}

void fromJson(const boost::json::value& j, LayerFilter& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    std::string kind = "property";
    r.ifPresent("kind", kind);
    if (kind == "property")
        v.kind = LayerFilter::Kind::property;
    else if (kind == "group")
        v.kind = LayerFilter::Kind::group;
    else
        throwUnknownEnumText(kind, "property, group");
    v.rules.clear();
    r.ifPresent("rules", v.rules);
    v.layers.clear();
    r.ifPresent("layers", v.layers);
    v.inverted = false;
    r.ifPresent("inverted", v.inverted);
}

// ---- LayerFilters ---------------------------------------------------------

namespace LayerFilters {

std::vector<LayerFilter> all(const ZorvaDocument& doc) {
    auto filters = loadVariable<std::vector<LayerFilter>>(doc, variable).value_or(std::vector<LayerFilter>{});
    for (const auto& [key, value] : *doc.variables) {
        if (!key.starts_with(panelPrefix)) continue;
        std::string_view name = std::string_view(key).substr(panelPrefix.size());
        bool listed = std::any_of(filters.begin(), filters.end(),
                                  [&](const LayerFilter& f) { return sameName(f.name, name); });
        if (!listed) filters.push_back(panelFilter(name, value));
    }
    return filters;
}

std::optional<LayerFilter> named(std::string_view name, const ZorvaDocument& doc) {
    for (LayerFilter& f : all(doc))
        if (sameName(f.name, name)) return std::move(f);
    return std::nullopt;
}

void upsert(const LayerFilter& filter, ZorvaDocument& doc) {
    auto filters = all(doc);
    std::erase_if(filters, [&](const LayerFilter& f) { return sameName(f.name, filter.name); });
    filters.push_back(filter);
    store(filters, doc);
}

void store(const std::vector<LayerFilter>& filters, ZorvaDocument& doc) {
    std::vector<std::string> orphans;
    for (const auto& [key, value] : *doc.variables) {
        if (!key.starts_with(panelPrefix)) continue;
        std::string_view name = std::string_view(key).substr(panelPrefix.size());
        if (std::none_of(filters.begin(), filters.end(), [&](const LayerFilter& f) { return sameName(f.name, name); }))
            orphans.push_back(key);
    }
    if (!orphans.empty()) {
        auto& variables = doc.variables.mut();
        for (const std::string& key : orphans) variables.erase(key);
    }

    std::vector<LayerFilter> kept;
    for (const LayerFilter& f : filters) {
        auto panel = doc.variable(std::string(panelPrefix) + TextCase::upper(f.name));
        if (panel && panelFilter(f.name, *panel) == f) continue;  // the panel variable already holds it
        kept.push_back(f);
    }
    saveVariable(kept, doc, variable, kept.empty());
}

std::vector<Layer> layers(const LayerFilter& filter, const ZorvaDocument& doc) {
    const auto used = SettingsCommands::usedLayers(doc);
    std::vector<Layer> result;
    for (const Layer& layer : doc.layers)
        if (filter.matches(layer, used)) result.push_back(layer);
    return result;
}

std::map<std::string, std::string> parseRules(std::string_view text) {
    std::map<std::string, std::string> rules;
    for (std::string_view piece : splitDroppingEmpty(text, ' ')) {
        // An "=" at the very start is no separator: the key is the text up to
        // the first "=" after it.
        std::size_t start = piece.find_first_not_of('=');
        if (start == std::string_view::npos) continue;
        std::size_t eq = piece.find('=', start);
        if (eq == std::string_view::npos || eq + 1 >= piece.size()) continue;
        rules.insert_or_assign(TextCase::lower(piece.substr(start, eq - start)), std::string(piece.substr(eq + 1)));
    }
    return rules;
}

LayerFilter panelFilter(std::string_view name, std::string_view stored) {
    LayerFilter filter{std::string(name), LayerFilter::Kind::property, {}, {}, false};
    std::string pattern;
    for (std::string_view piece : splitDroppingEmpty(stored, ' ')) {
        const std::string word = TextCase::lower(piece);
        if (word == "#on")
            filter.rules["visible"] = "yes";
        else if (word == "#used")
            filter.rules["used"] = "yes";
        else if (word == "#unlocked")
            filter.rules["locked"] = "no";
        else {
            if (!pattern.empty()) pattern += ' ';
            pattern += piece;
        }
    }
    if (!pattern.empty()) filter.rules["pattern"] = pattern;
    return filter;
}

}  // namespace LayerFilters

}  // namespace zorva
