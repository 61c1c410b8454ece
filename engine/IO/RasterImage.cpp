// The grey picture decoders: PNG (every colour type, bit depths 1 to 16,
// Adam7), BMP (1, 4, 8, 24 and 32 bits, uncompressed or bit fields) and
// Netpbm P2, P3, P5, P6.
//
// Each reader makes one pass and writes into a raster allocated once at its
// final size. Sizes are checked before anything is allocated: a PNG or Netpbm
// header may announce at most RasterImage::kMaxPixels pixels, a BMP must hold
// every row it announces (row size × height computed without overflow), and
// the PNG inflater stops a little past the bytes the rows need, so a small
// file never claims gigabytes.

#include "engine/IO/RasterImage.h"

#include "engine/IO/Crc32.h"
#include "engine/IO/RawDeflate.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zorva {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t rasterBE32(Bytes b, std::size_t i) {
    return std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
}
std::uint32_t rasterLE32(Bytes b, std::size_t i) {
    return std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8 | std::uint32_t(b[i + 2]) << 16 |
           std::uint32_t(b[i + 3]) << 24;
}
std::uint32_t rasterLE16(Bytes b, std::size_t i) { return std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8; }

void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// The grey level of channels that may exceed 255 (Netpbm samples above the
// maximum value): capping them at a million keeps the integer sum exact,
// since one channel of 2237 already saturates the result.
std::uint8_t lumaWide(std::int64_t r, std::int64_t g, std::int64_t b) {
    auto cap = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -1'000'000, 1'000'000); };
    const std::int64_t sum = 299 * cap(r) + 587 * cap(g) + 114 * cap(b) + 500;
    if (sum < 0) return 0;
    return std::uint8_t(std::min<std::int64_t>(sum / 1000, 255));
}

// Laid over white: (g·a + 255·(255 − a)) / 255.
std::uint8_t overWhite(int g, int a) { return std::uint8_t((g * a + 255 * (255 - a)) / 255); }

// ---- PNG ---------------------------------------------------------------------

struct PNGHeader {
    std::int64_t width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
};

int pngChannels(int colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

}  // namespace

void PNGFile::unfilter(std::uint8_t filter, std::span<std::uint8_t> row, std::span<const std::uint8_t> above,
                 std::size_t unit) {
    const std::size_t n = row.size();
    switch (filter) {
        case 1:
            for (std::size_t i = unit; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - unit]);
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + above[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= unit ? row[i - unit] : 0;
                row[i] = std::uint8_t(row[i] + (left + above[i]) / 2);
            }
            break;
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                const int a = i >= unit ? row[i - unit] : 0, b = above[i], c = i >= unit ? above[i - unit] : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                row[i] = std::uint8_t(row[i] + predictor);
            }
            break;
        default: break;  // None, and every unknown filter type
    }
}

namespace {

struct PNGRows {
    const PNGHeader& header;
    const std::vector<std::array<std::uint8_t, 3>>& palette;
    int channels;
    int full;  // the full-scale sample value
    RasterImage& out;

    int sample(std::span<const std::uint8_t> row, std::int64_t index) const {
        switch (header.depth) {
            case 16: return row[std::size_t(index * 2)];
            case 8: return row[std::size_t(index)];
            default: {
                const std::int64_t bit = index * header.depth;
                const int shift = 8 - header.depth - int(bit % 8);
                return (row[std::size_t(bit / 8)] >> shift) & full;
            }
        }
    }
    int scaled(int s) const { return s * 255 / full; }

    void pixel(std::span<const std::uint8_t> row, std::int64_t k, std::int64_t x, std::int64_t y) const {
        const std::int64_t base = k * channels;
        int g = 0, a = 255;
        switch (header.colourType) {
            case 2:
            case 6:
                g = PNGFile::luma(scaled(sample(row, base)), scaled(sample(row, base + 1)),
                                  scaled(sample(row, base + 2)));
                if (header.colourType == 6) a = scaled(sample(row, base + 3));
                break;
            case 4:
                g = scaled(sample(row, base));
                a = scaled(sample(row, base + 1));
                break;
            case 3: {
                const auto index = std::size_t(sample(row, base));
                if (index < palette.size()) {
                    const auto& c = palette[index];
                    g = PNGFile::luma(c[0], c[1], c[2]);
                }
                break;
            }
            default: g = scaled(sample(row, base)); break;
        }
        out.gray[std::size_t(y * out.width + x)] = overWhite(g, a);
    }

