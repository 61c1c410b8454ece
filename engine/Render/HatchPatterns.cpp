// The hatch pattern tables: the built-in patterns, the process-wide custom
// table, PAT reading and the scale rules. Line generation is in HatchLines.cpp.

#include "engine/Render/HatchPatterns.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <cmath>
#include <mutex>

namespace zorva::HatchPatterns {

namespace {

// The built-in definitions in PAT line form, millimetres. The drafting
// patterns keep the classic ISO spacings (3.175 mm is the 1/8" of the inch
// originals); the AR- patterns are real-size building materials.
const std::vector<std::pair<std::string, std::string>>& builtInText() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"ANSI31", "45, 0,0, 0,3.175"},
        {"ANSI32", "45, 0,0, 0,9.525\n45, 4.49013,0, 0,9.525"},
        {"ANSI33", "45, 0,0, 0,6.35\n45, 4.49013,0, 0,6.35, 3.175,-1.5875"},
        {"ANSI34", "45, 0,0, 0,19.05\n45, 4.49013,0, 0,19.05\n45, 8.98026,0, 0,19.05\n45, 13.4704,0, 0,19.05"},
        {"ANSI35", "45, 0,0, 0,6.35\n45, 4.49013,0, 0,6.35, 7.9375,-1.5875,0,-1.5875"},
        {"ANSI36", "45, 0,0, 5.55625,3.175, 7.9375,-1.5875,0,-1.5875"},
        {"ANSI37", "45, 0,0, 0,3.175\n135, 0,0, 0,3.175"},
        {"ANSI38", "45, 0,0, 0,3.175\n135, 0,0, 6.35,3.175, 7.9375,-4.7625"},
        {"LINE", "0, 0,0, 0,3.175"},
        {"NET", "0, 0,0, 0,3.175\n90, 0,0, 0,3.175"},
        {"NET3", "0, 0,0, 0,3.175\n60, 0,0, 0,3.175\n120, 0,0, 0,3.175"},
        {"SQUARE", "0, 0,0, 0,3.175, 3.175,-3.175\n90, 0,0, 0,3.175, 3.175,-3.175"},
        {"DASH", "0, 0,0, 3.175,3.175, 3.175,-3.175"},
        {"DOTS", "0, 0,0, 0.79375,1.5875, 0,-1.5875"},
        {"CROSS", "0, 0,0, 6.35,6.35, 3.175,-9.525\n90, 1.5875,-1.5875, 6.35,6.35, 3.175,-9.525"},
        {"ZIGZAG", "0, 0,0, 3.175,3.175, 3.175,-3.175\n90, 3.175,0, 3.175,3.175, 3.175,-3.175"},
        {"BRICK", "0, 0,0, 0,6.35\n90, 0,0, 6.35,6.35, 6.35,-6.35\n90, 3.175,0, 6.35,6.35, -6.35,6.35"},
        {"EARTH",
         "0, 0,0, 6.35,6.35, 6.35,-6.35\n0, 0,2.38125, 6.35,6.35, 6.35,-6.35\n0, 0,4.7625, 6.35,6.35, 6.35,-6.35\n"
         "90, 0.79375,5.55625, 6.35,6.35, 6.35,-6.35\n90, 3.175,5.55625, 6.35,6.35, 6.35,-6.35\n"
         "90, 5.55625,5.55625, 6.35,6.35, 6.35,-6.35"},
        // Batt insulation; drawn by the zigzag rule of HatchLines.cpp. These
        // families are what a PAT reader sees of it.
        {"INSUL", "0, 0,0, 0,9.525\n0, 0,3.175, 0,9.525, 3.175,-3.175\n0, 0,6.35, 0,9.525, 3.175,-3.175"},
        {"AR-B816", "0, 0,0, 0,203.2\n90, 0,0, 203.2,203.2, 203.2,-203.2"},
        {"AR-BRSTD", "0, 0,0, 0,75\n90, 0,0, 75,112.5, 75,-75"},
        {"AR-CONC",
         "50, 0,0, 104.9,-149.8, 19,-209.6\n355, 0,0, -51.8,187.3, 15.2,-167.6\n"
         "100.45, 15.2,-1.3, 145.6,-176.3, 16.2,-178.1\n46.2, 0,50.8, 157.3,-224.7, 28.6,-314.3\n"
         "96.7, 22.8,48.8, 218.3,-264.4, 24.3,-267.1\n351.2, 0,50.8, 196,180, 22.9,-251.5"},
        {"AR-SAND",
         "37.5, 0,0, 28.6,32.7, 0,-40, 0,-54, 0,-47\n7.5, 0,0, 39.9,15.6, 0,-61, 0,-37, 0,-52\n"
         "-32.5, -56.4,0, 35.3,30.2, 0,-39, 0,-68, 0,-44\n-37.5, -44.5,0, 30.3,27.6, 0,-29, 0,-37, 0,-59"},
    };
    return table;
}

struct CustomPattern {
    std::string text;
    std::vector<Family> families;
};

struct CustomTable {
    std::mutex lock;
    std::map<std::string, CustomPattern> patterns;

    static CustomTable& shared() {
        static CustomTable table;
        return table;
    }
};

std::vector<Family> parseFamilies(std::string_view definition) {
    std::vector<Family> out;
    while (true) {
        const auto cut = definition.find('\n');
        if (auto family = familyFromLine(definition.substr(0, cut))) out.push_back(std::move(*family));
        if (cut == std::string_view::npos) break;
        definition.remove_prefix(cut + 1);
    }
    return out;
}

