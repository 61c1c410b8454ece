#include "engine/Model/Calculator.h"

#include "engine/Math/TextCase.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <numbers>

namespace zorva::CommandHelpers {

namespace {

constexpr double pi = std::numbers::pi;

// Decodes UTF-8 into scalar values, leaving out U+0020; nothing for text that
// is not well-formed UTF-8 (overlong forms, surrogates and stray bytes alike).
std::optional<std::u32string> decodeWithoutSpaces(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return std::nullopt;
        if (c != U' ') out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

bool isDigitCodePoint(char32_t c) { return c >= U'0' && c <= U'9'; }

bool isLetter(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool isNumeric(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Decimal text to double in the C locale whatever the process locale says,
// so "2.5" never depends on the user's decimal separator. Out-of-range text
// becomes an infinity or zero, as the standard conversion gives; only the
// final value of an expression has to be finite.
std::optional<double> toDouble(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (text.empty() || cLocale == locale_t{}) return std::nullopt;
    char* end = nullptr;
    double value = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

struct Function {
    std::u32string_view name;
    double (*apply)(double);
};

// Angles are in degrees both ways: the trigonometric functions take degrees
// and the inverse ones give degrees.
constexpr Function functions[] = {
    {U"sqrt", [](double x) { return std::sqrt(x); }},
    {U"abs", [](double x) { return std::fabs(x); }},
    {U"sin", [](double x) { return std::sin(x * pi / 180); }},
    {U"cos", [](double x) { return std::cos(x * pi / 180); }},
    {U"tan", [](double x) { return std::tan(x * pi / 180); }},
    {U"asin", [](double x) { return std::asin(x) * 180 / pi; }},
    {U"acos", [](double x) { return std::acos(x) * 180 / pi; }},
    {U"atan", [](double x) { return std::atan(x) * 180 / pi; }},
    {U"ln", [](double x) { return std::log(x); }},
    {U"log", [](double x) { return std::log10(x); }},
    {U"exp", [](double x) { return std::exp(x); }},
    {U"round", [](double x) { return std::round(x); }},  // halves away from zero
    {U"floor", [](double x) { return std::floor(x); }},
    {U"ceil", [](double x) { return std::ceil(x); }},
    {U"r2d", [](double x) { return x * 180 / pi; }},
    {U"d2r", [](double x) { return x * pi / 180; }},
};

// One more level of nesting for as long as it lives; `ok` is false once the
// level passes Calc::maxNesting.
class Nested {
public:
    explicit Nested(int& nesting) : nesting_(nesting) { ++nesting_; }
    ~Nested() { --nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    bool ok() const { return nesting_ <= Calc::maxNesting; }

private:
    int& nesting_;
};

// The characters of the text lower-cased, without spaces; nothing for text
// that is not UTF-8.
std::optional<std::u32string> prepared(std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::u32string out;
        out.reserve(text.size());
        for (char c : text)
            if (c != ' ') out.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + 32 : c));
        return out;
    }
    // Validate before lower-casing: the case mapping passes bad bytes through.
    if (!decodeWithoutSpaces(text)) return std::nullopt;
    return decodeWithoutSpaces(TextCase::lower(text));
}

}  // namespace

std::optional<double> evaluate(std::string_view text) {
    auto chars = prepared(text);
    if (!chars) return std::nullopt;
    Calc calc{std::move(*chars)};
    auto value = calc.expr();
    if (!value || calc.pos != calc.chars.size() || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<double> Calc::expr() {
    auto value = term();
    while (value && pos < chars.size() && (chars[pos] == U'+' || chars[pos] == U'-')) {
        const char32_t op = chars[pos++];
        auto rhs = term();
        if (!rhs) return std::nullopt;
        value = op == U'+' ? *value + *rhs : *value - *rhs;
    }
    return value;
}

std::optional<double> Calc::term() {
    auto value = power();
    while (value && pos < chars.size() && (chars[pos] == U'*' || chars[pos] == U'/')) {
        const char32_t op = chars[pos++];
        auto rhs = power();
        if (!rhs) return std::nullopt;
        value = op == U'*' ? *value * *rhs : *value / *rhs;
    }
    return value;
}

std::optional<double> Calc::power() {
    auto base = unary();
    if (!base || pos >= chars.size() || chars[pos] != U'^') return base;
    ++pos;
    Nested nested(nesting);
    if (!nested.ok()) return std::nullopt;
    auto exponent = power();
    if (!exponent) return std::nullopt;
    return std::pow(*base, *exponent);
}

std::optional<double> Calc::unary() {
    if (pos < chars.size() && (chars[pos] == U'-' || chars[pos] == U'+')) {
        const bool negate = chars[pos++] == U'-';
        Nested nested(nesting);
        if (!nested.ok()) return std::nullopt;
        auto value = unary();
        if (!value) return std::nullopt;
        return negate ? -*value : *value;
    }
    return atom();
}

std::optional<double> Calc::atom() {
    // A parenthesised expression, as the argument of a function or alone.
    auto parenthesised = [this]() -> std::optional<double> {
        if (pos >= chars.size() || chars[pos] != U'(') return std::nullopt;
        ++pos;
        Nested nested(nesting);
        if (!nested.ok()) return std::nullopt;
        auto value = expr();
        if (!value || pos >= chars.size() || chars[pos] != U')') return std::nullopt;
        ++pos;
        return value;
    };

    if (pos < chars.size() && chars[pos] == U'(') return parenthesised();

    if (pos < chars.size() && isLetter(chars[pos])) {
        const std::size_t start = pos;
        ++pos;
        while (pos < chars.size() && (isLetter(chars[pos]) || isNumeric(chars[pos]))) ++pos;
        const std::u32string_view name(chars.data() + start, pos - start);
        if (name == U"pi") return pi;
        if (name == U"e") return std::numbers::e;
        for (const auto& function : functions) {
            if (function.name != name) continue;
            auto argument = parenthesised();
            if (!argument) return std::nullopt;
            return function.apply(*argument);
        }
        return std::nullopt;
    }

    // A number: digits and points, and an exponent "e" once something has
    // been collected and a digit or sign follows it. The conversion decides
    // whether the collected text is a number at all (1.2.3 is not).
    std::string digits;
    while (pos < chars.size()) {
        const char32_t c = chars[pos];
        if (isDigitCodePoint(c) || c == U'.') {
            digits.push_back(static_cast<char>(c));
            ++pos;
        } else if (c == U'e' && !digits.empty() && pos + 1 < chars.size() &&
                   (isDigitCodePoint(chars[pos + 1]) || chars[pos + 1] == U'-' || chars[pos + 1] == U'+')) {
            digits.push_back('e');
            ++pos;
            if (chars[pos] == U'-' || chars[pos] == U'+') digits.push_back(static_cast<char>(chars[pos++]));
        } else {
            break;
        }
    }
    return toDouble(digits);
}

}  // namespace zorva::CommandHelpers
