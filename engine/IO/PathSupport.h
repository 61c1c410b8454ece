#pragma once
// Paths stored inside drawings and job files. Those files travel between
// Unix-like and Windows desktops, so both path conventions are understood.

#include <string_view>

namespace zorva::PathSupport {

// True for "/x", "\x", "\\server\x", "~/x" and a drive such as "C:" or "é:"
// (any Unicode letter, a letter with combining marks counting as one
// character); false for everything else, the empty path included. Pure
// text: the file system is never consulted.
bool isAbsolute(std::string_view path);

}  // namespace zorva::PathSupport
