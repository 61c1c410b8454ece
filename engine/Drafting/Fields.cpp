// Field codes: reading a code, its value, and refreshing the field texts of
// a document. An expression code is rewritten in four stages before the
// calculator sees it: braced codes, function codes, identifiers (variables),
// then arithmetic. Braced codes may hold codes again, so every evaluation
// carries its nesting depth.

#include "engine/Drafting/Fields.h"

#include "engine/Model/Calculator.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Drafting/ObjectQuery.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zorva::Fields {

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isVolatileCode(std::string_view lowerCode) {
    return startsWith(lowerCode, "date") || startsWith(lowerCode, "plotdate") || startsWith(lowerCode, "savedate");
}

std::optional<double> fieldNumber(std::string_view text) { return InputParser::readDecimal(trimBlanks(text)); }

std::optional<int> fieldInteger(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Exactly d decimals, 0 to 10, trailing zeros kept.
std::string fixedDecimals(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 10);
    if (!std::isfinite(value)) return fmt(value, 0);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// A code's options after the head: the last integer sets the decimals, the
// last other piece the unit.
struct FieldOptions {
    std::optional<int> decimals;
    std::optional<std::string> unit;
};

double mmPerTargetUnit(std::string_view unit, bool& known) {
    static constexpr std::pair<std::string_view, double> kTargets[] = {
        {"mm", 1}, {"cm", 10}, {"dm", 100}, {"km", 1000000}, {"m", 1000}, {"in", 25.4}, {"ft", 304.8}, {"yd", 914.4},
    };
    for (const auto& [name, size] : kTargets) {
        if (name == unit) {
            known = true;
            return size;
        }
    }
    known = false;
    return 1;
}

std::string measureText(double value, int dimension, const FieldOptions& options, const ZorvaDocument& doc) {
    if (options.unit) {
        std::string unit;
        for (std::size_t i = 0; i < options.unit->size(); ++i) {
            const std::string_view rest = std::string_view(*options.unit).substr(i);
            if (rest[0] == '2') continue;
            if (startsWith(rest, "\xC2\xB2")) {  // superscript two
                ++i;
                continue;
            }
            unit += rest[0];
        }
        bool known = false;
        const double target = mmPerTargetUnit(unit, known);
        if (known) value *= std::pow(mm(doc.units) / target, dimension);
    }
    if (options.decimals) return fixedDecimals(value, *options.decimals);
    return fmt(value, dimension == 2 ? 2 : 0);
}

std::optional<std::int64_t> objectID(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    std::string_view text = args[0];
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    while (!text.empty() && text.back() == '#') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

std::optional<Vec2> referencePoint(std::int64_t id, const ZorvaDocument& doc) {
    const auto index = doc.entityIndex(id);
    if (!index) return std::nullopt;
    const Geometry& geometry = doc.entities[*index].geometry;
    if (const auto* point = geometry.as<Vec2>()) return *point;
    if (const auto* leader = geometry.as<LeaderGeom>()) {
        if (leader->points.empty()) return std::nullopt;
        return leader->points.front();
    }
    const std::vector<Vec2> grips = GeometryOps::grips(geometry);
    if (grips.empty()) return std::nullopt;
    return grips.front();
}

double variableNumber(const ZorvaDocument& doc, std::string_view name) {
    const auto text = doc.variable(name);
    if (!text) return 0;
    return fieldNumber(*text).value_or(0);
}

// The sheet of sheet codes: the given layout, else the one CTAB names, else the first.
std::optional<std::size_t> sheetIndex(const ZorvaDocument& doc, std::optional<std::size_t> layout) {
    if (layout && *layout < doc.layouts.size()) return layout;
    if (const auto ctab = doc.variable("CTAB")) {
        for (std::size_t i = 0; i < doc.layouts.size(); ++i)
            if (doc.layouts[i].name == *ctab) return i;
    }
    if (!doc.layouts.empty()) return std::size_t{0};
    return std::nullopt;
}

std::optional<std::string> titleEntry(const Layout& layout, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const auto it = layout.titleBlock.find(std::string(key));
        if (it != layout.titleBlock.end()) return it->second;
    }
    return std::nullopt;
}

// A code's value turned into the number an expression uses.
std::optional<std::string> numberInExpression(const std::string& value) {
    if (const auto whole = fieldNumber(value)) return fmt(*whole, 12);
    // The first -?\d+(\.\d+)?([eE][-+]?\d+)? in the text.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!isDigit(value[i])) continue;
        std::size_t start = (i > 0 && value[i - 1] == '-') ? i - 1 : i;
        std::size_t end = i;
        while (end < value.size() && isDigit(value[end])) ++end;
        if (end + 1 < value.size() && value[end] == '.' && isDigit(value[end + 1])) {
            end += 2;
            while (end < value.size() && isDigit(value[end])) ++end;
        }
        if (end < value.size() && (value[end] == 'e' || value[end] == 'E')) {
            std::size_t e = end + 1;
            if (e < value.size() && (value[e] == '+' || value[e] == '-')) ++e;
            if (e < value.size() && isDigit(value[e])) {
                while (e < value.size() && isDigit(value[e])) ++e;
                end = e;
            }
        }
        const auto number = InputParser::readDecimal(std::string_view(value).substr(start, end - start));
        if (!number) return std::nullopt;
        return fmt(*number, 12);
    }
    return std::nullopt;
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<std::string> evaluateAt(std::string_view code, const ZorvaDocument& doc, bool isVolatile,
                                      std::optional<std::size_t> layout, int depth);

std::optional<double> expressionAt(std::string_view text, const ZorvaDocument& doc, bool isVolatile,
                                   std::optional<std::size_t> layout, int depth) {
    if (depth > maxNesting) return std::nullopt;
    std::string expr(text);

    // 1. Braced codes.
    for (;;) {
        const auto open = expr.find('{');
        if (open == std::string::npos) break;
        const auto close = expr.find('}', open + 1);
        if (close == std::string::npos) break;
        const auto value = evaluateAt(std::string_view(expr).substr(open + 1, close - open - 1), doc, isVolatile,
                                      layout, depth + 1);
        if (!value) return std::nullopt;
        const auto number = numberInExpression(*value);
        if (!number) return std::nullopt;
        expr.replace(open, close - open + 1, "(" + *number + ")");
    }

    // 2. Function codes, the first match each time, at most 100 of them.
    static constexpr std::array<std::string_view, 14> kFunctionCodes = {
        "area",   "length", "perimeter", "radius", "diameter", "height",      "measurement",
        "prop",   "objprop", "var",      "sysvar", "count",    "sheetnumber", "sheetcount",
    };
    for (int round = 0; round < 100; ++round) {
        std::optional<std::pair<std::size_t, std::size_t>> match;  // start, end (past ")")
        for (std::size_t at = 0; at < expr.size() && !match; ++at) {
            if (at > 0 && isWordChar(expr[at - 1])) continue;
            for (std::string_view name : kFunctionCodes) {
                if (expr.size() - at < name.size() + 1) continue;
                if (ObjectQuery::lowered(std::string_view(expr).substr(at, name.size())) != name) continue;
                if (expr[at + name.size()] != '(') continue;
                std::size_t end = at + name.size() + 1;
                while (end < expr.size() && expr[end] != '(' && expr[end] != ')') ++end;
                if (end >= expr.size() || expr[end] != ')') continue;
                match = std::pair{at, end + 1};
                break;
            }
        }
        if (!match) break;
        const auto value =
            evaluateAt(std::string_view(expr).substr(match->first, match->second - match->first), doc, isVolatile,
                       layout, depth + 1);
        if (!value) return std::nullopt;
        const auto number = numberInExpression(*value);
        if (!number) return std::nullopt;
        expr.replace(match->first, match->second - match->first, "(" + *number + ")");
    }

    // 3. Identifiers: calculator names stay, exponents of numbers stay, the
    //    rest are variables holding numbers.
    static constexpr std::array<std::string_view, 18> kCalculatorNames = {
        "pi",  "e",  "sqrt", "abs", "sin",   "cos",   "tan",  "asin", "acos",
        "atan", "ln", "log", "exp", "round", "floor", "ceil", "r2d",  "d2r",
    };
    std::string rewritten;
    for (std::size_t at = 0; at < expr.size();) {
        const char c = expr[at];
        const bool starts = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!starts) {
            rewritten += c;
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < expr.size() && isWordChar(expr[end])) ++end;
        const std::string_view word = std::string_view(expr).substr(at, end - at);
        const bool afterDigit = at > 0 && expr[at - 1] >= '0' && expr[at - 1] <= '9';
        const bool exponent = (c == 'e' || c == 'E') && afterDigit && InputParser::readDecimal("1" + std::string(word));
        const std::string lower = ObjectQuery::lowered(word);
        if (exponent || std::find(kCalculatorNames.begin(), kCalculatorNames.end(), lower) != kCalculatorNames.end()) {
            rewritten += word;
        } else {
            std::string upper(word);
            for (char& u : upper)
                if (u >= 'a' && u <= 'z') u = static_cast<char>(u - 'a' + 'A');
            const auto it = doc.variables->find(upper);
            if (it == doc.variables->end()) return std::nullopt;
            const auto number = fieldNumber(it->second);
            if (!number) return std::nullopt;
            rewritten += "(" + fmt(*number, 12) + ")";
        }
        at = end;
    }

    // 4. Arithmetic.
    return CommandHelpers::evaluate(rewritten);
}

