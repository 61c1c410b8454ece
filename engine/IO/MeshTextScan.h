#pragma once
// Scanning of the line-based mesh texts (OBJ, MTL, ASCII STL) without a
// string per line or number: lines and words are views into the text,
// numbers are read with std::from_chars.
//
// Lines end at LF, VT, FF, CR, CR LF, NEL (U+0085), LS (U+2028) and PS
// (U+2029); empty lines are dropped. Lines are trimmed of spaces, tabs and
// the Unicode space separators; words are split at spaces and tabs only.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace zorva::MeshText {

// The length of the line break starting at `i`, 0 when there is none.
inline std::size_t breakLength(std::string_view text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
        return 3;
    return 0;
}

// The length of the space separator at `i` (space, tab, U+00A0, U+1680,
// U+2000 to U+200A, U+202F, U+205F, U+3000), 0 when there is none.
inline std::size_t spaceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned c = at(i);
    if (c == ' ' || c == '\t') return 1;
    if (c == 0xC2 && at(i + 1) == 0xA0) return 2;
    if (c == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;
    if (c == 0xE2 && at(i + 1) == 0x80 && ((at(i + 2) >= 0x80 && at(i + 2) <= 0x8A) || at(i + 2) == 0xAF)) return 3;
    if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) return 3;
    if (c == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return 3;
    return 0;
}

inline std::string_view trimmed(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size()) {
        const std::size_t n = spaceLength(line, first);
        if (!n) break;
        first += n;
    }
    line.remove_prefix(first);
    // Trailing separators: step back over the last character while it is one.
    for (bool again = true; again && !line.empty();) {
        again = false;
        for (std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(3)})
            if (line.size() >= n && spaceLength(line, line.size() - n) == n) {
                line.remove_suffix(n);
                again = true;
                break;
            }
    }
    return line;
}

// Calls `visit(line)` for every non-empty line, trimmed (possibly empty after trimming).
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        const std::size_t n = breakLength(text, i);
        if (!n) {
            ++i;
            continue;
        }
        if (i > start) visit(trimmed(text.substr(start, i - start)));
        i += n;
        start = i;
    }
    if (start < text.size()) visit(trimmed(text.substr(start)));
}

// Words split at spaces and tabs, no empty words: call next() until it is empty.
struct Words {
    std::string_view rest;

    std::string_view next() {
        std::size_t i = 0;
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
        const std::string_view word = rest.substr(i, j - i);
        rest.remove_prefix(j);
        return word;
    }
    // The remaining words joined with single spaces.
    std::string joined() {
        std::string out;
        for (std::string_view w = next(); !w.empty(); w = next()) {
            if (!out.empty()) out += ' ';
            out += w;
        }
        return out;
    }
};

// A whole word as a floating-point number ("1", "-2.5e3", "+4", "inf", "nan").
inline std::optional<double> number(std::string_view word) {
    if (word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+') word.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

// A whole word as a decimal 64-bit integer with an optional sign.
inline std::optional<std::int64_t> integer(std::string_view word) {
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

}  // namespace zorva::MeshText
