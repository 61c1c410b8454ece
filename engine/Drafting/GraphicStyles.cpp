// Graphic styles in document variables: text forms and table operations.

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

namespace zorva::GraphicStyles {

namespace {

std::string_view trimStyleText(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> styleParts(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string keyOf(std::string_view prefix, std::string_view name) { return TextCase::upper(std::string(prefix) + std::string(name)); }

std::vector<std::string> namesWithPrefix(const ZorvaDocument& doc, std::string_view prefix) {
    std::vector<std::string> out;
    for (auto it = doc.variables->lower_bound(std::string(prefix)); it != doc.variables->end(); ++it) {
        if (!it->first.starts_with(prefix)) break;
        out.push_back(it->first.substr(prefix.size()));
    }
    return out;
}

std::string channelHex(double c) {
    const long v = std::clamp(std::lround(c * 255), 0L, 255L);
    static const char* digits = "0123456789ABCDEF";
    return {digits[v / 16], digits[v % 16]};
}

}  // namespace

std::string LineStyle::encoded() const {
    std::vector<std::string> parts;
    if (color) parts.push_back("color=" + color->text());
    if (lineweight) parts.push_back("lw=" + fmt(*lineweight, 4));
    if (linetype) parts.push_back("lt=" + *linetype);
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ";") + p;
    return out;
}

LineStyle LineStyle::decode(std::string name, std::string_view encoded) {
    LineStyle style;
    style.name = std::move(name);
    for (std::string_view part : styleParts(encoded)) {
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = TextCase::lower(part.substr(0, eq));
        const std::string_view value = part.substr(eq + 1);
        if (key == "color") {
            style.color = ColorRef::parse(value);
        } else if (key == "lw") {
            const auto n = InputParser::readDecimal(value);
            style.lineweight = n && *n >= 0 ? n : std::nullopt;
        } else if (key == "lt") {
            style.linetype = value.empty() ? std::nullopt : std::optional<std::string>(value);
        }
    }
    return style;
}

std::optional<LineStyle> lineStyle(std::string_view name, const ZorvaDocument& doc) {
    const auto text = doc.variable(keyOf(lineStylePrefix, name));
    if (!text) return std::nullopt;
    return LineStyle::decode(doc.variable(keyOf(lineStyleNamePrefix, name)).value_or(std::string(name)), *text);
}

void setLineStyle(const LineStyle& style, ZorvaDocument& doc) {
    doc.setVariable(keyOf(lineStylePrefix, style.name), style.encoded());
    doc.setVariable(keyOf(lineStyleNamePrefix, style.name), style.name);
}

void deleteLineStyle(std::string_view name, ZorvaDocument& doc) {
    auto& variables = doc.variables.mut();
    variables.erase(keyOf(lineStylePrefix, name));
    variables.erase(keyOf(lineStyleNamePrefix, name));
    std::erase_if(variables, [&](const auto& entry) {
        return entry.first.starts_with(layerLineStylePrefix) && TextCase::equalIgnoringCase(entry.second, name);
    });
    const std::string prop(lineStyleProp);
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const auto it = doc.entities[i].props.find(prop);
        if (it != doc.entities[i].props.end() && TextCase::equalIgnoringCase(it->second, name))
            doc.entities.mut(i).props.erase(prop);
    }
}

std::vector<std::string> lineStyleNames(const ZorvaDocument& doc) { return namesWithPrefix(doc, lineStylePrefix); }

std::optional<std::string> layerLineStyle(std::string_view layer, const ZorvaDocument& doc) {
    return doc.variable(keyOf(layerLineStylePrefix, layer));
}

void setLayerLineStyle(std::string_view layer, const std::optional<std::string>& style, ZorvaDocument& doc) {
    if (style)
        doc.setVariable(keyOf(layerLineStylePrefix, layer), *style);
    else
        doc.variables.mut().erase(keyOf(layerLineStylePrefix, layer));
}

PenSet parsePens(std::string_view text) {
    PenSet pens;
    for (std::string_view piece : styleParts(text)) {
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view numberText = trimStyleText(piece.substr(0, eq));
        if (!numberText.empty() && numberText.front() == '+') numberText.remove_prefix(1);
        int number = 0;
        const auto [end, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        if (numberText.empty() || ec != std::errc() || end != numberText.data() + numberText.size() || number < 1 ||
            number > 255)
            continue;
        const std::string_view rest = piece.substr(eq + 1);
        const std::size_t comma = rest.find(',');
        std::vector<std::string_view> parts;
        for (std::string_view p : {rest.substr(0, comma),
                                   comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1)})
            if (!trimStyleText(p).empty()) parts.push_back(trimStyleText(p));
        if (parts.empty()) continue;
        const auto weight = InputParser::readDecimal(parts[0]);
        if (!weight || !(*weight >= 0)) continue;
        Pen pen;
        pen.lineweight = *weight;
        if (parts.size() > 1)
            if (const auto color = ColorRef::parse(parts[1])) {
                if (const auto* rgb = std::get_if<ColorRef::Rgb>(&color->value))
                    pen.color = RGBA(rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1);
                else if (const auto* aci = std::get_if<ColorRef::Aci>(&color->value))
                    pen.color = aciColor(aci->index);
            }
        pens[number] = pen;
    }
    return pens;
}

std::string encodePens(const PenSet& pens) {
    std::string out;
    for (const auto& [number, pen] : pens) {
        out += (out.empty() ? "" : ";") + std::to_string(number) + "=" + fmt(pen.lineweight, 4);
        if (pen.color) out += ",#" + channelHex(pen.color->r) + channelHex(pen.color->g) + channelHex(pen.color->b);
    }
    return out;
}

std::optional<PenSet> penSet(std::string_view name, const ZorvaDocument& doc) {
    const auto text = doc.variable(keyOf(penSetPrefix, name));
    if (!text) return std::nullopt;
    return parsePens(*text);
}

void setPenSet(std::string_view name, const PenSet& pens, ZorvaDocument& doc) {
    doc.setVariable(keyOf(penSetPrefix, name), encodePens(pens));
}

std::vector<std::string> penSetNames(const ZorvaDocument& doc) { return namesWithPrefix(doc, penSetPrefix); }

LineweightTable parseTable(std::string_view text) {
    LineweightTable rows;
    for (std::string_view piece : styleParts(text)) {
        const std::size_t eq = piece.rfind('=');
        if (eq == std::string_view::npos) continue;
        std::string left(trimStyleText(piece.substr(0, eq)));
        if (left.find(':') == std::string::npos) left = "1:" + left;
        std::erase(left, ' ');
        const std::size_t colon = left.find(':');
        const auto a = InputParser::readDecimal(std::string_view(left).substr(0, colon));
        const auto b = InputParser::readDecimal(std::string_view(left).substr(colon + 1));
        const auto factor = InputParser::readDecimal(trimStyleText(piece.substr(eq + 1)));
        if (!a || !b || !factor || !(*a > 0) || !(*b > 0) || !(*factor > 0)) continue;
        const double scale = *b / *a;
        if (!std::isfinite(scale) || !std::isfinite(*factor)) continue;
        rows.emplace_back(scale, *factor);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return rows;
}

LineweightTable lineweightTable(const ZorvaDocument& doc) {
    const auto text = doc.variable(lineweightTableVariable);
    return text ? parseTable(*text) : LineweightTable{};
}

std::optional<double> lineweightFactor(const LineweightTable& table, double scale) {
    if (table.empty()) return std::nullopt;
    std::optional<double> factor;
    for (const auto& [rowScale, rowFactor] : table)
        if (rowScale <= scale + 1e-9) factor = rowFactor;
    return factor.value_or(table.front().second);
}

const std::vector<std::string>& ops() {
    static const std::vector<std::string> list{"=", "!=", "contains", "!contains", "begins", "ends", "<", "<=", ">", ">="};
    return list;
}

std::vector<FilterRule> parseFilters(std::string_view text) {
    using zorva::fromJson;
    std::vector<FilterRule> rules;
    try {
        fromJson(Json::parse(text), rules);
    } catch (const std::exception&) {
        return {};
    }
    return rules;
}

std::vector<FilterRule> filters(const ZorvaDocument& doc) {
    const auto text = doc.variable(filtersVariable);
    return text ? parseFilters(*text) : std::vector<FilterRule>{};
}

void setFilters(const std::vector<FilterRule>& rules, ZorvaDocument& doc) {
    if (rules.empty()) {
        doc.variables.mut().erase(std::string(filtersVariable));
        return;
    }
    using zorva::toJson;
    doc.setVariable(filtersVariable, Json::write(toJson(rules), {.sortKeys = true}));
}

boost::json::value toJson(const FilterRule& v) {
    using zorva::toJson;
    Json::ObjectWriter w;
    w.set("name", v.name);
    w.set("types", v.types);
    w.set("field", v.field);
    w.set("op", v.op);
    w.set("value", v.value);
    w.set("override", v.override);
    w.set("enabled", v.enabled);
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

}  // namespace zorva::GraphicStyles
