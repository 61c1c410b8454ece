#pragma once
// The RGBA picture the raster canvas draws into and the plan image export,
// sheet images and previews hand out, with its PNG writer and a small reader
// for 8-bit PNG files such as the writer makes.
//
// Pixels are not premultiplied: bytes red, green, blue, alpha per pixel, rows
// from the top. Decoded pictures placed in drawings are RasterImage instead.

#include "engine/Model/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zorva {

struct RGBAImage {
    std::int64_t width = 1;
    std::int64_t height = 1;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(4, 0);  // width × height × 4
    double dpi = 72;                                                     // dots per inch

    // The refusal of decodePNG; it carries no message.
    struct Bad {};

    RGBAImage() = default;
    // A width or height below 1 becomes 1; every pixel is the background.
    RGBAImage(std::int64_t width, std::int64_t height, RGBA background);

    // A channel of 0 to 1 as a byte: clamped (NaN as 0), times 255, rounded
    // half away from zero.
    static std::uint8_t byte(double channel);

    // Transparent black outside the image.
    RGBA pixel(std::int64_t x, std::int64_t y) const;
    bool isOpaque() const;

    // The PNG file. `alpha` chooses four channels or three; without it, four
    // only when some pixel is not opaque. A resolution above 0 writes pHYs.
    std::vector<std::uint8_t> pngData(std::optional<bool> alpha = std::nullopt) const;

    // An 8-bit PNG file (colour types 0, 2, 4, 6; a palette image gives the
    // grey of its indices). Throws Bad, or RawDeflate::Corrupt for damaged
    // image data. The resolution stays 72.
    static RGBAImage decodePNG(std::span<const std::uint8_t> bytes);

    friend bool operator==(const RGBAImage&, const RGBAImage&) = default;
};

}  // namespace zorva
