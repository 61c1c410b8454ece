#include "engine/IO/JPEGDecoder.h"

#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

using JpegBytes = std::vector<std::uint8_t>;

std::string jpegMessage(const JpegBytes& bytes) {
    try {
        JPEGDecoder::decode(bytes);
    } catch (const JPEGDecoder::DecodeError& e) {
        return e.what();
    }
    return "(decoded)";
}

// A marker segment: marker, big-endian length, contents.
void segment(JpegBytes& out, std::uint8_t marker, const JpegBytes& contents) {
    out.insert(out.end(), {0xFF, marker, std::uint8_t((contents.size() + 2) >> 8), std::uint8_t(contents.size() + 2)});
    out.insert(out.end(), contents.begin(), contents.end());
}

}  // namespace

// cjpeg's files decode within a small tolerance of `djpeg -dct float -nosmooth`.
TEST(JPEGDecoder, AgreesWithDjpegFloat) {
    for (const std::string name : {"yuv420", "yuv444", "yuv422", "gray", "restart", "optimized"}) {
        SCOPED_TRACE(name);
        const JPEGImage image = JPEGDecoder::decode(PT::readBytes(PT::fixture(name + ".jpg")));
        const auto expected = PT::readPNMFixture(PT::fixture(name + ".djpeg.ppm"));
        ASSERT_EQ(image.width, expected.width);
        ASSERT_EQ(image.height, expected.height);
        ASSERT_EQ(image.rgb.size(), std::size_t(expected.width * expected.height * 3));
        int worst = 0;
        for (std::size_t i = 0; i < image.rgb.size(); ++i) {
            const int e = expected.channels == 3 ? expected.samples[i] : expected.samples[i / 3];
            worst = std::max(worst, std::abs(int(image.rgb[i]) - e));
        }
        EXPECT_LE(worst, 2);
    }
}

TEST(JPEGDecoder, FramesScansAndDamage) {
    const JpegBytes baseline = PT::readBytes(PT::fixture("yuv420.jpg"));
    const JPEGImage reference = JPEGDecoder::decode(baseline);
    // An extended sequential frame (0xC1) decodes like a baseline one.
    JpegBytes extended = baseline;
    for (std::size_t i = 2; i + 1 < extended.size(); ++i)
        if (extended[i] == 0xFF && extended[i + 1] == 0xC0) {
            extended[i + 1] = 0xC1;
            break;
        }
    EXPECT_EQ(JPEGDecoder::decode(extended), reference);
    // Cut in the middle of the scan: still the whole picture.
    const JpegBytes cut(baseline.begin(), baseline.begin() + std::ptrdiff_t(baseline.size() * 3 / 4));
    const JPEGImage partial = JPEGDecoder::decode(cut);
    EXPECT_EQ(partial.width, reference.width);
    EXPECT_EQ(partial.rgb.size(), reference.rgb.size());

    EXPECT_EQ(JPEGDecoder::extend(0, 1), -1);
    EXPECT_EQ(JPEGDecoder::extend(3, 2), 3);
    EXPECT_EQ(JPEGDecoder::extend(0, 16), -65535);

    JpegBytes scanFirst = {0xFF, 0xD8};
    segment(scanFirst, 0xDA, {1, 1, 0, 0, 63, 0});
    scanFirst.insert(scanFirst.end(), {0, 0, 0, 0});
    JpegBytes huge = {0xFF, 0xD8};
    segment(huge, 0xC0, {8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0});
    segment(huge, 0xDA, {1, 1, 0, 0, 63, 0});
    huge.insert(huge.end(), {0, 0, 0, 0});
    JpegBytes longSegment = {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 0, 0};
    const std::pair<JpegBytes, std::string> cases[] = {
        {{0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x00}, "JPEG without image data"},
        {{0xFF, 0xD8, 0xFF, 0xD9}, "Not a JPEG file"},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0}, "JPEG without image data"},
        {{0x89, 'P', 'N', 'G', 0, 0}, "Not a JPEG file"},
        {PT::readBytes(PT::fixture("progressive.jpg")), "Only baseline JPEG is supported"},
        {scanFirst, "JPEG scan before frame header"},
        {huge, "JPEG frame too large"},
        {longSegment, "Truncated JPEG"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(jpegMessage(bytes), message) << message;
}

TEST(JPEGDecoder, FlatBlocksAndHostileTables) {
    // One 8 × 8 grey block: a DC table whose only code "0" means a bit
    // count of 0, so every difference is 0 and every sample 128.
    JpegBytes flat = {0xFF, 0xD8};
    segment(flat, 0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    segment(flat, 0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    segment(flat, 0xC4, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    segment(flat, 0xDA, {1, 1, 0x00, 0, 63, 0});
    flat.insert(flat.end(), {0x00, 0x00, 0xFF, 0xD9});
    const JPEGImage grey = JPEGDecoder::decode(flat);
    EXPECT_EQ(grey.rgb, std::vector<std::uint8_t>(8 * 8 * 3, 128));
    // A DC table whose symbol asks for 200 bits reads it as 0 bits.
    JpegBytes wide = flat;
    wide[2 + 13 + 4 + 17] = 200;  // the DC table's one symbol
    EXPECT_EQ(JPEGDecoder::decode(wide).rgb, grey.rgb);
}
