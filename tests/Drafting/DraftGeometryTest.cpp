#include "engine/Drafting/DraftGeometry.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorva {
namespace {
namespace DraftGeometryTestScope {

using namespace DraftGeometry;

void expectPointsNear(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected, double tol = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], tol)) << i << ": " << actual[i].x << "," << actual[i].y;
}

std::vector<Vec2> pointsOf(const PolylineGeom& p) {
    std::vector<Vec2> out;
    for (const auto& v : p.vertices) out.push_back(v.p);
    return out;
}

DimensionGeom dim(DimKind kind, std::vector<Vec2> points) {
    DimensionGeom d;
    d.kind = kind;
    d.points = std::move(points);
    return d;
}

TEST(DraftGeometryTest, RectanglesAndStars) {
    EXPECT_FALSE(rectangle3P({0, 0}, {10, 0}, {20, 0}));  // p3 on the side line
    EXPECT_FALSE(rectangle3P({1, 1}, {1, 1}, {5, 5}));
    const auto left = rectangle3P({0, 0}, {10, 0}, {3, 4});
    ASSERT_TRUE(left);
    expectPointsNear({left->begin(), left->end()}, {{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    const auto right = rectangle3P({0, 0}, {10, 0}, {3, -4});  // reversed, still counter-clockwise
    ASSERT_TRUE(right);
    expectPointsNear({right->begin(), right->end()}, {{0, -4}, {10, -4}, {10, 0}, {0, 0}});

    EXPECT_FALSE(boundingRectangle(BBox2::empty));
    const auto dot = boundingRectangle(BBox2{{2, 3}, {2, 3}});
    ASSERT_TRUE(dot);
    for (Vec2 corner : *dot) EXPECT_EQ(corner, Vec2(2, 3));
    const auto box = boundingRectangle(BBox2{{0, 0}, {4, 2}});
    expectPointsNear({box->begin(), box->end()}, {{0, 0}, {4, 0}, {4, 2}, {0, 2}});

    EXPECT_TRUE(star({0, 0}, 2, 10, 5, 0).empty());
    EXPECT_TRUE(star({0, 0}, 1'000'000'000, 10, 5, 0).empty());  // no runaway allocation
    const auto five = star({1, 1}, 5, 10, 4, kPi / 2);
    ASSERT_EQ(five.size(), 10u);
    EXPECT_TRUE(five[0].isClose({1, 11}, 1e-12));
    EXPECT_NEAR(five[1].distance({1, 1}), 4, 1e-12);
}

TEST(DraftGeometryTest, CenterMarksAndCenterLines) {
    const auto mark = centerMark({5, 5}, 3, 1, 0);
    EXPECT_EQ(mark[0], (LineGeom{{1, 5}, {9, 5}}));
    EXPECT_EQ(mark[1], (LineGeom{{5, 1}, {5, 9}}));

    const LineGeom a{{0, 0}, {10, 0}};
    const auto self = centerLine(a, a, 2);
    ASSERT_TRUE(self);
    EXPECT_EQ(*self, (LineGeom{{-2, 0}, {12, 0}}));
    // Opposite directions pair each start with the other's end.
    const auto between = centerLine(a, LineGeom{{10, 4}, {0, 4}}, 0);
    ASSERT_TRUE(between);
    EXPECT_EQ(*between, (LineGeom{{0, 2}, {10, 2}}));
    // Matched midpoints that coincide give nothing.
    EXPECT_FALSE(centerLine(LineGeom{{0, 0}, {0, 0}}, LineGeom{{0, 0}, {0, 0}}, 1));
}

TEST(DraftGeometryTest, DoubleLinesOffsetBothSidesAndCapOpenPaths) {
    const std::vector<Vec2> path{{0, 0}, {100, 0}};
    const auto capped = doubleLine(path, 10, 0, false, true);
    ASSERT_EQ(capped.size(), 4u);
    expectPointsNear(pointsOf(*capped[0].as<PolylineGeom>()), {{0, 5}, {100, 5}});
    expectPointsNear(pointsOf(*capped[1].as<PolylineGeom>()), {{0, -5}, {100, -5}});
    EXPECT_EQ(*capped[2].as<LineGeom>(), (LineGeom{{0, 5}, {0, -5}}));
    EXPECT_EQ(*capped[3].as<LineGeom>(), (LineGeom{{100, 5}, {100, -5}}));

    const auto leftOnPath = doubleLine(path, 10, 1, false, false);
    ASSERT_EQ(leftOnPath.size(), 2u);
    expectPointsNear(pointsOf(*leftOnPath[0].as<PolylineGeom>()), path);
    expectPointsNear(pointsOf(*leftOnPath[1].as<PolylineGeom>()), {{0, -10}, {100, -10}});

    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(doubleLine(square, 2, 0, true, true).size(), 2u);  // closed: no caps
    EXPECT_TRUE(doubleLine({{0, 0}}, 2, 0, false, true).empty());
    EXPECT_TRUE(doubleLine(path, 0, 0, false, true).empty());
}

TEST(DraftGeometryTest, OffsetChainsMitreTheirCorners) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // counter-clockwise
    expectPointsNear(offsetChain(square, 1, true), {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    expectPointsNear(offsetChain(square, -1, true), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    expectPointsNear(offsetChain({{0, 0}, {5, 0}, {10, 0}}, 2, false), {{0, 2}, {5, 2}, {10, 2}});
    // A sharp corner has no mitre limit: the inside corner lies far back.
    const auto sharp = offsetChain({{0, 0}, {10, 0}, {0, 1}}, 1, false);
    EXPECT_GT(sharp[1].distance({10, 0}), 15);
    expectPointsNear(offsetChain({{3, 3}}, 1, false), {{3, 3}});
}

TEST(DraftGeometryTest, InsertVertexSplitsTheNearestSegment) {
    const PolylineGeom line = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    const auto split = insertVertex(line, {4, 1});
    ASSERT_TRUE(split);
    expectPointsNear(pointsOf(*split), {{0, 0}, {4, 0}, {10, 0}, {10, 10}});
    EXPECT_FALSE(insertVertex(line, {10, 0}));   // onto an existing vertex
    EXPECT_FALSE(insertVertex(line, {-5, -1}));  // projects onto the start
    EXPECT_FALSE(insertVertex(PolylineGeom::fromPoints({{0, 0}}, false), {0, 0}));

    // A pick nearest the closing segment appends the vertex at the end.
    const PolylineGeom triangle = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, true);
    const auto closing = insertVertex(triangle, {4, 5});
    ASSERT_TRUE(closing);
    expectPointsNear(pointsOf(*closing), {{0, 0}, {10, 0}, {10, 10}, {4.5, 4.5}});
    EXPECT_TRUE(closing->closed);

    // A half circle picked at its top becomes two quarter arcs.
    PolylineGeom half;
    half.vertices = {{{0, 0}, 1}, {{10, 0}, 0}};
    half.width = 0.5;
    const Vec2 top = GeometryOps::bulgeArc({0, 0}, {10, 0}, 1).center + Vec2{0, -5};
    const auto quarters = insertVertex(half, top + Vec2{0, -1});
    ASSERT_TRUE(quarters);
    ASSERT_EQ(quarters->vertices.size(), 3u);
    EXPECT_NEAR(quarters->vertices[0].bulge, std::tan(kPi / 8), 1e-9);
    EXPECT_NEAR(quarters->vertices[1].bulge, std::tan(kPi / 8), 1e-9);
    EXPECT_TRUE(quarters->vertices[1].p.isClose(top, 1e-9));
    EXPECT_EQ(quarters->width, 0.5);
}

TEST(DraftGeometryTest, RemoveVertexStraightensTheBridge) {
    EXPECT_FALSE(removeVertex(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, true), {0, 0}));
    EXPECT_FALSE(removeVertex(PolylineGeom::fromPoints({{0, 0}, {10, 0}}, false), {0, 0}));

    PolylineGeom arcs;
    arcs.vertices = {{{0, 0}, 0.5}, {{10, 0}, 0.5}, {{20, 0}, 0.3}};
    const auto straight = removeVertex(arcs, {9, 1});
    ASSERT_TRUE(straight);
    ASSERT_EQ(straight->vertices.size(), 2u);
    EXPECT_EQ(straight->vertices[0], (PolyVertex{{0, 0}, 0}));
    EXPECT_EQ(straight->vertices[1], (PolyVertex{{20, 0}, 0}));

    // Removing vertex 0 of a closed polyline straightens the closing segment.
    PolylineGeom square;
    square.vertices = {{{0, 0}, 0.2}, {{10, 0}, 0.2}, {{10, 10}, 0.2}, {{0, 10}, 0.2}};
    square.closed = true;
    const auto three = removeVertex(square, {-1, -1});
    ASSERT_TRUE(three);
    expectPointsNear(pointsOf(*three), {{10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(three->vertices[0].bulge, 0.2);
    EXPECT_EQ(three->vertices[2].bulge, 0);
}

TEST(DraftGeometryTest, LinearizeReplacesArcsByChords) {
    const PolylineGeom plain = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_EQ(linearize(plain, 0.1), plain);

    PolylineGeom half;
    half.vertices = {{{0, 0}, 1}, {{10, 0}, 0}};
    const auto chords = linearize(half, 0);
    ASSERT_GE(chords.vertices.size(), 5u);  // at least 4 chords, then the end vertex
    EXPECT_TRUE(chords.vertices.front().p.isClose({0, 0}, 1e-9));
    EXPECT_TRUE(chords.vertices.back().p.isClose({10, 0}, 1e-9));
    const Vec2 center = GeometryOps::bulgeArc({0, 0}, {10, 0}, 1).center;
    for (const auto& v : chords.vertices) {
        EXPECT_EQ(v.bulge, 0);
        EXPECT_NEAR(v.p.distance(center), 5, 1e-9);
    }

    // A deviation bound: the chord count follows it, capped for tiny bounds.
    const auto coarse = linearize(half, 1);  // 2·acos(0.8) per chord over a half turn
    EXPECT_EQ(coarse.vertices.size(), std::size_t(std::ceil(kPi / (2 * std::acos(0.8)))) + 1);
    EXPECT_EQ(linearize(half, 1e-12).vertices.size(), 4096u + 1);

    // The closing arc of a closed polyline ends at vertex 0, not repeated.
    PolylineGeom ring;
    ring.vertices = {{{0, 0}, 1}, {{10, 0}, 1}};
    ring.closed = true;
    const auto circle = linearize(ring, 0.5);
    EXPECT_TRUE(circle.closed);
    EXPECT_FALSE(circle.vertices.back().p.isClose({0, 0}, 1e-6));
}

TEST(DraftGeometryTest, SpaceDimensionsMovesParallelOnesOnly) {
    const DimensionGeom base = dim(DimKind::linear, {{0, 0}, {100, 0}, {50, 10}});
    EXPECT_EQ(dimensionDirection(base), Vec2(1, 0));
    EXPECT_FALSE(dimensionDirection(dim(DimKind::aligned, {{1, 1}, {1, 1}, {2, 2}})));
    EXPECT_FALSE(dimensionDirection(dim(DimKind::angular, {{0, 0}, {1, 0}, {0, 1}})));

    const std::vector<DimensionGeom> others{
        dim(DimKind::linear, {{0, 0}, {80, 0}, {40, 30}}),
        dim(DimKind::aligned, {{0, 5}, {60, 5}, {30, 30}}),           // same offset: keeps its order
        dim(DimKind::linear, {{0, 0}, {0, 80}, {-20, 40}}),            // perpendicular: untouched
        dim(DimKind::aligned, {{0, 0}, {70, 0}, {35, -4}}),            // before the base
        dim(DimKind::radius, {{0, 0}, {5, 0}, {9, 9}}),                // not linear: untouched
    };
    const auto spaced = spaceDimensions(base, others, 7);
    ASSERT_EQ(spaced.size(), others.size());
    EXPECT_NEAR(spaced[0].points[2].y, 17, 1e-12);
    EXPECT_NEAR(spaced[1].points[2].y, 24, 1e-12);
    EXPECT_EQ(spaced[2], others[2]);
    EXPECT_NEAR(spaced[3].points[2].y, 3, 1e-12);
    EXPECT_EQ(spaced[4], others[4]);
    EXPECT_EQ(spaced[0].points[0], others[0].points[0]);
    EXPECT_EQ(spaced[0].points[2].x, 40);

    EXPECT_EQ(spaceDimensions(dim(DimKind::angular, {{0, 0}, {1, 0}, {0, 1}}), others, 7), others);
}

TEST(DraftGeometryTest, SegmentProjectionOnLinesAndArcs) {
    auto onLine = segmentProjection({{0, 0}, 0}, {10, 0}, {4, 3});
    EXPECT_NEAR(onLine.t, 0.4, 1e-12);
    EXPECT_TRUE(onLine.point.isClose({4, 0}, 1e-12));
    EXPECT_NEAR(onLine.dist, 3, 1e-12);
    EXPECT_EQ(segmentProjection({{0, 0}, 0}, {10, 0}, {-4, 0}).t, 0);
    EXPECT_EQ(segmentProjection({{2, 2}, 0}, {2, 2}, {9, 9}).t, 0);  // a point segment

    // Beyond the arc's range: the nearer end.
    const auto past = segmentProjection({{0, 0}, 1}, {10, 0}, {11, 1});
    EXPECT_EQ(past.t, 1);
    EXPECT_TRUE(past.point.isClose({10, 0}, 1e-9));
}

}  // namespace DraftGeometryTestScope
}  // namespace
}  // namespace zorva
