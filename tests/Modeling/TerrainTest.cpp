#include "engine/Modeling/Terrain.h"

#include "engine/Geometry/PointLists.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidCheck.h"
#include "engine/Modeling/SolidOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace zorva {
namespace {

double planTurn(const std::vector<Vec2>& p, const std::array<std::int64_t, 3>& t) {
    return (p[std::size_t(t[1])] - p[std::size_t(t[0])]).cross(p[std::size_t(t[2])] - p[std::size_t(t[0])]);
}

TEST(TerrainTest, DelaunayTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"three points", {{0, 0}, {0, 1}, {1, 0}}, 1},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0},
        {"two points", {{0, 0}, {1, 0}}, 0},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1},
        {"near twin", {{0, 0}, {1, 0}, {1 + 1e-12, 0}, {0, 1}}, 1},
        {"a NaN point", {{0, 0}, {1, 0}, {nan, 0}, {0, 1}}, 1},
        {"grid 5 × 5", {}, 0},  // 2n − 2 − hull points
    };
    for (const Case& c : cases) {
        std::vector<Vec2> points = c.points;
        if (points.empty())
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) points.push_back({i + 0.01 * j * j, j + 0.013 * i * i});
        const auto tris = Terrain::delaunay(points);
        const std::size_t expected = c.points.empty() ? 2 * points.size() - 2 - RG::convexHull(points).size() : c.triangles;
        EXPECT_EQ(tris.size(), expected) << c.name;
        for (const auto& t : tris) EXPECT_GT(planTurn(points, t), 0) << c.name;
    }
}

// The sweep that skips finished triangles must give the literal scan's
// triangles in the same order: random survey points, an exact grid (every
// square's corners on one circle), a column of equal x, NaN and repeats.
TEST(TerrainTest, DelaunaySweepMatchesLiteralScan) {
    std::mt19937 random(48);
    std::uniform_real_distribution<double> coordinate(0, 100000);
    std::vector<Vec2> survey(3000);
    for (Vec2& p : survey) p = {coordinate(random), coordinate(random)};
    std::vector<Vec2> grid, column, poisoned = survey;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) grid.push_back({i * 10.0, j * 10.0});
    for (int i = 0; i < 200; ++i) column.push_back({i % 7 == 0 ? 5.0 : 0.0, std::sin(i) * 100});
    for (std::size_t i = 0; i < poisoned.size(); i += 97) poisoned[i].x = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 1; i < poisoned.size(); i += 89) poisoned[i] = poisoned[i - 1];
    for (const auto& [name, points] : {std::pair{"survey", survey}, std::pair{"grid", grid}, std::pair{"column", column},
                                       std::pair{"NaN and repeats", poisoned}}) {
        const auto sweep = Terrain::delaunay(points);
        EXPECT_GT(sweep.size(), points.size() / 2) << name;
        EXPECT_EQ(sweep, Terrain::delaunayScan(points)) << name;
    }
}

TEST(TerrainTest, SolidOfThreePoints) {
    const std::vector<Vec3> points{{0, 0, 0}, {10, 0, 0}, {0, 10, 10}};
    const auto solid = Terrain::solid(points);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->origin.z, -1000);
    int top = 0, walls = 0, base = 0;
    const auto& v = solid->meshVertices;
    const auto& t = solid->meshTriangles;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vec3 a = v[std::size_t(t[i])], b = v[std::size_t(t[i + 1])], c = v[std::size_t(t[i + 2])];
        const double nz = (b - a).cross(c - a).normalized().z;
        if (nz > 0.5) ++top;
        else if (nz < -0.5) {
            ++base;
            EXPECT_EQ(a.z, -1000);
        } else ++walls;
    }
    EXPECT_EQ(top, 1);
    EXPECT_EQ(walls, 6);
    EXPECT_EQ(base, 1);
    EXPECT_TRUE(SolidOps::isClosedManifold(v, t));
    EXPECT_GT(SolidOps::volume(v, t), 0);
    const auto raised = Terrain::solid(points, 5.0);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->origin.z, 5);
    EXPECT_FALSE(Terrain::solid({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}));
    EXPECT_FALSE(Terrain::solid({}));
}

