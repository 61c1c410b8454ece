#pragma once
// UTF-8 text as code points and back, and checks and cuts of UTF-8 text that
// comes from outside. Invalid sequences read as U+FFFD, and a value that is no
// Unicode scalar writes as U+FFFD, so the conversions never fail.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::Utf8 {

std::u32string codePoints(std::string_view text);
void append(std::string& out, char32_t c);
std::string fromCodePoints(std::u32string_view text);
// Whether every byte sequence is well-formed UTF-8 (eight ASCII bytes at a
// time: the texts checked are nearly all ASCII).
bool isValid(std::string_view text);

// The text with every maximal invalid subsequence replaced by U+FFFD, as
// Unicode recommends, so bytes from a file read as valid text.
std::string repaired(std::string_view text);

// The byte offset (from 0) of the first byte that does not begin a valid
// UTF-8 sequence there: overlong forms, surrogates, values above U+10FFFF and
// cut-off sequences count as invalid. Nothing for valid text.
std::optional<std::size_t> firstInvalid(std::string_view text);

// The most characters (code points) a message repeats of a typed or stored
// text: a pasted megabyte is not echoed whole into the log.
inline constexpr std::size_t kEchoLimit = 256;

// The text itself when it has at most `limit` characters; else its first
// `limit` characters followed by "…". A cut never splits a character.
std::string clipped(std::string_view text, std::size_t limit = kEchoLimit);

// The lines of a text, split at LF, CR, VT, FF, NEL, LS and PS, each on its
// own (CR LF gives an empty line in between).
std::vector<std::string_view> lines(std::string_view text);

// Byte offsets of the boundaries of the user-perceived characters (extended
// grapheme clusters), from 0 to text.size() inclusive; every code point (or
// stray byte) is one when ICU's break rules cannot be loaded.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

}  // namespace zorva::Utf8
