// ASCII DXF is a sequence of line pairs: a group code, then its value. The
// tokenizer makes one pass over the bytes and hands back views into them:
//
//     "  0\r\nLINE\r\n  8\r\nWalls\r\n"  ->  (0, "LINE"), (8, "Walls")
//
// A line whose code is not a decimal integer is skipped alone, so a stray
// line shifts the reading by one and the next two lines pair up again.
// Invalid UTF-8 is repaired per line (U+FFFD for each bad sequence), and only
// when the text as a whole is not valid: a valid text is never copied.

#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfRecords.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zorva {

namespace {

// Length of the Unicode space separator starting at p (UTF-8), or 0.
std::size_t dxfSpaceSeparatorLength(const unsigned char* p, std::size_t n) {
    if (n >= 2 && p[0] == 0xC2 && p[1] == 0xA0) return 2;  // no-break space
    if (n >= 3) {
        if (p[0] == 0xE1 && p[1] == 0x9A && p[2] == 0x80) return 3;                  // ogham space mark
        if (p[0] == 0xE2 && p[1] == 0x80 && (p[2] <= 0x8A || p[2] == 0xAF)) return 3;  // U+2000-200A, U+202F
        if (p[0] == 0xE2 && p[1] == 0x81 && p[2] == 0x9F) return 3;                  // medium mathematical space
        if (p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x80) return 3;                  // ideographic space
    }
    return 0;
}

// Length of the space separator ending at p + n, or 0.
std::size_t dxfSpaceSeparatorBefore(const unsigned char* p, std::size_t n) {
    if (n >= 2 && dxfSpaceSeparatorLength(p + n - 2, 2) == 2) return 2;
    if (n >= 3 && dxfSpaceSeparatorLength(p + n - 3, 3) == 3) return 3;
    return 0;
}

// The line with each invalid UTF-8 sequence replaced by U+FFFD.
std::string dxfRepairUtf8(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 8);
    const auto* p = reinterpret_cast<const std::uint8_t*>(line.data());
    const auto n = static_cast<std::int32_t>(line.size());
    std::int32_t i = 0;
    while (i < n) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(line.data() + start, static_cast<std::size_t>(i - start));
    }
    return out;
}

