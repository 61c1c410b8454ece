#include "engine/IO/STEPParser.h"

#include "engine/Math/Format.h"
#include "engine/Math/Utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zorva {

// ---- values -------------------------------------------------------------------

std::optional<std::int64_t> StepValue::ref() const {
    if (kind == Kind::ref) return number;
    return std::nullopt;
}

std::vector<std::int64_t> StepValue::refs() const {
    std::vector<std::int64_t> out;
    if (kind != Kind::list) return out;
    for (const auto& item : items)
        if (item.kind == Kind::ref) out.push_back(item.number);
    return out;
}

std::optional<double> StepValue::asDouble() const {
    switch (kind) {
    case Kind::integer: return static_cast<double>(number);
    case Kind::real: return realValue;
    case Kind::typed: return items.empty() ? std::nullopt : items.front().asDouble();
    default: return std::nullopt;
    }
}

std::optional<std::string> StepValue::asString() const {
    if (kind == Kind::string) return text;
    if (kind == Kind::typed && !items.empty()) return items.front().asString();
    return std::nullopt;
}

std::optional<std::string> StepValue::displayText() const {
    switch (kind) {
    case Kind::integer: return std::to_string(number);
    case Kind::real: return fmt(realValue, 6);
    case Kind::string: return text;
    case Kind::enumeration:
        if (text == "T") return std::string("true");
        if (text == "F") return std::string("false");
        if (text == "U") return std::string("unknown");
        return text;
    case Kind::typed: return items.empty() ? std::nullopt : items.front().displayText();
    default: return std::nullopt;
    }
}

const StepValue& StepEntity::arg(std::size_t index) const {
    static const StepValue unset;
    return index < args.size() ? args[index] : unset;
}

std::vector<const StepEntity*> STEPFile::all(std::string_view type) const {
    std::vector<const StepEntity*> out;
    const auto it = byType.find(type);
    if (it == byType.end()) return out;
    out.reserve(it->second.size());
    for (const std::int64_t id : it->second) out.push_back(&entities.at(id));
    return out;
}

const StepEntity* STEPFile::find(std::int64_t id) const {
    const auto it = entities.find(id);
    return it == entities.end() ? nullptr : &it->second;
}

bool STEPFile::has(std::string_view type) const { return byType.find(type) != byType.end(); }

STEPError STEPError::syntax(const std::string& detail) { return STEPError(Case::syntax, "STEP syntax error: " + detail); }

STEPError STEPError::notSTEP() {
    return STEPError(Case::notSTEP, "The file is not an ISO 10303-21 (STEP/IFC) file.");
}

namespace STEPParser {

namespace {

int stepHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// `count` hex digits at `at` as one number, or nothing.
std::optional<std::uint32_t> stepHexRun(std::string_view s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const int d = stepHexDigit(s[at + k]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// The reader of one text: a cursor with the line it is on for messages.
struct StepScanner {
    std::string_view s;
    std::size_t i = 0;

    [[noreturn]] void fail(const std::string& what) const {
        const auto lineNo = 1 + std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(i, s.size())), '\n');
        throw STEPError::syntax(what + " at line " + std::to_string(lineNo));
    }

    // Skips blanks, line breaks and /* comments */.
    void skip() {
        while (i < s.size()) {
            const char c = s[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++i;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                const auto end = s.find("*/", i + 2);
                if (end == std::string_view::npos) fail("unterminated comment");
                i = end + 2;
            } else {
                break;
            }
        }
    }

    bool atEnd() { skip(); return i >= s.size(); }

    char peek() {
        skip();
        return i < s.size() ? s[i] : '\0';
    }

    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++i;
    }

