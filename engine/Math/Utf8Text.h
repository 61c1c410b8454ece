#pragma once
// Checks and cuts of UTF-8 text that comes from outside: where a text stops
// being UTF-8, and the short form of a typed word or stored value that a
// message repeats back (a pasted megabyte is not echoed whole into the log).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorva::Utf8Text {

// The byte offset (from 0) of the first byte that does not begin a valid
// UTF-8 sequence there: overlong forms, surrogates, values above U+10FFFF and
// cut-off sequences count as invalid. Nothing for valid text.
std::optional<std::size_t> firstInvalid(std::string_view text);

// The most characters (code points) a message repeats of a typed or stored text.
inline constexpr std::size_t kEchoLimit = 256;

// The text itself when it has at most `limit` characters; else its first
// `limit` characters followed by "…". A cut never splits a character.
std::string clipped(std::string_view text, std::size_t limit = kEchoLimit);

}  // namespace zorva::Utf8Text
