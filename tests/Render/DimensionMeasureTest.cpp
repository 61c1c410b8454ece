#include "engine/Render/DimensionMeasure.h"

#include "engine/Model/Styles.h"
#include "engine/Render/StrokeFont.h"

#include "Render/RenderTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zorva {
namespace {

using RenderTesting::dim;

DimStyle style(std::int64_t decimals = 2, std::string prefix = "", std::string suffix = "", double linearScale = 1) {
    DimStyle s;
    s.name = "Standard";
    s.decimals = decimals;
    s.prefix = std::move(prefix);
    s.suffix = std::move(suffix);
    s.linearScale = linearScale;
    return s;
}

TEST(DimensionMeasureTest, EveryKindMeasuresItsDefinitionPoints) {
    struct Case {
        const char* name;
        DimensionGeom d;
        double expected;
    };
    const Case cases[] = {
        // The location between the x values picks the horizontal line.
        {"linear horizontal", dim(DimKind::linear, {{0, 0}, {30, 40}, {15, 60}}), 30},
        {"linear vertical", dim(DimKind::linear, {{0, 0}, {30, 40}, {60, 20}}), 40},
        {"linear rotation wins over location", dim(DimKind::linear, {{0, 0}, {30, 40}, {15, 60}}, rad(90)), 40},
        {"aligned", dim(DimKind::aligned, {{0, 0}, {30, 40}}), 50},
        {"radius", dim(DimKind::radius, {{1, 1}, {4, 5}}), 5},
        {"diameter", dim(DimKind::diameter, {{1, 1}, {4, 5}}), 10},
        {"angular takes the smaller sector", dim(DimKind::angular, {{0, 0}, {10, 0}, {0, -10}}), kPi / 2},
        {"angular location in the reflex sector",
         dim(DimKind::angular, {{0, 0}, {10, 0}, {0, -10}, {-5, 5}}), 3 * kPi / 2},
        {"angular coincident rays", dim(DimKind::angular, {{0, 0}, {10, 0}, {20, 0}}), 0},
        {"angular with two points", dim(DimKind::angular, {{0, 0}, {10, 0}}), 0},
        {"ordinate horizontal leader keeps the sign of y", dim(DimKind::ordinate, {{5, -7}, {25, -6}}), -7},
        {"ordinate vertical leader from an origin", dim(DimKind::ordinate, {{5, -7}, {6, 20}, {2, 0}}), 3},
        {"arc length beyond half a turn", dim(DimKind::arcLength, {{0, 0}, {10, 0}, {0, -10}}), 10 * 3 * kPi / 2},
        {"arc length with two points", dim(DimKind::arcLength, {{0, 0}, {10, 0}}), 0},
        {"one point", dim(DimKind::aligned, {{3, 3}}), 0},
        {"no points", dim(DimKind::radius, {}), 0},
        // Points after the definition points carry breaks; they are not measured.
        {"break pairs ignored", dim(DimKind::aligned, {{0, 0}, {10, 0}, {5, 5}, {100, 100}, {101, 100}}), 10},
    };
    for (const auto& c : cases) EXPECT_NEAR(DimensionRenderer::measurement(c.d), c.expected, 1e-9) << c.name;
}

TEST(DimensionMeasureTest, LinearDirectionFollowsTheLocation) {
    struct Case {
        std::vector<Vec2> points;
        Vec2 expected;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 10}, {5, 20}}, {1, 0}},  // inside in x only
        {{{0, 0}, {10, 10}, {20, 5}}, {0, 1}},  // inside in y only
        {{{0, 0}, {10, 10}, {5, 5}}, {1, 0}},   // inside in both: the longer extent, a tie horizontal
        {{{0, 0}, {4, 10}, {20, 20}}, {0, 1}},  // inside in neither: the longer extent
        {{{0, 0}, {10, 4}}, {1, 0}},            // no location: the midpoint, inside both
        {{{0, 0}}, {1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DimensionRenderer::linearDirection(dim(DimKind::linear, c.points)), c.expected);
    const Vec2 rotated = DimensionRenderer::linearDirection(dim(DimKind::linear, {}, rad(30)));
    EXPECT_NEAR(rotated.x, std::cos(rad(30)), 1e-12);
    EXPECT_NEAR(rotated.y, 0.5, 1e-12);
}

TEST(DimensionMeasureTest, AngularSectorRunsCounterClockwise) {
    auto sector = DimensionRenderer::angularSector(dim(DimKind::angular, {{0, 0}, {10, 0}, {0, -10}}));
    ASSERT_TRUE(sector);
    EXPECT_NEAR(sector->start, -kPi / 2, 1e-12);  // from the second ray round to the first
    EXPECT_NEAR(sector->sweep, kPi / 2, 1e-12);
    sector = DimensionRenderer::angularSector(dim(DimKind::angular, {{0, 0}, {10, 0}, {0, -10}, {-5, 5}}));
    ASSERT_TRUE(sector);
    EXPECT_NEAR(sector->start, 0, 1e-12);
    EXPECT_NEAR(sector->sweep, 3 * kPi / 2, 1e-12);
    EXPECT_FALSE(DimensionRenderer::angularSector(dim(DimKind::angular, {{0, 0}, {1, 0}})));
}

