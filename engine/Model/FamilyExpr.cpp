// The family expression language.
//
// A recursive-descent parser that computes while it reads: no tree is built
// and nothing is cached, so one evaluation is a single pass over the text.
// Levels, loosest first:
//
//   or    := and (("||" | "or") and)*
//   and   := cmp (("&&" | "and") cmp)*
//   cmp   := add [("<=" | ">=" | "==" | "!=" | "<>" | "<" | ">" | "=") add]
//   add   := mul (("+" | "-") mul)*
//   mul   := pow (("*" | "×" | "/" | "÷" | "%") pow)*
//   pow   := unary ["^" pow]
//   unary := ("-" | "+" | "!" | "not")* atom
//   atom  := "(" or ")" | number | name ["(" args ")"]
//
// so "-2^2" is 4 (a sign binds tighter than "^") and "2^3^2" is 512.
// Comparisons carry a 1e-9 tolerance except "<" and ">". Only the space
// character separates tokens; any other white space is an invalid character.
// Parentheses, function calls and "^" chains may nest kMaxNesting deep;
// deeper text fails instead of exhausting the stack.

#include "engine/Model/FamilyExpr.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Families.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace zorva::FamilyExpr {

namespace {

constexpr int kMaxNesting = 200;
constexpr double kPiValue = 3.141592653589793;

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // A malformed byte becomes U+FFFD, which no rule accepts.
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string encode(const std::u32string& chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        uint8_t buffer[4];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buffer, n, 4, static_cast<UChar32>(c), error);
        (void)error;  // a code point from decode() always fits four bytes
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

bool isLetter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_isalpha(static_cast<UChar32>(c));
}

