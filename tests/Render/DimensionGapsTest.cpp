#include "engine/Render/DimensionGaps.h"

#include "engine/Model/Styles.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Render/DimensionPrimitives.h"

#include "Render/RenderTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RenderTesting::dim;
namespace DR = DimensionRenderer;

DimStyle gapStyle() { return DimStyle{"Standard", 2.5, 2.5, ArrowKind::closedFilled, 1, 1.25, 0.8, 0, "", "", 1, 1}; }

void expectRuns(const std::vector<PointRun>& actual, const std::vector<PointRun>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "run " << i;
        for (std::size_t j = 0; j < actual[i].size(); ++j)
            EXPECT_TRUE(actual[i][j].isClose(expected[i][j], 1e-9)) << "run " << i << " point " << j;
    }
}

TEST(DimensionGapsTest, ExtraPairsDecodeAsBreaksAndJogs) {
    struct Case {
        std::vector<Vec2> extra;
        std::size_t breakCount, jogCount;
    };
    const Case cases[] = {
        {{{5, 5}, {5, 5}}, 0, 1},            // equal pair: a jog
        {{{5, 5}, {10, 5}}, 1, 0},           // 5 apart: a break of radius 5
        {{{5, 5}, {10, 5}, {7, 7}}, 1, 0},   // odd trailing point ignored
        {{{1, 1}, {1, 1 + 1e-13}}, 0, 0},    // within 1e-12: nothing
        {{{3, 3}, {3, 3}, {0, 0}, {2, 0}}, 1, 1},  // any order
    };
    for (const Case& c : cases) {
        auto d = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
        d.points.insert(d.points.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(DR::breaks(d).size(), c.breakCount);
        EXPECT_EQ(DR::jogs(d).size(), c.jogCount);
    }
    auto d = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}, {5, 5}, {10, 5}});
    EXPECT_EQ(DR::breaks(d), (std::vector<DR::DimBreak>{{{5, 5}, 5}}));
}

TEST(DimensionGapsTest, WritersCompleteDefinitionPointsAndKeepTheOtherDecoration) {
    const DimStyle s = gapStyle();
    // Two-point linear: p1 becomes the location, then the breaks.
    auto two = dim(DimKind::linear, {{0, 0}, {100, 0}});
    const auto broken = DR::withBreaks(two, {{{50, 0}, 2}, {{70, 0}, 1}}, s);
    EXPECT_EQ(broken.points.size(), 3u + 4u);
    EXPECT_EQ(broken.points[2], (Vec2{100, 0}));
    // An empty list keeps the jogs, written after the definition points.
    auto jogged = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}, {1, 1}, {3, 1}, {20, 20}, {20, 20}, {30, 20}, {30, 20}});
    const auto cleared = DR::withBreaks(jogged, {}, s);
    EXPECT_EQ(cleared.points, (std::vector<Vec2>{{0, 0}, {100, 0}, {50, 20}, {20, 20}, {20, 20}, {30, 20}, {30, 20}}));
    // withJogs with none removes the jogs and keeps the breaks.
    EXPECT_EQ(DR::withJogs(jogged, {}, s).points, (std::vector<Vec2>{{0, 0}, {100, 0}, {50, 20}, {1, 1}, {3, 1}}));
    // An angular dimension of two points cannot store either.
    auto angular = dim(DimKind::angular, {{0, 0}, {10, 0}});
    EXPECT_EQ(DR::withBreaks(angular, {{{1, 1}, 1}}, s).points.size(), 2u);
    EXPECT_EQ(DR::withJogs(angular, {{1, 1}}, s).points.size(), 2u);
    // Completing never changes the drawing.
    for (const auto& d : {dim(DimKind::angular, {{0, 0}, {10, 0}, {0, 10}}), dim(DimKind::arcLength, {{0, 0}, {10, 0}, {0, 10}}),
                          dim(DimKind::ordinate, {{5, 5}, {20, 5}}), dim(DimKind::radius, {{0, 0}, {10, 0}})}) {
        const auto a = DR::primitives(d, s), b = DR::primitives(DR::padded(d, s), s);
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.arrows, b.arrows);
        EXPECT_EQ(a.text, b.text);
    }
}

