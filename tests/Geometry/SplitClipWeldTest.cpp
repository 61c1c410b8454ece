#include "engine/Geometry/Construct.h"

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::arc;
using GeometryTesting::circle;
using GeometryTesting::expectLine;
using GeometryTesting::kNaN;
using GeometryTesting::line;

Geometry squareOutline(bool closed) { return Geometry(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed)); }

double totalLength(const std::vector<Geometry>& pieces) {
    double sum = 0;
    for (const auto& g : pieces) sum += GeometryOps::length(g);
    return sum;
}

// ---- split ------------------------------------------------------------------------

TEST(SplitTest, PiecesKeepTheCurveKind) {
    const struct {
        const char* name;
        Geometry g;
        std::vector<Vec2> at;
        std::size_t count;
        Geometry::Kind kind;
    } cases[] = {
        {"line, one interior point", line({0, 0}, {10, 0}), {{4, 1}}, 2, Geometry::Kind::line},
        {"line, two points in any order", line({0, 0}, {10, 0}), {{7, 0}, {2, 0}}, 3, Geometry::Kind::line},
        {"line, point beyond its end", line({0, 0}, {10, 0}), {{15, 3}}, 1, Geometry::Kind::line},
        {"line, the same point twice", line({0, 0}, {10, 0}), {{5, 0}, {5, 0}}, 2, Geometry::Kind::line},
        {"arc", arc({0, 0}, 5, 0, kPi), {{0, 6}}, 2, Geometry::Kind::arc},
        {"circle, one point", circle({0, 0}, 5), {{5, 0}}, 1, Geometry::Kind::circle},
        {"circle, two points", circle({0, 0}, 5), {{0, 5}, {0, -5}}, 2, Geometry::Kind::arc},
        {"open polyline", squareOutline(false), {{10, 5}}, 2, Geometry::Kind::polyline},
        {"closed polyline, two points", squareOutline(true), {{5, 0}, {5, 10}}, 2, Geometry::Kind::polyline},
        {"no points", line({0, 0}, {10, 0}), {}, 1, Geometry::Kind::line},
        {"NaN point", line({0, 0}, {10, 0}), {{kNaN, 0}}, 1, Geometry::Kind::line},
        {"infinite point", line({0, 0}, {10, 0}), {{kInfinity, 0}}, 1, Geometry::Kind::line},
        {"zero-length line", line({1, 1}, {1, 1}), {{1, 1}}, 1, Geometry::Kind::line},
        {"text", Geometry(TextGeom{}), {{0, 0}}, 1, Geometry::Kind::text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = Construct::split(c.g, c.at);
        ASSERT_EQ(pieces.size(), c.count);
        for (const auto& p : pieces) EXPECT_EQ(p.kind(), c.kind);
        if (c.g.kind() != Geometry::Kind::text) {
            EXPECT_NEAR(totalLength(pieces), GeometryOps::length(c.g), 1e-9);
        }
        if (c.count == 1) {
            EXPECT_EQ(pieces.front(), c.g);
        }
    }
}

TEST(SplitTest, CutPositions) {
    const auto twoLines = Construct::split(line({0, 0}, {10, 0}), {{4, 1}});
    expectLine(twoLines[0], {0, 0}, {4, 0});
    expectLine(twoLines[1], {4, 0}, {10, 0});

    // Two cuts on a circle: the second arc runs across the seam back to the first.
    const auto arcs = Construct::split(circle({0, 0}, 5), {{0, -5}, {0, 5}});
    ASSERT_EQ(arcs.size(), 2u);
    const auto* left = arcs[0].as<ArcGeom>();
    const auto* right = arcs[1].as<ArcGeom>();
    EXPECT_NEAR(left->start, kPi / 2, 1e-12);
    EXPECT_NEAR(left->end, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(right->start, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(normAngle(right->end), kPi / 2, 1e-12);
}

TEST(SplitTest, OneCutOpensAClosedPolyline) {
    const auto opened = Construct::split(squareOutline(true), {{5, 0}});
    ASSERT_EQ(opened.size(), 1u);
    const auto* p = opened[0].as<PolylineGeom>();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->closed);
    EXPECT_TRUE(p->vertices.front().p.isClose({5, 0}, 1e-9));
    EXPECT_TRUE(p->vertices.back().p.isClose({5, 0}, 1e-9));
    EXPECT_NEAR(GeometryOps::length(opened[0]), 40, 1e-9);
}

// ---- gaps -------------------------------------------------------------------------

TEST(GapsTest, GapsMergeAndCutEnds) {
    const Geometry l = line({0, 0}, {100, 0});
    const struct {
        const char* name;
        std::vector<Vec2> at;
        double width;
        std::vector<LineGeom> want;
    } cases[] = {
        {"one gap", {{50, 3}}, 10, {{{0, 0}, {45, 0}}, {{55, 0}, {100, 0}}}},
        {"overlapping gaps merge", {{50, 0}, {54, 0}}, 10, {{{0, 0}, {45, 0}}, {{59, 0}, {100, 0}}}},
        {"unsorted points", {{80, 0}, {20, 0}}, 2, {{{0, 0}, {19, 0}}, {{21, 0}, {79, 0}}, {{81, 0}, {100, 0}}}},
        {"gap over the start leaves no stub", {{3, 0}}, 10, {{{8, 0}, {100, 0}}}},
        {"gap over the end", {{99, 0}}, 4, {{{0, 0}, {97, 0}}}},
        {"gap over everything", {{50, 0}}, 200, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = Construct::gaps(l, c.at, c.width);
        ASSERT_EQ(pieces.size(), c.want.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) expectLine(pieces[i], c.want[i].a, c.want[i].b);
    }
}

TEST(GapsTest, ClosedCurvesAndNoOps) {
    // Two gaps of width 1 on a circle of length 10π leave two arcs.
    const Geometry c = circle({0, 0}, 5);
    const auto two = Construct::gaps(c, {{5, 0}, {-5, 0}}, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(totalLength(two), 10 * kPi - 2, 1e-9);
    // One gap across the seam leaves one arc.
    const auto one = Construct::gaps(c, {{5, 0}}, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(totalLength(one), 10 * kPi - 1, 1e-9);
    EXPECT_TRUE(Construct::gaps(circle({0, 0}, 1), {{1, 0}}, 10).empty());
    const auto ring = Construct::gaps(squareOutline(true), {{5, 0}, {5, 10}}, 2);
    EXPECT_EQ(ring.size(), 2u);
    EXPECT_NEAR(totalLength(ring), 36, 1e-9);

    const Geometry l = line({0, 0}, {10, 0});
    for (double w : {0.0, -1.0, kNaN}) EXPECT_EQ(Construct::gaps(l, {{5, 0}}, w), std::vector<Geometry>{l});
    EXPECT_EQ(Construct::gaps(l, {}, 1), std::vector<Geometry>{l});
    EXPECT_EQ(Construct::gaps(l, {{kNaN, 1}}, 1), std::vector<Geometry>{l});
    EXPECT_EQ(Construct::gaps(Geometry(TextGeom{}), {{0, 0}}, 1), std::vector<Geometry>{Geometry(TextGeom{})});
}

// ---- clip -------------------------------------------------------------------------

TEST(ClipTest, InsideAndOutside) {
    const std::vector<Vec2> box{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Geometry across = line({-5, 5}, {15, 5});
    const auto inside = Construct::clip(across, box, true);
    ASSERT_EQ(inside.size(), 1u);
    expectLine(inside[0], {0, 5}, {10, 5});
    const auto outside = Construct::clip(across, box, false);
    ASSERT_EQ(outside.size(), 2u);
    expectLine(outside[0], {-5, 5}, {0, 5});
    expectLine(outside[1], {10, 5}, {15, 5});

    // A circle through the box: the arcs inside and outside make it up.
    const Geometry c = circle({10, 5}, 3);
    const auto in = Construct::clip(c, box, true), out = Construct::clip(c, box, false);
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(totalLength(in) + totalLength(out), 6 * kPi, 1e-9);
    EXPECT_NEAR(totalLength(in), 3 * kPi, 1e-9);

    // Wholly inside or outside: kept whole or dropped.
    const Geometry small = circle({5, 5}, 1);
    EXPECT_EQ(Construct::clip(small, box, true), std::vector<Geometry>{small});
    EXPECT_TRUE(Construct::clip(small, box, false).empty());
    // A polygon of fewer than three points clips nothing.
    EXPECT_EQ(Construct::clip(across, {{0, 0}, {1, 1}}, true), std::vector<Geometry>{across});
    // A polygon with a NaN corner must not crash or hang; what it keeps is undefined.
    Construct::clip(across, {{0, 0}, {kNaN, 0}, {10, 10}}, true);
}

// ---- polyline vertices ------------------------------------------------------------

TEST(PolylineVerticesTest, ExactKinds) {
    using PV = Construct::PolylineVertices;
    const double quarter = std::tan(kPi / 8);
    const struct {
        const char* name;
        Geometry g;
        std::optional<PV> want;
    } cases[] = {
        {"line", line({1, 2}, {3, 4}), PV{{{{1, 2}, 0}, {{3, 4}, 0}}, false}},
        {"circle", circle({1, 1}, 2), PV{{{{3, 1}, 1}, {{-1, 1}, 1}}, true}},
        {"arc", arc({0, 0}, 2, 0, kPi / 2), PV{{{{2, 0}, quarter}, {{0, 2}, 0}}, false}},
        {"full-turn arc", arc({0, 0}, 2, 1, 1), PV{{{{2, 0}, 1}, {{-2, 0}, 1}}, true}},
        {"polyline", squareOutline(true), PV{PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true).vertices, true}},
        {"text", Geometry(TextGeom{}), std::nullopt},
        {"point", Geometry(Vec2{1, 1}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = Construct::polylineVertices(c.g, 0.1);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->closed, c.want->closed);
        ASSERT_EQ(got->vertices.size(), c.want->vertices.size());
        for (std::size_t i = 0; i < got->vertices.size(); ++i) {
            EXPECT_TRUE(got->vertices[i].p.isClose(c.want->vertices[i].p, 1e-12));
            EXPECT_NEAR(got->vertices[i].bulge, c.want->vertices[i].bulge, 1e-12);
        }
    }
}

TEST(PolylineVerticesTest, SampledCurvesStayWithinTheTolerance) {
    SplineGeom s;
    s.fitPoints = {{0, 0}, {10, 8}, {20, -3}, {30, 5}};
    const struct {
        const char* name;
        Geometry g;
        bool closed;
    } cases[] = {
        {"full ellipse", Geometry(EllipseGeom{{0, 0}, {20, 0}, 0.4, 0, kTwoPi}), true},
        {"elliptical arc", Geometry(EllipseGeom{{0, 0}, {20, 0}, 0.4, 0, kPi}), false},
        {"spline", Geometry(s), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = CurvePath::make(c.g);
        ASSERT_TRUE(path);
        for (double tol : {0.5, 0.01}) {
            const auto got = Construct::polylineVertices(c.g, tol);
            ASSERT_TRUE(got);
            EXPECT_EQ(got->closed, c.closed);
            ASSERT_GE(got->vertices.size(), 16u);
            for (const auto& v : got->vertices) {
                EXPECT_EQ(v.bulge, 0);
                EXPECT_LT(path->closest(v.p).dist, 1e-9);  // every vertex lies on the path
            }
            // A closed result does not repeat its first vertex.
            EXPECT_FALSE(c.closed && got->vertices.back().p.isClose(got->vertices.front().p, 1e-9));
            // The chords follow the path: its points lie near the polyline.
            std::vector<Vec2> run;
            for (const auto& v : got->vertices) run.push_back(v.p);
            if (c.closed) run.push_back(run.front());
            for (int k = 0; k <= 400; ++k)
                EXPECT_LE(GeometryOps::distance(path->point(path->paramAtLength(path->length() * k / 400)), run),
                          tol * 1.5);
        }
    }
    // Tighter tolerances give more vertices, and a tolerance of 0 is bounded.
    const Geometry e(EllipseGeom{{0, 0}, {20, 0}, 0.4, 0, kTwoPi});
    EXPECT_LT(Construct::polylineVertices(e, 0.5)->vertices.size(), Construct::polylineVertices(e, 0.01)->vertices.size());
    EXPECT_LE(Construct::polylineVertices(e, 0)->vertices.size(), 20'017u);
    EXPECT_TRUE(Construct::polylineVertices(e, kNaN));
}

// ---- weld -------------------------------------------------------------------------

TEST(WeldTest, SquareFromLinesInAnyOrderAndDirection) {
    const std::vector<std::vector<Geometry>> inputs{
        {line({0, 0}, {10, 0}), line({10, 0}, {10, 10}), line({10, 10}, {0, 10}), line({0, 10}, {0, 0})},
        {line({10, 10}, {0, 10}), line({0, 0}, {10, 0}), line({0, 0}, {0, 10}), line({10, 10}, {10, 0})},
        {line({0, 10}, {10, 10}), line({10, 0}, {0, 0}), line({10, 10}, {10, 0}), line({0, 10}, {0, 0})},
    };
    for (const auto& in : inputs) {
        const auto out = Construct::weld(in, 1e-6, 0.01);
        ASSERT_EQ(out.size(), 1u);
        const auto* p = out[0].as<PolylineGeom>();
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->closed);
        EXPECT_EQ(p->width, 0);
        EXPECT_EQ(p->vertices.size(), 4u);
        EXPECT_NEAR(std::fabs(GeometryOps::signedArea(p->vertices)), 100, 1e-9);
    }
}

TEST(WeldTest, ArcsKeepTheirShapeInBothDirections) {
    const Geometry l = line({-10, 0}, {0, 0});
    // Half circles between (0, 0) and (10, 0): the upper one runs towards the
    // line's end, the lower one away from it.
    for (const Geometry& half : {arc({5, 0}, 5, 0, kPi), arc({5, 0}, 5, kPi, kTwoPi)}) {
        const auto out = Construct::weld({l, half}, 1e-6, 0.01);
        ASSERT_EQ(out.size(), 1u);
        const auto* p = out[0].as<PolylineGeom>();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->vertices.size(), 3u);
        EXPECT_FALSE(p->closed);
        // The arc segment runs from (0, 0) to (10, 0) through the arc's own middle.
        const auto* a = half.as<ArcGeom>();
        const auto path = CurvePath::make(out[0]);
        ASSERT_TRUE(path);
        EXPECT_LT(path->closest(a->midPoint()).dist, 1e-9);
        EXPECT_NEAR(path->length(), 10 + 5 * kPi, 1e-9);
    }
}

TEST(WeldTest, WhatIsLeftAlone) {
    const Geometry l = line({0, 0}, {10, 0});
    EXPECT_EQ(Construct::weld({l}, 1e-6, 0.01), std::vector<Geometry>{l});
    // Within tol in x but not in y: no match.
    const Geometry off = line({10 + 1e-7, 1e-3}, {20, 0});
    EXPECT_EQ(Construct::weld({l, off}, 1e-6, 0.01), (std::vector<Geometry>{l, off}));
    EXPECT_EQ(Construct::weld({l, off}, 1e-2, 0.01).size(), 1u);
    // Closed curves and non-curves go after the chains, in input order.
    const Geometry c = circle({0, 0}, 1), t(TextGeom{});
    const auto out = Construct::weld({c, l, t, line({10, 0}, {10, 5})}, 1e-6, 0.01);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind(), Geometry::Kind::polyline);
    EXPECT_EQ(out[1], c);
    EXPECT_EQ(out[2], t);
    EXPECT_TRUE(Construct::weld({}, 1e-6, 0.01).empty());
    EXPECT_EQ(Construct::weld({l, line({10, 0}, {20, 0})}, kNaN, 0.01).size(), 2u);
}

TEST(WeldTest, SplineFromPolyline) {
    const auto s = Construct::splineFromPolyline(PolylineGeom{{{{0, 0}, 0.5}, {{5, 5}, 0}, {{10, 0}, 0}}, true, 0});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->degree, 3);
    EXPECT_EQ(s->fitPoints, (std::vector<Vec2>{{0, 0}, {5, 5}, {10, 0}}));
    EXPECT_TRUE(s->controlPoints.empty());
    EXPECT_TRUE(s->knots.empty());
    EXPECT_FALSE(s->weights);
    EXPECT_TRUE(s->closed);
    EXPECT_FALSE(Construct::splineFromPolyline(PolylineGeom{{{{0, 0}, 0}}, false, 0}));
}

}  // namespace
}  // namespace zorva
