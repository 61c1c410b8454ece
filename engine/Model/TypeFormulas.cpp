#include "engine/Model/TypeFormulas.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Calculator.h"
#include "engine/Model/FormulaText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zorva::TypeFormulas {

namespace {

const char kQuote = '"';

bool isLetter(UChar32 c) { return c < 0x80 ? std::isalpha(c) != 0 : u_isalpha(c); }
bool isNumeric(UChar32 c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// A finite decimal number (sign, digits, point, exponent). The words for
// infinity and not-a-number are not numbers here: a size must be finite.
std::optional<double> finiteNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    std::string_view body = s;
    if (!body.empty() && body.front() == '-') body.remove_prefix(1);
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Shortest text that reads back to exactly the same double ("1200", "1e-05").
std::string exactText(double v) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Rounded half away from zero; nothing outside the 64-bit range.
std::optional<std::int64_t> roundedCount(double v) {
    double r = std::round(v);
    // 2^63 is exactly representable; every double below it converts safely.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

constexpr std::string_view kBuiltIns[] = {"width", "height", "sill", "framewidth", "mullions", "transoms"};

bool isBuiltIn(std::string_view name) {
    return std::find(std::begin(kBuiltIns), std::end(kBuiltIns), name) != std::end(kBuiltIns);
}

}  // namespace

const std::set<std::string, std::less<>>& functions() {
    static const std::set<std::string, std::less<>> names = {
        "sqrt", "abs", "sin", "cos", "tan", "asin", "acos", "atan", "ln",
        "log", "exp", "round", "floor", "ceil", "r2d", "d2r", "pi", "e",
    };
    return names;
}

std::vector<std::string> identifiers(std::string_view formula) {
    std::vector<std::string> result;
    std::string token;
    bool tokenStartsWithDigit = false;
    bool tokenStartsAsName = false;

    auto finish = [&] {
        if (!token.empty() && tokenStartsAsName) {
            std::string name = TextCase::lower(token);
            if (!functions().contains(name) && std::find(result.begin(), result.end(), name) == result.end())
                result.push_back(std::move(name));
        }
        token.clear();
    };

    const auto* s = reinterpret_cast<const uint8_t*>(formula.data());
    auto length = static_cast<int32_t>(std::min<std::size_t>(formula.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        bool extends = c >= 0 && (isLetter(c) || isNumeric(c) || c == '_');
        if (!extends && c == '.' && !token.empty() && tokenStartsWithDigit) extends = true;
        if (!extends) {
            finish();
            continue;
        }
        if (token.empty()) {
            tokenStartsWithDigit = isNumeric(c);
            tokenStartsAsName = isLetter(c) || c == '_';
        }
        token.append(formula.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    finish();
    return result;
}

Evaluation evaluate(const std::map<std::string, std::string>& formulas, const std::map<std::string, double>& values) {
    Evaluation out;
    auto& known = out.values;
    for (const auto& [name, value] : values) known.insert_or_assign(TextCase::lower(name), value);

    std::map<std::string, std::string> pending;
    for (const auto& [name, formula] : formulas)
        if (!trimBlanks(formula).empty()) pending.insert_or_assign(TextCase::lower(name), formula);
    for (const auto& [name, formula] : pending) known.erase(name);

    // Passes in name order; a pass without progress leaves only cycles, so n
    // formulas take at most n + 1 passes.
    while (!pending.empty()) {
        const std::map<std::string, std::string> pass = pending;
        bool progress = false;
        for (const auto& [name, formula] : pass) {
            auto ids = identifiers(formula);
            auto unknown = std::find_if(ids.begin(), ids.end(), [&](const std::string& id) {
                return !known.contains(id) && !pending.contains(id);
            });
            if (unknown != ids.end()) {
                out.errors.push_back(name + ": unknown parameter " + kQuote + *unknown + kQuote);
                pending.erase(name);
                progress = true;
                continue;
            }
            bool ready = std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return known.contains(id); });
            if (!ready) continue;

            // Longest first, so no identifier is replaced inside a longer one
            // first; equal lengths keep their order of appearance.
            std::stable_sort(ids.begin(), ids.end(),
                             [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
            std::string text = formula;
            for (const auto& id : ids)
                text = Constraints::replaceIdentifier(text, id, "(" + exactText(known.at(id)) + ")");
            if (auto value = CommandHelpers::evaluate(text)) known[name] = *value;
            else out.errors.push_back(name + ": cannot evaluate " + kQuote + formula + kQuote);
            pending.erase(name);
            progress = true;
        }
        if (!progress) break;
    }
    for (const auto& [name, formula] : pending) out.errors.push_back(name + ": circular reference");
    return out;
}

OpeningTypeResolution resolve(const OpeningType& type) {
    if (type.formulas.empty()) return {type, {}};

    std::map<std::string, double> values = {
        {"width", type.width},
        {"height", type.height},
        {"sill", type.sill},
        {"framewidth", type.frameWidth},
        {"mullions", static_cast<double>(type.mullions)},
        {"transoms", static_cast<double>(type.transoms)},
    };
    for (const auto& [name, text] : type.params)
        if (auto number = finiteNumber(trimBlanks(text))) values.insert_or_assign(TextCase::lower(name), *number);

    Evaluation evaluation = evaluate(type.formulas, values);
    const auto& result = evaluation.values;
    auto valueOf = [&](std::string_view name) -> std::optional<double> {
        auto it = result.find(std::string(name));
        if (it == result.end()) return std::nullopt;
        return it->second;
    };

    OpeningType out = type;
    if (auto v = valueOf("width"); v && *v > 0) out.width = *v;
    if (auto v = valueOf("height"); v && *v > 0) out.height = *v;
    if (auto v = valueOf("sill")) out.sill = *v;
    if (auto v = valueOf("framewidth"); v && *v >= 0) out.frameWidth = *v;
    // A count beyond the 64-bit range (from a huge numeric parameter) leaves
    // the field as it was; a negative one becomes 0.
    if (auto v = valueOf("mullions"))
        if (auto n = roundedCount(*v)) out.mullions = std::max<std::int64_t>(*n, 0);
    if (auto v = valueOf("transoms"))
        if (auto n = roundedCount(*v)) out.transoms = std::max<std::int64_t>(*n, 0);

    for (const auto& [name, formula] : type.formulas) {
        std::string key = TextCase::lower(name);
        if (isBuiltIn(key)) continue;
        auto v = valueOf(key);
        if (!v) continue;
        auto existing = std::find_if(out.params.begin(), out.params.end(),
                                     [&](const auto& entry) { return TextCase::equalIgnoringCase(entry.first, name); });
        out.params[existing != out.params.end() ? existing->first : name] = fmt(*v, 3);
    }
    return {std::move(out), std::move(evaluation.errors)};
}

}  // namespace zorva::TypeFormulas
