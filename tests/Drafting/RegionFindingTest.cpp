#include "engine/Drafting/RegionFinding.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {
namespace RegionFindingTestScope {

using namespace RegionFinder;

std::vector<Vec2> square(Vec2 min, double side) {
    return {min, min + Vec2{side, 0}, min + Vec2{side, side}, min + Vec2{0, side}, min};
}

double area(const std::vector<Vec2>& loop) { return GeometryOps::signedArea(loop); }

TEST(PlanarFaceTest, HashSignGivesTheInnerSquareCounterClockwise) {
    const std::vector<std::vector<Vec2>> lines = {
        {{-5, 0}, {15, 0}}, {{-5, 10}, {15, 10}}, {{0, -5}, {0, 15}}, {{10, -5}, {10, 15}}};
    const auto face = planarFace({5, 5}, lines);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->outer.size(), 4u);
    EXPECT_NEAR(area(face->outer), 100, 1e-9);
    EXPECT_TRUE(face->holes.empty());
    EXPECT_FALSE(planarFace({20, 20}, lines));
}

TEST(PlanarFaceTest, OverlapCellOfTwoSquares) {
    const auto face = planarFace({7, 7}, {square({0, 0}, 10), square({5, 5}, 10)});
    ASSERT_TRUE(face);
    EXPECT_NEAR(area(face->outer), 25, 1e-9);
}

TEST(PlanarFaceTest, GapsAndMergedEnds) {
    // A line stopping 1 short of the right side closes nothing.
    const std::vector<std::vector<Vec2>> open = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 10}, {0, 1}}};
    EXPECT_FALSE(planarFace({5, 5}, open));
    // Ends within the merge cell join; a T stem splits the crossbar.
    const std::vector<std::vector<Vec2>> closed = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 10}, {0, 1e-8}},
                                                   {{5, 0}, {5, 10}}};
    const auto face = planarFace({2, 5}, closed);
    ASSERT_TRUE(face);
    EXPECT_NEAR(area(face->outer), 50, 1e-6);
}

TEST(PlanarFaceTest, IslandsOnTheRayBecomeHoles) {
    const auto onRay = planarFace({2, 5}, {square({0, 0}, 10), square({4, 4}, 2)});
    ASSERT_TRUE(onRay);
    EXPECT_NEAR(area(onRay->outer), 100, 1e-9);
    ASSERT_EQ(onRay->holes.size(), 1u);
    EXPECT_NEAR(area(onRay->holes[0]), 4, 1e-9);
    const auto beside = planarFace({2, 1}, {square({0, 0}, 10), square({4, 4}, 2)});
    ASSERT_TRUE(beside);
    EXPECT_TRUE(beside->holes.empty());
}

TEST(PlanarFaceTest, RefusesDegenerateInput) {
    EXPECT_FALSE(planarFace({0, 0}, {{{0, 0}, {1, 0}}}));
    EXPECT_FALSE(planarFace({1, 1}, {{{0, 0}, {NAN, 0}, {3, 3}, {0, 0}}}));
    EXPECT_FALSE(planarFace({1, 1}, {square({1e300, 0}, 1e300)}));
}

TEST(NextEdgeTest, TurnsToTheNeighbourBeforeTheWayBack) {
    const std::vector<std::vector<std::size_t>> adj = {{1, 2, 3}, {0}, {0}, {0}};
    EXPECT_EQ(nextEdge(2, 0, adj), 1u);
    EXPECT_EQ(nextEdge(1, 0, adj), 3u);
    EXPECT_FALSE(nextEdge(5, 0, adj));
}

TEST(RegionTest, SingleCircleKeepsItsArcs) {
    const auto r = region({1, 1}, {CircleGeom{{0, 0}, 5}}, nullptr);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->outer.size(), 2u);
    EXPECT_EQ(r->outer[0].bulge, 1);
    EXPECT_TRUE(r->holes.empty());
    EXPECT_FALSE(region({9, 9}, {CircleGeom{{0, 0}, 5}}, nullptr));
}

TEST(RegionTest, ClosedCurvesInsideBecomeHolesWithTheirArcs) {
    const Geometry rect = PolylineGeom::fromPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    const std::vector<Geometry> curves = {rect, CircleGeom{{50, 50}, 20}, CircleGeom{{50, 50}, 5}};
    // Below the circles: only the outer circle is a hole; the inner one lies
    // inside that island.
    const auto below = region({10, 10}, curves, nullptr);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->outer.size(), 4u);
    ASSERT_EQ(below->holes.size(), 1u);
    ASSERT_EQ(below->holes[0].size(), 2u);
    EXPECT_EQ(below->holes[0][0].bulge, 1);
    EXPECT_NEAR(below->area(), 10000 - kPi * 400, 40);  // the hole is measured on its chords
    // Level with them the ray meets both: the copy of the outer circle among
    // the face's holes is dropped, the inner one comes as straight segments.
    const auto level = region({10, 50}, curves, nullptr);
    ASSERT_TRUE(level);
    ASSERT_EQ(level->holes.size(), 2u);
    EXPECT_EQ(level->holes[0], below->holes[0]);
    EXPECT_GT(level->holes[1].size(), 3u);
    EXPECT_EQ(level->holes[1][0].bulge, 0);
}

TEST(RegionTest, AreaSubtractsHoles) {
    Region r;
    for (Vec2 p : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}, Vec2{0, 10}}) r.outer.push_back({p, 0});
    r.holes.push_back({{{4, 4}, 0}, {{6, 4}, 0}, {{6, 6}, 0}, {{4, 6}, 0}});
    EXPECT_NEAR(r.area(), 96, 1e-9);
}

TEST(RegionTest, CrossingLinesMakeAStraightFace) {
    const auto r = region({5, 5},
                          {LineGeom{{-5, 0}, {15, 0}}, LineGeom{{-5, 10}, {15, 10}}, LineGeom{{0, -5}, {0, 15}},
                           LineGeom{{10, -5}, {10, 15}}, Geometry(TextGeom{})},
                          nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outer.size(), 4u);
    EXPECT_NEAR(r->area(), 100, 1e-9);
}

TEST(RoomBoundaryTest, WallsOfTheLevelWithSeparators) {
    ZorvaDocument doc;
    const std::int64_t level = doc.levels->front().id;
    const std::vector<std::pair<Vec2, Vec2>> walls = {
        {{0, 0}, {6000, 0}}, {{6000, 0}, {6000, 4000}}, {{6000, 4000}, {0, 4000}}};
    for (auto [a, b] : walls) doc.addElement(WallGeom{a, b, 200, 3000}, level);
    EXPECT_FALSE(roomBoundary({3000, 2000}, doc, level, {}));
    const auto room = roomBoundary({3000, 2000}, doc, level, {LineGeom{{0, -500}, {0, 4500}}});
    ASSERT_TRUE(room);
    EXPECT_GT(std::fabs(GeometryOps::signedArea(*room)), 5000.0 * 3000);
    EXPECT_FALSE(roomBoundary({3000, 2000}, doc, level + 1000, {LineGeom{{0, -500}, {0, 4500}}}));
}

}  // namespace RegionFindingTestScope
}  // namespace
}  // namespace zorva