    // One image or interlace pass: `columns` × `rows` pixels placed from
    // (x0, y0) in steps (dx, dy). Returns the next unread byte.
    std::size_t pass(std::span<const std::uint8_t> data, std::size_t at, std::int64_t x0, std::int64_t y0,
                     std::int64_t dx, std::int64_t dy, std::int64_t columns, std::int64_t rows) const {
        const auto rowBytes = std::size_t((columns * channels * header.depth + 7) / 8);
        const std::size_t unit = std::max<std::size_t>(1, std::size_t(channels * header.depth / 8));
        std::vector<std::uint8_t> row(rowBytes), above(rowBytes, 0);
        for (std::int64_t r = 0; r < rows; ++r) {
            if (data.size() - at < rowBytes + 1) throw RasterImage::DecodeError("PNG: truncated image data");
            const std::uint8_t filter = data[at];
            std::copy_n(data.begin() + std::ptrdiff_t(at + 1), rowBytes, row.begin());
            at += rowBytes + 1;
            PNGFile::unfilter(filter, row, above, unit);
            for (std::int64_t k = 0; k < columns; ++k) pixel(row, k, x0 + k * dx, y0 + r * dy);
            std::swap(row, above);
        }
        return at;
    }
};

struct Adam7Pass {
    std::int64_t x0, y0, dx, dy;
};
constexpr Adam7Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::int64_t passCount(std::int64_t size, std::int64_t first, std::int64_t step) {
    return size > first ? (size - first + step - 1) / step : 0;
}

// Bytes the inflated data must hold for every row (filter bytes included).
std::uint64_t pngNeeded(const PNGHeader& h, int channels) {
    auto rowsOf = [&](std::int64_t columns, std::int64_t rows) {
        if (columns == 0 || rows == 0) return std::uint64_t(0);
        return std::uint64_t(rows) * (std::uint64_t(columns * channels * h.depth + 7) / 8 + 1);
    };
    if (h.interlace != 1) return rowsOf(h.width, h.height);
    std::uint64_t total = 0;
    for (const auto& p : kAdam7) total += rowsOf(passCount(h.width, p.x0, p.dx), passCount(h.height, p.y0, p.dy));
    return total;
}

// ---- Netpbm ------------------------------------------------------------------

struct PNMScanner {
    Bytes b;
    std::size_t at = 2;

    static bool blank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

    // Skips blanks and comments; false when a comment runs to the end.
    bool skip() {
        while (at < b.size()) {
            if (blank(b[at])) {
                ++at;
            } else if (b[at] == '#') {
                while (at < b.size() && b[at] != '\n') ++at;
                if (at == b.size()) return false;
            } else {
                break;
            }
        }
        return true;
    }

    // A header number; nothing when it is missing, 0 or too large to hold.
    std::optional<std::int64_t> headerNumber() {
        if (!skip() || at >= b.size() || !digit(b[at])) return std::nullopt;
        std::int64_t v = 0;
        while (at < b.size() && digit(b[at])) {
            if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
            v = v * 10 + (b[at++] - '0');
        }
        if (v == 0) return std::nullopt;
        return v;
    }

    // A text sample: 0 (nothing consumed) when no digits follow; a run of
    // digits too long for 64 bits saturates.
    std::int64_t textSample() {
        skip();
        std::int64_t v = 0;
        while (at < b.size() && digit(b[at])) {
            v = v > (std::numeric_limits<std::int64_t>::max() - 9) / 10 ? std::numeric_limits<std::int64_t>::max()
                                                                       : v * 10 + (b[at] - '0');
            ++at;
        }
        return v;
    }

    std::int64_t rawSample(bool wide) {
        const std::size_t n = wide ? 2 : 1;
        if (b.size() - std::min(at, b.size()) < n) return 0;
        const std::int64_t v = wide ? std::int64_t(b[at]) << 8 | b[at + 1] : b[at];
        at += n;
        return v;
    }
};

}  // namespace

// ---- shared PNG framing -------------------------------------------------------

