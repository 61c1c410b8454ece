#include "engine/IO/RasterImage.h"

#include "engine/IO/JPEGDecoder.h"
#include "engine/IO/RawDeflate.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string decodeMessage(const Bytes& bytes) {
    try {
        RasterImage::decode(bytes);
    } catch (const RasterImage::DecodeError& e) {
        return e.message();
    }
    return "(decoded)";
}

// A PNG from its parts: IHDR fields, raw rows (filter bytes included) and
// chunks in between, through the shared writer where it can serve.
Bytes handPNG(std::int64_t width, std::int64_t height, std::uint8_t depth, std::uint8_t colourType,
              const Bytes& raw, std::uint8_t interlace = 0, const std::vector<std::pair<std::string, Bytes>>& extra = {},
              bool trailer = true, const Bytes* zlibData = nullptr) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto be32 = [&](Bytes& b, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
    };
    auto chunk = [&](const std::string& type, const Bytes& data) {
        be32(out, std::uint32_t(data.size()));
        Bytes body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, RasterImage::crc(body));
    };
    Bytes ihdr;
    be32(ihdr, std::uint32_t(width));
    be32(ihdr, std::uint32_t(height));
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, interlace});
    chunk("IHDR", ihdr);
    for (const auto& [type, data] : extra) chunk(type, data);
    Bytes zlib = {0x78, 0x9C};
    const Bytes deflated = RawDeflate::compress(raw);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    if (trailer) be32(zlib, PNGFile::adler32(raw));
    if (zlibData) zlib = *zlibData;
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return out;
}

}  // namespace

// Every fixture made by ImageMagick, netpbm (scripts in tests/IO/picture_fixtures.sh)
// decodes to the grey levels worked out from ImageMagick's own reading.
TEST(RasterImageDecode, AgreesWithImageMagickAndNetpbmFixtures) {
    const char* names[] = {
        "gray1.png",      "gray2.png",          "gray4.png",    "gray8.png",        "gray16.png",
        "rgb8.png",       "rgb16.png",          "rgba8.png",    "rgba16.png",       "graya8.png",
        "palette4.png",   "palette8.png",       "interlaced.png", "interlaced-gray2.png",
        "rgb24.bmp",      "rgb32.bmp",          "palette8.bmp", "palette4.bmp",     "mono1.bmp",
        "topdown24.bmp",  "gray-raw.pgm",       "gray-plain.pgm", "gray1000.pgm",   "colour-raw.ppm",
        "colour-plain.ppm",
    };
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        const std::string stem = name.substr(0, name.rfind('.')) + "-" + name.substr(name.rfind('.') + 1);
        const auto expected = PT::readPNMFixture(PT::fixture(stem + ".expected.pgm"));
        const RasterImage image = RasterImage::decode(PT::readBytes(PT::fixture(name)));
        ASSERT_EQ(image.width, expected.width);
        ASSERT_EQ(image.height, expected.height);
        EXPECT_EQ(image.gray, expected.samples);
    }
}

