#pragma once
// How the DXF writer puts text into a file: values as ASCII with \U+ escapes,
// and plain text escaped for an MText string. The reader's extended data and
// MText formatting use them to write what they read back.

#include <string>
#include <string_view>

namespace zorva::DXFWriter {

// CR and LF become one space each; every character above U+007F becomes
// "\U+XXXX" (upper-case hexadecimal), two of them (the UTF-16 surrogates) for
// a character beyond U+FFFF. Works character by character: the encoding of a
// text is the encodings of its characters joined.
std::string enc(std::string_view text);
// Backslashes doubled, braces preceded by a backslash, a line feed as \P.
std::string mtextEscape(std::string_view text);

}  // namespace zorva::DXFWriter