std::optional<std::string> evaluateAt(std::string_view rawCode, const ZorvaDocument& doc, bool isVolatile,
                                      std::optional<std::size_t> layout, int depth) {
    if (depth > maxNesting) return std::nullopt;
    const std::string_view code = trimBlanks(rawCode);
    const std::string lowerCode = ObjectQuery::lowered(code);

    if (startsWith(lowerCode, "expr(") && code.find(')') != std::string_view::npos) {
        const auto close = code.rfind(')');
        std::string_view tail = code.substr(close + 1);
        while (!tail.empty() && (tail.front() == ':' || tail.front() == ' ')) tail.remove_prefix(1);
        while (!tail.empty() && (tail.back() == ':' || tail.back() == ' ')) tail.remove_suffix(1);
        const auto value = expressionAt(code.substr(5, close - 5), doc, isVolatile, layout, depth + 1);
        if (!value) return std::nullopt;
        if (const auto decimals = fieldInteger(tail)) return fixedDecimals(*value, *decimals);
        return fmt(*value, 6);
    }

    // head:option:option...
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto colon = code.find(':', start);
        pieces.push_back(trimBlanks(code.substr(start, colon == std::string_view::npos ? colon : colon - start)));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    const std::string_view head = pieces[0];
    std::string name(head);
    std::vector<std::string> args;
    if (const auto open = head.find('('); open != std::string_view::npos && head.back() == ')') {
        name = head.substr(0, open);
        const std::string_view inner = head.substr(open + 1, head.size() - open - 2);
        for (std::size_t start = 0;;) {
            const auto comma = inner.find(',', start);
            const auto piece = trimBlanks(inner.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (!piece.empty()) args.emplace_back(piece);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    FieldOptions options;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        if (const auto d = fieldInteger(pieces[i])) options.decimals = d;
        else options.unit = ObjectQuery::lowered(pieces[i]);
    }
    name = ObjectQuery::lowered(name);

    const auto measureOf = [&](std::string_view property, int dimension) -> std::optional<std::string> {
        const auto id = objectID(args);
        if (!id) return std::nullopt;
        const auto text = ObjectQuery::value(*id, property, doc);
        if (!text) return std::nullopt;
        const auto number = fieldNumber(*text);
        if (!number) return std::nullopt;
        return measureText(*number, dimension, options, doc);
    };
    const auto positionOf = [&](bool y, double shift) -> std::optional<std::string> {
        const auto id = objectID(args);
        if (!id) return std::nullopt;
        const auto point = referencePoint(*id, doc);
        if (!point) return std::nullopt;
        return measureText((y ? point->y : point->x) + shift, 1, options, doc);
    };
    const auto dateText = [&]() -> std::optional<std::string> {
        if (!isVolatile) return std::nullopt;
        return formatDate(args.empty() || args[0].empty() ? std::string_view("yyyy-MM-dd") : args[0]);
    };

    if (name == "area") return measureOf("area", 2);
    if (name == "length" || name == "perimeter" || name == "radius" || name == "diameter" || name == "height" ||
        name == "measurement")
        return measureOf(name, 1);
    if (name == "prop" || name == "objprop") {
        const auto id = objectID(args);
        if (!id || args.size() < 2) return std::nullopt;
        const auto text = ObjectQuery::value(*id, args[1], doc);
        if (!text) return std::nullopt;
        if (options.unit || options.decimals) {
            if (const auto number = fieldNumber(*text)) return measureText(*number, 1, options, doc);
        }
        return text;
    }
    if (name == "var" || name == "sysvar") {
        if (args.empty()) return std::nullopt;
        std::string key = args[0];
        for (char& u : key)
            if (u >= 'a' && u <= 'z') u = static_cast<char>(u - 'a' + 'A');
        if (key == "CLAYER") return doc.currentLayer;
        if (key == "DIMSTYLE") return doc.currentDimStyle;
        if (key == "PROJECTNAME") return doc.info.name;
        if (key == "PROJECTNUMBER") return doc.info.number;
        if (key == "CLIENT") return doc.info.client;
        if (key == "AUTHOR") return doc.info.author;
        return doc.variable(key);
    }
    if (name == "count") {
        const std::string type = args.empty() ? std::string("*") : args[0];
        std::size_t count = 0;
        for (const Entity& e : doc.entities)
            if (ObjectQuery::typeMatches(e.id, type, doc)) ++count;
        for (const BIMElement& e : doc.elements)
            if (ObjectQuery::typeMatches(e.id, type, doc)) ++count;
        return std::to_string(count);
    }
    if (name == "date" || name == "plotdate") return dateText();
    if (name == "savedate") {
        if (const auto saved = doc.variable("LASTSAVED")) return saved;
        return dateText();
    }
    if (name == "filename") return doc.variable("DWGNAME").value_or(doc.info.name);
    if (name == "author") return doc.info.author;
    if (name == "posx") return positionOf(false, 0);
    if (name == "posy") return positionOf(true, 0);
    if (name == "northing") return positionOf(true, variableNumber(doc, "NORTHING0"));
    if (name == "easting") return positionOf(false, variableNumber(doc, "EASTING0"));
    if (name == "sheetcount") return std::to_string(doc.layouts.size());
    if (name == "sheetnumber" || name == "sheetname" || name == "sheettitle" || name == "revision") {
        const auto sheet = sheetIndex(doc, layout);
        if (!sheet) {
            if (name == "revision") return doc.variable("REVNUMBER");
            return std::nullopt;
        }
        const Layout& l = doc.layouts[*sheet];
        if (name == "sheetnumber") return titleEntry(l, {"sheetNumber", "Sheet"}).value_or(std::to_string(*sheet + 1));
        if (name == "sheetname") return titleEntry(l, {"sheetName"}).value_or(l.name);
        if (name == "sheettitle") return titleEntry(l, {"title", "sheetName"}).value_or(l.name);
        if (const auto revision = titleEntry(l, {"revision"})) return revision;
        return doc.variable("REVNUMBER");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> evaluate(std::string_view code, const ZorvaDocument& doc, bool isVolatile,
                                    std::optional<std::size_t> layout) {
    return evaluateAt(code, doc, isVolatile, layout, 0);
}

std::optional<double> expression(std::string_view text, const ZorvaDocument& doc, bool isVolatile,
                                 std::optional<std::size_t> layout) {
    return expressionAt(text, doc, isVolatile, layout, 0);
}

std::string expand(std::string_view templ, const ZorvaDocument& doc, const std::optional<std::string>& previous,
                   bool isVolatile, std::optional<std::size_t> layout) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const auto open = templ.find("%<", at);
        if (open == std::string_view::npos) {
            out += templ.substr(at);
            return out;
        }
        out += templ.substr(at, open - at);
        const auto close = templ.find(">%", open + 2);
        if (close == std::string_view::npos) {
            out += templ.substr(open);
            return out;
        }
        const std::string_view code = templ.substr(open + 2, close - open - 2);
        if (const auto value = evaluate(code, doc, isVolatile, layout)) {
            out += *value;
        } else if (!isVolatile && previous && isVolatileCode(ObjectQuery::lowered(trimBlanks(code)))) {
            return *previous;
        } else {
            out += placeholder;
        }
        at = close + 2;
    }
}

bool updateAll(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids, bool isVolatile) {
    if (ids && ids->empty()) return false;
    // Every code reads the document as the call found it.
    const ZorvaDocument snapshot = doc;
    const auto wanted = [&ids](const Entity& e) {
        return e.props.count(std::string(templateKey)) && (!ids || ids->count(e.id));
    };
    bool changed = false;
    try {
        for (std::size_t i = 0; i < snapshot.entities.size(); ++i) {
            const Entity& entity = snapshot.entities[i];
            if (!wanted(entity)) continue;
            const std::string& templ = entity.props.at(std::string(templateKey));
            if (const auto* text = entity.geometry.as<TextGeom>()) {
                std::string shown = expand(templ, snapshot, text->content, isVolatile);
                if (shown == text->content) continue;
                TextGeom edited = *text;
                edited.content = std::move(shown);
                doc.entities.mut(i).geometry = Geometry(std::move(edited));
                changed = true;
            } else if (const auto* leader = entity.geometry.as<LeaderGeom>()) {
                std::string shown = expand(templ, snapshot, leader->text, isVolatile);
                if (shown == leader->text) continue;
                LeaderGeom edited = *leader;
                edited.text = std::move(shown);
                doc.entities.mut(i).geometry = Geometry(std::move(edited));
                changed = true;
            }
        }
        for (std::size_t l = 0; l < snapshot.layouts.size(); ++l) {
            const auto& entities = snapshot.layouts[l].entities;
            for (std::size_t i = 0; i < entities.size(); ++i) {
                const Entity& entity = entities[i];
                if (!wanted(entity)) continue;
                const auto* text = entity.geometry.as<TextGeom>();
                if (!text) continue;
                std::string shown = expand(entity.props.at(std::string(templateKey)), snapshot, text->content,
                                           isVolatile, l);
                if (shown == text->content) continue;
                TextGeom edited = *text;
                edited.content = std::move(shown);
                doc.layouts.mut()[l].entities[i].geometry = Geometry(std::move(edited));
                changed = true;
            }
        }
    } catch (...) {
        // Updaters never throw; what was refreshed before stays.
    }
    return changed;
}

std::string formatDate(std::string_view pattern) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto padded = [](int value, std::size_t width) {
        std::string digits = std::to_string(value);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return digits;
    };
    static constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",
                                                                 "May",     "June",     "July",      "August",
                                                                 "September", "October", "November", "December"};
    static constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                              "Thursday", "Friday", "Saturday"};
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            const auto end = pattern.find('\'', i + 1);
            if (end == i + 1) out += '\'';  // '' is a quote
            else out += pattern.substr(i + 1, (end == std::string_view::npos ? pattern.size() : end) - i - 1);
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
        case 'y': out += run == 2 ? padded((local.tm_year + 1900) % 100, 2) : padded(local.tm_year + 1900, run); break;
        case 'M':
        case 'L':
            if (run >= 4) out += kMonths[static_cast<std::size_t>(local.tm_mon)];
            else if (run == 3) out += kMonths[static_cast<std::size_t>(local.tm_mon)].substr(0, 3);
            else out += padded(local.tm_mon + 1, run);
            break;
        case 'd': out += padded(local.tm_mday, run); break;
        case 'H': out += padded(local.tm_hour, run); break;
        case 'h': out += padded(local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12, run); break;
        case 'm': out += padded(local.tm_min, run); break;
        case 's': out += padded(local.tm_sec, run); break;
        case 'S': out += std::string(run, '0'); break;
        case 'a': out += local.tm_hour < 12 ? "AM" : "PM"; break;
        case 'E':
            out += run >= 4 ? kDays[static_cast<std::size_t>(local.tm_wday)]
                            : kDays[static_cast<std::size_t>(local.tm_wday)].substr(0, 3);
            break;
        default: out += std::string(pattern.substr(i, run)); break;
        }
        i += run;
    }
    return out;
}

}  // namespace zorva::Fields