TEST(DimensionGapsTest, ClipCutsHolesAtBreaks) {
    const PointRun line{{0, 0}, {10, 0}};
    struct Case {
        std::vector<DR::DimBreak> gaps;
        std::vector<PointRun> expected;
    };
    const Case cases[] = {
        {{{{5, 0}, 1}}, {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}}},
        {{{{5, 0}, 20}}, {}},                                                 // covers the whole line
        {{{{4, 0}, 1}, {{5, 0}, 1}}, {{{0, 0}, {3, 0}}, {{6, 0}, {10, 0}}}},   // overlapping: one hole
        {{{{5, 1}, 1}}, {{{0, 0}, {10, 0}}}},                                 // tangent: no cut
        {{{{15, 0}, 1}}, {{{0, 0}, {10, 0}}}},                                // beyond the end
        {{{{0, 0}, 1}}, {{{1, 0}, {10, 0}}}},                                 // at the start: no lone point
    };
    for (const Case& c : cases) expectRuns(DR::clip({line}, c.gaps), c.expected);
    // A polyline keeps its corners on each side of the hole.
    expectRuns(DR::clip({{{0, 0}, {10, 0}, {10, 10}}}, {{{10, 5}, 1}}), {{{0, 0}, {10, 0}, {10, 4}}, {{10, 6}, {10, 10}}});
}

TEST(DimensionGapsTest, BrokenDimensionCutsLinesButNotArrowsOrText) {
    const DimStyle s = gapStyle();
    const auto plain = DR::primitives(dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}}), s);
    const auto cut = DR::primitives(dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}, {30, 20}, {32, 20}}), s);
    expectRuns(cut.lines, {plain.lines[0], plain.lines[1], {{0, 20}, {28, 20}}, {{32, 20}, {100, 20}}});
    EXPECT_EQ(cut.arrows, plain.arrows);
    EXPECT_EQ(cut.text, plain.text);
}

TEST(DimensionGapsTest, JogMarkOnDimensionLine) {
    // Height 1.5 × 2.5: a zig-zag 2·(h/4) long centred on the jog's projection.
    const double h = 1.5 * 2.5, m = h / 4;
    const auto p = DR::primitives(dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}, {40, 25}, {40, 25}}), gapStyle());
    expectRuns({p.lines[2]}, {{{0, 20}, {40 - m, 20}, {40, 20 + h / 2}, {40, 20 - h / 2}, {40 + m, 20}, {100, 20}}});
    // Held clear of the ends; a short line shrinks the mark to its length.
    expectRuns({DR::jogLine({0, 0}, {10, 0}, Vec2{-5, 0}, 4)}, {{{0, 0}, {0, 0}, {1, 2}, {1, -2}, {2, 0}, {10, 0}}});
    expectRuns({DR::jogLine({0, 0}, {1, 0}, Vec2{0.5, 0}, 4)}, {{{0, 0}, {0, 0}, {0.5, 2}, {0.5, -2}, {1, 0}, {1, 0}}});
}

TEST(DimensionGapsTest, JoggedRadius) {
    const DimStyle s = gapStyle();
    // Circle of radius 100 about the origin, override far along the x axis and 30 up.
    auto d = dim(DimKind::radius, {{0, 0}, {100, 0}, {60, 0}, {200, 30}, {200, 30}, {150, 0}, {150, 0}});
    const auto p = DR::primitives(d, s);
    // Tip (100,0); e = 100, the jog 50 along: J1 = (150,0); offset 30 at 45°: J2 = (180,30).
    expectRuns(p.lines, {{{100, 0}, {150, 0}, {180, 30}, {200, 30}}});
    ASSERT_EQ(p.arrows.size(), 1u);
    EXPECT_EQ(p.arrows[0], RG::triangleArrow({100, 0}, {1, 0}, 2.5));
    ASSERT_TRUE(p.text);
    EXPECT_TRUE(p.text->position.isClose({125, 0.8}, 1e-9));
    // A location beyond the tip: the leader starts there and the head points inwards.
    d.points[2] = {130, 0};
    const auto outside = DR::primitives(d, s);
    expectRuns(outside.lines, {{{130, 0}, {150, 0}, {180, 30}, {200, 30}}});
    EXPECT_EQ(outside.arrows[0], RG::triangleArrow({100, 0}, {-1, 0}, 2.5));
    EXPECT_TRUE(outside.text->position.isClose({115, 0.8}, 1e-9));
    // On the line through the tip: a straight leader (J2 = J1).
    auto straight = dim(DimKind::radius, {{0, 0}, {100, 0}, {50, 0}, {300, 0}, {300, 0}, {200, 0}, {200, 0}});
    const auto q = DR::primitives(straight, s);
    EXPECT_TRUE(q.lines[0][1].isClose(q.lines[0][2], 1e-9));
}

}  // namespace
}  // namespace zorva
