#include "engine/IO/PDFObjects.h"

#include "engine/Math/Utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zorva {

// ---- values ----------------------------------------------------------------------

PDFObj PDFObj::makeBool(bool v) {
    PDFObj o;
    o.kind = Kind::boolean;
    o.boolean = v;
    return o;
}

PDFObj PDFObj::makeNum(double v) {
    PDFObj o;
    o.kind = Kind::num;
    o.number = v;
    return o;
}

PDFObj PDFObj::makeStr(std::string bytes) {
    PDFObj o;
    o.kind = Kind::str;
    o.text = std::move(bytes);
    return o;
}

PDFObj PDFObj::makeName(std::string name) {
    PDFObj o;
    o.kind = Kind::name;
    o.text = std::move(name);
    return o;
}

PDFObj PDFObj::makeArray(PDFArray items) {
    PDFObj o;
    o.kind = Kind::array;
    o.array = std::make_shared<const PDFArray>(std::move(items));
    return o;
}

PDFObj PDFObj::makeDict(PDFDict entries) {
    PDFObj o;
    o.kind = Kind::dict;
    o.dictionary = std::make_shared<const PDFDict>(std::move(entries));
    return o;
}

PDFObj PDFObj::makeRef(std::int64_t number, std::int64_t generation) {
    PDFObj o;
    o.kind = Kind::ref;
    o.refNumber = number;
    o.refGeneration = generation;
    return o;
}

PDFObj PDFObj::makeOp(std::string word) {
    PDFObj o;
    o.kind = Kind::op;
    o.text = std::move(word);
    return o;
}

PDFObj PDFObj::makeStream(std::shared_ptr<const PDFDict> dict, std::string_view data) {
    PDFObj o;
    o.kind = Kind::stream;
    o.dictionary = std::move(dict);
    o.data = data;
    return o;
}

const PDFObj* PDFObj::find(std::string_view key) const {
    if ((kind != Kind::dict && kind != Kind::stream) || !dictionary) return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

bool operator==(const PDFObj& a, const PDFObj& b) {
    if (a.kind != b.kind) return false;
    using K = PDFObj::Kind;
    switch (a.kind) {
        case K::boolean: return a.boolean == b.boolean;
        case K::num: return a.number == b.number;
        case K::str:
        case K::name:
        case K::op: return a.text == b.text;
        case K::array: return *a.array == *b.array;
        case K::dict: return *a.dictionary == *b.dictionary;
        case K::ref: return a.refNumber == b.refNumber && a.refGeneration == b.refGeneration;
        case K::stream: return *a.dictionary == *b.dictionary && a.data == b.data;
        case K::null: return true;
    }
    return false;
}

// ---- text of bytes ---------------------------------------------------------------

namespace PDFText {

std::string validUtf8(std::string_view bytes) {
    if (Utf8::isValid(bytes)) return std::string(bytes);
    return Utf8::fromCodePoints(Utf8::codePoints(bytes));
}

std::string latin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) Utf8::append(out, char32_t(c));
    return out;
}

std::optional<std::string> utf16be(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t u = (char32_t(static_cast<unsigned char>(bytes[i])) << 8) | static_cast<unsigned char>(bytes[i + 1]);
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 3 >= bytes.size()) return std::nullopt;
            char32_t low =
                (char32_t(static_cast<unsigned char>(bytes[i + 2])) << 8) | static_cast<unsigned char>(bytes[i + 3]);
            if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (u >= 0xDC00 && u < 0xE000) {
            return std::nullopt;
        }
        Utf8::append(out, u);
    }
    return out;
}

}  // namespace PDFText

// ---- lexer -------------------------------------------------------------------------

namespace {

constexpr std::array<bool, 256> pdfDelimiterTable() {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("()<>[]{}/%")) table[c] = true;
    return table;
}
constexpr std::array<bool, 256> kPdfDelimiters = pdfDelimiterTable();

int pdfHexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole word as a C-locale floating-point number, as strtod would read it
// when it consumes the word: optional sign, decimal or hexadecimal forms,
// "inf" and "nan". Never consults the process locale.
std::optional<double> pdfNumber(std::string_view word) {
    if (word.empty()) return std::nullopt;
    bool negative = false;
    std::string_view body = word;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
    auto format = std::chars_format::general;
    if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        body.remove_prefix(2);
        format = std::chars_format::hex;
        if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, format);
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod gives infinity or zero.
        const bool tiny = body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos ||
                          body.find("p-") != std::string_view::npos || body.find("P-") != std::string_view::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<std::int64_t> pdfInteger(std::string_view word) {
    if (word.empty()) return std::nullopt;
    std::string_view body = word;
    if (body[0] == '+') body.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec != std::errc() || end != body.data() + body.size() || body.empty()) return std::nullopt;
    return v;
}

}  // namespace

bool PDFLexer::isDelimiter(unsigned char c) { return kPdfDelimiters[c]; }

void PDFLexer::ws() {
    while (pos < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[pos]);
        if (isWhite(c)) {
            ++pos;
        } else if (c == '%') {
            while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
        } else {
            return;
        }
    }
}

std::string PDFLexer::token() {
    const std::size_t start = pos;
    while (pos < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[pos]);
        if (isWhite(c) || kPdfDelimiters[c]) break;
        ++pos;
    }
    return PDFText::validUtf8(bytes.substr(start, pos - start));
}