bool isNumeric(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isNameChar(char32_t c) { return isLetter(c) || isNumeric(c) || c == '_'; }

// The collected literal as a double; only ASCII digits convert. Overflow
// gives an infinity (the result then fails unless something absorbs it).
std::optional<double> convertNumber(const std::u32string& chars) {
    std::string ascii;
    for (char32_t c : chars) {
        if (c >= 0x80) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    double value = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::strtod(ascii.c_str(), nullptr);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<double> applyFunction(const std::string& name, const std::vector<double>& a) {
    const std::size_t n = a.size();
    auto one = [&](double (*f)(double)) -> std::optional<double> {
        if (n != 1) return std::nullopt;
        return f(a[0]);
    };
    if (name == "if") {
        if (n != 3) return std::nullopt;
        return a[0] != 0 ? a[1] : a[2];
    }
    if (name == "min" || name == "max") {
        if (n == 0) return std::nullopt;
        double v = a[0];
        for (std::size_t i = 1; i < n; ++i) v = name == "min" ? std::min(v, a[i]) : std::max(v, a[i]);
        return v;
    }
    if (name == "abs") return one([](double x) { return std::fabs(x); });
    if (name == "sqrt") return one([](double x) { return std::sqrt(x); });
    if (name == "round") {
        if (n == 1) return std::round(a[0]);
        if (n == 2) return a[1] == 0 ? a[0] : std::round(a[0] / a[1]) * a[1];
        return std::nullopt;
    }
    if (name == "floor") return one([](double x) { return std::floor(x); });
    if (name == "ceil") return one([](double x) { return std::ceil(x); });
    if (name == "sin") return one([](double x) { return std::sin(x * kPiValue / 180); });
    if (name == "cos") return one([](double x) { return std::cos(x * kPiValue / 180); });
    if (name == "tan") return one([](double x) { return std::tan(x * kPiValue / 180); });
    if (name == "asin") return one([](double x) { return std::asin(x) * 180 / kPiValue; });
    if (name == "acos") return one([](double x) { return std::acos(x) * 180 / kPiValue; });
    if (name == "atan") return one([](double x) { return std::atan(x) * 180 / kPiValue; });
    if (name == "atan2") {
        if (n != 2) return std::nullopt;
        return std::atan2(a[0], a[1]) * 180 / kPiValue;
    }
    if (name == "exp") return one([](double x) { return std::exp(x); });
    if (name == "ln") return one([](double x) { return std::log(x); });
    if (name == "log") return one([](double x) { return std::log10(x); });
    return std::nullopt;
}

// The state of one evaluation. `variables` has lower-case keys.
class Parser {
public:
    Parser(std::u32string chars, const std::map<std::string, double>& variables)
        : chars_(std::move(chars)), variables_(variables) {}

    std::optional<double> run() {
        skipSpaces();
        auto value = orLevel();
        if (!value || pos_ != chars_.size() || !std::isfinite(*value)) return std::nullopt;
        return value;
    }

private:
    std::u32string chars_;
    std::size_t pos_ = 0;
    const std::map<std::string, double>& variables_;
    int nesting_ = 0;

    // Counts one level of nesting for as long as it lives.
    struct Nest {
        explicit Nest(int& n) : n_(n) { ++n_; }
        ~Nest() { --n_; }
        bool tooDeep() const { return n_ > kMaxNesting; }
        int& n_;
    };

    bool atEnd() const { return pos_ >= chars_.size(); }
    void skipSpaces() {
        while (pos_ < chars_.size() && chars_[pos_] == U' ') ++pos_;
    }

    // Matches a token literally; a word token must not run on into a name.
    bool eat(std::u32string_view token) {
        if (chars_.size() - pos_ < token.size()) return false;
        if (std::u32string_view(chars_).substr(pos_, token.size()) != token) return false;
        std::size_t after = pos_ + token.size();
        if (isLetter(token.back()) && after < chars_.size() && isNameChar(chars_[after])) return false;
        pos_ = after;
        skipSpaces();
        return true;
    }

    std::optional<double> orLevel() {
        auto left = andLevel();
        if (!left) return std::nullopt;
        while (eat(U"||") || eat(U"or")) {
            auto right = andLevel();
            if (!right) return std::nullopt;
            left = (*left != 0 || *right != 0) ? 1.0 : 0.0;
        }
        return left;
    }

    std::optional<double> andLevel() {
        auto left = cmp();
        if (!left) return std::nullopt;
        while (eat(U"&&") || eat(U"and")) {
            auto right = cmp();
            if (!right) return std::nullopt;
            left = (*left != 0 && *right != 0) ? 1.0 : 0.0;
        }
        return left;
    }

    std::optional<double> cmp() {
        auto left = add();
        if (!left) return std::nullopt;
        static constexpr std::u32string_view ops[] = {U"<=", U">=", U"==", U"!=", U"<>", U"<", U">", U"="};
        for (auto op : ops) {
            if (!eat(op)) continue;
            auto right = add();
            if (!right) return std::nullopt;
            double a = *left, b = *right;
            double scale = 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
            bool result = false;
            if (op == U"<=") result = a <= b + 1e-9;
            else if (op == U">=") result = a >= b - 1e-9;
            else if (op == U"==" || op == U"=") result = std::fabs(a - b) <= scale;
            else if (op == U"!=" || op == U"<>") result = std::fabs(a - b) > scale;
            else if (op == U"<") result = a < b;
            else result = a > b;
            return result ? 1.0 : 0.0;
        }
        return left;
    }

    std::optional<double> add() {
        auto left = mul();
        if (!left) return std::nullopt;
        for (;;) {
            bool plus = eat(U"+");
            if (!plus && !eat(U"-")) return left;
            auto right = mul();
            if (!right) return std::nullopt;
            left = plus ? *left + *right : *left - *right;
        }
    }

    std::optional<double> mul() {
        auto left = pow_();
        if (!left) return std::nullopt;
        for (;;) {
            char op;
            if (eat(U"*") || eat(U"×")) op = '*';
            else if (eat(U"/") || eat(U"÷")) op = '/';
            else if (eat(U"%")) op = '%';
            else return left;
            auto right = pow_();
            if (!right) return std::nullopt;
            if (op == '*') left = *left * *right;
            else if (op == '/') left = *left / *right;
            else left = std::fmod(*left, *right);
        }
    }

    std::optional<double> pow_() {
        auto base = unary();
        if (!base) return std::nullopt;
        if (!eat(U"^")) return base;
        Nest nest(nesting_);
        if (nest.tooDeep()) return std::nullopt;
        auto exponent = pow_();
        if (!exponent) return std::nullopt;
        return std::pow(*base, *exponent);
    }

    std::optional<double> unary() {
        std::u32string prefixes;
        for (;;) {
            if (eat(U"-")) prefixes.push_back(U'-');
            else if (eat(U"+")) prefixes.push_back(U'+');
            else if (eat(U"!") || eat(U"not")) prefixes.push_back(U'!');
            else break;
        }
        auto value = atom();
        if (!value) return std::nullopt;
        double v = *value;
        // The prefix nearest the operand applies first.
        for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
            if (*it == U'-') v = -v;
            else if (*it == U'!') v = v == 0 ? 1.0 : 0.0;
        }
        return v;
    }

    std::optional<double> atom() {
        skipSpaces();
        if (atEnd()) return std::nullopt;
        char32_t c = chars_[pos_];
        if (c == U'(') {
            Nest nest(nesting_);
            if (nest.tooDeep()) return std::nullopt;
            eat(U"(");
            auto value = orLevel();
            if (!value || !eat(U")")) return std::nullopt;
            return value;
        }
        if (isNumeric(c) || c == U'.') return number();
        if (isLetter(c) || c == U'_') return name();
        return std::nullopt;
    }

    std::optional<double> number() {
        std::u32string literal;
        while (!atEnd() && (isNumeric(chars_[pos_]) || chars_[pos_] == U'.')) literal.push_back(chars_[pos_++]);
        if (!atEnd() && (chars_[pos_] == U'e' || chars_[pos_] == U'E') && pos_ + 1 < chars_.size()) {
            char32_t next = chars_[pos_ + 1];
            if (isNumeric(next) || next == U'+' || next == U'-') {
                literal.push_back(chars_[pos_++]);
                if (chars_[pos_] == U'+' || chars_[pos_] == U'-') literal.push_back(chars_[pos_++]);
                while (!atEnd() && isNumeric(chars_[pos_])) literal.push_back(chars_[pos_++]);
            }
        }
        skipSpaces();
        return convertNumber(literal);
    }

    std::optional<double> name() {
        std::u32string word;
        while (!atEnd() && (isNameChar(chars_[pos_]) || chars_[pos_] == U'.')) word.push_back(chars_[pos_++]);
        skipSpaces();
        std::string lowered = TextCase::lower(encode(word));
        if (!atEnd() && chars_[pos_] == U'(') {
            Nest nest(nesting_);
            if (nest.tooDeep()) return std::nullopt;
            eat(U"(");
            auto arguments = args();
            if (!arguments) return std::nullopt;
            return applyFunction(lowered, *arguments);
        }
        if (lowered == "pi") return kPiValue;
        if (lowered == "true" || lowered == "yes") return 1.0;
        if (lowered == "false" || lowered == "no") return 0.0;
        auto it = variables_.find(lowered);
        if (it == variables_.end()) return std::nullopt;
        return it->second;
    }

    // After "(": ")" alone, or expressions separated by "," or ";" then ")".
    std::optional<std::vector<double>> args() {
        std::vector<double> values;
        if (eat(U")")) return values;
        for (;;) {
            auto value = orLevel();
            if (!value) return std::nullopt;
            values.push_back(*value);
            if (eat(U",") || eat(U";")) continue;
            if (eat(U")")) return values;
            return std::nullopt;
        }
    }
};

bool hasUpperOrNonAscii(std::string_view key) {
    return std::any_of(key.begin(), key.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (c >= 'A' && c <= 'Z');
    });
}

// Evaluation against variables whose keys are already lower case.
std::optional<double> evaluateLowered(std::string_view text, const std::map<std::string, double>& variables) {
    return Parser(decode(text), variables).run();
}

}  // namespace

