#include "engine/IO/TextDirection.h"

#include <unicode/uchar.h>

namespace zorva::TextDirections {

namespace {

bool inRtlBlock(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

char32_t nextScalar(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    char32_t c = 0, min = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        ++at;
        return 0xFFFD;
    }
    if (at + std::size_t(extra) >= text.size()) {  // cut short at the end of the text
        ++at;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(at + std::size_t(k));
        if ((b & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++at;
        return 0xFFFD;
    }
    at += std::size_t(extra) + 1;
    return c;
}

std::optional<TextDirection> strong(char32_t c) {
    if (inRtlBlock(c)) {
        if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return std::nullopt;
        if (u_charType(UChar32(c)) == U_NON_SPACING_MARK) return std::nullopt;
        return TextDirection::rightToLeft;
    }
    switch (u_charType(UChar32(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_COMBINING_SPACING_MARK:
    case U_LETTER_NUMBER: return TextDirection::leftToRight;
    default: return std::nullopt;
    }
}

TextDirection base(std::string_view text) {
    TextDirection result = TextDirection::neutral;
    forEachScalar(text, [&](char32_t c) {
        if (auto d = strong(c)) {
            result = *d;
            return false;
        }
        return true;
    });
    return result;
}

bool containsRTL(std::string_view text) {
    bool found = false;
    forEachScalar(text, [&](char32_t c) {
        found = inRtlBlock(c);
        return !found;
    });
    return found;
}

}  // namespace zorva::TextDirections