    // A keyword: letters, digits, "_" and "-" (ISO-10303-21, END-ISO-10303-21).
    std::string_view keyword() {
        skip();
        const std::size_t start = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '-')) ++i;
        return s.substr(start, i - start);
    }

    std::int64_t integerAt(std::size_t start, std::size_t end) {
        std::int64_t v = 0;
        const char* first = s.data() + start;
        if (*first == '+') ++first;
        const auto r = std::from_chars(first, s.data() + end, v);
        if (r.ec != std::errc() || r.ptr != s.data() + end) fail("bad integer");
        return v;
    }

    std::string stringBody() {
        ++i;  // the opening quote
        std::string raw;
        for (;;) {
            const auto q = s.find('\'', i);
            if (q == std::string_view::npos) fail("unterminated string");
            raw.append(s.substr(i, q - i));
            i = q + 1;
            if (i < s.size() && s[i] == '\'') {
                raw.push_back('\'');
                ++i;
                continue;
            }
            return decodeString(raw);
        }
    }

    StepValue value(int depth) {
        if (depth > kMaxNesting) fail("lists nested deeper than " + std::to_string(kMaxNesting));
        StepValue v;
        const char c = peek();
        if (c == '#') {
            ++i;
            const std::size_t start = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            if (start == i) fail("bad reference");
            v.kind = StepValue::Kind::ref;
            v.number = integerAt(start, i);
        } else if (c == '$') {
            ++i;
        } else if (c == '*') {
            ++i;
            v.kind = StepValue::Kind::derived;
        } else if (c == '\'') {
            v.kind = StepValue::Kind::string;
            v.text = stringBody();
        } else if (c == '"') {
            // Binary: kept as its hex digits.
            const auto q = s.find('"', i + 1);
            if (q == std::string_view::npos) fail("unterminated binary");
            v.kind = StepValue::Kind::string;
            v.text = std::string(s.substr(i + 1, q - i - 1));
            i = q + 1;
        } else if (c == '.') {
            const auto q = s.find('.', i + 1);
            if (q == std::string_view::npos || q - i > 256) fail("bad enumeration");
            v.kind = StepValue::Kind::enumeration;
            v.text = std::string(s.substr(i + 1, q - i - 1));
            i = q + 1;
        } else if (c == '(') {
            v.kind = StepValue::Kind::list;
            v.items = valueList(depth + 1);
        } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) {
            const std::size_t start = i;
            ++i;
            bool isReal = false;
            while (i < s.size()) {
                const char d = s[i];
                if (std::isdigit(static_cast<unsigned char>(d))) {
                    ++i;
                } else if (d == '.' || d == 'E' || d == 'e') {
                    isReal = true;
                    ++i;
                    if ((d == 'E' || d == 'e') && i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
                } else {
                    break;
                }
            }
            if (isReal) {
                std::string digits(s.substr(start, i - start));
                if (digits.front() == '+') digits.erase(0, 1);
                // "1." and "1.E5" are valid STEP; from_chars wants a digit after the point.
                const auto dot = digits.find('.');
                if (dot != std::string::npos && (dot + 1 == digits.size() || !std::isdigit(static_cast<unsigned char>(digits[dot + 1]))))
                    digits.insert(dot + 1, "0");
                double d = 0;
                const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), d);
                if (r.ec == std::errc::result_out_of_range) {
                    d = digits.front() == '-' ? -HUGE_VAL : HUGE_VAL;
                } else if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
                    fail("bad real");
                }
                v.kind = StepValue::Kind::real;
                v.realValue = d;
            } else {
                v.kind = StepValue::Kind::integer;
                v.number = integerAt(start, i);
            }
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            const auto name = keyword();
            v.kind = StepValue::Kind::typed;
            v.text = std::string(name);
            if (peek() != '(') fail("expected '(' after " + std::string(name.substr(0, 64)));
            v.items = valueList(depth + 1);
        } else {
            fail(c == '\0' ? std::string("unexpected end of file") : std::string("unexpected '") + c + "'");
        }
        return v;
    }

    std::vector<StepValue> valueList(int depth) {
        if (depth > kMaxNesting) fail("lists nested deeper than " + std::to_string(kMaxNesting));
        expect('(');
        std::vector<StepValue> out;
        if (peek() == ')') {
            ++i;
            return out;
        }
        for (;;) {
            out.push_back(value(depth));
            const char c = peek();
            if (c == ',') {
                ++i;
            } else if (c == ')') {
                ++i;
                return out;
            } else {
                fail(c == '\0' ? std::string("unexpected end of file") : std::string("expected ',' or ')'"));
            }
        }
    }

    // The part of an entity name and its arguments: NAME(args).
    std::pair<std::string, std::vector<StepValue>> record() {
        std::string name(keyword());
        if (name.empty()) fail("expected an entity name");
        for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return {std::move(name), valueList(1)};
    }
};

}  // namespace

