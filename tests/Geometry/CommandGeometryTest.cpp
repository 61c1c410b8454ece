#include "engine/Geometry/CommandGeometry.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {
namespace CommandGeometryTestScope {

using namespace CommandHelpers;

void expectNear(Vec2 actual, Vec2 expected, double tol = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST(ArcVerticesTest, NearlyFullArcsBecomeCircles) {
    struct Case {
        double sweepDegrees;
        std::size_t vertices;
    } cases[] = {{0, 3}, {360, 3}, {359.9, 3}, {359, 2}, {90, 2}};
    for (const Case& c : cases) {
        const auto v = arcVertices(ArcGeom{{1, 1}, 2, 0.5, 0.5 + rad(c.sweepDegrees)});
        ASSERT_EQ(v.size(), c.vertices) << c.sweepDegrees;
        expectNear(v.front().p, Vec2{1, 1} + Vec2::polar(2, 0.5));
        if (c.vertices == 3) {
            EXPECT_EQ(v[0].bulge, 1);
            expectNear(v[1].p, Vec2{1, 1} + Vec2::polar(2, 0.5 + kPi));
            EXPECT_EQ(v[2].p, v[0].p);
            EXPECT_EQ(v[2].bulge, 0);
        } else {
            EXPECT_NEAR(v[0].bulge, std::tan(rad(c.sweepDegrees) / 4), 1e-12);
        }
    }
}

TEST(PolylineVerticesTest, ByKind) {
    const auto circle = polylineVertices(CircleGeom{{0, 0}, 5});
    ASSERT_TRUE(circle);
    EXPECT_EQ(*circle, (PolylineVertices{{{{5, 0}, 1}, {{-5, 0}, 1}}, true}));
    EXPECT_EQ(*polylineVertices(LineGeom{{1, 2}, {3, 4}}), (PolylineVertices{{{{1, 2}, 0}, {{3, 4}, 0}}, false}));
    EXPECT_FALSE(polylineVertices(ArcGeom{{0, 0}, 1, 0, 1})->closed);
    EXPECT_TRUE(polylineVertices(EllipseGeom{{0, 0}, {3, 0}, 0.5, 2, 2})->closed);
    EXPECT_FALSE(polylineVertices(EllipseGeom{{0, 0}, {3, 0}, 0.5, 0, 2})->closed);
    SplineGeom s;
    s.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    s.closed = true;
    EXPECT_TRUE(polylineVertices(s)->closed);
    for (const Geometry& g : {Geometry(Vec2{1, 1}), Geometry(TextGeom{}), Geometry(HatchGeom{}),
                              Geometry(InsertGeom{}), Geometry(LeaderGeom{})})
        EXPECT_FALSE(polylineVertices(g)) << g.typeName();
}

TEST(ClosedLoopTest, OnlyClosedOutlinesGiveLoops) {
    const PolylineGeom open3 = PolylineGeom::fromPoints({{0, 0}, {5, 0}, {0, 0}}, false);
    const PolylineGeom open4 = PolylineGeom::fromPoints({{0, 0}, {5, 0}, {5, 5}, {0, 5e-7}}, false);
    EXPECT_FALSE(closedLoop(open3));
    ASSERT_TRUE(closedLoop(open4));
    EXPECT_EQ(closedLoop(open4)->size(), 3u);
    EXPECT_EQ(closedLoop(PolylineGeom::fromPoints({{0, 0}, {5, 0}}, true))->size(), 2u);
    EXPECT_FALSE(closedLoop(PolylineGeom::fromPoints({{0, 0}}, true)));
    EXPECT_FALSE(closedLoop(LineGeom{{0, 0}, {1, 1}}));
    EXPECT_FALSE(closedLoop(ArcGeom{{0, 0}, 1, 0, 0}));  // even a full-turn arc
    EXPECT_FALSE(closedLoop(HatchGeom{}));
    EXPECT_FALSE(closedLoop(EllipseGeom{{0, 0}, {3, 0}, 0.5, 0, 2}));
    EXPECT_EQ(closedLoop(CircleGeom{{0, 0}, 5})->size(), 2u);

    const auto ellipse = closedLoop(EllipseGeom{{0, 0}, {3, 0}, 0.5, 0, kTwoPi});
    ASSERT_TRUE(ellipse);
    EXPECT_FALSE(ellipse->front().p.isClose(ellipse->back().p, 1e-6));  // the repeated start is gone

    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}, {{{5, 5}, 0}}};
    EXPECT_EQ(closedLoop(hatch), hatch.loops[0]);
}

TEST(LoopPointsTest, FlattensArcsWithoutAClosingDuplicate) {
    const auto square = loopPoints({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}});
    EXPECT_EQ(square, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    const auto circle = loopPoints(*closedLoop(CircleGeom{{0, 0}, 100}));
    EXPECT_GT(circle.size(), 8u);
    EXPECT_FALSE(circle.back().isClose(circle.front(), 1e-9));
    for (Vec2 p : circle) EXPECT_NEAR(p.length(), 100, 1e-9);
    EXPECT_EQ(loopPoints({{{2, 2}, 0}}), (std::vector<Vec2>{{2, 2}}));
    EXPECT_TRUE(loopPoints({}).empty());
}

TEST(RunMeasureTest, PointsAlongARun) {
    const std::vector<Vec2> run = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(polylineLength(run), 20);
    EXPECT_EQ(pointAt(run, 15), (RunPoint{{10, 5}, {0, 1}}));
    EXPECT_EQ(pointAt(run, 100), (RunPoint{{10, 10}, {0, 1}}));
    EXPECT_EQ(pointAt(run, -3), (RunPoint{{0, 0}, {1, 0}}));
    EXPECT_EQ(pointAt({{2, 3}}, 5), (RunPoint{{2, 3}, {1, 0}}));
    EXPECT_EQ(pointAt({{0, 0}, {0, 0}, {0, 4}}, 1), (RunPoint{{0, 1}, {0, 1}}));
    EXPECT_EQ(pointAlong(run, 0.5), (RunPoint{{10, 0}, {1, 0}}));
}

