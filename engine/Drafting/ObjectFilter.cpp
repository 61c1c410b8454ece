// The filter language: "type=circle & radius>50 | layer=A-*" reads as OR
// groups ("|", " or ") of AND criteria ("&", ",", ";", " and "). A criterion
// is property, operator, value; a bare word is a type word.

#include "engine/Drafting/ObjectQuery.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Color.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace zorva::ObjectQuery {

namespace {

constexpr std::pair<std::string_view, Op> opRaw[] = {
    {"=", Op::eq}, {"!=", Op::ne}, {">", Op::gt}, {"<", Op::lt}, {">=", Op::ge}, {"<=", Op::le},
};

// Searched in this order; the first symbol found anywhere wins, so ">=" is
// never read as ">" followed by "=".
constexpr std::pair<std::string_view, Op> opSymbols[] = {
    {">=", Op::ge}, {"<=", Op::le}, {"!=", Op::ne}, {"<>", Op::ne},
    {"==", Op::eq}, {"=", Op::eq},  {">", Op::gt},  {"<", Op::lt},
};

constexpr std::pair<std::string_view, Op> opWords[] = {
    {"=", Op::eq},  {"==", Op::eq},      {"equals", Op::eq},  {"eq", Op::eq},  {"!=", Op::ne},
    {"<>", Op::ne}, {"ne", Op::ne},      {"notequal", Op::ne}, {">", Op::gt},  {"gt", Op::gt},
    {"greater", Op::gt}, {"<", Op::lt},  {"lt", Op::lt},      {"less", Op::lt}, {">=", Op::ge},
    {"ge", Op::ge}, {"<=", Op::le},      {"le", Op::le},
};

std::string_view trim(std::string_view s, std::string_view chars) {
    const auto first = s.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(chars);
    return s.substr(first, last - first + 1);
}

std::string_view blanksTrimmed(std::string_view s) { return trim(s, " \t"); }
std::string_view quotesTrimmed(std::string_view s) { return trim(s, "\"'"); }

bool isWordCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multi-byte UTF-8 sequences count as letters, so type words
    // in any script are accepted.
    return u >= 0x80 || std::isalnum(u) || c == '_' || c == '*' || c == '?' || c == '-';
}

// Replaces " <word> " (any letter case of the ASCII word) by the separator.
std::string replaceWord(std::string_view text, std::string_view word, char separator) {
    const std::string needle = " " + std::string(word) + " ";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + needle.size() <= text.size()) {
            bool same = true;
            for (std::size_t k = 0; k < needle.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k];
            if (same) {
                out += separator;
                i += needle.size();
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            if (i > start) pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

std::optional<double> plainNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> readNumber(std::string_view text) {
    if (auto v = plainNumber(text)) return v;
    return InputParser::parseNumber(text);
}

}  // namespace

std::string_view rawValue(Op op) {
    for (const auto& [raw, o] : opRaw)
        if (o == op) return raw;
    return "=";
}

std::optional<Op> opFromRawValue(std::string_view raw) {
    for (const auto& [text, o] : opRaw)
        if (text == raw) return o;
    return std::nullopt;
}

std::optional<Op> criterionOp(std::string_view word) {
    const std::string key = lowered(word);
    for (const auto& [text, o] : opWords)
        if (text == key) return o;
    return std::nullopt;
}

Op readOp(std::string_view word) {
    if (auto op = criterionOp(word)) return *op;
    throw std::runtime_error("Unknown operator " + std::string(word));
}

std::optional<Criterion> Criterion::parse(std::string_view text) {
    const std::string_view s = blanksTrimmed(text);
    for (const auto& [symbol, op] : opSymbols) {
        const auto at = s.find(symbol);
        if (at == std::string_view::npos) continue;
        const std::string_view property = blanksTrimmed(s.substr(0, at));
        if (property.empty()) return std::nullopt;
        const std::string_view value = quotesTrimmed(blanksTrimmed(s.substr(at + symbol.size())));
        return Criterion(std::string(property), op, std::string(value));
    }
    const std::string_view word = quotesTrimmed(s);
    if (word.empty() || !std::all_of(word.begin(), word.end(), isWordCharacter)) return std::nullopt;
    return Criterion("type", Op::eq, std::string(word));
}

bool Criterion::matches(std::int64_t id, const ZorvaDocument& doc) const {
    const std::string p = lowered(property);
    if (p == "type" || p == "objecttype") {
        const bool t = typeMatches(id, value, doc);
        return (op == Op::eq && t) || (op == Op::ne && !t);
    }
    const auto objectValue = ObjectQuery::value(id, property, doc);
    if (!objectValue) return op == Op::ne;
    return compare(*objectValue, op, value, property);
}

std::optional<Filter> Filter::parse(std::string_view text) {
    const std::string normalized = replaceWord(replaceWord(text, "or", '|'), "and", '&');
    Filter filter;
    for (std::string_view groupText : split(normalized, "|")) {
        std::vector<Criterion> group;
        for (std::string_view piece : split(groupText, "&,;")) {
            auto criterion = Criterion::parse(piece);
            if (!criterion) return std::nullopt;
            group.push_back(std::move(*criterion));
        }
        if (!group.empty()) filter.groups.push_back(std::move(group));
    }
    if (filter.groups.empty()) return std::nullopt;
    return filter;
}

Filter Filter::read(std::string_view text) {
    if (auto filter = parse(text)) return std::move(*filter);
    throw std::runtime_error(std::string(invalidFilterMessage));
}

bool Filter::matches(std::int64_t id, const ZorvaDocument& doc) const {
    return std::any_of(groups.begin(), groups.end(), [&](const std::vector<Criterion>& group) {
        return std::all_of(group.begin(), group.end(), [&](const Criterion& c) { return c.matches(id, doc); });
    });
}

bool compare(std::string_view objectValue, Op op, std::string_view criterionValue, std::string_view property) {
    if ((op == Op::eq || op == Op::ne) && lowered(property) == "color") {
        auto a = ColorRef::parse(objectValue);
        auto b = ColorRef::parse(criterionValue);
        if (a && b) return (*a == *b) == (op == Op::eq);
    }
    const auto x = readNumber(objectValue);
    const auto y = readNumber(criterionValue);
    if (x && y) {
        const double tol = 1e-9 * std::max({1.0, std::fabs(*x), std::fabs(*y)});
        switch (op) {
            case Op::eq: return std::fabs(*x - *y) <= tol;
            case Op::ne: return std::fabs(*x - *y) > tol;
            case Op::gt: return *x > *y + tol;
            case Op::lt: return *x < *y - tol;
            case Op::ge: return *x >= *y - tol;
            case Op::le: return *x <= *y + tol;
        }
    }
    const std::string a = lowered(objectValue);
    const std::string b = lowered(criterionValue);
    switch (op) {
        case Op::eq: return wildcard(a, b);
        case Op::ne: return !wildcard(a, b);
        case Op::gt: return a > b;
        case Op::lt: return a < b;
        case Op::ge: return !(a < b);
        case Op::le: return !(a > b);
    }
    return false;
}

}  // namespace zorva::ObjectQuery
