#include "engine/Render/VisibilityGraphics.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/RenderHooks.h"

#include <boost/json.hpp>

#include <cmath>

namespace zorva {

namespace VisibilityGraphics {

namespace {

bool finiteOverride(const GraphicOverride& o) {
    if (o.lineweight && !std::isfinite(*o.lineweight)) return false;
    if (o.color && !(std::isfinite(o.color->r) && std::isfinite(o.color->g) && std::isfinite(o.color->b) &&
                     std::isfinite(o.color->a)))
        return false;
    return true;
}

// Stores the table's text, or leaves the variable as it was when the table
// holds a number JSON cannot carry.
void storeTable(std::string_view key, const boost::json::value& table, bool finite, ZorvaDocument& doc) {
    if (!finite) return;
    Json::WriteOptions options;
    options.sortKeys = true;
    doc.setVariable(key, Json::write(table, options));
}

RGBA overridden(RGBA c, const GraphicOverride& o) {
    if (o.color) c = RGBA(o.color->r, o.color->g, o.color->b, c.a);
    if (o.halftone.value_or(false)) {
        auto fade = [](double v) { return v + (0.55 - v) * 0.55; };
        c = RGBA(fade(c.r), fade(c.g), fade(c.b), c.a);
    }
    return c;
}

std::optional<double> strictOverrideNumber(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) ||
        std::isspace(static_cast<unsigned char>(text.back())))
        return std::nullopt;
    return TextValues::number(text);  // finite decimal numbers only
}

}  // namespace

std::string category(const BIMElement& element) {
    if (element.props.count("partOf")) return "part";
    using Case = BIMGeometry::Case;
    switch (element.geometry.kind()) {
    case Case::slab: {
        auto kind = element.props.find("kind");
        return kind != element.props.end() && kind->second == "ceiling" ? "ceiling" : "slab";
    }
    case Case::space: return element.props.count("areaScheme") ? "area" : "room";
    case Case::wall: return "wall";
    case Case::column: return "column";
    case Case::beam: return "beam";
    case Case::opening:
        switch (std::get<OpeningGeom>(element.geometry.value).kind) {
        case OpeningKind::door: return "door";
        case OpeningKind::window: return "window";
        case OpeningKind::opening: return "opening";
        }
        return "opening";
    case Case::roof: return "roof";
    case Case::stair: return "stair";
    case Case::railing: return "railing";
    case Case::curtainWall: return "curtainWall";
    case Case::component: return "component";
    case Case::gridLine: return "grid";
    }
    return "component";
}

std::string norm(std::string_view word) {
    std::string key = TextCase::lower(word);
    std::string_view kept = key;
    while (!kept.empty() && (kept.front() == ' ' || kept.front() == '\t')) kept.remove_prefix(1);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
    if (!kept.empty() && kept.back() == 's') kept.remove_suffix(1);
    return std::string(kept);
}

