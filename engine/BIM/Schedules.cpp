#include "engine/BIM/Schedules.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace zorva {

namespace Schedules {

namespace {

std::string fieldKey(std::string_view field) { return TextCase::lower(TextValues::trim(field)); }

const OpeningGeom* openingOf(const BIMElement& e) { return std::get_if<OpeningGeom>(&e.geometry.value); }

std::string levelField(const BIMElement& e, const ZorvaDocument& doc) {
    if (auto level = doc.level(e.level)) return level->name;
    return std::to_string(e.level);
}

std::string typeField(const BIMElement& e) {
    if (const auto* wall = std::get_if<WallGeom>(&e.geometry.value)) return wall->wallType.value_or("Generic");
    if (const auto* opening = openingOf(e)) return opening->typeName.value_or(e.name);
    for (const char* key : {"slabType", "family"})
        if (auto it = e.props.find(key); it != e.props.end()) return it->second;
    return e.name;
}

std::string hostField(const BIMElement& e, const ZorvaDocument& doc) {
    std::optional<std::int64_t> hostID;
    if (const auto* opening = openingOf(e)) hostID = opening->hostWall;
    else if (auto it = e.props.find("host"); it != e.props.end())
        if (auto id = TextValues::integer(it->second)) hostID = *id;
    if (!hostID) return {};
    const auto host = doc.element(*hostID);
    if (!host) return {};
    std::string word = host->typeName();
    if (!openingOf(e))
        if (auto kind = host->props.find("kind"); kind != host->props.end() && kind->second == "ceiling") word = "ceiling";
    return word + " #" + std::to_string(host->id);
}

std::string materialField(const BIMElement& e, const ZorvaDocument& doc) {
    if (e.material && !e.material->empty()) return *e.material;
    const auto* wall = std::get_if<WallGeom>(&e.geometry.value);
    if (!wall || !wall->wallType) return {};
    for (const auto& type : doc.wallTypes)
        if (type.name == *wall->wallType) {
            std::string out;
            for (std::size_t i = 0; i < type.plies.size(); ++i) {
                if (i) out += " / ";
                out += type.plies[i].material;
            }
            return out;
        }
    return {};
}

// Props whose key, lower-cased and trimmed, is the field's.
std::string generalLookup(const std::string& key, const BIMElement& e) {
    for (const auto& [name, text] : e.props)
        if (fieldKey(name) == key) return text;
    return {};
}

std::optional<double> compareNumber(std::string_view text) {
    std::string kept;
    for (char c : TextValues::trim(text))
        if (c != '%') kept += c;
    return TextValues::number(kept);
}

}  // namespace

std::string value(std::string_view field, const Obj& row, const ZorvaDocument& doc) {
    const std::string key = fieldKey(field);
    if (auto it = row.values.find(key); it != row.values.end()) return it->second;
    if (!row.element) return {};
    const BIMElement& e = *row.element;
    if (key == "id") return std::to_string(e.id);
    if (key == "count") return "1";
    if (key == "category") return e.typeName();
    if (key == "level") return levelField(e, doc);
    if (key == "type" || key == "typename") return typeField(e);
    const auto* space = std::get_if<SpaceGeom>(&e.geometry.value);
    if (key == "name") return space ? space->name : e.name;
    if (key == "number" && space) return space->number;
    if (key == "mark")
        if (const auto* opening = openingOf(e)) {
            if (opening->mark) return *opening->mark;
            auto it = e.props.find("mark");
            return it != e.props.end() ? it->second : std::string();
        }
    if (key == "host") return hostField(e, doc);
    if (key == "material") return materialField(e, doc);
    if (key == "area" || key == "volume" || key == "length" || key == "perimeter" || key == "image" ||
        key == "typeimage")
        return {};
    return generalLookup(key, e);
}

bool compare(std::string_view cell, std::string_view op, std::string_view target) {
    const auto a = compareNumber(cell), b = compareNumber(target);
    if (a && b) {
        if (op == "=" || op == "==") return std::abs(*a - *b) < 1e-9;
        if (op == "!=" || op == "<>") return std::abs(*a - *b) >= 1e-9;
        if (op == ">") return *a > *b;
        if (op == "<") return *a < *b;
        if (op == ">=") return *a >= *b - 1e-9;
        if (op == "<=") return *a <= *b + 1e-9;
    }
    const std::string v = TextCase::lower(cell), t = TextCase::lower(target), o = TextCase::lower(op);
    if (o == "=" || o == "==") return v == t;
    if (o == "!=" || o == "<>") return v != t;
    if (o == ">") return v > t;
    if (o == "<") return v < t;
    if (o == ">=") return v >= t;
    if (o == "<=") return v <= t;
    if (o == "contains") return !t.empty() && v.find(t) != std::string::npos;
    if (o == "begins" || o == "beginswith") return v.starts_with(t);
    return false;
}

}  // namespace Schedules

namespace ScheduleCommands {

std::optional<RGBA> color(std::string_view text) {
    struct NamedHighlight {
        const char* name;
        RGBA color;
    };
    static const NamedHighlight kHighlights[] = {
        {"red", RGBA(1.0, 0.6, 0.6, 1)},     {"yellow", RGBA(1.0, 0.95, 0.55, 1)},
        {"green", RGBA(0.65, 0.95, 0.65, 1)}, {"blue", RGBA(0.65, 0.8, 1.0, 1)},
        {"orange", RGBA(1.0, 0.8, 0.5, 1)},  {"gray", RGBA(0.85, 0.85, 0.85, 1)},
        {"grey", RGBA(0.85, 0.85, 0.85, 1)},
    };
    const std::string lower = TextCase::lower(text);
    for (const auto& h : kHighlights)
        if (lower == h.name) return h.color;
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const auto item = text.substr(start, comma - start);
        start = comma + 1;
        // A complete number with nothing around it; TextValues trims, so blanks are refused here.
        if (item.empty() || std::isspace(static_cast<unsigned char>(item.front())) ||
            std::isspace(static_cast<unsigned char>(item.back())))
            continue;
        if (auto v = TextValues::number(item)) numbers.push_back(*v);
    }
    if (numbers.size() != 3) return std::nullopt;
    if (*std::max_element(numbers.begin(), numbers.end()) > 1)
        for (auto& n : numbers) n /= 255;
    return RGBA(numbers[0], numbers[1], numbers[2], 1);
}

}  // namespace ScheduleCommands
}  // namespace zorva
