// DXF text decoding. The slow paths walk code points; every function first
// looks for the few byte sequences that could change the text and returns
// it as it is when there are none, since they run on every value read.

#include "engine/IO/DxfText.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Render/TextCodes.h"

#include <algorithm>

namespace zorva::DXFReader {

namespace {

int dxfHexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
    return -1;
}

// The four hexadecimal digits at s[at...], or nothing.
std::optional<std::uint32_t> dxfHex4(const std::u32string& s, std::size_t at) {
    if (at + 4 > s.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int d = dxfHexDigit(s[at + k]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

bool dxfIsScalar(std::uint32_t v) { return v < 0x110000 && (v < 0xD800 || v > 0xDFFF); }

// A U+ escape at i: "\", U (upper case, or either case when `anyCase`), "+",
// four hexadecimal digits.
std::optional<std::uint32_t> dxfEscapeAt(const std::u32string& s, std::size_t i, bool anyCase) {
    if (i + 7 > s.size() || s[i] != U'\\' || s[i + 2] != U'+') return std::nullopt;
    if (!(s[i + 1] == U'U' || (anyCase && s[i + 1] == U'u'))) return std::nullopt;
    return dxfHex4(s, i + 3);
}

}  // namespace

std::string combineSurrogates(std::string_view text) {
    if (text.find("\\U+D") == std::string_view::npos && text.find("\\u+D") == std::string_view::npos)
        return std::string(text);
    const std::u32string s = Utf8::codePoints(text);
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto high = dxfEscapeAt(s, i, true);
        if (high && (*high >> 10) == 54) {
            const auto low = dxfEscapeAt(s, i + 7, true);
            if (low && (*low >> 10) == 55) {
                out.push_back(static_cast<char32_t>((*high - 0xD800) * 0x400 + (*low - 0xDC00) + 0x10000));
                i += 14;
                continue;
            }
        }
        out.push_back(s[i]);
        ++i;
    }
    return Utf8::fromCodePoints(out);
}

std::string decodeSpecial(std::string_view text) {
    std::string joined = combineSurrogates(text);
    if (joined.find("%%") == std::string::npos && joined.find("\\U+") == std::string::npos) return joined;
    const std::u32string s = Utf8::codePoints(joined);
    const std::size_t n = s.size();
    std::string out;
    out.reserve(joined.size());
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = s[i];
        if (c == U'%' && i + 2 < n && s[i + 1] == U'%') {
            char32_t third = s[i + 2];
            if (third >= U'A' && third <= U'Z') third = third - U'A' + U'a';
            switch (third) {
            case U'c': out += "\u2300"; i += 3; continue;
            case U'd': out += "\u00B0"; i += 3; continue;
            case U'p': out += "\u00B1"; i += 3; continue;
            case U'u': case U'o': case U'k': i += 3; continue;
            case U'%': out += '%'; i += 3; continue;
            default: break;
            }
            std::size_t j = i + 2;
            std::uint32_t number = 0;
            while (j < n && j < i + 5 && s[j] >= U'0' && s[j] <= U'9') number = number * 10 + (s[j++] - U'0');
            if (j > i + 2 && dxfIsScalar(number)) {
                Utf8::append(out, number);
                i = j;
                continue;
            }
            out += '%';
            ++i;
            continue;
        }
        if (c == U'\\') {
            const auto v = dxfEscapeAt(s, i, false);
            if (v && dxfIsScalar(*v)) {
                Utf8::append(out, *v);
                i += 7;
                continue;
            }
        }
        Utf8::append(out, c);
        ++i;
    }
    return out;
}

std::string stripMText(std::string_view text) {
    const std::string joined = combineSurrogates(text);
    if (joined.find_first_of("\\{}") == std::string::npos) return decodeSpecial(joined);
    const std::u32string s = Utf8::codePoints(joined);
    const std::size_t n = s.size();
    std::u32string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = s[i];
        if (c == U'{' || c == U'}') {  // a brace after a backslash is taken with its code below
            ++i;
            continue;
        }
        if (c != U'\\' || i + 1 >= n) {
            out.push_back(c);
            ++i;
            continue;
        }
        const char32_t m = s[i + 1];
        switch (m) {
        case U'P': case U'X': out.push_back(U'\n'); i += 2; break;
        case U'~': out.push_back(U' '); i += 2; break;
        case U'\\': case U'{': case U'}': out.push_back(m); i += 2; break;
        case U'L': case U'l': case U'O': case U'o': case U'K': case U'k': case U'N': i += 2; break;
        case U'f': case U'F': case U'H': case U'W': case U'Q': case U'T': case U'A': case U'C': case U'c': case U'p': {
            std::size_t j = i + 2;
            while (j < n && s[j] != U';') ++j;
            i = std::min(n, j + 1);
            break;
        }
        case U'S': {
            std::size_t j = i + 2;
            while (j < n && s[j] != U';') {
                out.push_back(s[j] == U'^' || s[j] == U'#' ? U'/' : s[j]);
                ++j;
            }
            i = std::min(n, j + 1);
            break;
        }
        case U'U': {
            const auto v = dxfEscapeAt(s, i, false);
            if (v && dxfIsScalar(*v)) {
                out.push_back(static_cast<char32_t>(*v));
                i += 7;
            } else {
                out.push_back(U'U');
                i += 2;
            }
            break;
        }
        case U'M': i = std::min(n, i + 8); break;
        default: out.push_back(m); i += 2; break;
        }
    }
    return decodeSpecial(Utf8::fromCodePoints(out));
}

std::string mtextContent(std::string_view text) { return decodeSpecial(MTextCodes::decode(combineSurrogates(text))); }

std::optional<ArrowKind> arrow(std::string_view blockName) {
    const std::string name = TextCase::upper(dxfTrim(blockName));
    if (name.empty() || name == "_CLOSEDFILLED" || name == "CLOSEDFILLED") return ArrowKind::closedFilled;
    for (std::string_view n : {"_OPEN", "_OPEN30", "_OPEN90", "_CLOSED", "_CLOSEDBLANK"})
        if (name == n) return ArrowKind::open;
    for (std::string_view n : {"_DOT", "_DOTSMALL", "_DOTBLANK", "_SMALL", "_ORIGIN", "_ORIGIN2", "_INTEGRAL"})
        if (name == n) return ArrowKind::dot;
    if (name == "_ARCHTICK") return ArrowKind::architecturalTick;
    if (name == "_OBLIQUE") return ArrowKind::tick;
    if (name == "_NONE") return ArrowKind::none;
    return std::nullopt;
}

std::vector<DXFPair> xdataGroups(std::span<const DXFPair> pairs, std::string_view app) {
    std::vector<DXFPair> out;
    std::size_t i = 0;
    while (i < pairs.size() &&
           !(pairs[i].code == 1001 && TextCase::equalIgnoringCase(dxfTrim(pairs[i].value()), app)))
        ++i;
    for (++i; i < pairs.size() && pairs[i].code >= 1000 && pairs[i].code != 1001; ++i) out.push_back(pairs[i]);
    return out;
}

std::optional<Vec2> parseVec(std::string_view text) {
    std::vector<double> numbers;
    while (true) {
        const std::size_t cut = text.find(',');
        const std::string_view piece = text.substr(0, cut);
        if (!piece.empty()) {
            if (auto v = dxfNumber(piece)) numbers.push_back(*v);
        }
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    if (numbers.size() != 2) return std::nullopt;
    return Vec2{numbers[0], numbers[1]};
}

}  // namespace zorva::DXFReader
