#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/SplineFit.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectPoints;

TEST(SplineFitTest, TwoPointsGiveACubicBezier) {
    auto s = SplineFit::interpolate({{0, 0}, {10, 0}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->degree, 3);
    expectPoints(s->controlPoints, {{0, 0}, {10.0 / 3, 0}, {20.0 / 3, 0}, {10, 0}}, 1e-12);
    EXPECT_EQ(s->knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_FALSE(s->weights);
    EXPECT_FALSE(s->closed);

    // A tangent is a direction; its length becomes the chord length.
    s = SplineFit::interpolate({{0, 0}, {10, 0}}, Vec2(0, 0.001));
    ASSERT_TRUE(s);
    expectPoints({s->controlPoints[1]}, {{0, 10.0 / 3}}, 1e-12);
    s = SplineFit::interpolate({{0, 0}, {10, 0}}, Vec2(1e-12, 0), Vec2(0, -7));
    ASSERT_TRUE(s);
    expectPoints({s->controlPoints[1], s->controlPoints[2]}, {{0, 0}, {10, 10.0 / 3}}, 1e-12);
}

TEST(SplineFitTest, ThreeCollinearPoints) {
    auto s = SplineFit::interpolate({{0, 0}, {5, 0}, {10, 0}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    expectPoints(s->controlPoints, {{0, 0}, {5.0 / 3, 0}, {5, 0}, {25.0 / 3, 0}, {10, 0}}, 1e-12);
}

TEST(SplineFitTest, RepeatedPointsAreDroppedAndTooFewGiveNothing) {
    auto s = SplineFit::interpolate({{0, 0}, {0, 0}, {10, 0}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fitPoints, (std::vector<Vec2>{{0, 0}, {10, 0}}));
    EXPECT_EQ(s->controlPoints.size(), 4u);
    EXPECT_FALSE(SplineFit::interpolate({{1, 1}, {1, 1}, {1, 1 + 1e-13}}));
    EXPECT_FALSE(SplineFit::interpolate({}));
    EXPECT_FALSE(SplineFit::interpolate({{std::nan(""), 0}, {1, 1}, {2, 0}}));
    EXPECT_FALSE(SplineFit::interpolate({{0, 0}, {1, 1}, {kInfinity, 0}}));
}

TEST(SplineFitTest, CurvePassesThroughEveryFitPoint) {
    std::vector<Vec2> pts{{0, 0}, {3, 4}, {7, 3}, {8, -2}, {12, 0}, {13, 5}};
    // Also a long run, solved in linear time.
    std::vector<Vec2> many;
    for (int i = 0; i < 5000; ++i) many.push_back({i * 0.5, std::sin(i * 0.1) * 10});
    for (const auto& fit : {pts, many}) {
        auto s = SplineFit::interpolate(fit);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->controlPoints.size(), fit.size() + 2);
        const auto u = SplineFit::parameters(fit);
        for (std::size_t i = 0; i < fit.size(); i += 1 + fit.size() / 50) {
            auto p = SplineFit::point(*s, u[i]);
            ASSERT_TRUE(p);
            EXPECT_NEAR(p->x, fit[i].x, 1e-9);
            EXPECT_NEAR(p->y, fit[i].y, 1e-9);
        }
        EXPECT_EQ(*SplineFit::point(*s, -1), fit.front());
        auto last = SplineFit::point(*s, 2);
        EXPECT_NEAR(last->x, fit.back().x, 1e-12);
        // The kernel samples the result as it samples any spline.
        EXPECT_EQ(GeometryOps::splinePoints(*s, 16).back(), fit.back());
    }
}

TEST(SplineFitTest, Parameters) {
    EXPECT_EQ(SplineFit::parameters({{0, 0}, {3, 4}, {3, 9}}), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(SplineFit::parameters({{1, 1}, {1, 1}, {1, 1}}), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(SplineFit::parameters({{1, 1}}), std::vector<double>{0});
    EXPECT_TRUE(SplineFit::parameters({}).empty());
}

TEST(SplineFitTest, BasisIsAPartitionOfUnityAndGuardsItsRange) {
    const std::vector<double> knots{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    for (double u : {0.0, 0.1, 0.45, 0.7, 0.99}) {
        const int span = u < 0.3 ? 3 : u < 0.6 ? 4 : 5;
        auto n = SplineFit::basis(span, u, 3, knots);
        ASSERT_EQ(n.size(), 4u);
        double sum = 0;
        for (double v : n) sum += v;
        EXPECT_NEAR(sum, 1, 1e-12);
    }
    EXPECT_TRUE(SplineFit::basis(1, 0.5, 3, knots).empty());
    EXPECT_TRUE(SplineFit::basis(8, 0.5, 3, knots).empty());
    EXPECT_TRUE(SplineFit::basis(3, 0.5, -1, knots).empty());
    EXPECT_TRUE(SplineFit::basis(3, 0.5, std::numeric_limits<int>::max(), knots).empty());
}

TEST(SplineFitTest, SolvePivotsAndReportsSingularSystems) {
    auto x = SplineFit::solve({{0, 1}, {2, 0}}, {3, 4});
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (std::vector<double>{2, 3}));
    EXPECT_FALSE(SplineFit::solve({{1, 2}, {2, 4}}, {1, 2}));
    EXPECT_FALSE(SplineFit::solve({{1, 2}}, {1, 2}));
    EXPECT_FALSE(SplineFit::solve({{std::nan("")}}, {1}));
    EXPECT_EQ(*SplineFit::solve({}, {}), std::vector<double>{});
}

TEST(SplineFitTest, PointRejectsInconsistentSplines) {
    SplineGeom s;
    s.degree = 3;
    s.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(SplineFit::point(s, 0.5));
    EXPECT_FALSE(SplineFit::point(s, std::nan("")));
    s.knots.pop_back();
    EXPECT_FALSE(SplineFit::point(s, 0.5));
    s.degree = 4;
    s.knots = {0, 0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_FALSE(SplineFit::point(s, 0.5));
    s.degree = -1;
    s.knots = {0, 0, 1, 1};
    EXPECT_FALSE(SplineFit::point(s, 0.5));
    s.degree = 3;
    s.knots = {1, 1, 1, 1, 0, 0, 0, 0};  // descending: defined answer, no endless search
    (void)SplineFit::point(s, 0.5);
}

}  // namespace
}  // namespace zorva
