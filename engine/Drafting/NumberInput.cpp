#include "engine/Drafting/NumberInput.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace zorva::InputParser {

ParseContext context;

namespace {

// A bearing holds another angle between its letters; real bearings nest once.
constexpr int maxBearingDepth = 4;

std::string withoutBlanks(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t') s += c;
    return s;
}

// The code point starting at byte i and its length; invalid UTF-8 gives a
// negative code point of one byte, which is never a letter.
std::pair<UChar32, std::size_t> codePointAt(std::string_view s, std::size_t i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
    auto at = static_cast<int32_t>(i);
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    return {c, static_cast<std::size_t>(at) - i};
}

bool isLetter(UChar32 c) { return c >= 0 && u_isalpha(c); }

bool containsLetter(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto [c, n] = codePointAt(s, i);
        if (isLetter(c)) return true;
        i += n;
    }
    return false;
}

double unitScale(Units units) { return mm(units); }

std::optional<double> feetAndInches(const std::string& s, Units units) {
    std::vector<std::string> parts{""};
    for (char c : s) {
        if (c == '\'')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    auto strip = [](std::string text, std::string_view drop) {
        std::string r;
        for (char c : text)
            if (drop.find(c) == std::string_view::npos) r += c;
        return r;
    };
    double feet = 0, inches = 0;
    if (parts.size() == 2) {
        feet = readDecimal(parts[0]).value_or(0);
        inches = readDecimal(strip(parts[1], "\"-")).value_or(0);
    } else {
        inches = readDecimal(strip(s, "\"")).value_or(0);
    }
    return (feet * 12 + inches) * 25.4 / unitScale(units);
}

std::optional<double> angleDegrees(std::string_view text, Units units, int depth) {
    const std::string s = TextCase::lower(withoutBlanks(text));
    if (s.empty()) return std::nullopt;

    if ((s.front() == 'n' || s.front() == 's') && (s.back() == 'e' || s.back() == 'w') && s.size() >= 2) {
        double a = 0;
        if (s.size() > 2) {
            if (depth >= maxBearingDepth) return std::nullopt;
            auto inner = angleDegrees(std::string_view(s).substr(1, s.size() - 2), units, depth + 1);
            if (!inner) return std::nullopt;
            a = *inner;
        }
        if (s.front() == 'n') return s.back() == 'e' ? 90 - a : 90 + a;
        return s.back() == 'e' ? 270 + a : 270 - a;
    }
    if (s == "n") return 90.0;
    if (s == "s") return 270.0;
    if (s == "e") return 0.0;
    if (s == "w") return 180.0;
    const std::string_view all(s);
    if (s.back() == 'r') {
        auto v = parseNumber(all.substr(0, s.size() - 1), units);
        return v ? std::optional(*v * 180 / std::numbers::pi) : std::nullopt;
    }
    if (s.back() == 'g') {
        auto v = parseNumber(all.substr(0, s.size() - 1), units);
        return v ? std::optional(*v * 0.9) : std::nullopt;
    }

    static constexpr std::string_view degreeSign = "\u00B0";
    const std::size_t d = s.find('d');
    const std::size_t sign = s.find(degreeSign);
    const std::size_t marker = std::min(d, sign);
    const std::size_t markerLength = marker == sign && sign != std::string::npos ? degreeSign.size() : 1;
    if (marker != std::string::npos && marker + markerLength < s.size()) {
        auto degrees = readDecimal(all.substr(0, marker));
        if (!degrees) return std::nullopt;
        std::string_view rest = all.substr(marker + markerLength);
        double minutes = 0, seconds = 0;
        if (auto apostrophe = rest.find('\''); apostrophe != std::string_view::npos) {
            minutes = readDecimal(rest.substr(0, apostrophe)).value_or(0);
            rest = rest.substr(apostrophe + 1);
        }
        if (!rest.empty() && rest.back() == '"')
            seconds = readDecimal(rest.substr(0, rest.size() - 1)).value_or(0);
        else if (!rest.empty())
            return std::nullopt;
        const double signum = (*degrees < 0 || s.front() == '-') ? -1 : 1;
        return signum * (std::fabs(*degrees) + minutes / 60 + seconds / 3600);
    }
    std::string_view number = all;
    if (number.ends_with('d'))
        number.remove_suffix(1);
    else if (number.ends_with(degreeSign))
        number.remove_suffix(degreeSign.size());
    return parseNumber(number, units);
}

}  // namespace

