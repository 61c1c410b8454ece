#pragma once
// Paths stored inside drawings and job files. Those files travel between
// Unix-like and Windows desktops, so both path conventions are understood.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorva::PathSupport {

// True for "/x", "\x", "\\server\x", "~/x" and a drive such as "C:" or "é:"
// (any Unicode letter, a letter with combining marks counting as one
// character); false for everything else, the empty path included. Pure
// text: the file system is never consulted.
bool isAbsolute(std::string_view path);

// The user's home folder: HOME, else the password database; empty when
// neither names one.
std::string homeFolder();
// A leading "~" ("~" alone or "~/...") as the user's home folder; any other
// text (another user's "~name" too) as it stands.
std::string expandHome(std::string_view typed);

// The user's own data folder of the application, where aliases, plugins and
// the signing key live: "<XDG_DATA_HOME>/Velquara Zorva Tool" when that
// variable holds an absolute path, else "~/.local/share/Velquara Zorva Tool"
// (home from HOME, else the password database). None without an absolute
// home: never a shared temporary folder. Nothing is created.
std::optional<std::filesystem::path> applicationDataFolder();

// The user's own cache folder of the application, for files that can be made
// again (unpacked packages): "<XDG_CACHE_HOME>/Velquara Zorva Tool" when that
// variable holds an absolute path, else "~/.cache/Velquara Zorva Tool". None
// without an absolute home. Nothing is created.
std::optional<std::filesystem::path> applicationCacheFolder();

}  // namespace zorva::PathSupport
