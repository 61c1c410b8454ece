#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectLine;
using GeometryTesting::kNaN;
using GeometryTesting::line;
using GeometryTesting::polyline;

Geometry vertical(double x) { return line({x, -5}, {x, 5}); }

// ---- trim ------------------------------------------------------------------------

TEST(TrimTest, OpenLineKeepsWhatLiesOutsideTheCutsAroundThePick) {
    const Geometry target = line({0, 0}, {20, 0});
    const std::vector<Geometry> edges = {vertical(5), vertical(15)};
    const struct {
        Vec2 pick;
        std::vector<std::pair<Vec2, Vec2>> kept;
    } cases[] = {
        {{10, 1}, {{{0, 0}, {5, 0}}, {{15, 0}, {20, 0}}}},  // the middle goes
        {{18, 0}, {{{0, 0}, {15, 0}}}},                     // the tail goes
        {{2, -1}, {{{5, 0}, {20, 0}}}},                     // the head goes
    };
    for (const auto& c : cases) {
        const auto result = Modify::trim(target, c.pick, edges);
        ASSERT_TRUE(result) << c.pick.description();
        ASSERT_EQ(result->size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i) expectLine((*result)[i], c.kept[i].first, c.kept[i].second);
    }
}

TEST(TrimTest, NothingWhenTheCurveIsNotCut) {
    const Geometry target = line({0, 0}, {10, 0});
    const struct {
        const char* why;
        std::vector<Geometry> edges;
    } cases[] = {
        {"no boundaries", {}},
        {"boundary touching the end point", {vertical(10)}},
        {"boundary missing the line", {vertical(12)}},
        {"the line itself listed as a boundary", {target}},
        {"a boundary that is not a curve", {Geometry(Vec2{5, 0})}},
        {"a boundary with NaN coordinates", {line({kNaN, 0}, {5, 5})}},
    };
    for (const auto& c : cases) EXPECT_FALSE(Modify::trim(target, {5, 0}, c.edges)) << c.why;

    EXPECT_FALSE(Modify::trim(Geometry(Vec2{1, 1}), {1, 1}, {vertical(1)}));
    EXPECT_FALSE(Modify::trim(line({3, 0}, {3, 0}), {3, 0}, {vertical(3)}));
    EXPECT_FALSE(Modify::trim(target, {kNaN, 0}, {vertical(5)}));
}

TEST(TrimTest, CutWithNothingLongEnoughLeftIsAnEmptyListNotNothing) {
    // The cut lies 7.5e-10 from the start: the head left over is too short to
    // be a geometry, yet the line was cut.
    const Geometry target = line({0, 0}, {0.5, 0});
    const auto result = Modify::trim(target, {0.4, 0}, {line({7.5e-10, -1}, {7.5e-10, 1})});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->empty());
}

TEST(TrimTest, SelfListedBoundaryIsSkippedButOthersStillCut) {
    const Geometry target = line({0, 0}, {10, 0});
    const auto result = Modify::trim(target, {8, 0}, {target, vertical(6)});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    expectLine(result->front(), {0, 0}, {6, 0});
}

TEST(TrimTest, CircleBecomesTheArcAwayFromThePick) {
    const Geometry circle = CircleGeom{{0, 0}, 5};
    const auto result = Modify::trim(circle, {0, 5}, {line({-10, 0}, {10, 0})});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    const auto* arc = result->front().as<ArcGeom>();
    ASSERT_NE(arc, nullptr);
    // The lower half, counter-clockwise from (-5,0) to (5,0).
    EXPECT_NEAR(arc->start, kPi, 1e-9);
    EXPECT_NEAR(normAngle(arc->end + 1e-6), 1e-6, 1e-9);
    EXPECT_NEAR(arc->radius, 5, 1e-12);

    // One crossing only (a tangent), or two that merge, do not trim a circle.
    EXPECT_FALSE(Modify::trim(circle, {0, -5}, {line({-10, 5}, {10, 5})}));
    EXPECT_FALSE(Modify::trim(circle, {0, 5}, {line({5, -1}, {5, 1}), line({5, 0}, {6, 0})}));
}

