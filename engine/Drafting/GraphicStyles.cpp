#include "engine/Drafting/GraphicStyles.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zorva::GraphicStyles {

namespace {

std::string_view trimStyleBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> settingPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::optional<double> styleNumber(std::string_view text) { return InputParser::readDecimal(trimStyleBlanks(text)); }

std::vector<std::string> namesWithPrefix(const ZorvaDocument& doc, std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto& [key, value] : *doc.variables)
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0)
            names.push_back(key.substr(prefix.size()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string hexColor(const RGBA& c) {
    const auto byte = [](double channel) {
        const double scaled = std::clamp(channel, 0.0, 1.0) * 255;
        return static_cast<int>(std::floor(scaled + 0.5));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

// Caches keyed by the full text; emptied when they pass 32 entries.
template <class Value>
struct TextCache {
    std::map<std::string, Value, std::less<>> entries;

    template <class Parse>
    Value get(std::string_view text, Parse parse) {
        if (const auto it = entries.find(text); it != entries.end()) return it->second;
        Value value = parse(text);
        if (entries.size() > 32) entries.clear();
        entries.emplace(std::string(text), value);
        return value;
    }
};

TextCache<PenSet>& penCache() {
    static TextCache<PenSet> cache;
    return cache;
}

TextCache<std::vector<FilterRule>>& filterCache() {
    static TextCache<std::vector<FilterRule>> cache;
    return cache;
}

std::vector<FilterRule> decodeFilters(std::string_view text) {
    try {
        const boost::json::value json = Json::parse(text);
        std::vector<FilterRule> rules;
        zorva::fromJson(json, rules);
        return rules;
    } catch (...) {
        return {};
    }
}

}  // namespace

std::mutex& lock() {
    static std::mutex m;
    return m;
}

boost::json::value toJson(const FilterRule& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("types", v.types)
        .set("field", v.field)
        .set("op", v.op)
        .set("value", v.value)
        .set("override", v.override)
        .set("enabled", v.enabled);
    return w.take();
}

void fromJson(const boost::json::value& j, FilterRule& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("types", v.types);
    r.required("field", v.field);
    r.required("op", v.op);
    r.required("value", v.value);
    r.required("override", v.override);
    r.required("enabled", v.enabled);
}

LineStyle LineStyle::decode(std::string name, std::string_view encoded) {
    LineStyle style;
    style.name = std::move(name);
    for (std::string_view piece : settingPieces(encoded)) {
        const auto eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key(piece.substr(0, eq));
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const std::string_view value = piece.substr(eq + 1);
        if (key == "color") {
            style.color = ColorRef::parse(value);
        } else if (key == "lw") {
            const auto lw = styleNumber(value);
            style.lineweight = lw && *lw >= 0 ? lw : std::nullopt;
        } else if (key == "lt") {
            style.linetype = value.empty() ? std::nullopt : std::optional<std::string>(value);
        }
    }
    return style;
}

std::string LineStyle::encoded() const {
    std::vector<std::string> entries;
    if (color) entries.push_back("color=" + color->text());
    if (lineweight) entries.push_back("lw=" + fmt(*lineweight, 4));
    if (linetype) entries.push_back("lt=" + *linetype);
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? ";" : "") + entries[i];
    return text;
}

std::optional<LineStyle> lineStyle(std::string_view name, const ZorvaDocument& doc) {
    const auto text = doc.variable(std::string(lineStylePrefix) + std::string(name));
    if (!text) return std::nullopt;
    const auto stored = doc.variable(std::string(lineStyleNamePrefix) + std::string(name));
    return LineStyle::decode(stored.value_or(std::string(name)), *text);
}

void setLineStyle(const LineStyle& style, ZorvaDocument& doc) {
    doc.setVariable(std::string(lineStylePrefix) + style.name, style.encoded());
    doc.setVariable(std::string(lineStyleNamePrefix) + style.name, style.name);
}

void deleteLineStyle(std::string_view name, ZorvaDocument& doc) {
    auto& variables = doc.variables.mut();
    variables.erase(TextCase::upper(std::string(lineStylePrefix) + std::string(name)));
    variables.erase(TextCase::upper(std::string(lineStyleNamePrefix) + std::string(name)));
    for (auto it = variables.begin(); it != variables.end();) {
        const bool assignment = it->first.compare(0, layerLineStylePrefix.size(), layerLineStylePrefix) == 0;
        if (assignment && TextCase::equalIgnoringCase(it->second, name)) it = variables.erase(it);
        else ++it;
    }
    const std::string key(lineStyleProp);
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const auto prop = doc.entities[i].props.find(key);
        if (prop != doc.entities[i].props.end() && TextCase::equalIgnoringCase(prop->second, name))
            doc.entities.mut(i).props.erase(key);
    }
}

std::vector<std::string> lineStyleNames(const ZorvaDocument& doc) { return namesWithPrefix(doc, lineStylePrefix); }

std::optional<std::string> layerLineStyle(std::string_view layer, const ZorvaDocument& doc) {
    return doc.variable(std::string(layerLineStylePrefix) + std::string(layer));
}

void setLayerLineStyle(std::string_view layer, const std::optional<std::string>& style, ZorvaDocument& doc) {
    const std::string key = std::string(layerLineStylePrefix) + std::string(layer);
    if (style) doc.setVariable(key, *style);
    else doc.variables.mut().erase(TextCase::upper(key));
}

PenSet parsePens(std::string_view text) {
    PenSet pens;
    for (std::string_view piece : settingPieces(text)) {
        const auto eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view numberText = trimStyleBlanks(piece.substr(0, eq));
        if (!numberText.empty() && numberText.front() == '+') numberText.remove_prefix(1);
        int number = 0;
        const auto [end, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        if (numberText.empty() || ec != std::errc() || end != numberText.data() + numberText.size()) continue;
        if (number < 1 || number > 255) continue;
        const std::string_view rest = piece.substr(eq + 1);
        std::vector<std::string_view> parts;
        const auto comma = rest.find(',');
        for (std::string_view part : {rest.substr(0, comma), comma == std::string_view::npos
                                                                 ? std::string_view()
                                                                 : rest.substr(comma + 1)}) {
            part = trimStyleBlanks(part);
            if (!part.empty()) parts.push_back(part);
        }
        if (parts.empty()) continue;
        const auto lineweight = styleNumber(parts[0]);
        if (!lineweight || *lineweight < 0) continue;
        Pen pen{*lineweight, std::nullopt};
        if (parts.size() > 1) {
            if (const auto color = ColorRef::parse(parts[1])) {
                if (const auto* rgb = std::get_if<ColorRef::Rgb>(&color->value))
                    pen.color = RGBA{rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1};
                else if (const auto* aci = std::get_if<ColorRef::Aci>(&color->value))
                    pen.color = aciColor(aci->index);
            }
        }
        pens[number] = pen;
    }
    return pens;
}

std::string encodePens(const PenSet& pens) {
    std::string text;
    for (const auto& [number, pen] : pens) {
        if (!text.empty()) text += ';';
        text += std::to_string(number) + "=" + fmt(pen.lineweight, 4);
        if (pen.color) text += "," + hexColor(*pen.color);
    }
    return text;
}

std::optional<PenSet> penSet(std::string_view name, const ZorvaDocument& doc) {
    const auto text = doc.variable(std::string(penSetPrefix) + std::string(name));
    if (!text) return std::nullopt;
    return parsePens(*text);
}

void setPenSet(std::string_view name, const PenSet& pens, ZorvaDocument& doc) {
    doc.setVariable(std::string(penSetPrefix) + std::string(name), encodePens(pens));
}

std::vector<std::string> penSetNames(const ZorvaDocument& doc) { return namesWithPrefix(doc, penSetPrefix); }

std::optional<PenSet> cachedPens(std::string_view name, const ZorvaDocument& doc) {
    const auto text = doc.variable(std::string(penSetPrefix) + std::string(name));
    if (!text) return std::nullopt;
    const std::lock_guard guard(lock());
    return penCache().get(*text, parsePens);
}

std::vector<LineweightStep> parseTable(std::string_view text) {
    std::vector<LineweightStep> steps;
    for (std::string_view piece : settingPieces(text)) {
        const auto eq = piece.rfind('=');
        if (eq == std::string_view::npos) continue;
        std::string left(trimStyleBlanks(piece.substr(0, eq)));
        if (left.find(':') == std::string::npos) left = "1:" + left;
        std::erase(left, ' ');
        const auto colon = left.find(':');
        const auto a = styleNumber(std::string_view(left).substr(0, colon));
        const auto b = styleNumber(std::string_view(left).substr(colon + 1));
        const auto factor = styleNumber(piece.substr(eq + 1));
        if (!a || !b || !factor || *a <= 0 || *b <= 0 || *factor <= 0) continue;
        const double scale = *b / *a;
        if (!std::isfinite(scale) || scale <= 0) continue;
        steps.push_back({scale, *factor});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const auto& x, const auto& y) { return x.scale < y.scale; });
    return steps;
}

std::optional<double> lineweightFactor(const LineweightTable& table, double scale) {
    if (table.empty()) return std::nullopt;
    std::optional<double> factor;
    for (const LineweightStep& row : table)
        if (row.scale <= scale + 1e-9) factor = row.factor;
    return factor.value_or(table.front().factor);
}

const std::vector<std::string>& ops() {
    static const std::vector<std::string> list{"=", "!=", "contains", "!contains", "begins", "ends", "<", "<=", ">", ">="};
    return list;
}

std::vector<LineweightStep> lineweightTable(const ZorvaDocument& doc) {
    const auto text = doc.variable(lineweightTableVariable);
    return text ? parseTable(*text) : std::vector<LineweightStep>{};
}

std::vector<FilterRule> cachedFilters(std::string_view text) {
    const std::lock_guard guard(lock());
    return filterCache().get(text, decodeFilters);
}

std::vector<FilterRule> filters(const ZorvaDocument& doc) {
    const auto text = doc.variable(filtersVariable);
    return text ? cachedFilters(*text) : std::vector<FilterRule>{};
}

void setFilters(const std::vector<FilterRule>& rules, ZorvaDocument& doc) {
    if (rules.empty()) {
        doc.variables.mut().erase(std::string(filtersVariable));
        return;
    }
    try {
        doc.setVariable(filtersVariable, Json::write(zorva::toJson(rules), {.sortKeys = true}));
    } catch (...) {
        // Left as it was.
    }
}

}  // namespace zorva::GraphicStyles