std::optional<double> evaluate(std::string_view text, const std::map<std::string, double>& variables) {
    bool lowered = std::none_of(variables.begin(), variables.end(),
                                [](const auto& entry) { return hasUpperOrNonAscii(entry.first); });
    if (lowered) return evaluateLowered(text, variables);
    std::map<std::string, double> copy;
    for (const auto& [key, value] : variables) copy.insert_or_assign(TextCase::lower(key), value);
    return evaluateLowered(text, copy);
}

std::vector<std::string> identifiers(std::string_view text) {
    static const std::set<std::string, std::less<>> reserved = {"pi", "and", "or", "not", "true", "false", "yes", "no"};
    std::u32string chars = decode(text);
    std::vector<std::string> result;
    std::u32string word;

    auto finish = [&](std::optional<char32_t> follower) {
        if (word.empty()) return;
        bool startsName = isLetter(word.front()) || word.front() == U'_';
        std::u32string taken;
        taken.swap(word);
        if (!startsName || follower == U'(') return;
        std::string name = TextCase::lower(encode(taken));
        if (reserved.contains(name)) return;
        if (std::find(result.begin(), result.end(), name) != result.end()) return;
        result.push_back(std::move(name));
    };

    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (isNameChar(c) || (c == U'.' && !word.empty())) {
            word.push_back(c);
            continue;
        }
        std::optional<char32_t> follower;
        for (std::size_t j = i; j < chars.size(); ++j)
            if (chars[j] != U' ') {
                follower = chars[j];
                break;
            }
        finish(follower);
    }
    finish(std::nullopt);
    return result;
}

