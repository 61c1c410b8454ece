#pragma once
// Scanning typed values and the fields of text forms: blanks around them and
// ASCII digits (the C library's digit test depends on the locale); joining
// texts with a separator and cutting a text at one.

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// The text without leading and trailing spaces and tabs; line breaks stay.
inline std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The texts one after another with `separator` between them.
inline std::string joinTexts(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += texts[i];
    }
    return joined;
}

// The pieces of the text between separators, in order; empty pieces are
// kept only when asked. The views point into `text`.
inline std::vector<std::string_view> splitText(std::string_view text, char separator, bool keepEmpty = false) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (keepEmpty || !piece.empty()) pieces.push_back(piece);
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace zorva
