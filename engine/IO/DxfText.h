#pragma once
// DXF text values to plain values: the %% codes and \U+ escapes of single-line
// text, escaped surrogate pairs, MText formatting reduced to plain text, the
// standard arrow block names, one application's extended-data groups and the
// "x,y" point texts the reader writes into viewport props.
//
// Every function returns its input untouched, without building anything,
// when the text holds nothing to decode: they run on every text value.

#include "engine/IO/DxfRecords.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Styles.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::DXFReader {

// "\U+D83D\U+DE00" (either letter case of U) becomes the one character
// U+1F600; single escapes and lone surrogates stay.
std::string combineSurrogates(std::string_view text);
// %%c ⌀, %%d °, %%p ±, %%% %, %%nnn a decimal code point; %%u/%%o/%%k
// dropped; \U+XXXX (upper-case U) a code point. Anything else is copied.
std::string decodeSpecial(std::string_view text);
// MText content to plain text with line breaks (\P), formatting codes and
// braces removed, stacks as a/b; then decodeSpecial.
std::string stripMText(std::string_view text);
// MText content through the shared MText decoder, then decodeSpecial.
std::string mtextContent(std::string_view text);
// The arrow of a standard arrow block name ("_DOT", "_ARCHTICK"...); an empty
// name is the closed filled arrow; unknown names give nothing.
std::optional<ArrowKind> arrow(std::string_view blockName);
// The extended-data pairs of an application (name without regard to case):
// the pairs after its 1001 group while their code is 1000 or more and not 1001.
std::vector<DXFPair> xdataGroups(std::span<const DXFPair> pairs, std::string_view app);
// "x,y" with no blanks: the pieces between commas (empty ones dropped) read
// as numbers; exactly two numbers give the point.
std::optional<Vec2> parseVec(std::string_view text);

}  // namespace zorva::DXFReader