std::optional<double> readDecimal(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < n && isAsciiDigit(text[i])) ++i, ++digits;
    const std::size_t integerDigitsEnd = i;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    const std::size_t mantissaEnd = i;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        if (i >= n || !isAsciiDigit(text[i])) return std::nullopt;
        while (i < n && isAsciiDigit(text[i])) {
            if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    const char* first = text.data() + mantissa;
    double value = 0;
    auto [end, error] = std::from_chars(first, text.data() + n, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Decide overflow or underflow from the decimal magnitude: the place of
        // the first non-zero digit relative to the point, plus the exponent.
        long magnitude = 0;
        bool found = false;
        for (std::size_t k = mantissa; k < mantissaEnd && !found; ++k) {
            if (text[k] == '.' || text[k] == '0') continue;
            found = true;
            magnitude = k < integerDigitsEnd ? static_cast<long>(integerDigitsEnd - k)
                                             : -static_cast<long>(k - integerDigitsEnd - 1);
        }
        if (found && magnitude + exponent > 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != text.data() + n) return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::string> convertUnitSuffixes(std::string_view text, Units units) {
    std::string out;
    out.reserve(text.size() + 8);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (isAsciiDigit(c) || (c == '.' && i + 1 < n && isAsciiDigit(text[i + 1]))) {
            std::size_t j = i;
            while (j < n && (isAsciiDigit(text[j]) || text[j] == '.')) ++j;
            if (j < n && (text[j] == 'e' || text[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
                if (k < n && isAsciiDigit(text[k])) {
                    j = k;
                    while (j < n && isAsciiDigit(text[j])) ++j;
                }
            }
            const std::string_view number = text.substr(i, j - i);
            std::size_t k = j;
            while (k < n) {
                auto [cp, length] = codePointAt(text, k);
                if (!isLetter(cp)) break;
                k += length;
            }
            if (k > j) {
                const std::string unit = TextCase::lower(text.substr(j, k - j));
                const auto value = readDecimal(number);
                if (!value) return std::nullopt;
                const auto* suffix = std::find_if(std::begin(unitSuffixes), std::end(unitSuffixes),
                                                  [&](const auto& entry) { return entry.first == unit; });
                if (suffix == std::end(unitSuffixes)) return std::nullopt;
                out += '(';
                out += fmt(*value * suffix->second / unitScale(units), 12);
                out += ')';
            } else {
                out += number;
            }
            i = k;
            continue;
        }
        auto [cp, length] = codePointAt(text, i);
        if (isLetter(cp)) return std::nullopt;
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::optional<std::string> convertUnitSuffixes(std::string_view text) { return convertUnitSuffixes(text, context.units); }

std::optional<double> parseNumber(std::string_view text, Units units) {
    std::string s = withoutBlanks(text);
    if (auto plain = readDecimal(s)) return plain;
    if (containsLetter(s)) {
        if (auto converted = convertUnitSuffixes(s, units)) {
            if (auto plain = readDecimal(*converted)) return plain;
            s = std::move(*converted);
        }
    }
    if (s.find_first_of("'\"") != std::string::npos) return feetAndInches(s, units);
    return evalArithmetic(s);
}

std::optional<double> parseNumber(std::string_view text) { return parseNumber(text, context.units); }

std::optional<double> evalArithmetic(std::string_view text) {
    if (text.find_first_of("+-*/()") == std::string_view::npos) return std::nullopt;
    if (text.find_first_not_of("0123456789.+-*/()eE") != std::string_view::npos) return std::nullopt;
    ExprParser parser{.chars = std::string(text)};
    auto value = parser.expr();
    if (!value || parser.pos != parser.chars.size()) return std::nullopt;
    return value;
}

std::optional<double> ExprParser::expr() {
    auto value = term();
    while (value && pos < chars.size() && (chars[pos] == '+' || chars[pos] == '-')) {
        const char op = chars[pos++];
        auto rhs = term();
        if (!rhs) return std::nullopt;
        *value = op == '+' ? *value + *rhs : *value - *rhs;
    }
    return value;
}

std::optional<double> ExprParser::term() {
    auto value = factor();
    while (value && pos < chars.size() && (chars[pos] == '*' || chars[pos] == '/')) {
        const char op = chars[pos++];
        auto rhs = factor();
        if (!rhs) return std::nullopt;
        *value = op == '*' ? *value * *rhs : *value / *rhs;
    }
    return value;
}

std::optional<double> ExprParser::factor() {
    if (pos >= chars.size() || nesting >= maxNesting) return std::nullopt;
    struct Depth {
        int& n;
        explicit Depth(int& n_) : n(++n_) {}
        ~Depth() { --n; }
    } depth(nesting);
    if (chars[pos] == '(') {
        ++pos;
        auto value = expr();
        if (!value) return std::nullopt;
        if (pos < chars.size() && chars[pos] == ')') ++pos;
        return value;
    }
    if (chars[pos] == '-') {
        ++pos;
        auto value = factor();
        return value ? std::optional(-*value) : std::nullopt;
    }
    const std::size_t start = pos;
    while (pos < chars.size() && std::string_view("0123456789.eE").find(chars[pos]) != std::string_view::npos) ++pos;
    return readDecimal(std::string_view(chars).substr(start, pos - start));
}

std::optional<double> parseAngleDegrees(std::string_view text, Units units) { return angleDegrees(text, units, 0); }

std::optional<double> parseAngleDegrees(std::string_view text) { return angleDegrees(text, context.units, 0); }

}  // namespace zorva::InputParser
