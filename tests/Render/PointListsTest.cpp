#include "engine/Geometry/PointLists.h"
#include "engine/Render/DrawList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using Points = std::vector<Vec2>;
using Loops = std::vector<std::vector<Vec2>>;

void expectPoints(const Points& actual, const Points& expected, double tol = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tol) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tol) << i;
    }
}

const Points kSquarePoints{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PointListsTest, CircleHasNoClosingRepeat) {
    expectPoints(RG::circle({1, 1}, 2, 4), {{3, 1}, {1, 3}, {-1, 1}, {1, -1}});
    const auto byTolerance = RG::circle({0, 0}, 1000, 0);
    EXPECT_GE(byTolerance.size(), 4u);
    EXPECT_GT(byTolerance.front().distance(byTolerance.back()), 1);
    EXPECT_EQ(RG::circle({0, 0}, 1e-12, 0).size(), 1u);
}

TEST(PointListsTest, Dedupe) {
    struct Case {
        Points in;
        bool closed;
        Points out;
    };
    const Case cases[] = {
        {{{0, 0}, {0.05, 0.05}, {1, 0}, {1, 0.1}}, false, {{0, 0}, {1, 0}}},
        {{{0, 0}, {1, 0}, {1, 1}, {0.1, -0.1}}, true, {{0, 0}, {1, 0}, {1, 1}}},
        {{{0, 0}, {0.1, 0}}, true, {{0, 0}}},
        {{{0, 0}, {0.2, 0}, {0.3, 0}}, false, {{0, 0}, {0.2, 0}}},  // measured from the last kept point
        {{}, true, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RG::dedupe(c.in, c.closed, 0.1), c.out);
}

TEST(PointListsTest, OffsetPolygonMitresAndOrients) {
    expectPoints(RG::offsetPolygon(kSquarePoints, 1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    expectPoints(RG::offsetPolygon(kSquarePoints, -1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    // A clockwise loop comes back counter-clockwise, with its closing duplicate gone.
    const Points clockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    expectPoints(RG::offsetPolygon(clockwise, 1), {{11, -1}, {11, 11}, {-1, 11}, {-1, -1}});
    EXPECT_EQ(RG::offsetPolygon(kSquarePoints, 0), kSquarePoints);
    EXPECT_EQ(RG::offsetPolygon({{0, 0}, {1, 1}}, 1), (Points{{0, 0}, {1, 1}}));
    // A needle-sharp corner would mitre far away: it moves along its bisector instead.
    const auto spike = RG::offsetPolygon({{0, 0}, {100, 0}, {0, 1}}, 1);
    EXPECT_LT(spike[1].distance({100, 0}), 1.5);
}

TEST(PointListsTest, ClipPolylineEvenOdd) {
    const Loops ring{kSquarePoints, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}};
    const auto pieces = RG::clipPolyline({{-5, 5}, {15, 5}}, ring);
    ASSERT_EQ(pieces.size(), 2u);
    expectPoints(pieces[0], {{0, 5}, {4, 5}});
    expectPoints(pieces[1], {{6, 5}, {10, 5}});
    // Inside pieces that meet join up across vertices.
    const auto bent = RG::clipPolyline({{2, 2}, {5, 2}, {5, 20}}, {kSquarePoints});
    ASSERT_EQ(bent.size(), 1u);
    expectPoints(bent[0], {{2, 2}, {5, 2}, {5, 10}});
    EXPECT_TRUE(RG::clipPolyline({{1, 1}}, {kSquarePoints}).empty());
    EXPECT_TRUE(RG::clipPolyline({{1, 1}, {2, 2}}, {{{0, 0}, {1, 1}}}).empty());
}

TEST(PointListsTest, ClipHalfPlaneAndSegment) {
    expectPoints(RG::clipHalfPlane(kSquarePoints, {1, 0}, 4), {{0, 0}, {4, 0}, {4, 10}, {0, 10}});
    EXPECT_TRUE(RG::clipHalfPlane(kSquarePoints, {1, 0}, -1).empty());
    EXPECT_TRUE(RG::clipHalfPlane({{0, 0}, {1, 1}}, {1, 0}, 5).empty());

    const auto pieces = RG::clipSegment({-5, 5}, {15, 5}, {kSquarePoints, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}});
    ASSERT_EQ(pieces.size(), 2u);
    expectPoints({pieces[0].first, pieces[0].second, pieces[1].first, pieces[1].second}, {{0, 5}, {4, 5}, {6, 5}, {10, 5}});
    // Squares side by side: the pieces inside each touch and merge into one.
    const auto merged = RG::clipSegment({-1, 5}, {21, 5}, {kSquarePoints, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}});
    ASSERT_EQ(merged.size(), 1u);
    expectPoints({merged[0].first, merged[0].second}, {{0, 5}, {20, 5}});
    EXPECT_TRUE(RG::clipSegment({1, 1}, {1, 1 + 1e-12}, {kSquarePoints}).empty());
}

TEST(PointListsTest, ConvexHullAndConvexity) {
    expectPoints(RG::convexHull({{0, 0}, {5, 5}, {10, 0}, {5, 2}, {10, 10}, {0, 10}, {5, 0}}),
                 {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(RG::convexHull({{3, 1}, {1, 2}}), (Points{{1, 2}, {3, 1}}));
    EXPECT_TRUE(RG::isConvex(kSquarePoints));
    EXPECT_TRUE(RG::isConvex({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_FALSE(RG::isConvex({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}));
    // A pentagram turns the same way at every corner, but twice round.
    Points star;
    for (int i = 0; i < 5; ++i) star.push_back(Vec2::polar(10, kTwoPi * 2 * i / 5));
    EXPECT_FALSE(RG::isConvex(star));
    EXPECT_FALSE(RG::isConvex({{0, 0}, {1, 1}}));
}

TEST(PointListsTest, TriangleArrow) {
    expectPoints(RG::triangleArrow({10, 0}, {2, 0}, 6), {{10, 0}, {4, 1}, {4, -1}});
    expectPoints(RG::triangleArrow({1, 1}, {0, 0}, 6), {{1, 1}, {1, 1}, {1, 1}});
}

TEST(PointListsTest, DistanceToItems) {
    const StrokeStyle pen;
    EXPECT_DOUBLE_EQ(RG::distance({5, 3}, DrawItem::stroke({{0, 0}, {10, 0}}, false, pen)), 3);
    EXPECT_DOUBLE_EQ(RG::distance({-2, 5}, DrawItem::stroke(kSquarePoints, true, pen)), 2);
    EXPECT_DOUBLE_EQ(RG::distance({-2, 5}, DrawItem::stroke(kSquarePoints, false, pen)), std::sqrt(4.0 + 25.0));
    EXPECT_DOUBLE_EQ(RG::distance({5, 5}, DrawItem::fill({kSquarePoints}, RGBA::black)), 0);
    EXPECT_DOUBLE_EQ(RG::distance({5, 12}, DrawItem::fill({kSquarePoints}, RGBA::black)), 2);
    TextGeom t;
    t.position = {0, 0};
    t.height = 10;
    t.content = "AB";
    EXPECT_DOUBLE_EQ(RG::distance({1, 1}, DrawItem::text(t, "Helvetica", RGBA::black)), 0);
    EXPECT_DOUBLE_EQ(RG::distance({-3, 5}, DrawItem::text(t, "Helvetica", RGBA::black)), 3);
    EXPECT_DOUBLE_EQ(RG::distance({-3, 5}, DrawItem::image({"x.png", {0, 0}, {10, 10}, 0})), 3);
    EXPECT_EQ(RG::distance({0, 0}, DrawItem::stroke({}, false, pen)), kInfinity);
}

}  // namespace
}  // namespace zorva