CategoryOverrides categoryOverrides(const ZorvaDocument& doc) {
    const auto text = doc.variable(categoriesKey);
    if (!text) return {};
    CategoryOverrides out;
    try {
        const auto json = Json::parse(*text);
        if (!json.is_object()) return {};
        for (const auto& member : json.get_object()) {
            GraphicOverride o;
            fromJson(member.value(), o);
            if (!finiteOverride(o)) return {};
            out.emplace(norm(std::string_view(member.key().data(), member.key().size())), o);  // first wins
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

void setCategoryOverrides(const CategoryOverrides& overrides, ZorvaDocument& doc) {
    boost::json::object table;
    bool finite = true;
    for (const auto& [key, o] : overrides) {
        if (o.isEmpty()) continue;
        finite = finite && finiteOverride(o);
        table[key] = toJson(o);
    }
    if (table.empty()) {
        doc.variables.mut().erase(std::string(categoriesKey));
        return;
    }
    storeTable(categoriesKey, table, finite, doc);
}

std::vector<ViewFilterRule> filters(const ZorvaDocument& doc) {
    const auto text = doc.variable(filtersKey);
    if (!text) return {};
    try {
        std::vector<ViewFilterRule> rules;
        fromJson(Json::parse(*text), rules);
        for (const auto& rule : rules)
            if (!finiteOverride(rule.override)) return {};
        return rules;
    } catch (const std::exception&) {
        return {};
    }
}

void setFilters(const std::vector<ViewFilterRule>& rules, ZorvaDocument& doc) {
    if (rules.empty()) {
        doc.variables.mut().erase(std::string(filtersKey));
        return;
    }
    bool finite = true;
    for (const auto& rule : rules) finite = finite && finiteOverride(rule.override);
    storeTable(filtersKey, toJson(rules), finite, doc);
}

bool isActive(const ZorvaDocument& doc) {
    return doc.variable(categoriesKey).has_value() || doc.variable(filtersKey).has_value();
}

GraphicOverride override(const BIMElement& element, const ZorvaDocument& doc, const CategoryOverrides* categories,
                         const std::vector<ViewFilterRule>* rules) {
    CategoryOverrides readCategories;
    std::vector<ViewFilterRule> readRules;
    if (!categories) categories = &(readCategories = categoryOverrides(doc));
    if (!rules) rules = &(readRules = filters(doc));
    const std::string c = norm(RenderServices::category(element));
    GraphicOverride out;
    if (auto it = categories->find(c); it != categories->end()) out = it->second;
    for (const auto& rule : *rules) {
        if (!rule.enabled) continue;
        if (!rule.categories.empty() &&
            std::none_of(rule.categories.begin(), rule.categories.end(), [&](const std::string& w) { return norm(w) == c; }))
            continue;
        const auto cell = RenderServices::scheduleValue(rule.field, element, doc);
        if (RenderServices::scheduleCompare(cell, rule.op, rule.value)) out = out.merged(rule.override);
    }
    return out;
}

std::optional<std::vector<DrawItem>> apply(const GraphicOverride& o, std::vector<DrawItem> items) {
    if (o.hidden.value_or(false)) return std::nullopt;
    if (!o.color && !o.lineweight && !o.halftone) return items;
    const bool halftone = o.halftone.value_or(false);
    for (auto& item : items) {
        if (auto* s = item.asStroke()) {
            s->style.color = overridden(s->style.color, o);
            if (o.lineweight) s->style.lineweight = *o.lineweight;
            else if (halftone) s->style.lineweight = std::min(0.18, s->style.lineweight);
        } else if (auto* f = item.asFill()) {
            f->color = overridden(f->color, o);
        } else if (auto* t = item.asText()) {
            t->color = overridden(t->color, o);
        }
    }
    return items;
}

std::optional<RGBA> named(std::string_view word) {
    struct NamedOverrideColour {
        const char* word;
        RGBA color;
    };
    static const NamedOverrideColour kWords[] = {
        {"red", RGBA(0.9, 0.15, 0.15, 1)},    {"green", RGBA(0.15, 0.7, 0.2, 1)}, {"blue", RGBA(0.2, 0.4, 0.95, 1)},
        {"magenta", RGBA(0.9, 0.2, 0.8, 1)},  {"cyan", RGBA(0.2, 0.85, 0.9, 1)},  {"yellow", RGBA(0.96, 0.77, 0.09, 1)},
    };
    for (const auto& w : kWords)
        if (word == w.word) return w.color;
    return std::nullopt;
}

std::optional<GraphicOverride> parseOverride(std::string_view text) {
    GraphicOverride out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string part = TextCase::lower(TextValues::trim(text.substr(start, end - start)));
        start = end + 1;
        if (part.empty()) continue;
        const std::string_view item = part;
        const auto after = item.substr(item.find(':') + 1);  // untrimmed: "color: red" is refused
        if (item == "hide" || item == "hidden") {
            out.hidden = true;
        } else if (item == "show") {
            out.hidden = false;
        } else if (item == "halftone") {
            out.halftone = true;
        } else if (item.starts_with("color:") || item.starts_with("colour:")) {
            auto color = named(after);
            if (!color) color = RenderServices::scheduleColor(after);
            if (!color || !finiteOverride(GraphicOverride{std::nullopt, color, std::nullopt, std::nullopt}))
                return std::nullopt;
            out.color = color;
        } else if (item.starts_with("lw:") || item.starts_with("lineweight:")) {
            const auto weight = strictOverrideNumber(after);
            if (!weight || !(*weight > 0)) return std::nullopt;
            out.lineweight = weight;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace VisibilityGraphics
}  // namespace zorva