std::optional<PDFObj> PDFLexer::object() {
    ws();
    if (pos >= bytes.size()) return std::nullopt;
    const auto c = static_cast<unsigned char>(bytes[pos]);
    const std::size_t n = bytes.size();

    if (c == '(') {
        ++pos;
        int depth = 1;
        std::string out;
        while (pos < n) {
            const auto b = static_cast<unsigned char>(bytes[pos]);
            if (b == '(') {
                ++depth;
                out += char(b);
                ++pos;
            } else if (b == ')') {
                ++pos;
                if (--depth == 0) break;
                out += char(b);
            } else if (b == '\\') {
                if (pos + 1 >= n) {
                    out += char(b);
                    ++pos;
                    break;
                }
                const auto e = static_cast<unsigned char>(bytes[pos + 1]);
                pos += 2;
                switch (e) {
                    case '\n': break;
                    case '\r':
                        if (pos < n && bytes[pos] == '\n') ++pos;
                        break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    default:
                        if (e >= '0' && e <= '7') {
                            int value = e - '0';
                            for (int k = 0; k < 2 && pos < n && bytes[pos] >= '0' && bytes[pos] <= '7'; ++k, ++pos)
                                value = value * 8 + (bytes[pos] - '0');
                            out += char(value & 0xFF);
                        } else {
                            out += char(e);
                        }
                }
            } else {
                out += char(b);
                ++pos;
            }
        }
        return PDFObj::makeStr(std::move(out));
    }
    if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') {
        ++pos;
        return PDFObj::makeOp(std::string(1, char(c)));
    }
    if (c == '/') {
        ++pos;
        std::string raw;
        while (pos < n) {
            const auto b = static_cast<unsigned char>(bytes[pos]);
            if (isWhite(b) || kPdfDelimiters[b]) break;
            if (b == '#' && pos + 2 < n) {
                const int hi = pdfHexDigit(static_cast<unsigned char>(bytes[pos + 1]));
                const int lo = pdfHexDigit(static_cast<unsigned char>(bytes[pos + 2]));
                if (hi >= 0 && lo >= 0) {
                    raw += char(hi * 16 + lo);
                    pos += 3;
                    continue;
                }
            }
            raw += char(b);
            ++pos;
        }
        return PDFObj::makeName(PDFText::validUtf8(raw));
    }
    if ((c == '[' || (c == '<' && pos + 1 < n && bytes[pos + 1] == '<')) && nesting >= kMaxNesting) {
        pos += c == '[' ? 1 : 2;
        return PDFObj::makeOp(c == '[' ? "[" : "<<");
    }
    struct NestingGuard {
        int& depth;
        explicit NestingGuard(int& d) : depth(++d) {}
        ~NestingGuard() { --depth; }
    };
    if (c == '<' && pos + 1 < n && bytes[pos + 1] == '<') {
        NestingGuard guard(nesting);
        pos += 2;
        PDFDict entries;
        while (true) {
            ws();
            if (pos >= n) break;
            if (bytes[pos] == '>' && pos + 1 < n && bytes[pos + 1] == '>') {
                pos += 2;
                break;
            }
            auto key = object();
            if (key && key->kind == PDFObj::Kind::name) {
                auto value = object();
                entries.insert_or_assign(std::move(key->text), value ? std::move(*value) : PDFObj{});
            } else {
                ++pos;
            }
        }
        return PDFObj::makeDict(std::move(entries));
    }
    if (c == '<') {
        ++pos;
        std::string digits;
        while (pos < n && bytes[pos] != '>') {
            if (!isWhite(static_cast<unsigned char>(bytes[pos]))) digits += bytes[pos];
            ++pos;
        }
        ++pos;  // past the '>', or past the end when there is none
        if (digits.size() % 2) digits += '0';
        std::string out(digits.size() / 2, '\0');
        for (std::size_t i = 0; i < out.size(); ++i) {
            const int hi = pdfHexDigit(static_cast<unsigned char>(digits[2 * i]));
            const int lo = pdfHexDigit(static_cast<unsigned char>(digits[2 * i + 1]));
            out[i] = hi < 0 || lo < 0 ? '\0' : char(hi * 16 + lo);
        }
        return PDFObj::makeStr(std::move(out));
    }
    if (c == '[') {
        NestingGuard guard(nesting);
        ++pos;
        PDFArray items;
        while (true) {
            ws();
            if (pos >= n) break;
            if (bytes[pos] == ']') {
                ++pos;
                break;
            }
            auto item = object();
            if (!item) break;
            items.push_back(std::move(*item));
        }
        return PDFObj::makeArray(std::move(items));
    }

    std::string word = token();
    if (auto v = pdfNumber(word)) {
        const std::size_t after = pos;
        constexpr double kLimit = 9223372036854775807.0;
        if (*v >= 0 && *v < kLimit && std::floor(*v) == *v) {
            ws();
            const std::string generation = token();
            if (auto g = pdfInteger(generation)) {
                ws();
                if (pos < n && bytes[pos] == 'R' &&
                    (pos + 1 >= n || isWhite(static_cast<unsigned char>(bytes[pos + 1])) ||
                     kPdfDelimiters[static_cast<unsigned char>(bytes[pos + 1])])) {
                    ++pos;
                    return PDFObj::makeRef(static_cast<std::int64_t>(*v), *g);
                }
            }
        }
        pos = after;
        return PDFObj::makeNum(*v);
    }
    if (word == "true") return PDFObj::makeBool(true);
    if (word == "false") return PDFObj::makeBool(false);
    if (word == "null") return PDFObj::makeNull();
    return PDFObj::makeOp(std::move(word));
}

}  // namespace zorva
