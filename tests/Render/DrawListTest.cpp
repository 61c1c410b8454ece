#include "engine/Render/DrawList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

TEST(DrawListTest, EntryBoundsCoverEveryKindOfItem) {
    TextGeom text;
    text.position = {100, 100};
    text.height = 10;
    text.content = "AB";  // 2 × 0.62 × 10 wide
    const std::vector<DrawItem> items{
        DrawItem::stroke({{0, 0}, {10, 5}}, false, {}),
        DrawItem::fill({{{-5, -5}, {0, -5}, {0, 0}}}, RGBA::black),
        DrawItem::text(text, "Helvetica", RGBA::black),
        DrawItem::image({"p.png", {200, 0}, {10, 20}, kPi / 2}),
    };
    const DrawEntry entry(3, items);
    EXPECT_EQ(entry.id, 3);
    EXPECT_EQ(entry.bounds.min, Vec2(-5, -5));
    EXPECT_NEAR(entry.bounds.max.x, 200, 1e-9);
    EXPECT_NEAR(entry.bounds.max.y, 110, 1e-9);
    // An image turned a quarter reaches left of its origin.
    EXPECT_NEAR(DrawItems::bounds(items[3]).min.x, 180, 1e-9);
    EXPECT_TRUE(DrawEntry(std::nullopt, {}).bounds.isEmpty());
    EXPECT_TRUE(DrawEntry(1, {DrawItem::stroke({}, false, {})}).bounds.isEmpty());
}

TEST(DrawListTest, OptionsDefaults) {
    const DrawOptions o = DrawOptions::forLevel(2);
    EXPECT_EQ(o.level, 2);
    EXPECT_TRUE(o.showElements && o.showAnnotations && o.cutHatches);
    EXPECT_FALSE(o.forPaper || o.reflectedCeiling);
    EXPECT_EQ(o.linetypeScale, 1);
    EXPECT_FALSE(o.showCeilings.has_value());
    EXPECT_EQ(DrawOptions::forLevel(std::nullopt), DrawOptions{});
    EXPECT_NE(hashOf(o), hashOf(DrawOptions{}));
}

TEST(DrawListTest, TransformedItems) {
    const Transform2D t = Transform2D::translation({10, 0}) * Transform2D::rotation(kPi / 2, Vec2::zero) *
                          Transform2D::scale(2, 2, Vec2::zero);
    const auto stroke = DrawItems::transformed(DrawItem::stroke({{1, 0}}, false, {RGBA::black, 0.5, {3, -1}}), t);
    EXPECT_NEAR(stroke.asStroke()->points[0].x, 10, 1e-12);
    EXPECT_NEAR(stroke.asStroke()->points[0].y, 2, 1e-12);
    EXPECT_EQ(stroke.asStroke()->style.lineweight, 0.5);  // a paper size
    EXPECT_EQ(stroke.asStroke()->style.dash, (std::vector<double>{6, -2}));

    TextGeom text;
    text.position = {1, 0};
    text.height = 2;
    text.content = "x";
    const auto turned = DrawItems::transformed(DrawItem::text(text, "F", RGBA::black), t).asText()->text;
    EXPECT_NEAR(turned.rotation, kPi / 2, 1e-12);
    EXPECT_NEAR(turned.height, 4, 1e-12);
    // Mirrored text stays readable: its baseline turns round, its anchor swaps sides.
    const auto mirrored =
        DrawItems::transformed(DrawItem::text(text, "F", RGBA::black), Transform2D::scale(-1, 1, Vec2::zero)).asText()->text;
    EXPECT_NEAR(std::cos(mirrored.rotation), 1, 1e-12);
    EXPECT_EQ(mirrored.halign, HAlign::right);
    EXPECT_EQ(mirrored.position, Vec2(-1, 0));
}

TEST(DrawListTest, FiniteAndPaperInk) {
    EXPECT_TRUE(DrawItems::isFinite(DrawItem::stroke({{0, 0}}, false, {})));
    EXPECT_FALSE(DrawItems::isFinite(DrawItem::stroke({{0, std::nan("")}}, false, {})));
    EXPECT_FALSE(DrawItems::isFinite(DrawItem::fill({{{0, 0}, {kInfinity, 0}, {1, 1}}}, RGBA::black)));
    TextGeom t;
    t.height = std::nan("");
    EXPECT_FALSE(DrawItems::isFinite(DrawItem::text(t, "F", RGBA::black)));
    EXPECT_EQ(DrawItems::paperInk(RGBA(1, 1, 1, 0.5)), RGBA(0, 0, 0, 0.5));
    EXPECT_EQ(DrawItems::paperInk(RGBA(0.85, 0.85, 0.85, 1)), RGBA::black);
    EXPECT_EQ(DrawItems::paperInk(RGBA(1, 0, 0, 1)), RGBA(1, 0, 0, 1));
    const RGBA cyan = DrawItems::paperInk(RGBA(0.4, 0.9, 0.9, 0.7));
    EXPECT_NEAR(0.2126 * cyan.r + 0.7152 * cyan.g + 0.0722 * cyan.b, 0.45, 1e-12);
    EXPECT_NEAR(cyan.g / cyan.r, 0.9 / 0.4, 1e-12);
    EXPECT_EQ(cyan.a, 0.7);
}

}  // namespace
}  // namespace zorva