TEST(TrimTest, ClosedPolylineOpensAcrossItsSeam) {
    const Geometry square = polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true);
    const auto result = Modify::trim(square, {10, 5}, {line({5, -5}, {5, 15})});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    const auto* kept = result->front().as<PolylineGeom>();
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->closed);
    const std::vector<Vec2> expected = {{5, 10}, {0, 10}, {0, 0}, {5, 0}};
    ASSERT_EQ(kept->vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(kept->vertices[i].p.isClose(expected[i], 1e-9));
}

TEST(TrimTest, ArcKeepsItsOwnKind) {
    const Geometry upper = ArcGeom{{0, 0}, 5, 0, kPi};
    const auto result = Modify::trim(upper, {4, 3}, {line({0, -1}, {0, 10})});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    const auto* arc = result->front().as<ArcGeom>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->start, kPi / 2, 1e-9);
    EXPECT_NEAR(arc->end, kPi, 1e-9);
}

// ---- extend ----------------------------------------------------------------------

TEST(ExtendTest, LineStopsAtTheNearestBoundaryBeyondTheNearerEnd) {
    const Geometry target = line({0, 0}, {10, 0});
    const struct {
        Vec2 pick;
        std::vector<Geometry> edges;
        std::optional<std::pair<Vec2, Vec2>> expected;
    } cases[] = {
        {{9, 0}, {vertical(20), vertical(15)}, {{{0, 0}, {15, 0}}}},
        {{1, 0}, {vertical(20), vertical(-3)}, {{{-3, 0}, {10, 0}}}},
        {{9, 0}, {vertical(5)}, std::nullopt},   // behind the end
        {{9, 0}, {vertical(10)}, std::nullopt},  // touching the end
        {{1, 0}, {vertical(15)}, std::nullopt},  // beyond the other end only
        {{9, 0}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = Modify::extend(target, c.pick, c.edges);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.pick.description();
        if (result) expectLine(*result, c.expected->first, c.expected->second);
    }
}

TEST(ExtendTest, ArcGrowsOnlyUpToItsMissingPart) {
    const double end = rad(300);
    const Geometry arc = ArcGeom{{0, 0}, 5, 0, end};
    const Vec2 nearEnd = Vec2::polar(5, end - 0.1);
    auto radial = [](double degrees) { return line({0, 0}, Vec2::polar(10, rad(degrees))); };

    const auto grown = Modify::extend(arc, nearEnd, {radial(330)});
    ASSERT_TRUE(grown);
    EXPECT_NEAR(grown->as<ArcGeom>()->end, rad(330), 1e-9);
    EXPECT_EQ(grown->as<ArcGeom>()->start, 0);

    // 10° lies within the arc's own span going on, 70° past its end.
    EXPECT_FALSE(Modify::extend(arc, nearEnd, {radial(10)}));
    // Growing the start backwards: 350° is 10° before it.
    const auto back = Modify::extend(arc, Vec2::polar(5, 0.1), {radial(350)});
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->as<ArcGeom>()->start, rad(350), 1e-9);
}

TEST(ExtendTest, OpenPolylineMovesOnlyItsEndVertex) {
    // The trailing repeated vertex makes no piece and is dropped.
    const Geometry straight = polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{10, 10}}});
    const auto result = Modify::extend(straight, {10, 9}, {line({-5, 15}, {20, 15})});
    ASSERT_TRUE(result);
    const auto& v = result->as<PolylineGeom>()->vertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(v[2].p.isClose({10, 15}, 1e-9));
    EXPECT_EQ(v[1].p, Vec2(10, 0));

    // A quarter arc (10,0)→(20,10) about (10,10) grows to a half turn.
    const Geometry bent = polyline({{{0, 0}}, {{10, 0}, std::tan(kPi / 8)}, {{20, 10}}});
    const auto grown = Modify::extend(bent, {19, 9}, {line({10, 10}, {10, 30})});
    ASSERT_TRUE(grown);
    const auto& w = grown->as<PolylineGeom>()->vertices;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[1].bulge, 1, 1e-9);
    EXPECT_TRUE(w[2].p.isClose({10, 20}, 1e-9));
}

