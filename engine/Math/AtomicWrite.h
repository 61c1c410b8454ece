#pragma once
// Replacing a file so that a reader, or a crash, sees either the whole old
// content or the whole new content, never a mixture or a truncated file.
//
// The new content goes to a hidden temporary file beside the target,
// ".<name>.tmp-XXXXXX", which is flushed and then renamed over the target.
// A save that is killed leaves its temporary file behind; the next save to
// the same target removes such leftovers. A temporary file is locked (flock)
// by the save writing it, so a save running in another process keeps its own.

#include <filesystem>
#include <string_view>

namespace zorva::AtomicWrite {

// The file a save to `path` replaces: `path` itself or, when it is a symbolic
// link, the file the link names (links followed to the end; a dangling link
// names the file it would create). Throws std::system_error naming the path
// when the links loop, or when that file exists and is read-only (a save
// never replaces what its owner protected).
std::filesystem::path replaceableTarget(const std::filesystem::path& path);

// Writes the bytes to a temporary file in the target's folder, flushes them
// to the disk, then renames the temporary file over the target and flushes
// the folder. The target is replaceableTarget(path). An existing target keeps
// its permission bits; a new one gets the usual 0666 less the umask. Throws
// std::system_error naming the path on any failure ("File too large" under a
// file-size limit, when the program ignores SIGXFSZ), after removing the
// temporary file; the target is then as it was before.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The same route for a copy of the file `source` (read in pieces, never whole
// in memory): `destination` ends up the whole old or the whole copy. The copy
// gets the source's permission bits. Made for the program's own files (the
// backup of a drawing): a link or a read-only file at `destination` is
// replaced as it stands.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace zorva::AtomicWrite
