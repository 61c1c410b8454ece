#pragma once
// ZIP archives held wholly in memory: a list of named byte blocks in, one
// byte block out, and back. Methods stored (0) and deflate (8) only; no ZIP64,
// encryption or multi-disk archives. The writer adds no archive comment; the
// reader steps over one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::ZipArchive {

struct Entry {
    std::string name;  // path inside the archive, UTF-8, "/" between folders
    std::vector<std::uint8_t> data;  // uncompressed

    bool operator==(const Entry&) const = default;
};

class ZipError : public std::runtime_error {
public:
    enum class Kind { unsupported, corrupt, notZip };

    // "Unsupported ZIP feature: " + what
    static ZipError unsupported(const std::string& what);
    // "Corrupt ZIP entry " + what
    static ZipError corrupt(const std::string& what);
    // "The file is not a ZIP package."
    static ZipError notZip();

    Kind kind() const { return kind_; }

private:
    ZipError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind_;
};

// The bytes of an archive holding `entries` in order. With `compress`, an
// entry is deflated when that makes it strictly smaller; otherwise stored.
// With `align` of 2 or more, the data of every stored entry starts at a
// multiple of `align` from the start of the archive (USDZ needs 64).
// Throws ZipError (unsupported) only past the format's limits: 65,535
// entries, names of 65,535 bytes, or 4 GiB of sizes and offsets.
std::vector<std::uint8_t> write(const std::vector<Entry>& entries, bool compress = true, std::size_t align = 0);

// Most bytes read() unpacks from one archive unless told otherwise; an archive
// that would unpack to more is refused rather than exhausting memory (entries
// may share their data, so a small archive can claim far more).
inline constexpr std::size_t kDefaultReadLimit = std::size_t(1) << 30;

// The entries of an archive in central-directory order. Names are returned as
// stored; a caller that writes entries to disk must pass each name through
// safeRelativePath first. Throws ZipError.
std::vector<Entry> read(std::span<const std::uint8_t> archive, std::size_t limit = kDefaultReadLimit);

// CRC-32 as ZIP uses it.
std::uint32_t crc32(std::span<const std::uint8_t> data);

// An entry name as a relative path that stays inside the folder it is
// unpacked into: "/" separated, without "." or empty components; a trailing
// "/" (a folder entry) is kept. Absent for names that are empty, absolute
// ("/x", "C:x"), contain ".." components, backslashes or NUL characters.
std::optional<std::string> safeRelativePath(std::string_view name);

}  // namespace zorva::ZipArchive
