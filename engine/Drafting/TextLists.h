#pragma once
// List markers in front of the paragraphs of a text: bullets, numbers or
// letters (a ... z, aa ...), replacing a marker already there. Paragraphs are
// split at "\P" or at line feeds; the result keeps the separator the text
// used.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorva::TextLists {

enum class Style { bullet, number, letter, upperLetter, off };

// The marker at the start of a paragraph that `apply` replaces: "•", a
// decimal number or a single ASCII letter with ".", then a tab or a space.
inline constexpr std::string_view prefixPattern = "^(•\\t|• |[0-9]+\\.\\t|[0-9]+\\. |[a-zA-Z]\\.\\t|[a-zA-Z]\\. )";

// The paragraph without its marker.
std::string_view strip(std::string_view paragraph);
// The counter in bijective base 26 (1 a, 26 z, 27 aa); counters below 1,
// which have no letters, are written as their number.
std::string letters(std::int64_t counter, bool upper);
// Every non-blank paragraph gets the marker of the next counter, from
// `start`; blank ones keep no marker and do not count. `off` only strips.
std::string apply(std::string_view content, Style style, std::int64_t start);

}  // namespace zorva::TextLists