TEST(DimensionMeasureTest, NumbersAreCFixedPointWithoutANegativeZero) {
    struct Case {
        double value;
        std::int64_t decimals;
        const char* expected;
    };
    const Case cases[] = {
        {12.5, 2, "12.50"},
        {-0.0001, 2, "0.00"},
        {-1.5, 1, "-1.5"},
        {1.234, -3, "1"},
        {1.5, 12, "1.50000000"},
        {1234567.891, 1, "1234567.9"},  // no grouping
        {2.5, 0, "2"},                  // the C conversion rounds a tie to even
        {-0.0, 0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(DimensionRenderer::number(c.value, c.decimals), c.expected) << c.value;
}

TEST(DimensionMeasureTest, FormattedTextByKindWithPrefixSuffixAndOverride) {
    struct Case {
        const char* name;
        DimensionGeom d;
        DimStyle s;
        const char* expected;
    };
    auto withOverride = [](DimensionGeom d, std::string text) {
        d.textOverride = std::move(text);
        return d;
    };
    const DimensionGeom metre = dim(DimKind::aligned, {{0, 0}, {1200, 0}});
    const Case cases[] = {
        {"empty linear", dim(DimKind::linear, {}), style(2), "0.00"},
        {"empty radius with prefix and suffix", dim(DimKind::radius, {{1, 1}}), style(2, "<", ">"), "<R0.00>"},
        {"linear scale", dim(DimKind::aligned, {{0, 0}, {10, 0}}), style(1, "", " mm", 2.5), "25.0 mm"},
        {"diameter", dim(DimKind::diameter, {{0, 0}, {3, 4}}), style(0), "\u00D810"},
        {"arc length", dim(DimKind::arcLength, {{0, 0}, {10, 0}, {0, 10}}), style(1), "\u231215.7"},
        {"angle in degrees, no linear scale", dim(DimKind::angular, {{0, 0}, {10, 0}, {0, 10}}),
         style(0, "a=", "", 10), "a=90\u00B0"},
        {"ordinate keeps its sign", dim(DimKind::ordinate, {{5, -7}, {25, -6}}), style(0), "-7"},
        {"override around the measurement", withOverride(metre, "<> mm"), style(0), "1200 mm"},
        {"override twice", withOverride(metre, "<>/<>"), style(0), "1200/1200"},
        {"override without marker", withOverride(metre, "TYP."), style(0), "TYP."},
        {"empty override", withOverride(metre, ""), style(0), "1200"},
    };
    for (const auto& c : cases) EXPECT_EQ(DimensionRenderer::formatted(c.d, c.s), c.expected) << c.name;
}

TEST(DimensionMeasureTest, TextWidthIsTheWidestLineOfTheStrokeFont) {
    EXPECT_EQ(DimensionRenderer::textWidth("", 2.5), 0);
    // At height 9 one font unit is one drawing unit.
    EXPECT_DOUBLE_EQ(DimensionRenderer::textWidth("A", 9), StrokeFont::glyph("A").width);
    EXPECT_DOUBLE_EQ(DimensionRenderer::textWidth("AB", 9),
                     StrokeFont::glyph("A").width + 2 + StrokeFont::glyph("B").width);
    EXPECT_DOUBLE_EQ(DimensionRenderer::textWidth("AB\nABCD\nC", 4.5), DimensionRenderer::textWidth("ABCD", 4.5));
    EXPECT_DOUBLE_EQ(DimensionRenderer::textWidth("12", 5), 5 * DimensionRenderer::textWidth("12", 1));
}

TEST(DimensionMeasureTest, FitPlacementTable) {
    using DimensionRenderer::FitPlacement;
    struct Case {
        const char* fit;
        double span, text, arrow;
        FitPlacement expected;
    };
    // required = text + 3 × arrow.
    const Case cases[] = {
        {"arrows", 10, 4, 2, {false, false}},  // required 10 fits exactly
        {"arrows", 9, 4, 2, {true, false}},
        {"arrows", 3, 4, 1, {true, true}},
        {"ARROWS", 3, 4, 1, {true, true}},
        {"text", 9, 4, 2, {false, true}},
        {"text", 4, 4, 2, {true, true}},  // 2.5 × arrow = 5 > 4
        {"Both", 9, 4, 2, {true, true}},
        {"both", 100, 4, 2, {false, false}},
        {"best", 1, 40, 2, {true, false}},   // the text never goes outside
        {"best", 5, 40, 2, {false, false}},  // 2.5 × arrow = span keeps the arrows in
        {"", 4, 0, 2, {true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DimensionRenderer::fitPlacement(c.fit, c.span, c.text, c.arrow), c.expected)
            << c.fit << " " << c.span;
}

TEST(DimensionMeasureTest, LayoutIsDefaultOnlyForBestFitAboveTheLine) {
    EXPECT_TRUE((DimLayout{"best", false}).isDefault());
    EXPECT_TRUE((DimLayout{"BEST", false}).isDefault());
    EXPECT_FALSE((DimLayout{"best", true}).isDefault());
    EXPECT_FALSE((DimLayout{"arrows", false}).isDefault());
    EXPECT_FALSE((DimLayout{"", false}).isDefault());  // best fit, but not the plain drawing
}

TEST(DimensionMeasureTest, DefinitionPointsByKind) {
    for (DimKind kind : kAllDimKinds) {
        const int expected = kind == DimKind::angular || kind == DimKind::arcLength ? 4 : 3;
        EXPECT_EQ(DimensionRenderer::definitionCount(kind), expected);
        const DimensionGeom d = dim(kind, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
        EXPECT_EQ(DimensionRenderer::definitionPoints(d).size(), std::size_t(expected));
    }
}

}  // namespace
}  // namespace zorva