// At least one family, and every family with a spacing across its lines.
bool acceptsFamilies(const std::vector<Family>& parsed) {
    if (parsed.empty()) return false;
    for (const auto& f : parsed)
        if (!(std::fabs(f.delta.y) > 1e-12)) return false;
    return true;
}

}  // namespace

const std::map<std::string, std::vector<Family>>& families() {
    static const std::map<std::string, std::vector<Family>> table = [] {
        std::map<std::string, std::vector<Family>> m;
        for (const auto& [name, text] : builtInText()) m[name] = parseFamilies(text);
        return m;
    }();
    return table;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& entry : builtInText()) out.push_back(entry.first);
        return out;
    }();
    return list;
}

std::vector<std::string> allNames() {
    std::vector<std::string> out = names();
    auto& custom = CustomTable::shared();
    std::lock_guard guard(custom.lock);
    for (const auto& entry : custom.patterns)  // the map keeps them ascending
        if (!families().count(entry.first)) out.push_back(entry.first);
    return out;
}

std::optional<Family> familyFromLine(std::string_view line) {
    std::vector<double> numbers;
    while (true) {
        const auto cut = line.find(',');
        const std::string_view field = TextValues::trim(line.substr(0, cut));
        if (!field.empty()) {
            const auto value = TextValues::number(field);
            if (!value) return std::nullopt;
            numbers.push_back(*value);
        }
        if (cut == std::string_view::npos) break;
        line.remove_prefix(cut + 1);
    }
    if (numbers.size() < 5) return std::nullopt;
    return Family{numbers[0], {numbers[1], numbers[2]}, {numbers[3], numbers[4]},
                  std::vector<double>(numbers.begin() + 5, numbers.end())};
}

std::vector<std::pair<std::string, std::string>> parsePat(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::optional<std::string> name;
    std::string definition;
    auto finish = [&] {
        if (name && !definition.empty()) out.emplace_back(*name, definition);
        name.reset();
        definition.clear();
    };
    while (!text.empty()) {
        const auto cut = text.find('\n');
        std::string line(text.substr(0, cut));
        text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
        std::erase(line, '\r');
        if (const auto comment = line.find(';'); comment != std::string::npos) line.erase(comment);
        const std::string_view trimmed = TextValues::trim(line);
        if (trimmed.empty()) continue;
        if (trimmed.front() == '*') {
            finish();
            const std::string_view header = trimmed.substr(1);
            const std::string_view first = TextValues::trim(header.substr(0, header.find(',')));
            // An empty name starts no pattern; its lines are skipped until the next header.
            if (!first.empty()) name = TextCase::upper(first);
            continue;
        }
        if (name && familyFromLine(trimmed)) {
            if (!definition.empty()) definition += '\n';
            definition += trimmed;
        }
    }
    finish();
    return out;
}

bool registerPattern(std::string_view name, std::string_view definition) {
    const std::string key = TextCase::upper(name);
    auto& custom = CustomTable::shared();
    {
        std::lock_guard guard(custom.lock);
        if (auto it = custom.patterns.find(key); it != custom.patterns.end() && it->second.text == definition)
            return true;
    }
    std::vector<Family> parsed = parseFamilies(definition);
    if (!acceptsFamilies(parsed)) return false;
    std::lock_guard guard(custom.lock);
    custom.patterns[key] = CustomPattern{std::string(definition), std::move(parsed)};
    return true;
}

bool acceptsDefinition(std::string_view definition) { return acceptsFamilies(parseFamilies(definition)); }

void registerPatterns(const ZorvaDocument& doc) {
    static constexpr std::string_view prefix = "HPPAT:";
    const auto& variables = *doc.variables;
    for (auto it = variables.lower_bound(std::string(prefix)); it != variables.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        registerPattern(std::string_view(it->first).substr(prefix.size()), it->second);
    }
}

std::optional<std::vector<Family>> find(std::string_view name) {
    const std::string key = TextCase::upper(name);
    if (auto it = families().find(key); it != families().end()) return it->second;
    auto& custom = CustomTable::shared();
    std::lock_guard guard(custom.lock);
    if (auto it = custom.patterns.find(key); it != custom.patterns.end()) return it->second.families;
    return std::nullopt;
}

double effectiveScale(double scale, const std::map<std::string, std::string>& props, const ZorvaDocument* doc) {
    double s = scale > 1e-12 ? scale : 1;
    if (!doc) return s;
    const auto type = props.find("patternType");
    if (type == props.end()) return s;
    const std::string kind = TextValues::lower(type->second);
    const double unitMM = mm(doc->units);
    if (kind == "model") return s / unitMM;
    if (kind != "drafting") return s;
    double annotation = 1;
    if (auto text = doc->variable("CANNOSCALE")) {
        std::string compact;
        for (char c : *text)
            if (c != ' ') compact += c;
        const auto sep = compact.find_first_of(":=");
        if (sep != std::string::npos) {
            const auto p = TextValues::number(std::string_view(compact).substr(0, sep));
            const auto q = TextValues::number(std::string_view(compact).substr(sep + 1));
            if (p && q && *p > 0 && *q > 0) annotation = *q / *p;
        } else if (auto v = TextValues::number(compact); v && *v > 0) {
            annotation = *v;
        }
    }
    return s * annotation / unitMM;
}

}  // namespace zorva::HatchPatterns
