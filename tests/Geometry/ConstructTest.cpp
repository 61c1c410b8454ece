#include "engine/Geometry/Construct.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectNear;
using GeometryTesting::kNaN;

const double kRootHalf = std::sqrt(0.5);

Vec2 ellipsePoint(const EllipseGeom& e, double t) {
    return e.center + e.majorAxis * std::cos(t) + e.majorAxis.perp() * (e.ratio * std::sin(t));
}

// True when p lies on the ellipse: its coordinates in the axis frame satisfy
// (x/a)² + (y/b)² = 1.
bool onEllipse(const EllipseGeom& e, Vec2 p, double tol = 1e-9) {
    const double a = e.majorAxis.length(), b = a * e.ratio;
    const Vec2 u = e.majorAxis / a;
    const Vec2 d = p - e.center;
    const double x = d.dot(u), y = d.dot(u.perp());
    return std::fabs(x * x / (a * a) + y * y / (b * b) - 1) <= tol;
}

TEST(ConstructTest, FootOfPerpendicular) {
    expectNear(Construct::foot({3, 4}, {0, 0}, {10, 0}), {3, 0});
    expectNear(Construct::foot({3, 4}, {2, 2}, {2, 2}), {2, 2});
    expectNear(Construct::foot({0, 2}, {0, 0}, {1, 1}), {1, 1});
}

TEST(ConstructTest, BisectorPicksTheHalfLineTowardsTheReference) {
    const LineGeom xAxis{{0, 0}, {1, 0}}, yAxis{{0, 0}, {0, 1}};
    const struct {
        std::optional<Vec2> toward;
        Vec2 dir;
    } cases[] = {
        {std::nullopt, {kRootHalf, kRootHalf}},
        {Vec2{-1, 1}, {-kRootHalf, kRootHalf}},
        {Vec2{-1, -3}, {-kRootHalf, -kRootHalf}},
        {Vec2{5, -1}, {kRootHalf, -kRootHalf}},
    };
    for (const auto& c : cases) {
        const auto b = Construct::bisector(xAxis, yAxis, c.toward);
        ASSERT_TRUE(b);
        expectNear(b->origin, {0, 0});
        expectNear(b->dir, c.dir);
    }
    // The lines need not pass through their crossing.
    const auto far = Construct::bisector({{5, 3}, {9, 3}}, {{1, 7}, {1, 8}});
    ASSERT_TRUE(far);
    expectNear(far->origin, {1, 3});

    EXPECT_FALSE(Construct::bisector(xAxis, {{0, 1}, {5, 1}}));
    EXPECT_FALSE(Construct::bisector(xAxis, {{0, 0}, {0, 0}}));
    EXPECT_FALSE(Construct::bisector(xAxis, {{kNaN, 0}, {0, 1}}));
}

TEST(ConstructTest, TangentPointsFromAPoint) {
    const auto pts = Construct::tangentPoints({2, 0}, {0, 0}, 1);
    ASSERT_EQ(pts.size(), 2u);
    expectNear(pts[0], {0.5, std::sqrt(0.75)});
    expectNear(pts[1], {0.5, -std::sqrt(0.75)});
    for (Vec2 t : pts) EXPECT_NEAR((t - Vec2{2, 0}).dot(t), 0, 1e-12);  // radius ⟂ tangent

    EXPECT_TRUE(Construct::tangentPoints({1, 0}, {0, 0}, 1).empty());    // on the circle
    EXPECT_TRUE(Construct::tangentPoints({0.5, 0}, {0, 0}, 1).empty());  // inside
    EXPECT_TRUE(Construct::tangentPoints({5, 0}, {0, 0}, -1).empty());
    EXPECT_TRUE(Construct::tangentPoints({kNaN, 0}, {0, 0}, 1).empty());
}