TEST(TerrainTest, ElevationAndContours) {
    // A square pyramid: the summit at 3 in the middle of a 4 × 4 base at 0.
    const std::vector<Vec3> points{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 3}};
    const IndexedMesh s = Terrain::surface(points);
    ASSERT_EQ(s.triangles.size(), 12u);
    EXPECT_NEAR(*Terrain::elevation({2, 2}, s.vertices, s.triangles), 3, 1e-12);
    EXPECT_NEAR(*Terrain::elevation({1, 2}, s.vertices, s.triangles), 1.5, 1e-12);
    EXPECT_FALSE(Terrain::elevation({9, 9}, s.vertices, s.triangles));
    std::vector<std::int64_t> cw = s.triangles;
    for (std::size_t i = 0; i < cw.size(); i += 3) std::swap(cw[i + 1], cw[i + 2]);
    EXPECT_FALSE(Terrain::elevation({2, 2}, s.vertices, cw));
    std::vector<std::int64_t> bad = s.triangles;
    bad.insert(bad.end(), {0, 1, 99});
    EXPECT_TRUE(Terrain::elevation({2, 2}, s.vertices, bad));

    const auto levels = Terrain::contours(s.vertices, s.triangles, 1);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].z, 1);
    EXPECT_EQ(levels[1].z, 2);
    // Each closes around the summit: one polyline, its first point repeated.
    ASSERT_EQ(levels[0].lines.size(), 1u);
    EXPECT_NEAR((levels[0].lines[0].front() - levels[0].lines[0].back()).length(), 0, 1e-12);
    EXPECT_EQ(levels[0].lines[0].size(), 5u);
    const auto above = Terrain::contours(s.vertices, s.triangles, 1, 1.5);
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above[0].z, 2);
    EXPECT_TRUE(Terrain::contours(s.vertices, s.triangles, 0).empty());
    EXPECT_TRUE(Terrain::contours(s.vertices, s.triangles, -1).empty());
    const std::vector<Vec3> tall{{0, 0, 0}, {10, 0, 0}, {0, 10, 100000}};
    const IndexedMesh ts = Terrain::surface(tall);
    EXPECT_EQ(Terrain::contours(ts.vertices, ts.triangles, 1).size(), 2000u);
    // An interval below the resolution of the heights stops, not spins.
    const std::vector<Vec3> far{{0, 0, 1e17}, {10, 0, 1e17}, {0, 10, 1e17 + 64}};
    const IndexedMesh fs = Terrain::surface(far);
    EXPECT_LE(Terrain::contours(fs.vertices, fs.triangles, 1).size(), 2000u);
}

TEST(TerrainTest, ChainJoinsSegmentsEndToEnd) {
    using S = Terrain::Segment;
    EXPECT_TRUE(Terrain::chain({}).empty());
    const auto open = Terrain::chain({S{{1, 0}, {2, 0}}, S{{0, 0}, {1, 0}}, S{{3, 0}, {2, 0}}, S{{5, 5}, {6, 5}}});
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(open[1], (std::vector<Vec2>{{5, 5}, {6, 5}}));
    // Far from the origin compared with their extent the keys still fit.
    const auto far = Terrain::chain({S{{1e12, 0}, {1e12 + 1, 0}}, S{{1e12 + 1, 0}, {1e12 + 2, 0}}});
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].size(), 3u);
}

TEST(TopoContoursTest, WildcardTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {{"CONT*", "contours", true}, {"C?NT", "CONT", true}, {"C?NT", "CNT", false},
                          {"*", "", true},             {"*", "anything", true}, {"", "", true},
                          {"", "a", false},            {"Topo", "TOPO", true},  {"Topo", "Topos", false}};
    for (const Case& c : cases) EXPECT_EQ(TopoContours::wildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(TopoContoursTest, PointsFromVertexHeights) {
    const ZorvaDocument doc;
    Entity e;
    e.geometry = Geometry(PolylineGeom::fromPoints({{0, 0}, {10, 0}}, false));
    e.props["vertexZ"] = " 5 , 15";
    auto near = [](const std::vector<Vec3>& got, const std::vector<Vec3>& want) {
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if ((got[i] - want[i]).length() > 1e-9) return false;
        return true;
    };
    EXPECT_TRUE(near(TopoContours::points(e, doc, 0, 4),
                     {{0, 0, 5}, {10.0 / 3, 0, 25.0 / 3}, {20.0 / 3, 0, 35.0 / 3}, {10, 0, 15}}));
    EXPECT_EQ(TopoContours::points(e, doc, 0, 10).size(), 2u);  // exactly the step: no point inserted
    EXPECT_EQ(TopoContours::points(e, doc, 0, 0).size(), 2u);
    Entity closed = e;
    closed.geometry = Geometry(PolylineGeom::fromPoints({{0, 0}, {10, 0}}, true));
    const auto ring = TopoContours::points(closed, doc, 0, 4);
    ASSERT_EQ(ring.size(), 6u);
    EXPECT_TRUE(near({ring[4]}, {{20.0 / 3, 0, 35.0 / 3}}));
    Entity one = e;
    one.props["vertexZ"] = "7, x";
    EXPECT_TRUE(near(TopoContours::points(one, doc, 2, 4), {{0, 0, 2}, {10.0 / 3, 0, 2}, {20.0 / 3, 0, 2}, {10, 0, 2}}));
    // A step far too small for the segment is capped, not obeyed.
    EXPECT_LE(TopoContours::points(e, doc, 0, 1e-300).size(), 100002u);
}

}  // namespace
}  // namespace zorva
