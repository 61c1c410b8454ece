// libFuzzer target for the picture readers: any bytes as a grey picture
// (RasterImage::decode: PNG, BMP, PGM, PPM), as a baseline JPEG
// (JPEGDecoder::decode), as an RGBA PNG (RGBAImage::decodePNG), as a picture
// header (ImageHeader::size) and as world-file text. Only each reader's own
// error may escape, every picture holds exactly its pixels, and a grey picture
// survives a round trip through its PNG writer.

#include "engine/IO/ImageHeader.h"
#include "engine/IO/JPEGDecoder.h"
#include "engine/IO/RGBAImage.h"
#include "engine/IO/RasterImage.h"
#include "engine/IO/RawDeflate.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const RasterImage grey = RasterImage::decode(bytes);
        if (grey.gray.size() != std::size_t(grey.width * grey.height)) std::abort();
        if (grey.gray.size() <= 1 << 16 && !(RasterImage::decode(grey.pngData()) == grey)) std::abort();
    } catch (const RasterImage::DecodeError&) {
    }
    try {
        const JPEGImage colour = JPEGDecoder::decode(bytes);
        if (colour.rgb.size() != std::size_t(colour.width * colour.height * 3)) std::abort();
    } catch (const JPEGDecoder::DecodeError&) {
    }
    try {
        const RGBAImage rgba = RGBAImage::decodePNG(bytes);
        if (rgba.pixels.size() != std::size_t(rgba.width * rgba.height * 4)) std::abort();
    } catch (const RGBAImage::Bad&) {
    } catch (const RawDeflate::Corrupt&) {
    }
    ImageHeader::size(bytes);
    WorldFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
