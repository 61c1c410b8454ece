#include "engine/IO/DrawRaster.h"

#include "engine/IO/RasterImage.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

// A white canvas of pixels one drawing unit wide, the drawing's y up from
// the bottom edge.
DrawRaster whiteCanvas(std::int64_t w, std::int64_t h) { return DrawRaster(RGBAImage(w, h, RGBA::white), {0, double(h)}, 1); }

int red(const DrawRaster& r, std::int64_t x, std::int64_t y) { return r.image.pixels[std::size_t(4 * (y * r.image.width + x))]; }

std::vector<Vec2> square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

}  // namespace

TEST(DrawRasterFill, ExactCoverageRulesAndBlending) {
    DrawRaster r = whiteCanvas(4, 4);
    r.fillPixels({square(0.2, 0.2, 2.2, 2.2)}, RGBA::black, true);
    EXPECT_EQ(red(r, 1, 1), 0);
    EXPECT_EQ(red(r, 0, 0), 102);  // coverage 0.6
    EXPECT_EQ(red(r, 3, 3), 255);

    // A loop inside another, same direction: a ring even-odd, whole non-zero.
    const std::vector<std::vector<Vec2>> loops = {square(0, 0, 9, 9), square(3, 3, 6, 6)};
    DrawRaster evenOdd = whiteCanvas(9, 9), nonZero = whiteCanvas(9, 9);
    evenOdd.fillPixels(loops, RGBA::black, true);
    nonZero.fillPixels(loops, RGBA::black, false);
    EXPECT_EQ(red(evenOdd, 4, 4), 255);
    EXPECT_EQ(red(evenOdd, 1, 1), 0);
    EXPECT_EQ(red(nonZero, 4, 4), 0);

    // Half alpha over white; colours outside 0…1 or NaN clamp.
    DrawRaster half = whiteCanvas(2, 2);
    half.fillPixels({square(0, 0, 2, 2)}, RGBA(0.2, 2, std::nan(""), 0.5), true);
    const std::uint8_t* px = half.image.pixels.data();
    EXPECT_EQ(px[0], std::uint8_t(std::floor(255 * 0.5 * 0.2 + 127.5 + 0.5)));
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 128);
    EXPECT_EQ(px[3], 255);

    // Coordinates far outside the image, infinite or NaN, draw what is inside and never fail.
    DrawRaster wild = whiteCanvas(3, 3);
    wild.fillPixels({square(-1e300, -1e300, 1e300, 1e300), {{0, 0}, {INFINITY, 1}, {NAN, 2}, {1, 2}}}, RGBA::black,
                    false);
    wild.fillPixels({square(1e19, 1e19, 2e19, 2e19)}, RGBA::black, true);
    EXPECT_EQ(red(wild, 1, 1), 0);
}

TEST(DrawRasterStroke, WidthsJoinsDotsAndDashes) {
    DrawRaster r = whiteCanvas(10, 10);
    EXPECT_NEAR(r.width(0.25), 2.95, 0.01);
    EXPECT_NEAR(r.width(0.13), 1.54, 0.01);
    EXPECT_EQ(r.width(100), 80);
    EXPECT_EQ(r.width(std::nan("")), 1);
    EXPECT_EQ(DrawRaster::circle({0, 0}, 1).size(), 8u);
    EXPECT_EQ(DrawRaster::circle({0, 0}, 1e300).size(), 48u);
    EXPECT_EQ(DrawRaster::circle({0, 0}, std::nan("")).size(), 8u);

    // Width 0.4 draws a band half a pixel wide: coverage 0.5 in the row it crosses.
    r.strokePixels({{0, 5}, {10, 5}}, false, 0.4, RGBA::black);
    EXPECT_EQ(red(r, 4, 4), 191);
    EXPECT_EQ(red(r, 4, 5), 191);

    // One point: a dot of diameter max(1.5, width); with a dash pattern, nothing.
    DrawRaster dot = whiteCanvas(5, 5), dashedDot = whiteCanvas(5, 5);
    dot.stroke({{2.5, 2.5}}, false, {RGBA::black, 0.01, {}});
    EXPECT_LT(red(dot, 2, 2), 128);
    dashedDot.stroke({{2.5, 2.5}}, false, {RGBA::black, 0.01, {4, -4}});
    EXPECT_EQ(dashedDot.image, RGBAImage(5, 5, RGBA::white));

    // A pattern shorter than 3 pixels draws solid; a longer one leaves its gaps white.
    DrawRaster solid = whiteCanvas(20, 3), gapped = whiteCanvas(20, 3);
    solid.stroke({{0, 1.5}, {20, 1.5}}, false, {RGBA::black, 0.01, {1, -1}});
    gapped.stroke({{0, 1.5}, {20, 1.5}}, false, {RGBA::black, 0.01, {4, -4}});
    EXPECT_LT(red(solid, 5, 1), 128);
    EXPECT_LT(red(gapped, 2, 1), 128);
    EXPECT_EQ(red(gapped, 6, 1), 255);

    const auto pieces = DrawRaster::dashed({{0, 0}, {10, 0}}, false, {2, -1, 0, -1}, 0.5);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0], (std::vector<Vec2>{{0, 0}, {2, 0}}));
    EXPECT_EQ(pieces[1], (std::vector<Vec2>{{3, 0}, {3.5, 0}}));
    EXPECT_EQ(pieces[4], (std::vector<Vec2>{{9, 0}, {10, 0}}));
    EXPECT_EQ(DrawRaster::dashed({{0, 0}, {1, 0}, {1, 1}}, true, {}, 1).size(), 1u);
    // Hostile patterns stop at their caps.
    EXPECT_EQ(DrawRaster::dashed({{0, 0}, {1e9, 0}}, false, {1e-3, -1e-3}, 1).size(), 200'001u);
    EXPECT_TRUE(DrawRaster::dashed({{0, 0}, {1e9, 0}}, false, {-1e-3, -1e-3}, 1).empty());
}