TEST(ConstructTest, CommonTangentsTouchBothCircles) {
    const struct {
        Vec2 c1;
        double r1;
        Vec2 c2;
        double r2;
        Construct::TangentKind kind;
        std::size_t count;
    } cases[] = {
        {{0, 0}, 1, {10, 0}, 1, Construct::TangentKind::outer, 2},
        {{0, 0}, 1, {10, 0}, 3, Construct::TangentKind::outer, 2},
        {{0, 0}, 2, {10, 5}, 1, Construct::TangentKind::inner, 2},
        {{0, 0}, 2, {3, 0}, 2, Construct::TangentKind::inner, 0},   // overlapping
        {{0, 0}, 5, {1, 0}, 1, Construct::TangentKind::outer, 0},   // one inside the other
        {{0, 0}, 1, {0, 0}, 2, Construct::TangentKind::outer, 0},   // concentric
        {{0, 0}, 1, {kNaN, 0}, 2, Construct::TangentKind::outer, 0},
    };
    for (const auto& c : cases) {
        const auto segs = Construct::commonTangents(c.c1, c.r1, c.c2, c.r2, c.kind);
        ASSERT_EQ(segs.size(), c.count);
        for (const auto& s : segs) {
            EXPECT_NEAR(s.a.distance(c.c1), c.r1, 1e-9);
            EXPECT_NEAR(s.b.distance(c.c2), c.r2, 1e-9);
            const Vec2 d = s.b - s.a;
            EXPECT_NEAR(d.dot(s.a - c.c1), 0, 1e-9);  // tangent at both touch points
            EXPECT_NEAR(d.dot(s.b - c.c2), 0, 1e-9);
            // Outer tangents keep both centres on one side, inner ones split them.
            const double side1 = d.cross(c.c1 - s.a), side2 = d.cross(c.c2 - s.a);
            EXPECT_EQ(side1 * side2 > 0, c.kind == Construct::TangentKind::outer);
        }
    }
    const auto equal = Construct::commonTangents({0, 0}, 1, {10, 0}, 1, Construct::TangentKind::outer);
    expectNear(equal[0].a, {0, 1});
    expectNear(equal[0].b, {10, 1});
}

