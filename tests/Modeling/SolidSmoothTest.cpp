#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidOps.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace SolidSmoothTestScope {
using namespace ModelingTesting;
using SolidOps::OpError;

void expectNear(Vec3 got, Vec3 want) { EXPECT_LT((got - want).length(), 1e-12) << got.x << " " << got.y << " " << got.z; }

TEST(SolidSmoothTest, OneLoopStep) {
    const std::vector<Vec3> tet{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::int64_t> tetTris{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    const IndexedMesh closed = SolidOps::loopSubdivide(tet, tetTris);
    EXPECT_EQ(closed.vertices.size(), 10u);
    EXPECT_EQ(closed.triangles.size(), 48u);
    EXPECT_TRUE(SolidOps::isClosedManifold(closed.vertices, closed.triangles));
    EXPECT_GT(SolidOps::volume(closed.vertices, closed.triangles), 0);
    for (std::size_t i = 0; i < 4; ++i) {
        Vec3 want = tet[i] * (7.0 / 16);
        for (std::size_t j = 0; j < 4; ++j)
            if (j != i) want = want + tet[j] * (3.0 / 16);
        expectNear(closed.vertices[i], want);
    }

    const std::vector<Vec3> tri{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    // A stray triple and a trailing pair are left out.
    const IndexedMesh open = SolidOps::loopSubdivide(tri, {0, 1, 2, 0, 1, 5, 0, 1});
    ASSERT_EQ(open.vertices.size(), 6u);
    EXPECT_EQ(open.triangles.size(), 12u);
    expectNear(open.vertices[0], Vec3{0.5, 0.5, 0});
    expectNear(open.vertices[1], Vec3{3, 0.5, 0});
    for (std::size_t i = 3; i < 6; ++i) {
        const Vec3 m = open.vertices[i];
        EXPECT_TRUE((m - Vec3{2, 0, 0}).length() < 1e-12 || (m - Vec3{2, 2, 0}).length() < 1e-12 ||
                    (m - Vec3{0, 2, 0}).length() < 1e-12);
    }
    const IndexedMesh bare = SolidOps::loopSubdivide(tri, {});
    EXPECT_EQ(bare.vertices, tri);
    EXPECT_TRUE(bare.triangles.empty());
}

TEST(SolidSmoothTest, SmoothingUnderABudget) {
    const SolidGeom cube = meshSolid(box());
    struct Case {
        int levels;
        std::int64_t limit;
        std::size_t triangles;  // 0: throws tooLarge
    };
    const Case cases[] = {{2, 192, 192}, {2, 1000, 192}, {2, 47, 0}, {2, 48, 0}, {0, 0, 12}, {-3, 0, 12},
                          {9, 12288, 12288}, {9, 12287, 0}};
    for (const Case& c : cases) {
        if (c.triangles == 0) {
            try {
                SolidOps::smooth(cube, c.levels, c.limit);
                ADD_FAILURE() << c.limit;
            } catch (const OpError& e) {
                EXPECT_EQ(std::string(e.what()), "The result would have too many triangles.");
            }
            continue;
        }
        const SolidGeom s = SolidOps::smooth(cube, c.levels, c.limit);
        EXPECT_EQ(s.kind, SolidGeom::Kind::mesh);
        EXPECT_EQ(s.meshTriangles.size(), 3 * c.triangles) << c.levels;
        EXPECT_TRUE(SolidOps::isClosedManifold(s.meshVertices, s.meshTriangles));
        EXPECT_GT(SolidOps::volume(s.meshVertices, s.meshTriangles), 0);
    }
    EXPECT_THROW(SolidOps::smooth(meshSolid({{{0, 0, 0}}, {}}), 1, 100), OpError);
}

}  // namespace SolidSmoothTestScope
}  // namespace
}  // namespace zorva
