#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::kNaN;
using GeometryTesting::polyline;

void expectVertices(const std::optional<Geometry>& g, const std::vector<PolyVertex>& expected, bool closed) {
    ASSERT_TRUE(g);
    const auto* poly = g->as<PolylineGeom>();
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->closed, closed);
    ASSERT_EQ(poly->vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(poly->vertices[i].p.isClose(expected[i].p, 1e-9))
            << i << ": " << poly->vertices[i].p.description();
        EXPECT_NEAR(poly->vertices[i].bulge, expected[i].bulge, 1e-9) << i;
    }
}

TEST(OffsetTest, LinesMoveToThePickedSide) {
    const Geometry line = LineGeom{{0, 0}, {10, 0}};
    const struct {
        double distance;
        Vec2 pick;
        double y;
    } cases[] = {
        {2, {5, 1}, 2},
        {2, {5, -1}, -2},
        {2, {5, 0}, 2},    // on the line counts as left
        {-2, {5, 1}, 2},   // the sign of the distance is ignored
        {-2, {50, -1}, -2},
    };
    for (const auto& c : cases) {
        const auto out = Modify::offset(line, c.distance, c.pick);
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, Geometry(LineGeom{{0, c.y}, {10, c.y}})) << c.pick.description();
    }
}

TEST(OffsetTest, CirclesAndArcsChangeRadiusAwayFromOrTowardsThePick) {
    const Geometry circle = CircleGeom{{0, 0}, 5};
    EXPECT_EQ(*Modify::offset(circle, 2, {1, 0}), Geometry(CircleGeom{{0, 0}, 3}));
    EXPECT_EQ(*Modify::offset(circle, 2, {9, 0}), Geometry(CircleGeom{{0, 0}, 7}));
    EXPECT_EQ(*Modify::offset(circle, 2, {5, 0}), Geometry(CircleGeom{{0, 0}, 7}));  // on the circle: outside
    EXPECT_FALSE(Modify::offset(circle, 5, {1, 0}));
    EXPECT_FALSE(Modify::offset(circle, 6, {1, 0}));

    const Geometry arc = ArcGeom{{1, 1}, 4, 0.5, 2};
    EXPECT_EQ(*Modify::offset(arc, 1, {1, 2}), Geometry(ArcGeom{{1, 1}, 3, 0.5, 2}));
    EXPECT_EQ(*Modify::offset(arc, 1, {1, 9}), Geometry(ArcGeom{{1, 1}, 5, 0.5, 2}));
}

TEST(OffsetTest, OpenPolylineCornersStaySharp) {
    const Geometry ell = polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}, false, 0.5);
    // Outside: both pieces carried on to their meeting point.
    expectVertices(Modify::offset(ell, 1, {5, -3}), {{{0, -1}}, {{11, -1}}, {{11, 10}}}, false);
    // Inside: both pieces cut back to it.
    expectVertices(Modify::offset(ell, 1, {5, 3}), {{{0, 1}}, {{9, 1}}, {{9, 10}}}, false);
    EXPECT_EQ(Modify::offset(ell, 1, {5, 3})->as<PolylineGeom>()->width, 0.5);
}

TEST(OffsetTest, BulgedPolylinesOffsetToBothSides) {
    // A half circle below the chord (0,0)→(10,0), centre (5,0).
    const Geometry half = polyline({{{0, 0}, 1}, {{10, 0}}});
    expectVertices(Modify::offset(half, 1, {5, -3}), {{{1, 0}, 1}, {{9, 0}}}, false);
    expectVertices(Modify::offset(half, 1, {5, -7}), {{{-1, 0}, 1}, {{11, 0}}}, false);

    // A segment, then a half circle bulging to the right about (10,5).
    const Geometry hook = polyline({{{0, 0}}, {{10, 0}, 1}, {{10, 10}}});
    expectVertices(Modify::offset(hook, 1, {5, 0.5}), {{{0, 1}}, {{10, 1}, 1}, {{10, 9}}}, false);
    expectVertices(Modify::offset(hook, 1, {5, -0.5}), {{{0, -1}}, {{10, -1}, 1}, {{10, 11}}}, false);

    // Towards the centre by more than the radius the arc disappears.
    const Geometry tail = polyline({{{0, 0}}, {{10, 0}, 1}, {{10, 2}}});
    const auto out = Modify::offset(tail, 1.5, {5, 0.5});
    ASSERT_TRUE(out);
    for (const auto& v : out->as<PolylineGeom>()->vertices) EXPECT_EQ(v.bulge, 0);
}

TEST(OffsetTest, ShortSegmentSwallowedByACornerIsDropped) {
    // The diagonal (10,0)→(11,1) is shorter than the distance on its inner side.
    const Geometry bend = polyline({{{0, 0}}, {{10, 0}}, {{11, 1}}, {{11, 10}}});
    expectVertices(Modify::offset(bend, 2, {5, 1}), {{{0, 2}}, {{9, 2}}, {{9, 10}}}, false);
}

TEST(OffsetTest, ParallelPiecesMeetingHeadOnGetARoundCorner) {
    // A hairpin: there and back along the same line.
    const Geometry hairpin = polyline({{{0, 0}}, {{10, 0}}, {{0, 0}}});
    const auto out = Modify::offset(hairpin, 1, {5, -1});
    ASSERT_TRUE(out);
    const auto& v = out->as<PolylineGeom>()->vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(v[1].p.isClose({10, -1}, 1e-9));
    EXPECT_NEAR(std::fabs(v[1].bulge), 1, 1e-9);  // a half turn about (10,0)
    EXPECT_TRUE(v[2].p.isClose({10, 1}, 1e-9));
}

