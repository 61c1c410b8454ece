#pragma once
// Replacing a file so that a reader, or a crash, sees either the whole old
// content or the whole new content, never a mixture or a truncated file.

#include <filesystem>
#include <string_view>

namespace zorva::AtomicWrite {

// Writes the bytes to a temporary file in the target's folder, flushes them
// to the disk, then renames the temporary file over the target and flushes
// the folder. An existing target keeps its permission bits; a new one gets
// the usual 0666 less the umask. Throws std::system_error naming the path on
// any failure, after removing the temporary file; the target is then as it
// was before.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zorva::AtomicWrite