TEST(ExtendTest, EllipticalArcGrowsThroughItsGap) {
    const Geometry quarter = EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, kPi / 2};
    const std::vector<Geometry> edges = {line({-5, -10}, {-5, 10})};
    // x = -5 meets the ellipse at parameters 2π/3 and 4π/3.
    const auto forward = Modify::extend(quarter, {0, 5}, edges);
    ASSERT_TRUE(forward);
    EXPECT_NEAR(forward->as<EllipseGeom>()->end, 2 * kPi / 3, 1e-7);
    const auto backward = Modify::extend(quarter, {10, 0}, edges);
    ASSERT_TRUE(backward);
    EXPECT_NEAR(backward->as<EllipseGeom>()->start, 4 * kPi / 3, 1e-7);

    EXPECT_FALSE(Modify::extend(EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, kTwoPi}, {10, 0}, edges));
}

TEST(ExtendTest, FitPointSplineGainsOnePointAndLosesItsControlData) {
    SplineGeom spline;
    spline.fitPoints = {{0, 0}, {5, 0}, {10, 0}};
    spline.controlPoints = {{0, 0}};
    spline.knots = {0, 1};
    spline.weights = std::vector<double>{1};
    const auto atEnd = Modify::extend(spline, {9, 0}, {vertical(15)});
    ASSERT_TRUE(atEnd);
    const auto* out = atEnd->as<SplineGeom>();
    ASSERT_EQ(out->fitPoints.size(), 4u);
    EXPECT_TRUE(out->fitPoints.back().isClose({15, 0}, 1e-6));
    EXPECT_TRUE(out->controlPoints.empty());
    EXPECT_TRUE(out->knots.empty());
    EXPECT_FALSE(out->weights);

    const auto atStart = Modify::extend(spline, {1, 0}, {vertical(-4)});
    ASSERT_TRUE(atStart);
    EXPECT_TRUE(atStart->as<SplineGeom>()->fitPoints.front().isClose({-4, 0}, 1e-6));
}

TEST(ExtendTest, ControlPointSplineGainsAControlPointAndAWeight) {
    SplineGeom spline;
    spline.degree = 3;
    spline.controlPoints = {{0, 0}, {5, 0}, {10, 0}, {15, 0}};
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    spline.weights = std::vector<double>{1, 2, 2, 1};
    const auto result = Modify::extend(spline, {14, 0}, {vertical(20)});
    ASSERT_TRUE(result);
    const auto* out = result->as<SplineGeom>();
    ASSERT_EQ(out->controlPoints.size(), 5u);
    EXPECT_TRUE(out->controlPoints.back().isClose({20, 0}, 1e-6));
    ASSERT_TRUE(out->weights);
    EXPECT_EQ(out->weights->back(), 1.0);
    EXPECT_TRUE(out->knots.empty());
    EXPECT_EQ(out->degree, 3);
}

TEST(ExtendTest, KindsWithoutAnOpenEndGiveNothing) {
    const std::vector<Geometry> edges = {vertical(20), line({-20, 20}, {20, 20})};
    SplineGeom closedSpline;
    closedSpline.fitPoints = {{0, 0}, {5, 5}, {10, 0}};
    closedSpline.closed = true;
    TextGeom text;
    text.content = "A";
    text.height = 2;
    const Geometry cases[] = {
        Geometry(CircleGeom{{0, 0}, 5}),
        Geometry(Vec2{1, 1}),
        Geometry(text),
        polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}, true),
        Geometry(closedSpline),
        line({1, 1}, {1, 1}),
        line({0, 0}, {kNaN, 0}),
        Geometry(ArcGeom{{0, 0}, kNaN, 0, 1}),
    };
    for (const Geometry& g : cases) EXPECT_FALSE(Modify::extend(g, {5, 0}, edges)) << g.typeName();
    EXPECT_FALSE(Modify::extend(line({0, 0}, {10, 0}), {kNaN, 0}, edges));
}

TEST(ExtendParamTest, LineParameterMeasuresAlongTheCarrier) {
    CurvePiece piece;
    piece.p1 = {10, 0};
    const auto boundary = CurvePath::make(vertical(25));
    ASSERT_TRUE(boundary);
    EXPECT_NEAR(*Modify::extendParam(piece, true, {*boundary}), 2.5, 1e-12);
    EXPECT_FALSE(Modify::extendParam(piece, false, {*boundary}));
}

}  // namespace
}  // namespace zorva