TEST(DrawRasterText, GlyphsFaintLinesStylesAndDecorations) {
    TextGeom text;
    text.position = {2, 5};
    text.height = 10;
    text.content = "HI";
    DrawRaster r = whiteCanvas(40, 20);
    r.text(text, RGBA::black);
    int dark = 0;
    for (std::size_t i = 0; i < r.image.pixels.size(); i += 4) dark += r.image.pixels[i] < 128;
    EXPECT_GT(dark, 20);

    // One unit high at one pixel per unit: a faint line three units long.
    DrawRaster small = whiteCanvas(10, 4);
    TextGeom tiny = text;
    tiny.position = {1, 2};
    tiny.height = 1;
    small.text(tiny, RGBA::black);
    EXPECT_GT(red(small, 2, 1), 150);
    EXPECT_LT(red(small, 2, 1), 255);
    EXPECT_EQ(red(small, 6, 1), 255);

    // Oblique 15 is taken as degrees, 0.26 as radians: both draw slanted, differently.
    DrawRaster slanted15 = whiteCanvas(40, 20), slanted026 = whiteCanvas(40, 20);
    TextGeom styled = text;
    styled.style = "Slant";
    TextStyle style;
    style.name = "SLANT";
    style.oblique = 15;
    slanted15.textStyles = {style};
    style.oblique = 0.26;
    slanted026.textStyles = {style};
    slanted15.text(styled, RGBA::black);
    slanted026.text(styled, RGBA::black);
    EXPECT_NE(slanted15.image, r.image);
    EXPECT_NE(slanted15.image, slanted026.image);

    const auto lines = DrawRaster::decorationLines(text, 1, true, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].first.y, 5 - 2, 1e-9);   // 0.2 h below the baseline
    EXPECT_NEAR(lines[1].first.y, 5 + 4.5, 1e-9);  // 0.45 h above it
    TextGeom centred = text;
    centred.halign = HAlign::center;
    const auto mid = DrawRaster::decorationLines(centred, 1, true, false);
    EXPECT_NEAR(mid[0].first.x + mid[0].second.x, 2 * text.position.x, 1e-9);
}

TEST(DrawRasterPicture, RotatedPlacementReplacesPixels) {
    // A 2 × 1 picture, black then white, placed 4 × 2 units and turned 90°.
    const RasterImage picture{2, 1, {0, 255}};
    const auto file = PT::scratchFile("two.png");
    PT::writeBytes(file, picture.pngData());
    DrawRaster r(RGBAImage(10, 10, RGBA(1, 0, 0, 1)), {0, 10}, 1);
    r.imageBase = file.parent_path();
    r.picture({"two.png", {5, 2}, {4, 2}, std::numbers::pi / 2});
    // The rotated rectangle runs x 3…5, y 2…6: black at the bottom, white above.
    EXPECT_EQ(r.image.pixel(4, 7), RGBA(0, 0, 0, 1));
    EXPECT_EQ(r.image.pixel(4, 5), RGBA(1, 1, 1, 1));
    EXPECT_EQ(r.image.pixel(6, 5), RGBA(1, 0, 0, 1));  // outside keeps its colour
    EXPECT_EQ(r.image.pixel(4, 2), RGBA(1, 0, 0, 1));
    // A missing or undecodable file draws nothing.
    const RGBAImage before = r.image;
    r.picture({"missing.png", {0, 0}, {10, 10}, 0});
    r.picture({file.string(), {0, 0}, {-1, 10}, 0});
    EXPECT_EQ(r.image, before);
}

TEST(DrawRasterDraw, EntriesDrawFillsThenStrokesThenTexts) {
    DrawRaster r = whiteCanvas(6, 6);
    // The stroke comes first in the list but lands over the fill.
    std::vector<DrawItem> items = {DrawItem::stroke({{0, 3}, {6, 3}}, false, {RGBA(1, 0, 0, 1), 0.2, {}}),
                                   DrawItem::fill({square(0, 0, 6, 6)}, RGBA(0, 0, 1, 1))};
    r.draw({DrawEntry(1, items), DrawEntry()});
    EXPECT_EQ(r.image.pixel(3, 2), RGBA(1, 0, 0, 1));
    EXPECT_EQ(r.image.pixel(3, 5), RGBA(0, 0, 1, 1));
}
