#include "engine/Modeling/MeshTools.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidOps.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

namespace MeshToolsTestScope {
using namespace ModelingTesting;

TEST(MeshToolsTest, UnitCubeMeasuresAndFlips) {
    const Mesh cube = renderMesh(box());
    EXPECT_DOUBLE_EQ(MeshTools::signedVolume(cube), 1);
    EXPECT_DOUBLE_EQ(MeshTools::surfaceArea(cube), 6);
    const Mesh turned = MeshTools::flipped(cube);
    EXPECT_DOUBLE_EQ(MeshTools::signedVolume(turned), -1);
    EXPECT_EQ(turned.positions, cube.positions);
    EXPECT_EQ(turned.indices[1], cube.indices[2]);
    // Fewer than three indices: nothing to measure; a bad index is skipped.
    Mesh bad = cube;
    bad.indices.push_back(99);
    bad.indices.push_back(0);
    bad.indices.push_back(1);
    EXPECT_DOUBLE_EQ(MeshTools::signedVolume(bad), 1);
    EXPECT_DOUBLE_EQ(MeshTools::surfaceArea(bad), 6);
    EXPECT_TRUE(MeshTools::triangles(Mesh{{{0, 0, 0}}, {}, {}, {0, 0}}).empty());
    EXPECT_EQ(MeshTools::triangles(bad).size(), 12u);
}

TEST(MeshToolsTest, FeatureEdgesOfABoxAreItsTwelveEdges) {
    const IndexedMesh cube = box();
    for (double angle : {30.0, 90.0}) {
        const auto edges = MeshTools::featureEdges(cube.vertices, cube.triangles, angle);
        ASSERT_EQ(edges.size(), 12u) << angle;
        for (const auto& e : edges) {
            ASSERT_EQ(e.size(), 2u);
            const Vec3 d = e[1] - e[0];
            // Box edges run along one axis; face diagonals along two.
            EXPECT_EQ((std::fabs(d.x) > 0) + (std::fabs(d.y) > 0) + (std::fabs(d.z) > 0), 1) << angle;
        }
    }
    EXPECT_EQ(MeshTools::planEdges(cube.vertices, cube.triangles).size(), 8u);
    // A lone triangle: three boundary edges at any angle; bad triples skipped.
    const std::vector<Vec3> tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(MeshTools::featureEdges(tri, {0, 1, 2, 0, 1, 7, -1, 0, 1}, 179).size(), 3u);
    // Insertion order: the first triangle's edges first.
    const auto edges = MeshTools::featureEdges(tri, {0, 1, 2}, 30);
    EXPECT_EQ(edges[0], (std::vector<Vec3>{tri[0], tri[1]}));
}

TEST(MeshToolsTest, WeldMergesWithinOneAndAHalfTolerances) {
    struct Case {
        const char* name;
        Vec3 second;
        double tolerance;
        std::size_t vertices;
    };
    const Case cases[] = {
        {"well within", {0.4, 0, 0}, 1, 3},
        {"far apart", {1.6, 0, 0}, 1, 4},
        {"tolerance 0 acts as 1e-12", {1e-13, 0, 0}, 0, 3},
        {"tolerance 0 keeps 1e-11 apart", {1e-11, 0, 0}, 0, 4},
    };
    for (const Case& c : cases) {
        // The second triangle's first corner lies near the first one's.
        const TriangleSoup probe{{Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{0, 10, 0}}, {c.second, Vec3{10, 0, 0}, Vec3{0, 10, 0}}};
        EXPECT_EQ(MeshTools::weld(probe, c.tolerance).vertices.size(), c.vertices) << c.name;
    }
    // A triangle whose corners merge is dropped; its vertices stay.
    const IndexedMesh m = MeshTools::weld({{Vec3{0, 0, 0}, Vec3{0.1, 0, 0}, Vec3{5, 5, 0}}}, 1);
    EXPECT_TRUE(m.triangles.empty());
    EXPECT_EQ(m.vertices.size(), 2u);
    EXPECT_EQ(MeshTools::weld({}, 1), IndexedMesh{});
}

TEST(MeshToolsTest, WeldSurvivesHugeAndNonFiniteCorners) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Site coordinates in millimetres at the smallest tolerance: the cell
    // keys would overflow 64 bits.
    const TriangleSoup soup{{Vec3{9e6, 0, 0}, Vec3{9e6 + 1, 0, 0}, Vec3{9e6, 1, 0}},
                            {Vec3{1e300, 0, 0}, Vec3{-1e300, 0, 0}, Vec3{0, 1e300, 0}},
                            {Vec3{nan, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}},
                            {Vec3{inf, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}};
    const IndexedMesh m = MeshTools::weld(soup, 1e-12);
    EXPECT_EQ(m.triangles.size(), 6u);
    EXPECT_EQ(m.vertices.size(), 6u);
}

TEST(MeshToolsTest, SolidFromSoupStoresWeldedCornersAtTheirPlace) {
    const SolidGeom s = MeshTools::solid(boxSoup({-3, -2, -1}, {-1, -1, -0.5}), 1e-9);
    EXPECT_EQ(s.kind, SolidGeom::Kind::mesh);
    EXPECT_EQ(s.origin, (Vec3{-3, -2, -1}));
    EXPECT_EQ(s.size, (Vec3{1, 1, 1}));
    EXPECT_EQ(s.meshVertices.size(), 8u);
    EXPECT_EQ(s.meshTriangles.size(), 36u);
    EXPECT_EQ(s.meshVertices[0], (Vec3{-3, -2, -1}));
    EXPECT_FALSE(s.history);
    const SolidGeom empty = MeshTools::solid({}, 1);
    EXPECT_EQ(empty.origin, Vec3{});
    EXPECT_TRUE(empty.meshTriangles.empty());
    // The road from a parametric solid and back keeps its volume.
    const Mesh m = MeshTools::mesh(boxSolid({1, 2, 3}, {2, 3, 4}));
    EXPECT_NEAR(MeshTools::signedVolume(m), 24, 1e-9);
    const IndexedMesh w = MeshTools::weld(MeshTools::triangles(m), 1e-9);
    EXPECT_EQ(w.vertices.size(), 8u);
    EXPECT_TRUE(SolidOps::isClosedManifold(w.vertices, w.triangles));
}

}  // namespace MeshToolsTestScope
}  // namespace
}  // namespace zorva