TEST(RasterImageDecode, PNGSamplesAndFilters) {
    // Grey levels as they are; an RGBA pixel laid half-transparent over white.
    EXPECT_EQ(RasterImage::decode(handPNG(2, 2, 8, 0, {0, 0, 85, 0, 170, 255})).gray, (Bytes{0, 85, 170, 255}));
    EXPECT_EQ(RasterImage::decode(handPNG(1, 1, 8, 6, {0, 255, 0, 0, 128})).gray, Bytes{165});
    // 16 bits keep the high byte; 1 and 2 bits scale to full range.
    EXPECT_EQ(RasterImage::decode(handPNG(1, 1, 16, 0, {0, 0x12, 0xFF})).gray, Bytes{0x12});
    EXPECT_EQ(RasterImage::decode(handPNG(2, 1, 1, 0, {0, 0b0100'0000})).gray, (Bytes{0, 255}));
    EXPECT_EQ(RasterImage::decode(handPNG(1, 1, 2, 0, {0, 0b1000'0000})).gray, Bytes{170});
    // Filter type 7 leaves the row as it is; Sub, Up, Average and Paeth add.
    EXPECT_EQ(RasterImage::decode(handPNG(2, 1, 8, 0, {7, 10, 20})).gray, (Bytes{10, 20}));
    EXPECT_EQ(RasterImage::decode(handPNG(2, 2, 8, 0, {1, 10, 20, 2, 1, 1})).gray, (Bytes{10, 30, 11, 31}));
    EXPECT_EQ(RasterImage::decode(handPNG(2, 2, 8, 0, {0, 10, 20, 3, 1, 1})).gray, (Bytes{10, 20, 6, 14}));
    EXPECT_EQ(RasterImage::decode(handPNG(2, 2, 8, 0, {0, 10, 20, 4, 1, 1})).gray, (Bytes{10, 20, 11, 21}));
    // A palette index past PLTE is black; tRNS changes nothing.
    const Bytes plte = {255, 255, 255};
    EXPECT_EQ(RasterImage::decode(handPNG(2, 1, 8, 3, {0, 0, 1}, 0, {{"PLTE", plte}, {"tRNS", {0}}})).gray,
              (Bytes{255, 0}));
    // A 1 × 1 interlaced picture uses the first pass only; a missing Adler-32
    // trailer is read by the second attempt.
    EXPECT_EQ(RasterImage::decode(handPNG(1, 1, 8, 0, {0, 99}, 1)).gray, Bytes{99});
    EXPECT_EQ(RasterImage::decode(handPNG(2, 1, 8, 0, {0, 1, 2}, 0, {}, false)).gray, (Bytes{1, 2}));
}

TEST(RasterImageDecode, DamagedPNGFilesGiveTheirMessages) {
    const Bytes good = handPNG(4, 4, 8, 0, Bytes(20, 0));
    // A chunk whose length runs past the end: the chunks before it count.
    Bytes cutInIdat = good;
    cutInIdat.resize(good.size() - 14);  // IEND and part of IDAT's CRC gone
    EXPECT_EQ(RasterImage::decode(cutInIdat).width, 4);
    Bytes noData(good.begin(), good.begin() + 33);
    noData.insert(noData.end(), {0, 0, 0x40, 0, 'I', 'D', 'A', 'T', 1, 2});
    EXPECT_EQ(decodeMessage(noData), "PNG: empty image data");
    const Bytes badBlockType = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    const Bytes corrupt = handPNG(4, 4, 8, 0, {}, 0, {}, true, &badBlockType);
    const std::pair<Bytes, std::string> cases[] = {
        {Bytes{0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5}, "PNG: invalid size"},
        {handPNG(0, 4, 8, 0, Bytes(20, 0)), "PNG: invalid size"},
        {handPNG(20'000, 20'000, 8, 0, Bytes(20, 0)), "PNG: invalid size"},
        {handPNG(4, 4, 8, 0, Bytes(10, 0)), "PNG: truncated image data"},
        {handPNG(4, 4, 3, 0, Bytes(20, 0)), "PNG: unsupported bit depth"},
        {corrupt, "PNG: corrupt image data"},
        {Bytes{'P', '1', '\n', '1', ' ', '1', '\n', '0'}, "Unsupported image format (use PNG, BMP, PGM or PPM)."},
        {Bytes{'P', '4', '\n'}, "Unsupported image format (use PNG, BMP, PGM or PPM)."},
        {Bytes(54, 'B'), "Unsupported image format (use PNG, BMP, PGM or PPM)."},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(decodeMessage(bytes), message) << message;
}

namespace {

Bytes handBMP(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
              std::size_t pixelBytes, std::uint32_t used = 0) {
    Bytes b(54 + pixelBytes, 0);
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    le32(10, 54);
    le32(14, 40);
    le32(18, std::uint32_t(width));
    le32(22, std::uint32_t(height));
    b[28] = std::uint8_t(bits);
    le32(30, compression);
    le32(46, used);
    return b;
}

}  // namespace

TEST(RasterImageDecode, BMPAndNetpbmEdges) {
    // 3 × 2 at 24 bits: rows padded to 12 bytes, the first file row at the bottom.
    Bytes bottomUp = handBMP(3, 2, 24, 0, 24);
    for (int i = 0; i < 9; ++i) bottomUp[54 + i] = 255;
    EXPECT_EQ(RasterImage::decode(bottomUp).gray, (Bytes{0, 0, 0, 255, 255, 255}));
    Bytes topDown = bottomUp;
    topDown[25] = topDown[24] = topDown[23] = 0xFF, topDown[22] = 0xFE;  // height −2
    EXPECT_EQ(RasterImage::decode(topDown).gray, (Bytes{255, 255, 255, 0, 0, 0}));
    const std::pair<Bytes, std::string> cases[] = {
        {handBMP(3, 2, 16, 0, 24), "BMP: unsupported variant"},
        {handBMP(3, 2, 8, 1, 24), "BMP: unsupported variant"},
        {handBMP(0, 2, 24, 0, 24), "BMP: unsupported variant"},
        {handBMP(3, 3, 24, 0, 24), "BMP: truncated"},
        // Row size × height past 64 bits must not wrap into a small number.
        {handBMP(-1, std::numeric_limits<std::int32_t>::min(), 32, 0, 24), "BMP: truncated"},
        {handBMP(-1, 2, 8, 0, 24, 0xFFFFFFFF), "BMP: truncated"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(decodeMessage(bytes), message) << message;

    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    EXPECT_EQ(RasterImage::decode(text("P2\n# made by hand\n2 1\n15\n0 15\n")).gray, (Bytes{0, 255}));
    EXPECT_EQ(RasterImage::decode(text("P5 2 1 1000\n\x03\xE8\x01\xF4")).gray, (Bytes{255, 127}));
    // Samples that stop early: text gives black, raw gives 0 per missing byte.
    EXPECT_EQ(RasterImage::decode(text("P3 2 1 255 255 255 255 x 9 9")).gray, (Bytes{255, 0}));
    EXPECT_EQ(RasterImage::decode(text("P6 2 1 255 \xFF\xFF\xFF\xFF")).gray, (Bytes{255, 76}));
    const std::string badHeaders[] = {"P2 2 1", "P5 0 1 255 x", "P5 x 1 255", "P2 #only a comment",
                                      "P5 99999999999999999999 1 255 ", "P5 20000 20000 255 ",
                                      "P5 4294967296 4294967296 255 "};
    for (const auto& header : badHeaders) EXPECT_EQ(decodeMessage(text(header)), "PNM: bad header") << header;
}

TEST(RasterImageWrite, GreyPNGReadsBackAndPassesPngcheck) {
    EXPECT_EQ(RasterImage::crc(std::vector<std::uint8_t>{'I', 'E', 'N', 'D'}), 0xAE426082u);
    const RasterImage one{1, 1, {200}};
    EXPECT_EQ(RasterImage::decode(one.pngData()), one);
    RasterImage ramp{31, 7, {}};
    for (int i = 0; i < 31 * 7; ++i) ramp.gray.push_back(std::uint8_t(i * 37));
    const auto png = ramp.pngData();
    EXPECT_EQ(RasterImage::decode(png), ramp);
    if (!PT::toolInstalled("pngcheck")) GTEST_SKIP() << "pngcheck not installed";
    const auto file = PT::scratchFile("ramp.png");
    PT::writeBytes(file, png);
    EXPECT_EQ(std::system(("pngcheck -q " + file.string() + " >/dev/null").c_str()), 0);
}

// Cut and damaged copies of every fixture fail with the decoders' own errors
// or decode to whole pictures; nothing else escapes (a seed run of the fuzz
// target's checks).
TEST(RasterImageDecode, DamagedFixturesFailCleanly) {
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PT::fixture(""))) {
        const Bytes original = PT::readBytes(entry.path());
        std::vector<Bytes> variants;
        for (std::size_t cut : {original.size() / 2, original.size() - 1, std::size_t(60), std::size_t(20)})
            if (cut < original.size()) variants.emplace_back(original.begin(), original.begin() + std::ptrdiff_t(cut));
        for (std::size_t step = 1; step < 12; ++step) {
            Bytes flipped = original;
            for (std::size_t i = step * 3; i < flipped.size(); i += step * 37) flipped[i] ^= std::uint8_t(0x5A + step);
            variants.push_back(std::move(flipped));
        }
        for (const Bytes& bytes : variants) {
            try {
                const RasterImage image = RasterImage::decode(bytes);
                ASSERT_EQ(image.gray.size(), std::size_t(image.width * image.height)) << entry.path();
                ++decoded;
            } catch (const RasterImage::DecodeError&) {
            }
            try {
                const JPEGImage image = JPEGDecoder::decode(bytes);
                ASSERT_EQ(image.rgb.size(), std::size_t(image.width * image.height * 3)) << entry.path();
                ++decoded;
            } catch (const JPEGDecoder::DecodeError&) {
            }
        }
    }
    EXPECT_GT(decoded, 0);
}
