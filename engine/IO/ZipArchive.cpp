// ZIP reading and writing (PKWARE APPNOTE, without ZIP64).
//
// The writer lays out local header + name + data per entry, then the central
// directory, then the end record. The reader trusts the central directory
// alone: it finds the end record by scanning backwards over a possible
// comment, walks the directory, and takes each entry's sizes and method from
// there, so archives written with data descriptors (sizes after the data)
// read correctly. Local headers contribute only the lengths that locate the
// data.

#include "engine/IO/ZipArchive.h"

#include "engine/IO/Crc32.h"
#include "engine/IO/RawDeflate.h"
#include "engine/Math/Utf8.h"

#include <cstring>
#include <limits>

namespace zorva::ZipArchive {

ZipError ZipError::unsupported(const std::string& what) { return {Kind::unsupported, "Unsupported ZIP feature: " + what}; }
ZipError ZipError::corrupt(const std::string& what) { return {Kind::corrupt, "Corrupt ZIP entry " + what}; }
ZipError ZipError::notZip() { return {Kind::notZip, "The file is not a ZIP package."}; }

std::uint32_t crc32(std::span<const std::uint8_t> data) { return Crc32::of(data); }

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;
constexpr std::uint16_t kVersion = 20;
// "Version made by": 2.0 on a Unix host. Info-ZIP's unzip reads names of
// archives made on an MS-DOS host (0) as code page 437 even when the UTF-8
// flag is set, and so extracts "café.txt" under a garbled name; with the Unix
// host it honours the flag. The Unix host also makes the external attributes
// Unix modes, so entries carry ordinary ones.
constexpr std::uint16_t kMadeBy = 3 << 8 | kVersion;
constexpr std::uint32_t kFileMode = 0100644u << 16;
constexpr std::uint32_t kFolderMode = 040755u << 16 | 0x10;  // 0x10: the MS-DOS folder bit
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::uint16_t kDate = 0x5821;  // 1 January 2024; time 00:00:00
constexpr std::uint16_t kAlignmentId = 0x1986;

// ---- writing ----------------------------------------------------------------------------

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void append(std::vector<std::uint8_t>& b, std::span<const std::uint8_t> bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }

std::uint32_t checked32(std::size_t v) {
    if (v > std::numeric_limits<std::uint32_t>::max()) throw ZipError::unsupported("sizes or offsets of 4 GiB or more (ZIP64)");
    return std::uint32_t(v);
}

// Extra-field bytes that move the data of a stored entry whose local header
// starts at `offset` to a multiple of `align`. The field itself takes four
// bytes, so pads of 1 to 3 grow by a whole `align`.
std::size_t alignmentPad(std::size_t offset, std::size_t nameLength, std::size_t align) {
    if (align < 2) return 0;
    std::size_t r = (offset + kLocalSize + nameLength) % align;
    std::size_t pad = (align - r) % align;
    if (pad >= 1 && pad <= 3) pad += align;
    return pad >= 4 ? pad : 0;
}

// ---- reading ----------------------------------------------------------------------------

// Little-endian fields; bytes past the end of the data read as 0.
struct Reader {
    std::span<const std::uint8_t> b;

