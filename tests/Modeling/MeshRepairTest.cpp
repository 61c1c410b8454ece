#include "engine/Modeling/MeshTools.h"

#include "engine/Modeling/SolidOps.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorva {
namespace {

namespace MeshRepairTestScope {
using namespace ModelingTesting;

IndexedMesh faceReversed(IndexedMesh m, std::size_t face) {
    std::swap(m.triangles[3 * face + 1], m.triangles[3 * face + 2]);
    return m;
}

TEST(MeshRepairTest, ReportsTable) {
    const IndexedMesh cube = box();
    IndexedMesh separate;  // three vertices of its own per triangle
    for (std::int64_t i : cube.triangles) {
        separate.triangles.push_back(std::int64_t(separate.vertices.size()));
        separate.vertices.push_back(cube.vertices[std::size_t(i)]);
    }
    IndexedMesh insideOut = cube;
    for (std::size_t f = 0; f < 12; ++f) insideOut = faceReversed(insideOut, f);
    IndexedMesh nearTwin = cube;  // vertex 8 lies half a tolerance from vertex 0
    nearTwin.vertices.push_back({0.005, 0, 0});
    nearTwin.triangles[0] = 8;
    IndexedMesh doubled = cube;  // the first triangle again, reversed
    doubled.triangles.insert(doubled.triangles.end(), {cube.triangles[0], cube.triangles[2], cube.triangles[1]});
    IndexedMesh badIndices = cube;
    badIndices.triangles.insert(badIndices.triangles.end(), {-1, 0, 1, 0, 1, 8, 3, 4});
    IndexedMesh roofless = cube;
    roofless.triangles.erase(roofless.triangles.begin() + 6, roofless.triangles.begin() + 12);
    struct Case {
        const char* name;
        IndexedMesh mesh;
        bool fill;
        MeshRepairReport report;
    };
    const Case cases[] = {
        {"cube", cube, false, {0, 0, 0, 0, 0, 0}},
        {"36 vertices", separate, false, {0, 0, 0, 0, 0, 0}},
        {"other face reversed", faceReversed(cube, 5), false, {0, 0, 0, 1, 0, 0}},
        {"first face reversed", faceReversed(cube, 0), false, {0, 0, 0, 23, 0, 0}},
        {"inside out", insideOut, false, {0, 0, 0, 12, 0, 0}},
        {"near twin", nearTwin, false, {1, 0, 0, 0, 0, 0}},
        {"reversed duplicate", doubled, false, {0, 0, 1, 0, 0, 0}},
        {"bad indices and a trailing pair", badIndices, false, {0, 2, 0, 0, 0, 0}},
        {"roofless, filled", roofless, true, {0, 0, 0, 0, 1, 0}},
        {"roofless, left open", roofless, false, {0, 0, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        const MeshRepairResult r = MeshTools::repair(c.mesh.vertices, c.mesh.triangles, 0.01, c.fill);
        EXPECT_EQ(r.report, c.report) << c.name << ": " << r.report.description();
        if (c.report.openEdgesLeft == 0) {
            EXPECT_TRUE(SolidOps::isClosedManifold(r.vertices, r.triangles)) << c.name;
            EXPECT_NEAR(SolidOps::volume(r.vertices, r.triangles), 1, 1e-2) << c.name;  // the near twin moves a corner
        }
    }
    EXPECT_EQ(MeshTools::repair(cube.vertices, cube.triangles, 0.01, false).report.description(),
              "0 vertices welded, 0 degenerate and 0 duplicate faces removed, 0 faces re-oriented, 0 hole(s) filled");
    EXPECT_EQ(MeshTools::repair(roofless.vertices, roofless.triangles, 0.01, false).report.description(),
              "0 vertices welded, 0 degenerate and 0 duplicate faces removed, 0 faces re-oriented, 0 hole(s) filled, 4 open "
              "edge(s) left");
    EXPECT_EQ((MeshRepairReport{3, 1, 2, 4, 1, 0}.description()),
              "3 vertices welded, 1 degenerate and 2 duplicate faces removed, 4 faces re-oriented, 1 hole(s) filled");
}

TEST(MeshRepairTest, UnusableInputGivesAnEmptyResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}, {1e308, -1e308, 1e308}};
    struct Case {
        const char* name;
        std::vector<std::int64_t> t;
        int degenerate;
    };
    const Case cases[] = {{"no indices", {}, 0}, {"two indices", {0, 1}, 0}, {"only bad", {7, 8, 9, -2, 0, 1}, 2},
                          {"NaN corner", {3, 1, 2}, 1}, {"huge corners", {4, 1, 2, 4, 2, 1}, 2}};  // their area overflows
    for (const Case& c : cases) {
        const MeshRepairResult r = MeshTools::repair(v, c.t, 1e-6, true);
        EXPECT_EQ(r.report.degenerate, c.degenerate) << c.name;
        if (c.degenerate == int(c.t.size() / 3)) {
            EXPECT_TRUE(r.triangles.empty()) << c.name;
        }
    }
    // With a tolerance of 0 only faces of exactly zero area are degenerate.
    const std::vector<Vec3> sliver{{0, 0, 0}, {1, 0, 0}, {0.5, 1e-9, 0}};
    EXPECT_EQ(MeshTools::repair(sliver, {0, 1, 2}, 0, false).report.degenerate, 0);
}

TEST(MeshDecimateTest, ClusteringTable) {
    const IndexedMesh cube = box();
    EXPECT_EQ(MeshTools::decimate(cube.vertices, cube.triangles, 1), cube);
    EXPECT_EQ(MeshTools::decimate(cube.vertices, cube.triangles, 0.9), cube);  // no clustering of a cube stays closed
    const std::vector<Vec3> tet{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::int64_t> four{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    EXPECT_EQ(MeshTools::decimate(tet, four, 0), (IndexedMesh{tet, four}));
}

TEST(MeshDecimateTest, NeverOpensAClosedMeshAndAimsAtTheTarget) {
    const IndexedMesh grid = MeshTools::weld(soupOf(gridBox(9)), 1e-9);  // 972 triangles
    ASSERT_TRUE(SolidOps::isClosedManifold(grid.vertices, grid.triangles));
    for (double ratio : {0.5, 0.1, 0.001, -3.0}) {
        const IndexedMesh out = MeshTools::decimate(grid.vertices, grid.triangles, ratio);
        EXPECT_TRUE(SolidOps::isClosedManifold(out.vertices, out.triangles)) << ratio;
        EXPECT_LT(out.triangles.size(), grid.triangles.size()) << ratio;
        // Only vertices that a kept triangle uses.
        std::vector<char> used(out.vertices.size(), 0);
        for (std::int64_t i : out.triangles) used[std::size_t(i)] = 1;
        EXPECT_EQ(std::count(used.begin(), used.end(), 1), std::ptrdiff_t(out.vertices.size())) << ratio;
    }
    // Ratios at or below 0.01 act as 0.01: a target of 9 triangles.
    const IndexedMesh tiny = MeshTools::decimate(grid.vertices, grid.triangles, 0.001);
    EXPECT_EQ(tiny, MeshTools::decimate(grid.vertices, grid.triangles, 0.01));
    EXPECT_LE(tiny.triangles.size() / 3, 100u);
    // An open surface clusters freely; non-finite vertices drop their triangles.
    IndexedMesh open = grid;
    open.triangles.resize(open.triangles.size() / 2);
    open.vertices[0] = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    const IndexedMesh out = MeshTools::decimate(open.vertices, open.triangles, 0.2);
    EXPECT_LE(out.triangles.size(), open.triangles.size());
}

}  // namespace MeshRepairTestScope
}  // namespace
}  // namespace zorva
