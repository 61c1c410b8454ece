// Label points of areas: the pole of inaccessibility with obstacles, the
// signed distance, degenerate outlines and the fitted text height.

#include "engine/Geometry/GeometryOps.h"
#include "engine/Render/LabelPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

TEST(LabelPlacement, PolesOfOutlines) {
    const std::vector<Vec2> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const auto centre = LabelPlacement::pole(square);
    EXPECT_NEAR(centre.point.x, 50, 0.5);
    EXPECT_NEAR(centre.point.y, 50, 0.5);
    EXPECT_NEAR(centre.radius, 50, 0.5);
    // The closing point repeated changes nothing.
    std::vector<Vec2> closed = square;
    closed.push_back(square.front());
    EXPECT_EQ(LabelPlacement::pole(closed), centre);

    // An L whose centroid sits near the inner corner: the pole lies in the
    // wide leg, well clear of every edge.
    const std::vector<Vec2> ell = {{0, 0}, {1000, 0}, {1000, 200}, {200, 200}, {200, 1000}, {0, 1000}};
    const auto l = LabelPlacement::pole(ell, {}, 0.5);
    EXPECT_TRUE(GeometryOps::pointInPolygon(l.point, ell));
    EXPECT_NEAR(l.radius, 200 * std::sqrt(2.0) / (1 + std::sqrt(2.0)), 1);  // touches the inner corner
    EXPECT_GT(l.radius, LabelPlacement::clearance(GeometryOps::centroid(ell), ell, {}));

    // A column at the centre pushes the label away; two points are no obstacle.
    const std::vector<Vec2> column = {{45, 45}, {55, 45}, {55, 55}, {45, 55}};
    const auto pushed = LabelPlacement::pole(square, {column}, 0.5);
    EXPECT_GT(pushed.point.distance({50, 50}), 5);
    EXPECT_LT(pushed.radius, 50);
    EXPECT_EQ(LabelPlacement::pole(square, {{{40, 40}, {60, 60}}}), centre);

    struct Case {
        std::vector<Vec2> outline;
        LabelPlacement::Pole expected;
    };
    const Case degenerate[] = {
        {{}, {{0, 0}, 0}},
        {{{3, 4}, {9, 9}}, {{3, 4}, 0}},
        {{{0, 0}, {5, 0}, {10, 0}}, {{5, 0}, 0}},  // no height: the box centre
        {{{1, 1}, {1, 1}, {2, 2}, {2, 2}}, {{1, 1}, 0}},
    };
    for (const Case& c : degenerate) EXPECT_EQ(LabelPlacement::pole(c.outline), c.expected) << c.outline.size();
    // A sliver: a row of initial cells along it.
    const auto sliver = LabelPlacement::pole({{0, 0}, {200, 0}, {200, 1}, {0, 1}}, {}, 0.1);
    EXPECT_NEAR(sliver.radius, 0.5, 0.1);
}

TEST(LabelPlacement, DistancesAndTextHeights) {
    const std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_DOUBLE_EQ(LabelPlacement::signedDistance({5, 2}, square), 2);
    EXPECT_DOUBLE_EQ(LabelPlacement::signedDistance({5, -3}, square), -3);
    EXPECT_EQ(LabelPlacement::signedDistance({5, 5}, {{1, 1}}), -std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(LabelPlacement::clearance({5, 5}, square, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}}}), -1);

    struct Case {
        std::vector<int> lines;
        double spacing, radius, maxHeight, minHeight, expected;
    };
    const Case cases[] = {
        {{10}, 1.5, 100, 300, 10, 1.8 * 100 / 6.2},
        {{1, 1, 1}, 1.5, 100, 300, 10, 160 / 4.0},   // rows decide
        {{}, 1, 100, 20, 0, 20},                      // the upper bound
        {{40}, 1, 10, 300, 5, 5},                     // raised to the lower bound
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LabelPlacement::fittedTextHeight(c.lines, c.spacing, c.radius, c.maxHeight, c.minHeight), c.expected,
                    1e-9)
            << c.lines.size();
}

}  // namespace
}  // namespace zorva
