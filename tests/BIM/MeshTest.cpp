#include "engine/BIM/Mesh.h"
#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zorva {
namespace {

const std::vector<Vec3> kClockwiseSquare{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};

Vec3 triangleFacing(const Mesh& m, std::size_t t) {
    const Vec3 a = m.positions[m.indices[3 * t]], b = m.positions[m.indices[3 * t + 1]], c = m.positions[m.indices[3 * t + 2]];
    return (b - a).cross(c - a).normalized();
}

TEST(MeshTest, PolygonsFaceTheirNormal) {
    Mesh up;
    up.addPolygon(kClockwiseSquare, Vec3{0, 0, 1});
    ASSERT_EQ(up.triangleCount(), 2u);
    for (std::size_t t = 0; t < 2; ++t) EXPECT_EQ(triangleFacing(up, t), (Vec3{0, 0, 1}));

    Mesh newell;
    newell.addPolygon(kClockwiseSquare);
    EXPECT_EQ(newell.normals[0], (Vec3{0, 0, -1}));
    for (std::size_t t = 0; t < 2; ++t) EXPECT_EQ(triangleFacing(newell, t), (Vec3{0, 0, -1}));

    Mesh two, three;
    two.addPolygon({{0, 0, 0}, {1, 0, 0}});
    three.addPolygon({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_TRUE(two.positions.empty());
    EXPECT_EQ(three.triangleCount(), 1u);
    EXPECT_EQ(triangleFacing(three, 0), three.normals[0]);
}

TEST(MeshTest, CollinearPolygonIsAFanWithoutNormals) {
    Mesh m;
    m.addPolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(m.triangleCount(), 3u);
    for (const Vec3& n : m.normals) EXPECT_EQ(n, Vec3::zero);
    for (const Vec2& uv : m.uvs) EXPECT_EQ(uv, Vec2::zero);
}

TEST(MeshTest, BasisValuesBoundsAndAppend) {
    const auto [u, v] = Mesh::basis({0, 0, 1});
    EXPECT_EQ(u, (Vec3{0, -1, 0}));
    EXPECT_EQ(v, (Vec3{1, 0, 0}));
    EXPECT_EQ(Mesh::planarUV({{1000, 2000, 0}}, {0, 0, 1})[0], (Vec2{-2, 1}));

    Mesh empty;
    EXPECT_EQ(empty.bounds(), BBox3::empty);
    empty.positions.push_back({1, 2, 3});
    EXPECT_TRUE(empty.isEmpty());

    Mesh m;
    m.addQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    const Mesh before = m;
    const Mesh copy = m;
    EXPECT_TRUE(m.append(copy));
    EXPECT_EQ(m.positions.size(), 2 * before.positions.size());
    for (std::size_t i = 0; i < before.indices.size(); ++i)
        EXPECT_EQ(m.indices[before.indices.size() + i], before.indices[i] + before.positions.size());
    EXPECT_EQ(m.bounds().max, (Vec3{1, 1, 0}));
}

TEST(MeshTest, IndexRangeIsRefused) {
    EXPECT_TRUE(Mesh::fits(0, Mesh::kMaxPositions));
    EXPECT_FALSE(Mesh::fits(1, Mesh::kMaxPositions));
    EXPECT_FALSE(Mesh::fits(Mesh::kMaxPositions, 1));
    EXPECT_TRUE(Mesh::fits(Mesh::kMaxPositions - 3, 3));
}

TEST(TriangulatorTest, SmallAndDegenerateInput) {
    const std::vector<Vec2> pair{{0, 0}, {1, 0}};
    const auto none = Triangulator::triangulateWithPoints(pair, {});
    EXPECT_EQ(none.points, pair);
    EXPECT_TRUE(none.triangles.empty());

    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const auto ignored = Triangulator::triangulateWithPoints(square, {{{1, 1}, {2, 2}}});
    EXPECT_EQ(ignored.points, square);
    EXPECT_EQ(ignored.triangles.size(), 2u);
}

TEST(TriangulatorTest, SquareWithHoleIsBridged) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vec2> hole{{3, 3}, {7, 3}, {7, 7}, {3, 7}};
    const auto r = Triangulator::triangulateWithPoints(square, {hole});
    EXPECT_EQ(r.points.size(), 8u);
    ASSERT_EQ(r.triangles.size(), 8u);
    double area = 0;
    for (const auto& t : r.triangles) {
        const double a = (r.points[std::size_t(t[1])] - r.points[std::size_t(t[0])])
                             .cross(r.points[std::size_t(t[2])] - r.points[std::size_t(t[0])]) / 2;
        EXPECT_GE(a, 0);
        area += a;
    }
    EXPECT_NEAR(area, 100 - 16, 1e-9);
}

TEST(TriangulatorTest, BridgesGoToTheNearestVisibleVertex) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        std::vector<std::vector<Vec2>> holes;
        std::vector<int> loop;
    };
    const Case cases[] = {
        // The hole turns clockwise; its first rightmost point (7, 7) goes to (10, 10).
        {{{{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, {0, 1, 2, 5, 6, 7, 4, 5, 2, 3}},
        // (10, 0) and (10, 10) are equally near: the first in loop order wins.
        {{{{3, 4}, {7, 5}, {3, 6}}}, {0, 1, 5, 6, 4, 5, 1, 2, 3}},
        // The hole reaching further in +x is bridged first; the other one
        // then bridges to its corner (5, 4), nearer than any outer corner
        // and as near as (5, 6), which comes later in the loop.
        {{{{1, 4}, {3, 5}, {1, 6}}, {{5, 4}, {6, 5}, {5, 6}}}, {0, 1, 5, 6, 8, 9, 7, 8, 6, 4, 5, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const auto b = Triangulator::bridge(square, c.holes);
        EXPECT_EQ(b.loop, c.loop);
    }
}

TEST(TriangulatorTest, ClearanceOfBridges) {
    const std::vector<std::pair<Vec2, Vec2>> wall{{{5, -5}, {5, 5}}};
    EXPECT_FALSE(Triangulator::clear(wall, {0, 0}, {10, 0}));
    EXPECT_TRUE(Triangulator::clear(wall, {0, 0}, {4, 0}));
    // A segment ending on the bridge's end point is not tested.
    EXPECT_TRUE(Triangulator::clear({{{10, 0}, {10, 5}}}, {0, 0}, {10, 0}));
    // An end touching the bridge's inside blocks it.
    EXPECT_FALSE(Triangulator::clear({{{5, 0}, {5, 5}}}, {0, 0}, {10, 0}));
    EXPECT_TRUE(Triangulator::clear({}, {0, 0}, {10, 0}));
}

TEST(TriangulatorTest, EarLimitLeavesTheRestUntriangulated) {
    // Past the ear limit, more than three remaining entries yield nothing;
    // exactly three still make the last triangle.
    std::vector<Vec2> pts;
    std::vector<int> loop;
    for (int i = 0; i < 12; ++i) {
        pts.push_back(Vec2::polar(100, kTwoPi * i / 12));
        loop.push_back(i);
    }
    for (std::size_t limit : {5u, 9u, 10u}) {
        const auto fast = Triangulator::earClip(pts, loop, limit);
        EXPECT_EQ(fast.size(), limit == 9 ? 10u : std::min<std::size_t>(limit, 10)) << limit;
        EXPECT_EQ(fast, Triangulator::earClipReference(pts, loop, limit));
    }
}

// Random polygons with holes: star-shaped outlines (deep reflex corners) with
// small square and triangular holes, some duplicated points and collinear runs.
std::pair<std::vector<Vec2>, std::vector<std::vector<Vec2>>> randomPolygon(std::mt19937& rng, int points) {
    std::uniform_real_distribution<double> radius(40, 100), jitter(-0.3, 0.3);
    std::vector<Vec2> outer;
    for (int i = 0; i < points; ++i) {
        const double a = kTwoPi * (i + jitter(rng) * 0.5) / points;
        outer.push_back(Vec2::polar(i % 7 == 3 ? 100.0 : radius(rng), a));
        if (i % 11 == 5) outer.push_back(outer.back());
    }
    if (rng() % 2) std::reverse(outer.begin(), outer.end());
    std::vector<std::vector<Vec2>> holes;
    const int count = int(rng() % 4);
    for (int h = 0; h < count; ++h) {
        const Vec2 c = Vec2::polar(15.0 * h, h * 2.0);
        if (h % 2) holes.push_back({c, c + Vec2{6, 0}, c + Vec2{6, 6}, c + Vec2{0, 6}});
        else holes.push_back({c, c + Vec2{5, 8}, c + Vec2{8, 1}});
    }
    return {outer, holes};
}

TEST(TriangulatorTest, FastClipperMatchesTheLiteralOne) {
    std::mt19937 rng(20240521);
    for (int round = 0; round < 60; ++round) {
        auto [outer, holes] = randomPolygon(rng, 5 + int(rng() % 80));
        const auto bridged = Triangulator::bridge(outer, holes);
        const auto fast = Triangulator::earClip(bridged.points, bridged.loop);
        ASSERT_EQ(fast, Triangulator::earClipReference(bridged.points, bridged.loop)) << round;
        EXPECT_FALSE(fast.empty());
    }
}

}  // namespace
}  // namespace zorva
