#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectPoints;
using GeometryTesting::kNaN;

constexpr double kInf = std::numeric_limits<double>::infinity();

const Geometry kLine = LineGeom{{0, 0}, {10, 0}};

TEST(DivideTest, EqualLengthsWithOpenEndsExcludedAndClosedStartIncluded) {
    expectPoints(Modify::divide(kLine, 4), {{2.5, 0}, {5, 0}, {7.5, 0}});
    expectPoints(Modify::divide(Geometry(CircleGeom{{0, 0}, 2}), 4), {{2, 0}, {0, 2}, {-2, 0}, {0, -2}});
    // Equal by length across pieces of different kinds and lengths.
    const Geometry bent = PolylineGeom{{{{0, 0}}, {{2, 0}}, {{2, 6}}}, false, 0};
    expectPoints(Modify::divide(bent, 4), {{2, 0}, {2, 2}, {2, 4}});
}

TEST(DivideTest, CountsAndGeometriesThatGiveNoPoints) {
    const struct {
        const char* why;
        Geometry g;
        int count;
    } cases[] = {
        {"one part", kLine, 1},
        {"zero parts", kLine, 0},
        {"negative count", kLine, -3},
        {"more parts than the point limit", kLine, Modify::kMaxCurvePoints + 1},
        {"largest count", kLine, INT_MAX},
        {"a point", Vec2{1, 1}, 4},
        {"a zero-length line", LineGeom{{1, 1}, {1, 1}}, 4},
        {"an infinite line", LineGeom{{0, 0}, {kInf, 0}}, 4},
        {"an insert without a document", InsertGeom{"B", {}}, 4},
    };
    for (const auto& c : cases) EXPECT_TRUE(Modify::divide(c.g, c.count).empty()) << c.why;
    EXPECT_EQ(Modify::divide(kLine, Modify::kMaxCurvePoints).size(), std::size_t(Modify::kMaxCurvePoints - 1));
}

TEST(MeasureTest, PointsAtEachMultipleBeforeTheEnd) {
    const struct {
        double spacing;
        std::vector<Vec2> expected;
    } cases[] = {
        {2.5, {{2.5, 0}, {5, 0}, {7.5, 0}}},
        {3, {{3, 0}, {6, 0}, {9, 0}}},
        {10, {}},
        {20, {}},
        {0, {}},
        {1e-13, {}},
        {-2, {}},
        {kNaN, {}},
        {kInf, {}},
    };
    for (const auto& c : cases) expectPoints(Modify::measure(kLine, c.spacing), c.expected);
    EXPECT_TRUE(Modify::measure(Geometry(Vec2{1, 1}), 1).empty());
}

TEST(MeasureTest, StopsAtTheLimitOnATinySpacing) {
    const auto points = Modify::measure(kLine, 1e-6);
    ASSERT_EQ(points.size(), std::size_t(Modify::kMaxCurvePoints));
    EXPECT_TRUE(points.back().isClose({0.1, 0}, 1e-9));
    EXPECT_TRUE(Modify::measure(Geometry(LineGeom{{0, 0}, {kInf, 0}}), 1).empty());
}

TEST(PointOnCurveTest, FractionsAreClampedToTheCurve) {
    const struct {
        double fraction;
        std::optional<Vec2> expected;
    } cases[] = {
        {0.25, Vec2{2.5, 0}}, {1.5, Vec2{10, 0}}, {-1, Vec2{0, 0}}, {kInf, Vec2{10, 0}}, {kNaN, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = Modify::point(kLine, c.fraction);
        ASSERT_EQ(p.has_value(), c.expected.has_value()) << c.fraction;
        if (p) {
            EXPECT_TRUE(p->isClose(*c.expected, 1e-12));
        }
    }
    // A text has one path, its box, running from the bottom-left corner; half
    // way round it is the top-right corner.
    TextGeom text;
    text.height = 1;
    text.content = "AB";
    const auto half = Modify::point(Geometry(text), 0.5);
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->isClose(GeometryOps::textBoxCorners(text, 1)[2], 1e-9));
    EXPECT_FALSE(Modify::point(Geometry(Vec2{1, 1}), 0.5));
}

TEST(TangentTest, DirectionOfTravelIncludingClockwiseBulges) {
    // The segment (0,0)→(10,0) with bulge -1 runs clockwise over the top of (5,0).
    const Geometry clockwise = PolylineGeom{{{{0, 0}, -1}, {{10, 0}}}, false, 0};
    const auto top = Modify::tangent(clockwise, {5, 8});
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->isClose({1, 0}, 1e-9));
    const auto start = Modify::tangent(clockwise, {-1, 0});
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isClose({0, 1}, 1e-9));

    EXPECT_TRUE(Modify::tangent(kLine, {3, 3})->isClose({1, 0}, 1e-12));
    EXPECT_TRUE(Modify::tangent(Geometry(CircleGeom{{0, 0}, 1}), {0, 5})->isClose({-1, 0}, 1e-9));
    EXPECT_FALSE(Modify::tangent(kLine, {kNaN, 0}));
    EXPECT_FALSE(Modify::tangent(Geometry(Vec2{1, 1}), {0, 0}));
}

TEST(ClosestPointTest, NearestOverEveryPath) {
    EXPECT_EQ(Modify::closestPoint(Geometry(Vec2{3, 4}), {100, -7}), Vec2(3, 4));
    EXPECT_EQ(Modify::closestPoint(Geometry(Vec2{3, 4}), {kNaN, 0}), Vec2(3, 4));
    EXPECT_TRUE(Modify::closestPoint(kLine, {4, 7})->isClose({4, 0}, 1e-12));
    EXPECT_TRUE(Modify::closestPoint(Geometry(CircleGeom{{0, 0}, 2}), {0, 9})->isClose({0, 2}, 1e-12));

    // A hatch has a path per loop; the nearer loop wins.
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}}, {{1, 0}}, {{1, 1}}}, {{{10, 0}}, {{11, 0}}, {{11, 1}}}};
    EXPECT_TRUE(Modify::closestPoint(Geometry(hatch), {12, 0})->isClose({11, 0}, 1e-12));

    EXPECT_FALSE(Modify::closestPoint(Geometry(LineGeom{{1, 1}, {1, 1}}), {0, 0}));
    EXPECT_FALSE(Modify::closestPoint(kLine, {kNaN, kNaN}));
}

}  // namespace
}  // namespace zorva
