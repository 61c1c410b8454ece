#pragma once
// Grey pictures decoded from PNG, BMP and Netpbm (PGM, PPM) files, and the PNG
// framing every PNG writer of the engine shares.
//
// Every decoded picture is 8-bit grey: colour becomes luma with the weights
// 299, 587 and 114 per mille, and transparency is laid over white. Nothing
// else of the file survives (no resolution, profile or metadata). The raster
// canvas draws linked pictures from it; RGBAImage writes its PNG files through
// `pngFile`.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {

struct RasterImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> gray;  // width × height levels, rows from the top; 0 black, 255 white

    // The one error of the decoders; what() is the message ("PNG: ...",
    // "BMP: ...", "PNM: ..." or the list of accepted formats).
    class DecodeError : public std::runtime_error {
    public:
        explicit DecodeError(const std::string& message) : std::runtime_error(message) {}
        std::string message() const { return what(); }
    };

    // The most pixels any decoder accepts: a few header bytes may not ask
    // for gigabytes.
    static constexpr std::int64_t kMaxPixels = 200'000'000;

    std::uint8_t operator()(std::int64_t x, std::int64_t y) const { return gray[std::size_t(y * width + x)]; }

    // Chooses the reader by the first bytes; throws DecodeError.
    static RasterImage decode(std::span<const std::uint8_t> bytes);
    static RasterImage png(std::span<const std::uint8_t> bytes);
    static RasterImage bmp(std::span<const std::uint8_t> bytes);
    static RasterImage pnm(std::span<const std::uint8_t> bytes);
    // The joined IDAT data of a PNG file inflated, at most `limit` bytes.
    static std::vector<std::uint8_t> inflateZlib(std::span<const std::uint8_t> data, std::size_t limit);

    // The raster as a grey 8-bit PNG file.
    std::vector<std::uint8_t> pngData() const;

    // The CRC-32 of PNG chunks (Crc32::of).
    static std::uint32_t crc(std::span<const std::uint8_t> bytes);

    friend bool operator==(const RasterImage&, const RasterImage&) = default;
};

namespace PNGFile {

// The Adler-32 of a zlib stream's uncompressed data.
std::uint32_t adler32(std::span<const std::uint8_t> data);

// A whole PNG file of 8-bit samples: signature, IHDR, pHYs when
// `pixelsPerMetre` is given, one IDAT holding `raw` (rows with their filter
// bytes) as a zlib stream compressed by RawDeflate, IEND.
std::vector<std::uint8_t> encode(std::int64_t width, std::int64_t height, std::uint8_t colourType,
                                 std::span<const std::uint8_t> raw, std::optional<std::uint32_t> pixelsPerMetre);

// Undoes the filter of one row in place against the row above (zeros before
// the first row); `unit` is the bytes per pixel, at least 1. Unknown filter
// types leave the row as it is.
void unfilter(std::uint8_t filter, std::span<std::uint8_t> row, std::span<const std::uint8_t> above,
              std::size_t unit);

// The grey level of a colour, each channel 0 to 255: (299 r + 587 g + 114 b + 500) / 1000.
std::uint8_t luma(int r, int g, int b);

}  // namespace PNGFile
}  // namespace zorva