namespace PNGFile {

std::uint32_t adler32(std::span<const std::uint8_t> data) {
    std::uint32_t a = 1, b = 0;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
    for (std::size_t i = 0; i < data.size();) {
        const std::size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

std::uint8_t luma(int r, int g, int b) { return lumaWide(r, g, b); }

std::vector<std::uint8_t> encode(std::int64_t width, std::int64_t height, std::uint8_t colourType,
                                 std::span<const std::uint8_t> raw, std::optional<std::uint32_t> pixelsPerMetre) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, std::span<const std::uint8_t> data) {
        putBE32(out, std::uint32_t(data.size()));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        putBE32(out, Crc32::of(std::span(out).subspan(start)));
    };
    std::vector<std::uint8_t> ihdr;
    putBE32(ihdr, std::uint32_t(width));
    putBE32(ihdr, std::uint32_t(height));
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    chunk("IHDR", ihdr);
    if (pixelsPerMetre) {
        std::vector<std::uint8_t> phys;
        putBE32(phys, *pixelsPerMetre);
        putBE32(phys, *pixelsPerMetre);
        phys.push_back(1);
        chunk("pHYs", phys);
    }
    std::vector<std::uint8_t> zlib = {0x78, 0x9C};
    const auto deflated = RawDeflate::compress(raw);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    putBE32(zlib, adler32(raw));
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return out;
}

}  // namespace PNGFile

// ---- RasterImage -----------------------------------------------------------------

std::uint32_t RasterImage::crc(std::span<const std::uint8_t> bytes) { return Crc32::of(bytes); }

RasterImage RasterImage::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 9 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return png(bytes);
    if (bytes.size() >= 55 && bytes[0] == 'B' && bytes[1] == 'M') return bmp(bytes);
    if (bytes.size() >= 3 && bytes[0] == 'P' &&
        (bytes[1] == '2' || bytes[1] == '3' || bytes[1] == '5' || bytes[1] == '6'))
        return pnm(bytes);
    throw DecodeError("Unsupported image format (use PNG, BMP, PGM or PPM).");
}

std::vector<std::uint8_t> RasterImage::inflateZlib(std::span<const std::uint8_t> data, std::size_t limit) {
    if (data.size() < 7) throw DecodeError("PNG: empty image data");
    try {
        return RawDeflate::decompress(data.subspan(2, data.size() - 6), limit);
    } catch (const RawDeflate::Corrupt&) {
    }
    try {
        return RawDeflate::decompress(data.subspan(2), limit);  // a stream without its Adler-32 trailer
    } catch (const RawDeflate::Corrupt&) {
        throw DecodeError("PNG: corrupt image data");
    }
}

RasterImage RasterImage::png(std::span<const std::uint8_t> b) {
    if (b.size() < 16) throw DecodeError("PNG: invalid size");
    PNGHeader header;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> idat;
    for (std::size_t at = 8; b.size() - at >= 8;) {
        const std::uint64_t length = rasterBE32(b, at);
        if (length > b.size() - at - 8) break;
        const std::string_view type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
        const auto data = b.subspan(at + 8, std::size_t(length));
        if (type == "IHDR" && data.size() >= 13) {
            header = {rasterBE32(data, 0), rasterBE32(data, 4), data[8], data[9], data[12]};
        } else if (type == "PLTE") {
            palette.clear();
            for (std::size_t i = 0; i + 3 <= data.size(); i += 3) palette.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            break;
        }
        // The CRC (4 bytes) follows the data; when it does not fit, the
        // next chunk's length and type cannot either.
        if (b.size() - at - 8 - length < 4) break;
        at += 12 + std::size_t(length);
    }
    if (header.width < 1 || header.height < 1 || header.width * header.height > kMaxPixels)
        throw DecodeError("PNG: invalid size");
    if (header.depth != 1 && header.depth != 2 && header.depth != 4 && header.depth != 8 && header.depth != 16)
        throw DecodeError("PNG: unsupported bit depth");

    const int channels = pngChannels(header.colourType);
    const std::uint64_t needed = pngNeeded(header, channels);
    // Bytes after the last row are ignored, so inflating may stop a little past them.
    const auto data = inflateZlib(idat, std::size_t(needed) + (std::size_t(1) << 16));
    RasterImage out{header.width, header.height,
                    std::vector<std::uint8_t>(std::size_t(header.width * header.height), 255)};
    const int full = header.depth >= 8 ? 255 : (1 << header.depth) - 1;
    const PNGRows rows{header, palette, channels, full, out};
    if (header.interlace != 1) {
        rows.pass(data, 0, 0, 0, 1, 1, header.width, header.height);
    } else {
        std::size_t at = 0;
        for (const auto& p : kAdam7) {
            const std::int64_t columns = passCount(header.width, p.x0, p.dx), count = passCount(header.height, p.y0, p.dy);
            if (columns > 0 && count > 0) at = rows.pass(data, at, p.x0, p.y0, p.dx, p.dy, columns, count);
        }
    }
    return out;
}

