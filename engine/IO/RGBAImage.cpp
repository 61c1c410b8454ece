#include "engine/IO/RGBAImage.h"

#include "engine/IO/RasterImage.h"
#include "engine/IO/RawDeflate.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

std::uint32_t rgbaBE32(std::span<const std::uint8_t> b, std::size_t i) {
    return std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 | std::uint32_t(b[i + 2]) << 8 | b[i + 3];
}


}  // namespace

RGBAImage::RGBAImage(std::int64_t w, std::int64_t h, RGBA background)
    : width(std::max<std::int64_t>(w, 1)), height(std::max<std::int64_t>(h, 1)) {
    const std::uint8_t px[4] = {byte(background.r), byte(background.g), byte(background.b), byte(background.a)};
    pixels.resize(std::size_t(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(px, px + 4, pixels.begin() + std::ptrdiff_t(i));
}

std::uint8_t RGBAImage::byte(double channel) {
    if (!(channel > 0)) return 0;  // NaN too
    if (channel >= 1) return 255;
    return std::uint8_t(std::floor(channel * 255 + 0.5));
}

RGBA RGBAImage::pixel(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::uint8_t* p = pixels.data() + 4 * (x + y * width);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

bool RGBAImage::isOpaque() const {
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

std::vector<std::uint8_t> RGBAImage::pngData(std::optional<bool> alpha) const {
    const bool withAlpha = alpha ? *alpha : !isOpaque();
    const std::size_t channels = withAlpha ? 4 : 3;
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) * channels + 1));
    for (std::int64_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = pixels.data() + 4 * y * width;
        if (withAlpha) {
            raw.insert(raw.end(), row, row + 4 * width);
        } else {
            for (std::int64_t x = 0; x < width; ++x) raw.insert(raw.end(), row + 4 * x, row + 4 * x + 3);
        }
    }
    std::optional<std::uint32_t> perMetre;
    if (dpi > 0 && std::isfinite(dpi)) perMetre = std::uint32_t(std::min(std::floor(dpi / 0.0254 + 0.5), 4294967295.0));
    return PNGFile::encode(width, height, withAlpha ? 6 : 2, raw, perMetre);
}

RGBAImage RGBAImage::decodePNG(std::span<const std::uint8_t> b) {
    if (b.size() <= 33 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') throw Bad{};
    std::int64_t width = 0, height = 0;
    int colourType = 0;
    std::vector<std::uint8_t> idat;
    for (std::size_t at = 8; b.size() - at >= 8;) {
        const std::size_t length = rgbaBE32(b, at);
        if (length > b.size() - at - 8) break;
        const std::string_view type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
        if (type == "IHDR") {
            // Read from the data start whatever length the chunk declares.
            if (b.size() - at - 8 < 10) throw Bad{};
            width = rgbaBE32(b, at + 8);
            height = rgbaBE32(b, at + 12);
            if (b[at + 16] != 8) throw Bad{};
            colourType = b[at + 17];
        } else if (type == "IDAT") {
            idat.insert(idat.end(), b.begin() + std::ptrdiff_t(at + 8), b.begin() + std::ptrdiff_t(at + 8 + length));
        }
        if (b.size() - at - 8 - length < 12) break;  // fewer than 12 bytes after the data
        at += 12 + length;
    }
    if (width < 1 || height < 1 || idat.size() <= 6) throw Bad{};
    const std::size_t bpp = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Both sides are below 2^32, so the sizes fit; the pixel cap keeps memory sane.
    if (width * height > RasterImage::kMaxPixels) throw Bad{};
    const std::size_t rowBytes = std::size_t(width) * bpp;
    const std::size_t needed = std::size_t(height) * (rowBytes + 1);
    const auto data = RawDeflate::decompress(std::span(idat).subspan(2), needed + (std::size_t(1) << 16));
    if (data.size() < needed) throw Bad{};

    RGBAImage out(width, height, RGBA::white);
    std::vector<std::uint8_t> row(rowBytes), above(rowBytes, 0);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* src = data.data() + std::size_t(y) * (rowBytes + 1);
        std::copy_n(src + 1, rowBytes, row.begin());
        PNGFile::unfilter(src[0], row, above, bpp);
        std::uint8_t* px = out.pixels.data() + 4 * y * width;
        for (std::int64_t x = 0; x < width; ++x, px += 4) {
            const std::uint8_t* s = row.data() + std::size_t(x) * bpp;
            if (colourType == 2 || colourType == 6) {
                px[0] = s[0], px[1] = s[1], px[2] = s[2], px[3] = colourType == 6 ? s[3] : 255;
            } else {
                px[0] = px[1] = px[2] = s[0];
                px[3] = colourType == 4 ? s[1] : 255;
            }
        }
        std::swap(row, above);
    }
    return out;
}

}  // namespace zorva