std::string decodeString(std::string_view body) {
    if (body.find('\\') == std::string_view::npos) return std::string(body);
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0;
    while (i < body.size()) {
        if (body[i] != '\\') {
            out.push_back(body[i++]);
            continue;
        }
        const std::string_view rest = body.substr(i);
        if (rest.starts_with("\\\\")) {
            out.push_back('\\');
            i += 2;
        } else if (rest.starts_with("\\X2\\") || rest.starts_with("\\X4\\")) {
            const std::size_t width = rest[2] == '2' ? 4 : 8;
            const auto end = body.find("\\X0\\", i + 4);
            bool ok = end != std::string_view::npos && (end - i - 4) % width == 0;
            std::u32string units;
            for (std::size_t k = i + 4; ok && k < end; k += width) {
                const auto v = stepHexRun(body, k, width);
                if (!v) ok = false; else units.push_back(static_cast<char32_t>(*v));
            }
            if (!ok) {
                out.push_back(body[i++]);
                continue;
            }
            // UTF-16 pairs in \X2\ join into one character.
            for (std::size_t k = 0; k < units.size(); ++k) {
                char32_t c = units[k];
                if (width == 4 && c >= 0xD800 && c < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                    units[k + 1] < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (units[k + 1] - 0xDC00);
                    ++k;
                }
                Utf8::append(out, c);
            }
            i = end + 4;
        } else if (rest.starts_with("\\X\\") && stepHexRun(body, i + 3, 2)) {
            Utf8::append(out, static_cast<char32_t>(*stepHexRun(body, i + 3, 2)));
            i += 5;
        } else if (rest.starts_with("\\S\\") && rest.size() > 3) {
            Utf8::append(out, static_cast<char32_t>((static_cast<unsigned char>(rest[3]) + 128) & 0xFF));
            i += 4;
        } else if (rest.size() >= 3 && rest[1] == 'P' && rest[2] != '\\' && rest.size() >= 4 && rest[3] == '\\') {
            i += 4;  // \PA\ code page switch: the pages beyond Latin-1 are not kept
        } else {
            out.push_back(body[i++]);
        }
    }
    return out;
}

STEPFile parse(std::string_view text) {
    StepScanner in{text};
    if (text.starts_with("\xEF\xBB\xBF")) in.i = 3;
    in.skip();
    if (in.keyword() != "ISO-10303-21") throw STEPError::notSTEP();
    in.expect(';');

    STEPFile file;
    bool sawData = false;
    for (;;) {
        if (in.atEnd()) in.fail("missing END-ISO-10303-21");
        const std::string_view section = in.keyword();
        if (section == "END-ISO-10303-21") break;
        if (section == "HEADER") {
            in.expect(';');
            for (;;) {
                if (in.atEnd()) in.fail("unexpected end of file in HEADER");
                const std::size_t mark = in.i;
                if (in.keyword() == "ENDSEC") {
                    in.expect(';');
                    break;
                }
                in.i = mark;
                auto [name, args] = in.record();
                in.expect(';');
                if (name == "FILE_SCHEMA" && file.schema.empty() && !args.empty() &&
                    args[0].kind == StepValue::Kind::list && !args[0].items.empty() &&
                    args[0].items[0].kind == StepValue::Kind::string)
                    file.schema = args[0].items[0].text;
            }
        } else if (section == "DATA") {
            sawData = true;
            if (in.peek() == '(') in.valueList(1);  // DATA(name, schemas) of an edition 3 file
            in.expect(';');
            for (;;) {
                const char c = in.peek();
                if (c == '\0') in.fail("unexpected end of file in DATA");
                if (c != '#') {
                    if (in.keyword() != "ENDSEC") in.fail("expected an instance or ENDSEC");
                    in.expect(';');
                    break;
                }
                ++in.i;
                const std::size_t start = in.i;
                while (in.i < text.size() && std::isdigit(static_cast<unsigned char>(text[in.i]))) ++in.i;
                if (start == in.i) in.fail("bad instance id");
                StepEntity entity;
                entity.id = in.integerAt(start, in.i);
                in.expect('=');
                if (in.peek() == '(') {
                    ++in.i;
                    while (in.peek() != ')') {
                        if (in.atEnd()) in.fail("unexpected end of file");
                        auto [name, args] = in.record();
                        if (entity.type.empty()) {
                            entity.type = name;
                            entity.args = args;
                        }
                        entity.parts[name] = std::move(args);
                    }
                    ++in.i;
                    if (entity.type.empty()) in.fail("empty complex instance");
                } else {
                    auto [name, args] = in.record();
                    entity.type = std::move(name);
                    entity.args = std::move(args);
                }
                in.expect(';');
                if (file.entities.size() >= kMaxInstances) in.fail("more than " + std::to_string(kMaxInstances) + " instances");
                const std::int64_t id = entity.id;
                if (!file.entities.emplace(id, std::move(entity)).second)
                    in.fail("instance #" + std::to_string(id) + " defined twice");
            }
        } else if (section.empty()) {
            in.fail(std::string("unexpected '") + in.peek() + "'");
        } else {
            in.fail("unknown section " + std::string(section.substr(0, 64)));
        }
    }
    if (!sawData) in.fail("no DATA section");

    for (const auto& [id, entity] : file.entities) file.byType[entity.type].push_back(id);
    for (auto& [type, ids] : file.byType) std::sort(ids.begin(), ids.end());
    return file;
}

}  // namespace STEPParser
}  // namespace zorva