bool dxfHasHighByte(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The lines of the text, one at a time, without building a list of them.
class DxfLineCursor {
public:
    explicit DxfLineCursor(std::string_view text) : text_(text) {}

    // The next line, or nothing at the end. A last line without a break is
    // a line when it is not empty.
    std::optional<std::string_view> next() {
        if (pos_ >= text_.size()) return std::nullopt;
        const char* base = text_.data() + pos_;
        const std::size_t rest = text_.size() - pos_;
        const void* lf = std::memchr(base, '\n', rest);
        std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : rest;
        // A carriage return ends the line too, with or without a line feed after it.
        if (const void* cr = std::memchr(base, '\r', end)) end = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
        std::string_view line(base, end);
        pos_ += end;
        if (pos_ < text_.size()) {
            if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
                pos_ += 2;
            else
                pos_ += 1;
        }
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string dxfUpperType(std::string_view value) {
    const std::string_view t = dxfTrim(value);
    if (dxfHasHighByte(t)) return TextCase::upper(t);
    std::string out(t);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

// ---- values --------------------------------------------------------------------

std::string_view dxfTrim(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        if (p[begin] == ' ' || p[begin] == '\t') {
            ++begin;
        } else if (p[begin] >= 0xC2) {
            const std::size_t k = dxfSpaceSeparatorLength(p + begin, end - begin);
            if (k == 0) break;
            begin += k;
        } else {
            break;
        }
    }
    while (end > begin) {
        if (p[end - 1] == ' ' || p[end - 1] == '\t') {
            --end;
        } else if (p[end - 1] >= 0x80) {
            const std::size_t k = dxfSpaceSeparatorBefore(p + begin, end - begin);
            if (k == 0) break;
            end -= k;
        } else {
            break;
        }
    }
    return text.substr(begin, end - begin);
}

std::optional<double> dxfNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign; a number written with one is a number.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-' || *first == '+') return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> dxfReal(std::string_view text) { return dxfNumber(dxfTrim(text)); }

std::optional<std::int64_t> dxfDecimal(std::string_view text) {
    const std::string_view t = dxfTrim(text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data();
    const char* last = first + t.size();
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-' || *first == '+') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::int64_t dxfInt(std::string_view text) {
    if (auto v = dxfDecimal(text)) return *v;
    if (auto d = dxfReal(text)) {
        const double t = std::trunc(*d);
        // 2^63 is the first double outside the range.
        if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) return static_cast<std::int64_t>(t);
    }
    return 0;
}

int dxfNarrow(std::int64_t value, int fallback) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(value);
}

// ---- records -------------------------------------------------------------------

DXFPair::DXFPair(std::int64_t code_, std::string_view value)
    : code(static_cast<std::int32_t>(std::clamp<std::int64_t>(code_, INT32_MIN, INT32_MAX))),
      // A line past 4 GiB cannot be in a file the tokenizer takes (offsets
      // would not fit either); such a value is cut, never overrun.
      size_(static_cast<std::uint32_t>(std::min<std::size_t>(value.size(), UINT32_MAX))),
      data_(value.data()) {}

const DXFPair* DXFRecord::first(std::int64_t code) const {
    for (const DXFPair& p : pairs)
        if (p.code == code) return &p;
    return nullptr;
}

std::optional<double> DXFRecord::d(std::int64_t code) const {
    const DXFPair* p = first(code);
    if (!p) return std::nullopt;
    return dxfReal(p->value()).value_or(0.0);
}

std::vector<std::string_view> DXFRecord::all(std::int64_t code) const {
    std::vector<std::string_view> out;
    for (const DXFPair& p : pairs)
        if (p.code == code) out.push_back(p.value());
    return out;
}

std::optional<Vec2> DXFRecord::v2(std::int64_t code) const {
    const DXFPair* p = first(code);
    if (!p) return std::nullopt;
    return Vec2{dxfReal(p->value()).value_or(0.0), d(code + 10).value_or(0.0)};
}

std::int64_t DXFRecord::integer(std::int64_t code, std::int64_t fallback) const {
    const DXFPair* p = first(code);
    return p ? p->asInt() : fallback;
}

std::vector<Vec2> dxfRunPoints(std::span<const DXFPair> pairs, std::int64_t c) {
    std::vector<Vec2> out;
    for (const DXFPair& p : pairs) {
        if (p.code == c)
            out.push_back({dxfReal(p.value()).value_or(0.0), 0});
        else if (p.code == c + 10 && !out.empty())
            out.back().y = dxfReal(p.value()).value_or(0.0);
    }
    return out;
}

std::vector<DXFRecord> dxfRecords(std::span<const DXFPair> pairs) {
    std::vector<DXFRecord> out;
    std::size_t open = pairs.size();  // index of the current record's code-0 pair
    for (std::size_t i = 0; i <= pairs.size(); ++i) {
        if (i < pairs.size() && pairs[i].code != 0) continue;
        if (open < pairs.size()) out.push_back({dxfUpperType(pairs[open].value()), pairs.subspan(open + 1, i - open - 1)});
        open = i;
    }
    return out;
}

// ---- the tokenizer -------------------------------------------------------------

namespace DXFTokenizer {

DXFText pairs(std::string_view text) {
    constexpr std::string_view binaryMark = "AutoCAD Binary DXF";
    if (text.substr(0, binaryMark.size()) == binaryMark) throw DXFError(DXFError::Kind::binaryUnsupported);
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());

    DXFText out;
    const bool valid = Utf8::isValid(text);
    // About one pair per 12 bytes in files written by the common programs.
    out.pairs.reserve(text.size() / 12 + 16);
    DxfLineCursor lines(text);
    auto nextLine = [&]() -> std::optional<std::string_view> {
        auto line = lines.next();
        if (line && !valid && dxfHasHighByte(*line) && !Utf8::isValid(*line))
            line = out.repaired.emplace_back(dxfRepairUtf8(*line));
        return line;
    };

    std::optional<std::string_view> line = nextLine();
    while (line) {
        std::optional<std::string_view> value = nextLine();
        if (!value) break;  // an odd last line is never read
        std::string_view codeText = *line;
        std::string stripped;
        if (codeText.find("\xEF\xBB\xBF") != std::string_view::npos) {
            stripped.assign(codeText);
            for (std::size_t at; (at = stripped.find("\xEF\xBB\xBF")) != std::string::npos;) stripped.erase(at, 3);
            codeText = stripped;
        }
        const std::optional<std::int64_t> parsed = dxfDecimal(codeText);
        const bool isCode = parsed.has_value();
        const std::int64_t code = parsed.value_or(0);
        if (!isCode) {
            line = value;  // skip this one line; the value line may be a code
            continue;
        }
        std::string_view v = *value;
        if (code != 1 && code != 3)
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        out.pairs.push_back({code, v});
        line = nextLine();
    }
    return out;
}

}  // namespace DXFTokenizer
}  // namespace zorva