// ---- resolution --------------------------------------------------------------

namespace {

// A plain decimal number (sign, digits, point, exponent) that is finite;
// words such as "inf" and "nan" are not numbers here.
std::optional<double> plainNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string_view body = s;
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.'))
        return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

const char kQuote = '"';

double clampTo(double v, const FamilyParameter& p) {
    if (p.min && v < *p.min) v = *p.min;
    if (p.max && v > *p.max) v = *p.max;
    return v;
}

}  // namespace

Resolution resolve(const FamilyDefinition& definition, const std::map<std::string, std::string>& overrides,
                   const std::optional<std::string>& type, const std::map<std::string, double>& extra) {
    Resolution out;
    const auto& parameters = definition.parameters;
    std::vector<std::string> keys;
    keys.reserve(parameters.size());
    for (const auto& p : parameters) keys.push_back(TextCase::lower(p.name));

    // Layers of raw value text: own value, then the type, then the overrides.
    std::map<std::string, std::string> raw;
    for (std::size_t i = 0; i < parameters.size(); ++i) raw[keys[i]] = parameters[i].value;
    if (type) {
        for (const auto& [typeName, values] : definition.types) {
            if (!TextCase::equalIgnoringCase(typeName, *type)) continue;
            for (const auto& [name, value] : values) raw[TextCase::lower(name)] = value;
            break;
        }
    }
    for (const auto& [name, value] : overrides) raw[TextCase::lower(name)] = value;

    auto& values = out.values;
    for (const auto& [name, value] : extra) values.insert_or_assign(TextCase::lower(name), value);

    std::map<std::string, std::string> pending;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& p = parameters[i];
        const auto& key = keys[i];
        if (p.formula && !trimBlanks(*p.formula).empty()) {
            pending[key] = *p.formula;
            continue;
        }
        auto rawIt = raw.find(key);
        const std::string& text = rawIt != raw.end() ? rawIt->second : p.value;
        if (!FamilyParameterKinds::isNumeric(p.kind)) {
            out.text[key] = text;
            continue;
        }
        auto value = plainNumber(trimBlanks(text));
        if (!value) value = evaluateLowered(text, values);
        if (!value) {
            out.errors.push_back(p.name + ": " + kQuote + text + kQuote + " is not a number");
            values[key] = 0;
            continue;
        }
        values[key] = clampTo(*value, p);
    }

    // Formulas in passes: each pass walks the pending formulas in name order
    // and evaluates those whose names are all known. A pass that makes no
    // progress leaves only cycles, so n formulas take at most n + 1 passes.
    while (!pending.empty()) {
        const std::map<std::string, std::string> pass = pending;
        bool progress = false;
        for (const auto& [key, formula] : pass) {
            bool waiting = false;
            std::optional<std::string> unknown;
            for (const auto& name : identifiers(formula)) {
                bool known = values.contains(name);
                bool isPending = pending.contains(name);
                if (!known && !isPending) {
                    unknown = name;
                    break;
                }
                if (!known && isPending) waiting = true;
            }
            if (unknown) {
                out.errors.push_back(key + ": unknown parameter " + kQuote + *unknown + kQuote);
                pending.erase(key);
                values[key] = 0;
                progress = true;
                continue;
            }
            if (waiting) continue;
            auto value = evaluateLowered(formula, values);
            if (!value) out.errors.push_back(key + ": cannot evaluate " + kQuote + formula + kQuote);
            values[key] = value.value_or(0);
            pending.erase(key);
            progress = true;
        }
        if (!progress) break;
    }
    for (const auto& [key, formula] : pending) {
        out.errors.push_back(key + ": circular reference");
        values[key] = 0;
    }

    for (std::size_t i = 0; i < parameters.size(); ++i) {
        auto it = values.find(keys[i]);
        if (it == values.end()) continue;
        const auto& p = parameters[i];
        double v = it->second;
        if (p.kind == FamilyParameterKind::integer || p.kind == FamilyParameterKind::yesNo) v = std::round(v);
        it->second = clampTo(v, p);
    }
    return out;
}

}  // namespace zorva::FamilyExpr