RasterImage RasterImage::bmp(std::span<const std::uint8_t> b) {
    const std::uint64_t pixelOffset = rasterLE32(b, 10), headerSize = rasterLE32(b, 14);
    const std::int64_t width = rasterLE32(b, 18);
    const std::int64_t signedHeight = std::int32_t(rasterLE32(b, 22));
    const int bits = int(rasterLE16(b, 28));
    const std::uint32_t compression = rasterLE32(b, 30), used = rasterLE32(b, 46);
    const bool bitsOk = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
    if (width == 0 || signedHeight == 0 || !bitsOk || (compression != 0 && compression != 3))
        throw DecodeError("BMP: unsupported variant");
    const std::int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;

    // Row size × height can pass 64 bits (2^37 × 2^31): compare by division.
    const std::uint64_t rowSize = (std::uint64_t(width) * std::uint64_t(bits) + 31) / 32 * 4;
    if (pixelOffset > b.size() || rowSize > (b.size() - pixelOffset) / std::uint64_t(height))
        throw DecodeError("BMP: truncated");

    std::vector<std::uint8_t> palette;  // grey level of each entry
    if (bits <= 8) {
        // Indices cannot reach past 2^bits, so further entries are never used.
        const std::uint64_t count = std::min<std::uint64_t>(used == 0 ? 1u << bits : used, 1u << bits);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t at = 14 + headerSize + 4 * i;
            if (at + 3 > b.size()) break;
            palette.push_back(PNGFile::luma(b[at + 2], b[at + 1], b[at]));
        }
    }
    RasterImage out{width, height, std::vector<std::uint8_t>(std::size_t(width * height), 255)};
    for (std::int64_t i = 0; i < height; ++i) {
        const auto row = b.subspan(std::size_t(pixelOffset + std::uint64_t(i) * rowSize), std::size_t(rowSize));
        std::uint8_t* target = out.gray.data() + (signedHeight > 0 ? height - 1 - i : i) * width;
        if (bits >= 24) {
            const std::size_t step = std::size_t(bits / 8);
            for (std::int64_t x = 0; x < width; ++x) {
                const std::size_t p = std::size_t(x) * step;
                target[x] = PNGFile::luma(row[p + 2], row[p + 1], row[p]);
            }
        } else {
            for (std::int64_t x = 0; x < width; ++x) {
                const std::int64_t bit = x * bits;
                const int shift = 8 - bits - int(bit % 8);
                const std::size_t index = (row[std::size_t(bit / 8)] >> shift) & ((1 << bits) - 1);
                target[x] = index < palette.size() ? palette[index] : 0;
            }
        }
    }
    return out;
}

RasterImage RasterImage::pnm(std::span<const std::uint8_t> b) {
    const bool colour = b[1] == '3' || b[1] == '6', raw = b[1] == '5' || b[1] == '6';
    PNMScanner scan{b};
    const auto width = scan.headerNumber();
    const auto height = width ? scan.headerNumber() : std::nullopt;
    const auto maxValue = height ? scan.headerNumber() : std::nullopt;
    if (!maxValue || *width > kMaxPixels || *height > kMaxPixels / *width) throw DecodeError("PNM: bad header");

    RasterImage out{*width, *height, std::vector<std::uint8_t>(std::size_t(*width * *height), 255)};
    if (raw) ++scan.at;  // the one byte after the maximum value
    const bool wide = *maxValue >= 256;
    auto next = [&] { return raw ? scan.rawSample(wide) : scan.textSample(); };
    // v × 255 / max; v may pass 2^55 in a text file, so the product is 128 bits.
    auto scaled = [&](std::int64_t v) { return std::int64_t((__int128(v) * 255) / *maxValue); };
    for (auto& pixel : out.gray) {
        if (colour) {
            const std::int64_t r = scaled(next()), g = scaled(next()), bl = scaled(next());
            pixel = lumaWide(r, g, bl);
        } else {
            pixel = std::uint8_t(std::min<std::int64_t>(scaled(next()), 255));
        }
    }
    return out;
}

std::vector<std::uint8_t> RasterImage::pngData() const {
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height * (width + 1)));
    for (std::int64_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), gray.begin() + std::ptrdiff_t(y * width), gray.begin() + std::ptrdiff_t((y + 1) * width));
    }
    return PNGFile::encode(width, height, 0, raw, std::nullopt);
}

}  // namespace zorva