TEST(ConstructTest, IncircleOfThreeLines) {
    const auto c = Construct::incircle({{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}, {{2, 0}, {0, 2}});
    ASSERT_TRUE(c);
    expectNear(c->center, {2 - std::sqrt(2.0), 2 - std::sqrt(2.0)});
    EXPECT_NEAR(c->radius, 2 - std::sqrt(2.0), 1e-12);

    EXPECT_FALSE(Construct::incircle({{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, {{0, 0}, {0, 1}}));  // two parallel
    EXPECT_FALSE(Construct::incircle({{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {1, 1}}));  // concurrent
    EXPECT_FALSE(Construct::incircle({{0, 0}, {0, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {1, 1}}));
}

TEST(ConstructTest, CircleThroughTwoPointsWithRadius) {
    auto half = Construct::circle2PR({0, 0}, {4, 0}, 2, {0, 9});
    ASSERT_TRUE(half);
    expectNear(half->center, {2, 0});

    auto up = Construct::circle2PR({0, 0}, {6, 0}, 5, {3, 10});
    auto down = Construct::circle2PR({0, 0}, {6, 0}, 5, {3, -10});
    ASSERT_TRUE(up && down);
    expectNear(up->center, {3, 4});
    expectNear(down->center, {3, -4});
    EXPECT_EQ(up->radius, 5);

    EXPECT_FALSE(Construct::circle2PR({0, 0}, {6, 0}, 2, {0, 0}));  // radius too small
    EXPECT_FALSE(Construct::circle2PR({1, 1}, {1, 1}, 2, {0, 0}));
    EXPECT_FALSE(Construct::circle2PR({0, 0}, {6, 0}, kNaN, {0, 0}));
    EXPECT_FALSE(Construct::circle2PR({0, 0}, {6, 0}, kInfinity, {0, 0}));
}

TEST(ConstructTest, ArcsFromBulgeHeightAndLength) {
    // Bulge 1: the half circle below the chord, counter-clockwise from p1.
    const ArcGeom a = Construct::arcFromBulge({0, 0}, {10, 0}, 1);
    expectNear(a.center, {5, 0});
    EXPECT_NEAR(a.radius, 5, 1e-12);
    expectNear(a.startPoint(), {0, 0});
    expectNear(a.endPoint(), {10, 0});
    expectNear(a.midPoint(), {5, -5});
    // Bulge −1: the other half, stored counter-clockwise from p2.
    const ArcGeom b = Construct::arcFromBulge({0, 0}, {10, 0}, -1);
    expectNear(b.startPoint(), {10, 0});
    expectNear(b.endPoint(), {0, 0});
    expectNear(b.midPoint(), {5, 5});

    // Height: sagitta |h|, left of p1→p2 for h > 0.
    for (double h : {2.0, -2.0, 7.0}) {
        const auto arc = Construct::arcByHeight({0, 0}, {10, 0}, h);
        ASSERT_TRUE(arc);
        expectNear(arc->midPoint(), {5, h});
    }
    EXPECT_FALSE(Construct::arcByHeight({0, 0}, {10, 0}, 0));
    EXPECT_FALSE(Construct::arcByHeight({0, 0}, {0, 0}, 3));
    EXPECT_FALSE(Construct::arcByHeight({0, 0}, {10, 0}, kNaN));

    // Length: a quarter circle over the chord 10 has length π·10/(2√2).
    const double quarter = kPi * 10 / (2 * std::sqrt(2.0));
    for (bool left : {true, false}) {
        const auto arc = Construct::arcByLength({0, 0}, {10, 0}, quarter, left);
        ASSERT_TRUE(arc);
        EXPECT_NEAR(arc->sweep(), kPi / 2, 1e-9);
        EXPECT_NEAR(arc->radius, 10 / std::sqrt(2.0), 1e-9);
        EXPECT_EQ(arc->midPoint().y > 0, left);
    }
    const auto long3 = Construct::arcByLength({0, 0}, {10, 0}, 30, true);
    ASSERT_TRUE(long3);
    EXPECT_NEAR(long3->sweep() * long3->radius, 30, 1e-9);
    EXPECT_FALSE(Construct::arcByLength({0, 0}, {10, 0}, 10, true));  // the chord itself
    EXPECT_FALSE(Construct::arcByLength({0, 0}, {10, 0}, 5, true));
    EXPECT_FALSE(Construct::arcByLength({0, 0}, {10, 0}, 1e9, true));
    EXPECT_FALSE(Construct::arcByLength({0, 0}, {10, 0}, kNaN, true));
    EXPECT_FALSE(Construct::arcByLength({0, 0}, {0, 0}, 3, true));
}

TEST(ConstructTest, EllipseFromFoci) {
    const auto e = Construct::ellipseFoci({-3, 0}, {3, 0}, {0, 4});
    ASSERT_TRUE(e);
    expectNear(e->center, {0, 0});
    expectNear(e->majorAxis, {5, 0});
    EXPECT_NEAR(e->ratio, 0.8, 1e-12);
    EXPECT_EQ(e->start, 0);
    EXPECT_EQ(e->end, kTwoPi);
    // Coincident foci give a circle along x.
    const auto circle = Construct::ellipseFoci({1, 1}, {1, 1}, {1, 3});
    ASSERT_TRUE(circle);
    expectNear(circle->majorAxis, {2, 0});
    EXPECT_NEAR(circle->ratio, 1, 1e-12);

    EXPECT_FALSE(Construct::ellipseFoci({-3, 0}, {3, 0}, {1, 0}));  // on the segment between them
    EXPECT_FALSE(Construct::ellipseFoci({0, 0}, {0, 0}, {0, 0}));
}

TEST(ConstructTest, ConicToEllipse) {
    // x²/4 + y² = 1
    const auto e = Construct::conicToEllipse(0.25, 0, 1, {1, 2});
    ASSERT_TRUE(e);
    expectNear(e->majorAxis, {2, 0});
    EXPECT_NEAR(e->ratio, 0.5, 1e-12);
    // The same turned a quarter: the major axis follows y.
    const auto turned = Construct::conicToEllipse(1, 0, 0.25, {0, 0});
    ASSERT_TRUE(turned);
    expectNear(turned->majorAxis, {0, 2});
    // A tilted one: every point of the result satisfies the conic.
    const double A = 0.5, B = 0.4, C = 0.3;
    const auto tilted = Construct::conicToEllipse(A, B, C, {0, 0});
    ASSERT_TRUE(tilted);
    for (double t = 0; t < kTwoPi; t += 0.5) {
        const Vec2 p = ellipsePoint(*tilted, t);
        EXPECT_NEAR(A * p.x * p.x + B * p.x * p.y + C * p.y * p.y, 1, 1e-12);
    }
    EXPECT_FALSE(Construct::conicToEllipse(1, 0, -1, {0, 0}));  // hyperbola
    EXPECT_FALSE(Construct::conicToEllipse(1, 2, 1, {0, 0}));   // parabola
    EXPECT_FALSE(Construct::conicToEllipse(-1, 0, -1, {0, 0}));
    EXPECT_FALSE(Construct::conicToEllipse(kNaN, 0, 1, {0, 0}));
}

TEST(ConstructTest, EllipseThroughPoints) {
    const auto c3 = Construct::ellipseCenter3({1, 1}, {{3, 1}, {1, 2}, {1 + std::sqrt(2.0), 1 + std::sqrt(0.5)}});
    ASSERT_TRUE(c3);
    expectNear(c3->majorAxis, {2, 0});
    EXPECT_NEAR(c3->ratio, 0.5, 1e-9);
    EXPECT_FALSE(Construct::ellipseCenter3({0, 0}, {{1, 0}, {-1, 0}, {2, 0}}));  // symmetric + collinear
    EXPECT_FALSE(Construct::ellipseCenter3({0, 0}, {{1, 0}, {0, 1}}));

    const std::vector<Vec2> four{{2, 0}, {-2, 0}, {0, 1}, {0, -1}};
    const auto e0 = Construct::ellipse4(four, 0);
    ASSERT_TRUE(e0);
    expectNear(e0->center, {0, 0});
    expectNear(e0->majorAxis, {2, 0});
    EXPECT_NEAR(e0->ratio, 0.5, 1e-12);
    const auto e90 = Construct::ellipse4(four, kPi / 2);
    ASSERT_TRUE(e90);
    expectNear(e90->majorAxis, {-2, 0});
    EXPECT_NEAR(e90->ratio, 0.5, 1e-12);

    // A tilted, moved ellipse is found again from four of its points.
    const EllipseGeom source{{5, -2}, Vec2::polar(3, 0.4), 0.6, 0, kTwoPi};
    std::vector<Vec2> pts;
    for (double t : {0.1, 1.7, 3.0, 4.4}) pts.push_back(ellipsePoint(source, t));
    const auto found = Construct::ellipse4(pts, 0.4);
    ASSERT_TRUE(found);
    expectNear(found->center, source.center, 1e-7);
    for (Vec2 p : pts) EXPECT_TRUE(onEllipse(*found, p, 1e-7));

    // The origin on the ellipse is no special case.
    const auto throughOrigin = Construct::ellipse4({{0, 0}, {4, 0}, {2, 1}, {2, -1}}, 0);
    ASSERT_TRUE(throughOrigin);
    expectNear(throughOrigin->center, {2, 0});
    expectNear(throughOrigin->majorAxis, {2, 0});

    EXPECT_FALSE(Construct::ellipse4({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0));  // collinear
    EXPECT_FALSE(Construct::ellipse4({{1, 0}, {-1, 0}, {0, 2}, {3, 3}}, 0));  // only a hyperbola fits
    EXPECT_FALSE(Construct::ellipse4(four, kNaN));
    EXPECT_FALSE(Construct::ellipse4({{2, 0}, {-2, 0}, {0, 1}}, 0));
}

TEST(ConstructTest, RegularPolygonAcrossTwoSides) {
    const auto square = Construct::polygonSideSide(4, {0, -1}, {0, 1});
    ASSERT_TRUE(square);
    ASSERT_EQ(square->size(), 4u);
    for (Vec2 v : *square) {
        EXPECT_NEAR(std::fabs(v.x), 1, 1e-12);
        EXPECT_NEAR(std::fabs(v.y), 1, 1e-12);
    }
    expectNear(((*square)[0] + (*square)[1]) / 2, {0, -1});

    // Odd count: p1 a side midpoint, p2 the opposite corner.
    const auto tri = Construct::polygonSideSide(3, {0, 0}, {0, 3});
    ASSERT_TRUE(tri);
    expectNear(((*tri)[0] + (*tri)[1]) / 2, {0, 0});
    expectNear((*tri)[2], {0, 3});

    EXPECT_FALSE(Construct::polygonSideSide(2, {0, 0}, {0, 1}));
    EXPECT_FALSE(Construct::polygonSideSide(5, {0, 0}, {0, 0}));
    EXPECT_FALSE(Construct::polygonSideSide(2'000'000'000, {0, 0}, {0, 1}));
}

TEST(ConstructTest, PointsOnLineAndLattice) {
    EXPECT_TRUE(Construct::pointsOnLine({0, 0}, {10, 0}, 0).empty());
    EXPECT_EQ(Construct::pointsOnLine({0, 0}, {10, 0}, 1), (std::vector<Vec2>{{5, 0}}));
    EXPECT_EQ(Construct::pointsOnLine({0, 0}, {10, 0}, 2), (std::vector<Vec2>{{0, 0}, {10, 0}}));
    EXPECT_EQ(Construct::pointsOnLine({0, 0}, {10, 0}, 3), (std::vector<Vec2>{{0, 0}, {5, 0}, {10, 0}}));
    EXPECT_TRUE(Construct::pointsOnLine({0, 0}, {10, 0}, 2'000'000'000).empty());

    const auto grid = Construct::lattice({1, 1}, 3, 2, 2, 5, kPi / 2);
    ASSERT_EQ(grid.size(), 6u);
    expectNear(grid[1], {1, 3});   // along the angle direction
    expectNear(grid[2], {1, 5});
    expectNear(grid[3], {-4, 1});  // next row, a quarter turn further
    EXPECT_TRUE(Construct::lattice({0, 0}, 0, 5, 1, 1, 0).empty());
    EXPECT_TRUE(Construct::lattice({0, 0}, 100'000, 100'000, 1, 1, 0).empty());
}

}  // namespace
}  // namespace zorva
