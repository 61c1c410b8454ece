#pragma once
// UTF-8 text as code points and back. Invalid sequences read as U+FFFD, and
// a value that is no Unicode scalar writes as U+FFFD, so nothing here fails.

#include <string>
#include <string_view>

namespace zorva::Utf8 {

std::u32string codePoints(std::string_view text);
void append(std::string& out, char32_t c);
std::string fromCodePoints(std::u32string_view text);
// Whether every byte sequence is well-formed UTF-8 (eight ASCII bytes at a
// time: the texts checked are nearly all ASCII).
bool isValid(std::string_view text);

}  // namespace zorva::Utf8