TEST(OffsetTest, ClosedSquareShrinksOrGrowsAndCollapsesToNothing) {
    const Geometry square = polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true);
    expectVertices(Modify::offset(square, 2, {5, 5}), {{{2, 2}}, {{8, 2}}, {{8, 8}}, {{2, 8}}}, true);
    expectVertices(Modify::offset(square, 2, {15, 5}), {{{-2, -2}}, {{12, -2}}, {{12, 12}}, {{-2, 12}}}, true);
    // Clockwise the same: inside is on the right.
    const Geometry clockwise = polyline({{{0, 0}}, {{0, 10}}, {{10, 10}}, {{10, 0}}}, true);
    expectVertices(Modify::offset(clockwise, 2, {5, 5}), {{{2, 2}}, {{2, 8}}, {{8, 8}}, {{8, 2}}}, true);

    for (double d : {5.0, 6.0, 40.0}) EXPECT_FALSE(Modify::offset(square, d, {5, 5})) << d;
}

TEST(OffsetTest, EllipseBecomesAClosedSplineThroughOffsetSamples) {
    const EllipseGeom ellipse{{0, 0}, {10, 0}, 0.5, 0, kTwoPi};
    const auto out = Modify::offset(Geometry(ellipse), 1, {20, 0});
    ASSERT_TRUE(out);
    const auto* spline = out->as<SplineGeom>();
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->closed);
    EXPECT_EQ(spline->degree, 3);
    EXPECT_TRUE(spline->controlPoints.empty());
    const auto path = CurvePath::make(Geometry(ellipse));
    ASSERT_TRUE(path);
    EXPECT_EQ(spline->fitPoints.size(), std::clamp<std::size_t>(path->pieces.size(), 64, 512));
    EXPECT_TRUE(spline->fitPoints[0].isClose({11, 0}, 1e-6));
    // Every sample lies one unit outside: as far from the ellipse's chords.
    for (Vec2 p : spline->fitPoints) EXPECT_NEAR(path->closest(p).dist, 1, 0.02);

    const auto inward = Modify::offset(Geometry(ellipse), 1, {0, 0});
    ASSERT_TRUE(inward);
    EXPECT_TRUE(inward->as<SplineGeom>()->fitPoints[0].isClose({9, 0}, 1e-6));
}

TEST(OffsetTest, OpenSplineSamplesIncludeBothEnds) {
    SplineGeom spline;
    spline.fitPoints = {{0, 0}, {5, 0}, {10, 0}};
    const auto out = Modify::offset(Geometry(spline), 2, {5, 5});
    ASSERT_TRUE(out);
    const auto& fit = out->as<SplineGeom>()->fitPoints;
    ASSERT_EQ(fit.size(), 65u);
    EXPECT_TRUE(fit.front().isClose({0, 2}, 1e-9));
    EXPECT_TRUE(fit.back().isClose({10, 2}, 1e-9));
}

TEST(OffsetTest, NothingForKindsWithoutAnOffsetAndForBadInput) {
    TextGeom text;
    text.height = 2;
    text.content = "A";
    const Geometry line = LineGeom{{0, 0}, {10, 0}};
    const struct {
        const char* why;
        Geometry g;
        double distance;
        Vec2 pick;
    } cases[] = {
        {"point", Vec2{1, 1}, 1, {0, 0}},
        {"text", text, 1, {0, 0}},
        {"insert", InsertGeom{"B", {}}, 1, {0, 0}},
        {"zero distance", line, 0, {5, 1}},
        {"tiny distance", line, 1e-10, {5, 1}},
        {"NaN distance", line, kNaN, {5, 1}},
        {"infinite distance", line, std::numeric_limits<double>::infinity(), {5, 1}},
        {"NaN pick", line, 1, {kNaN, 1}},
        {"degenerate line", LineGeom{{1, 1}, {1, 1}}, 1, {5, 1}},
        {"NaN circle", CircleGeom{{0, 0}, kNaN}, 1, {5, 1}},
        {"polyline without a segment", polyline({{{1, 1}}, {{1, 1}}}), 1, {5, 1}},
    };
    for (const auto& c : cases) EXPECT_FALSE(Modify::offset(c.g, c.distance, c.pick)) << c.why;
    // A polyline with a NaN vertex comes back as nothing or a polyline, never a crash.
    (void)Modify::offset(polyline({{{0, 0}}, {{kNaN, 0}}, {{10, 10}}}), 1, {5, 1});
    (void)Modify::offset(polyline({{{0, 0}}, {{kNaN, 0}}, {{10, 10}}, {{0, 10}}}, true), 1, {5, 1});
}

TEST(LeftSideTest, OpenByTravelClosedByOrientation) {
    const auto open = CurvePath::make(Geometry(LineGeom{{0, 0}, {10, 0}}));
    ASSERT_TRUE(open);
    EXPECT_TRUE(Modify::leftSide(*open, {5, 1}));
    EXPECT_FALSE(Modify::leftSide(*open, {5, -1}));
    EXPECT_FALSE(Modify::leftSide(*open, {5, 0}));  // strictly left only

    const auto ccw = CurvePath::make(Geometry(CircleGeom{{0, 0}, 5}));
    ASSERT_TRUE(ccw);
    EXPECT_TRUE(Modify::leftSide(*ccw, {1, 1}));
    EXPECT_FALSE(Modify::leftSide(*ccw, {10, 0}));
    const auto cw = CurvePath::polylinePath({{{0, 0}}, {{0, 10}}, {{10, 10}}, {{10, 0}}}, true);
    ASSERT_TRUE(cw);
    EXPECT_FALSE(Modify::leftSide(*cw, {5, 5}));
    EXPECT_TRUE(Modify::leftSide(*cw, {50, 5}));
}

}  // namespace
}  // namespace zorva
