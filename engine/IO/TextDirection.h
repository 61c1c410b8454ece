#pragma once
// The base writing direction of a text by the first-strong-character rule:
// the first character with a strong direction decides for the whole text;
// digits, punctuation, spaces, symbols and combining marks are passed over.
// Writers use it to anchor and mark Hebrew, Arabic and other right-to-left
// text.

#include "engine/Math/EnumTable.h"

#include <optional>
#include <string_view>
#include <utility>

namespace zorva {

enum class TextDirection { leftToRight, rightToLeft, neutral };

template <>
struct EnumTable<TextDirection> {
    static constexpr std::pair<TextDirection, std::string_view> entries[] = {
        {TextDirection::leftToRight, "leftToRight"},
        {TextDirection::rightToLeft, "rightToLeft"},
        {TextDirection::neutral, "neutral"},
    };
};

namespace TextDirections {

// The strong direction of one Unicode scalar, or none; never neutral.
std::optional<TextDirection> strong(char32_t scalar);
// The direction of the first strong scalar of a UTF-8 text; neutral when
// there is none (an empty text too).
TextDirection base(std::string_view text);
// Whether any scalar lies in a right-to-left block (digits and marks included).
bool containsRTL(std::string_view text);

// The scalars of UTF-8 text, each malformed sequence read as U+FFFD.
template <class F>
void forEachScalar(std::string_view text, F&& f);

// Decodes the scalar at `at`, advancing it; U+FFFD for a malformed sequence
// (one byte consumed).
char32_t nextScalar(std::string_view text, std::size_t& at);

template <class F>
void forEachScalar(std::string_view text, F&& f) {
    std::size_t at = 0;
    while (at < text.size())
        if (!f(nextScalar(text, at))) return;
}

}  // namespace TextDirections
}  // namespace zorva