    std::uint32_t u8(std::size_t at) const { return at < b.size() ? b[at] : 0; }
    std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

std::size_t findEndRecord(const Reader& r) {
    const std::size_t n = r.b.size();
    const std::size_t stop = n > 65557 ? n - 65557 : 0;  // 22-byte record + 65,535-byte comment
    for (std::size_t at = n - kEndSize;; --at) {
        if (r.u32(at) == kEndSignature) return at;
        if (at == stop) break;
    }
    throw ZipError::notZip();
}

}  // namespace

std::vector<std::uint8_t> write(const std::vector<Entry>& entries, bool compress, std::size_t align) {
    if (entries.size() > 0xFFFF) throw ZipError::unsupported("more than 65,535 entries (ZIP64)");
    std::vector<std::uint8_t> out, central;
    for (const Entry& e : entries) {
        if (e.name.size() > 0xFFFF) throw ZipError::unsupported("entry names longer than 65,535 bytes");
        const std::uint32_t crc = crc32(e.data);
        std::vector<std::uint8_t> packed;
        bool deflated = false;
        if (compress && !e.data.empty()) {
            packed = RawDeflate::compress(e.data);
            deflated = packed.size() < e.data.size();
        }
        std::span<const std::uint8_t> stored = deflated ? std::span<const std::uint8_t>(packed) : e.data;
        const std::uint16_t method = deflated ? 8 : 0;
        const std::size_t offset = out.size();
        const std::size_t pad = deflated ? 0 : alignmentPad(offset, e.name.size(), align);
        const auto name = std::span(reinterpret_cast<const std::uint8_t*>(e.name.data()), e.name.size());

        put32(out, kLocalSignature);
        put16(out, kVersion);
        put16(out, kUtf8Flag);
        put16(out, method);
        put16(out, 0);
        put16(out, kDate);
        put32(out, crc);
        put32(out, checked32(stored.size()));
        put32(out, checked32(e.data.size()));
        put16(out, std::uint32_t(name.size()));
        put16(out, std::uint32_t(pad));
        append(out, name);
        if (pad) {
            put16(out, kAlignmentId);
            put16(out, std::uint32_t(pad - 4));
            out.insert(out.end(), pad - 4, 0);
        }
        append(out, stored);

        put32(central, kCentralSignature);
        put16(central, kMadeBy);
        put16(central, kVersion);
        put16(central, kUtf8Flag);
        put16(central, method);
        put16(central, 0);
        put16(central, kDate);
        put32(central, crc);
        put32(central, std::uint32_t(stored.size()));
        put32(central, std::uint32_t(e.data.size()));
        put16(central, std::uint32_t(name.size()));
        put16(central, 0);  // extra field: the alignment lives in the local header only
        put16(central, 0);  // comment
        put16(central, 0);  // disk number start
        put16(central, 0);  // internal attributes
        put32(central, !e.name.empty() && e.name.back() == '/' ? kFolderMode : kFileMode);
        put32(central, checked32(offset));
        append(central, name);
    }
    const std::uint32_t centralOffset = checked32(out.size());
    append(out, central);
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::uint32_t(entries.size()));
    put16(out, std::uint32_t(entries.size()));
    put32(out, checked32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

std::vector<Entry> read(std::span<const std::uint8_t> archive, std::size_t limit) {
    if (archive.size() < kEndSize) throw ZipError::notZip();
    const Reader r{archive};
    const std::size_t n = archive.size();
    const std::size_t end = findEndRecord(r);
    const std::size_t count = r.u16(end + 10);
    std::size_t p = r.u32(end + 16);
    std::size_t budget = limit;  // bytes still allowed out, over all entries

    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (r.u32(p) != kCentralSignature) throw ZipError::corrupt("central directory");
        const std::uint32_t method = r.u16(p + 10);
        const std::size_t compressedSize = r.u32(p + 20);
        const std::size_t size = r.u32(p + 24);
        const std::size_t nameLength = r.u16(p + 28);
        const std::size_t extraLength = r.u16(p + 30);
        const std::size_t commentLength = r.u16(p + 32);
        const std::size_t localOffset = r.u32(p + 42);
        if (p + kCentralSize + nameLength > n) throw ZipError::corrupt("name");
        Entry entry;
        const auto nameBytes = archive.subspan(p + kCentralSize, nameLength);
        entry.name = Utf8::repaired({reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()});
        p += kCentralSize + nameLength + extraLength + commentLength;

        if (r.u32(localOffset) != kLocalSignature) throw ZipError::corrupt(entry.name);
        const std::size_t start = localOffset + kLocalSize + r.u16(localOffset + 26) + r.u16(localOffset + 28);
        if (start > n || compressedSize > n - start) throw ZipError::corrupt(entry.name);
        const auto stored = archive.subspan(start, compressedSize);

        if (method == 8) {
            if (size > budget) throw ZipError::unsupported("archives that unpack to more than " + std::to_string(limit) + " bytes");
            try {
                // A stream that inflates past a known size is corrupt either way;
                // stopping at the size keeps a bomb from running on.
                entry.data = RawDeflate::decompress(stored, size > 0 ? size + 1 : budget);
            } catch (const RawDeflate::Corrupt&) {
                throw ZipError::corrupt(entry.name);
            }
            if (size > 0 && entry.data.size() != size) throw ZipError::corrupt(entry.name);
        } else if (method == 0) {
            if (stored.size() > budget) throw ZipError::unsupported("archives that unpack to more than " + std::to_string(limit) + " bytes");
            entry.data.assign(stored.begin(), stored.end());
        } else {
            throw ZipError::unsupported("compression method " + std::to_string(method));
        }
        budget -= entry.data.size();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> safeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive, "C:x"
    std::string out;
    std::size_t at = 0;
    while (at <= name.size()) {
        std::size_t slash = name.find('/', at);
        if (slash == std::string_view::npos) slash = name.size();
        std::string_view part = name.substr(at, slash - at);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        at = slash + 1;
    }
    if (out.empty()) return std::nullopt;
    if (name.back() == '/') out += '/';
    return out;
}

}  // namespace zorva::ZipArchive
