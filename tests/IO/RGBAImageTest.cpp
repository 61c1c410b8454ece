#include "engine/IO/RGBAImage.h"

#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

std::string runAndRead(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

TEST(RGBAImage, ConstructionAndPixels) {
    const RGBAImage tiny(0, -5, RGBA::white);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
    // Channels clamp, halves round up, NaN is 0.
    const RGBAImage image(3, 2, RGBA(1.2, -0.3, 0.5, 1));
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 128, 255}));
    EXPECT_EQ(RGBAImage(1, 1, RGBA(std::nan(""), 0, 0, 1)).pixels[0], 0);
    EXPECT_EQ(image.pixel(-1, 0), RGBA(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(3, 0), RGBA(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(2, 1), RGBA(1, 0, 128 / 255.0, 1));
    EXPECT_TRUE(image.isOpaque());
}

TEST(RGBAImage, PNGColourTypeResolutionAndRoundTrip) {
    RGBAImage image(5, 3, RGBA(0.2, 0.4, 0.6, 1));
    image.dpi = 300;
    auto colourType = [](const std::vector<std::uint8_t>& png) { return png.at(25); };
    EXPECT_EQ(colourType(image.pngData()), 2);
    EXPECT_EQ(colourType(image.pngData(true)), 6);
    // pHYs straight after IHDR: 300 / 0.0254 = 11811.02 pixels per metre.
    const auto png = image.pngData();
    EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "pHYs");
    EXPECT_EQ(png[41] << 24 | png[42] << 16 | png[43] << 8 | png[44], 11811);
    image.dpi = 0;
    const auto plain = image.pngData();
    EXPECT_EQ(std::string(plain.begin() + 37, plain.begin() + 41), "IDAT");

    image.dpi = 72;
    image.pixels[7] = 100;  // one pixel not opaque
    EXPECT_EQ(colourType(image.pngData()), 6);
    RGBAImage back = RGBAImage::decodePNG(image.pngData());
    EXPECT_EQ(back, image);
    back = RGBAImage::decodePNG(image.pngData(false));
    EXPECT_EQ(back.pixels[7], 255);
    EXPECT_EQ(back.dpi, 72);

    EXPECT_THROW(RGBAImage::decodePNG(std::vector<std::uint8_t>(40, 0)), RGBAImage::Bad);
    // 16-bit files are refused; the grey fixtures of the decoders read as grey.
    EXPECT_THROW(RGBAImage::decodePNG(PT::readBytes(PT::fixture("gray16.png"))), RGBAImage::Bad);
    const RGBAImage gray = RGBAImage::decodePNG(PT::readBytes(PT::fixture("gray8.png")));
    EXPECT_EQ(gray.width, 37);
    EXPECT_EQ(gray.pixels[0], gray.pixels[2]);
}

// The files pass pngcheck and read back in PIL with their size, mode and resolution.
TEST(RGBAImage, OutsideReadersAcceptThePNG) {
    if (!PT::toolInstalled("pngcheck")) GTEST_SKIP() << "pngcheck not installed";
    RGBAImage image(40, 25, RGBA(1, 1, 1, 1));
    for (std::int64_t i = 0; i < 40 * 25; ++i) image.pixels[std::size_t(4 * i)] = std::uint8_t(i % 251);
    image.dpi = 150;
    const auto opaque = PT::scratchFile("opaque.png"), clear = PT::scratchFile("clear.png");
    PT::writeBytes(opaque, image.pngData());
    PT::writeBytes(clear, image.pngData(true));
    for (const auto& file : {opaque, clear})
        EXPECT_EQ(std::system(("pngcheck -v " + file.string() + " >/dev/null").c_str()), 0) << file;
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3 PIL not installed";
    const std::string script = "/usr/bin/python3 -c 'import sys; from PIL import Image\n"
                               "for f in sys.argv[1:]:\n"
                               "  i = Image.open(f); print(i.size[0], i.size[1], i.mode, round(i.info[\"dpi\"][0]), i.getpixel((3, 0))[0])' ";
    EXPECT_EQ(runAndRead(script + opaque.string() + " " + clear.string()), "40 25 RGB 150 3\n40 25 RGBA 150 3\n");
}
