#include "engine/IO/ImageHeader.h"

#include <algorithm>
#include <cstring>

namespace zorva::ImageHeader {

namespace {

constexpr std::size_t kExamined = 524288;

// Fields of the examined bytes; a field that reaches past them reads as 0.
struct HeaderBytes {
    std::span<const std::uint8_t> b;

    std::uint32_t at(std::size_t i) const { return i < b.size() ? b[i] : 0; }
    bool inside(std::size_t i, std::size_t n) const { return i <= b.size() && n <= b.size() - i; }
    std::uint32_t le16(std::size_t i) const { return inside(i, 2) ? at(i) | at(i + 1) << 8 : 0; }
    std::uint32_t be16(std::size_t i) const { return inside(i, 2) ? at(i) << 8 | at(i + 1) : 0; }
    std::uint32_t le24(std::size_t i) const { return inside(i, 3) ? at(i) | at(i + 1) << 8 | at(i + 2) << 16 : 0; }
    std::uint32_t le32(std::size_t i) const {
        return inside(i, 4) ? at(i) | at(i + 1) << 8 | at(i + 2) << 16 | at(i + 3) << 24 : 0;
    }
    std::uint32_t be32(std::size_t i) const {
        return inside(i, 4) ? at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3) : 0;
    }
    bool text(std::size_t i, const char* s) const {
        const std::size_t n = std::strlen(s);
        return inside(i, n) && std::memcmp(b.data() + i, s, n) == 0;
    }
};

using Size = std::optional<std::pair<std::int64_t, std::int64_t>>;

Size webpSize(const HeaderBytes& h) {
    if (h.b.size() < 31 || h.at(8) != 'W' || h.at(9) != 'E') return std::nullopt;
    if (h.text(12, "VP8 ")) return std::pair<std::int64_t, std::int64_t>(h.le16(26) & 0x3FFF, h.le16(28) & 0x3FFF);
    if (h.text(12, "VP8L")) {
        const std::uint32_t bits = h.le32(21);
        return std::pair<std::int64_t, std::int64_t>(1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF));
    }
    if (h.text(12, "VP8X")) return std::pair<std::int64_t, std::int64_t>(1 + h.le24(24), 1 + h.le24(27));
    return std::nullopt;
}

Size isoMediaSize(const HeaderBytes& h) {
    for (std::size_t i = 8; i + 16 <= h.b.size(); ++i)
        if (h.text(i, "ispe")) return std::pair<std::int64_t, std::int64_t>(h.be32(i + 8), h.be32(i + 12));
    return std::nullopt;
}

Size tiffSize(const HeaderBytes& h, bool little) {
    auto u16 = [&](std::size_t i) { return little ? h.le16(i) : h.be16(i); };
    auto u32 = [&](std::size_t i) { return little ? h.le32(i) : h.be32(i); };
    const std::size_t ifd = u32(4);
    if (!h.inside(ifd, 2)) return std::nullopt;
    const std::uint32_t count = u16(ifd);
    std::int64_t width = 0, height = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t(n);
        if (!h.inside(entry, 12)) break;
        const std::uint32_t tag = u16(entry);
        const std::uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256) width = value;
        if (tag == 257) height = value;
    }
    if (width > 0 && height > 0) return std::pair(width, height);
    return std::nullopt;
}

Size jpegSize(const HeaderBytes& h) {
    std::size_t i = 2;
    while (h.inside(i, 10)) {
        if (h.at(i) != 0xFF) {
            ++i;
            continue;
        }
        const std::uint32_t marker = h.at(i + 1);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            return std::pair<std::int64_t, std::int64_t>(h.be16(i + 7), h.be16(i + 5));
        }
        i += h.inside(i + 2, 2) ? 2 + h.be16(i + 2) : 2;
    }
    return std::nullopt;
}

}  // namespace

Size size(std::span<const std::uint8_t> bytes) {
    const HeaderBytes h{bytes.first(std::min(bytes.size(), kExamined))};
    if (h.b.size() < 24) return std::nullopt;
    if (h.text(0, "BM")) {
        const auto height = static_cast<std::int32_t>(h.le32(22));
        return std::pair<std::int64_t, std::int64_t>(h.le32(18), height < 0 ? -std::int64_t(height) : height);
    }
    if (h.text(0, "GIF")) return std::pair<std::int64_t, std::int64_t>(h.le16(6), h.le16(8));
    if (h.text(0, "RIFF"))
        if (Size webp = webpSize(h)) return webp;
    if (h.at(0) == 0x89 && h.text(1, "PNG")) return std::pair<std::int64_t, std::int64_t>(h.be32(16), h.be32(20));
    if (h.text(4, "ftyp")) return isoMediaSize(h);
    if (h.text(0, "II") && h.at(2) == 42) return tiffSize(h, true);
    if (h.text(0, "MM") && h.at(3) == 42) return tiffSize(h, false);
    if (h.at(0) == 0xFF && h.at(1) == 0xD8) return jpegSize(h);
    return std::nullopt;
}

}  // namespace zorva::ImageHeader