TEST(ThreePointTest, CirclesArcsAndBulges) {
    EXPECT_FALSE(circleFrom3({0, 0}, {1, 1}, {2, 2}));
    EXPECT_EQ(bulge3({0, 0}, {1, 1}, {2, 2}), 0);
    const auto c = circleFrom3({1, 0}, {0, 1}, {-1, 0});
    ASSERT_TRUE(c);
    expectNear(c->center, {0, 0});
    EXPECT_NEAR(c->radius, 1, 1e-12);

    const auto top = arcFrom3({1, 0}, {0, 1}, {-1, 0});
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->start, 0, 1e-12);
    EXPECT_NEAR(top->end, kPi, 1e-12);
    const auto bottom = arcFrom3({1, 0}, {0, -1}, {-1, 0});
    ASSERT_TRUE(bottom);
    EXPECT_NEAR(bottom->start, kPi, 1e-12);
    EXPECT_NEAR(bottom->end, 0, 1e-12);

    EXPECT_NEAR(bulge({0, 0}, {0, 1}, {2, 0}), -1, 1e-12);
    EXPECT_EQ(bulge({0, 0}, {0, 0}, {2, 0}), 0);
    EXPECT_NEAR(bulge3({1, 0}, {0, 1}, {-1, 0}), 1, 1e-12);
    EXPECT_NEAR(bulge3({1, 0}, {0, -1}, {-1, 0}), -1, 1e-12);
    expectNear(endTangent({0, 0}, {2, 0}, 1), {0, 1});
    expectNear(endTangent({0, 0}, {2, 0}, 0), {1, 0});
    EXPECT_EQ(endTangent({1, 1}, {1, 1}, 0.5), (Vec2{0, 0}));
}

TEST(SimplifyTest, DropsRepeatsAndCollinearPointsButNotBelowATriangle) {
    EXPECT_EQ(simplify({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1e-6),
              (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(simplify({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 1e-6), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(simplify({{0, 0}, {5, 0}, {10, 0}, {0, 10}}, 1e-6), (std::vector<Vec2>{{0, 0}, {10, 0}, {0, 10}}));
    // The outline doubles back at (10, 0): that point stays.
    const std::vector<Vec2> spike = {{0, 0}, {10, 0}, {5, 0}, {5, 5}};
    EXPECT_EQ(simplify(spike, 1e-6).size(), 4u);
    EXPECT_EQ(simplify({{0, 0}, {1, 0}, {2, 0}}, 1e-6).size(), 3u);
}

TEST(OffsetPolygonTest, OutwardsWhateverTheWinding) {
    const std::vector<Vec2> ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(offsetPolygon(ccw, 1), (std::vector<Vec2>{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
    EXPECT_EQ(offsetPolygon(ccw, -1), (std::vector<Vec2>{{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
    const std::vector<Vec2> cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_EQ(offsetPolygon(cw, 1), (std::vector<Vec2>{{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}));
    EXPECT_EQ(offsetPolygon({{0, 0}, {1, 1}}, 1), (std::vector<Vec2>{{0, 0}, {1, 1}}));
}

TEST(DimMeasurementTest, ByKind) {
    const auto dim = [](DimKind kind, std::vector<Vec2> points, std::optional<double> rotation = std::nullopt) {
        DimensionGeom d;
        d.kind = kind;
        d.points = std::move(points);
        d.rotation = rotation;
        return dimMeasurement(d);
    };
    EXPECT_NEAR(dim(DimKind::linear, {{0, 0}, {3, 4}}), 3, 1e-12);
    EXPECT_NEAR(dim(DimKind::linear, {{0, 0}, {3, 4}}, kPi / 2), 4, 1e-12);
    EXPECT_NEAR(dim(DimKind::aligned, {{0, 0}, {3, 4}}), 5, 1e-12);
    EXPECT_NEAR(dim(DimKind::diameter, {{0, 0}, {3, 4}}), 10, 1e-12);
    EXPECT_NEAR(dim(DimKind::angular, {{0, 0}, {1, 0}, {0, -1}}), 90, 1e-9);
    EXPECT_NEAR(dim(DimKind::arcLength, {{0, 0}, {2, 0}, {0, 2}}), kPi, 1e-12);
    EXPECT_NEAR(dim(DimKind::ordinate, {{7, 3}, {7, 20}}), 7, 1e-12);  // from (0, 0)
    EXPECT_NEAR(dim(DimKind::ordinate, {{7, 3}, {20, 3}, {1, 1}}), 2, 1e-12);
    EXPECT_EQ(dim(DimKind::radius, {{0, 0}}), 0);
    EXPECT_EQ(dim(DimKind::angular, {{0, 0}, {1, 0}}), 0);
}

TEST(UnitTextTest, LengthsAndAreas) {
    EXPECT_EQ(lengthText(2500, Units::millimeters), "2.50 m");
    EXPECT_EQ(lengthText(30, Units::inches), "2.50 ft");
    EXPECT_EQ(lengthText(250, Units::centimeters), "2.50 m");
    EXPECT_EQ(areaText(2'500'000, Units::millimeters), "2.50 m²");
    EXPECT_EQ(areaText(100, Units::feet), "100.00 ft²");
    EXPECT_EQ(areaMessage(4'000'000, 8000, Units::millimeters), "Area = 4.00 m², Perimeter = 8.00 m");
}

}  // namespace CommandGeometryTestScope
}  // namespace
}  // namespace zorva
