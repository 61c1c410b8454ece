#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidCheck.h"
#include "engine/Modeling/SolidOps.h"
#include "engine/Modeling/SolidPrimitives.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

namespace SolidPolyhedraTestScope {
using namespace ModelingTesting;

double polyVolume(const std::optional<SolidGeom>& s) { return s ? SolidOps::volume(s->meshVertices, s->meshTriangles) : 0; }

TEST(SolidPolyhedraTest, PolyhedraFromFaces) {
    const auto corners = boxCorners({0, 0, 0}, {1, 1, 1});
    // Outward quads, the first two given clockwise.
    const std::vector<std::vector<std::int64_t>> cube{{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    const auto solid = SolidPrimitives::polyhedron(corners, cube);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->meshTriangles.size(), 36u);
    EXPECT_NEAR(polyVolume(solid), 1, 1e-12);
    auto without = cube;
    without.pop_back();
    auto shortFace = cube;
    shortFace[2] = {0, 1};
    auto stray = cube;
    stray[3][0] = 8;
    for (const auto& faces : {without, shortFace, stray, std::vector<std::vector<std::int64_t>>{}})
        EXPECT_FALSE(SolidPrimitives::polyhedron(corners, faces));
}

TEST(SolidPolyhedraTest, Wedges) {
    const auto w = SolidPrimitives::wedge({0, 0, 0}, 4, 2, 3, 0);
    EXPECT_NEAR(polyVolume(w), 12, 1e-12);
    const auto turned = SolidPrimitives::wedge({0, 0, 0}, 4, 2, 3, std::acos(0.0));
    ASSERT_TRUE(turned);
    double maxY = -1e9;
    for (const Vec3& v : turned->meshVertices) maxY = std::max(maxY, v.y);
    EXPECT_NEAR(maxY, 4, 1e-12);
    EXPECT_FALSE(SolidPrimitives::wedge({0, 0, 0}, 1e-9, 2, 3, 0));
    const auto back = SolidPrimitives::wedge({0, 0, 0}, -4, 2, 3, 0);
    ASSERT_TRUE(back);
    EXPECT_NEAR(polyVolume(back), 12, 1e-12);
    EXPECT_LT(back->origin.x, -3.9);
}

TEST(SolidPolyhedraTest, PolySolids) {
    struct Case {
        const char* justify;
        double y0, y1;
    };
    const Case cases[] = {{"left", 0, 2}, {"Left", 0, 2}, {"right", -2, 0}, {"center", -1, 1}, {"whatever", -1, 1}};
    for (const Case& c : cases) {
        const auto s = SolidPrimitives::polysolid({{0, 0}, {10, 0}}, 5, 2, 3, c.justify, false);
        ASSERT_TRUE(s) << c.justify;
        BBox3 box;
        for (const Vec3& v : s->meshVertices) box.add(v);
        EXPECT_NEAR(box.min.y, c.y0, 1e-9) << c.justify;
        EXPECT_NEAR(box.max.y, c.y1, 1e-9) << c.justify;
        EXPECT_NEAR(box.min.z, 5, 1e-9);
        EXPECT_NEAR(box.max.z, 8, 1e-9);
    }
    const auto l = SolidPrimitives::polysolid({{0, 0}, {10, 0}, {10, 10}}, 0, 2, 1, "left", false);
    ASSERT_TRUE(l);
    bool inner = false;
    for (const Vec3& v : l->meshVertices) inner = inner || (std::fabs(v.x - 8) < 1e-9 && std::fabs(v.y - 2) < 1e-9);
    EXPECT_TRUE(inner);
    EXPECT_TRUE(SolidCheck::report(SolidCheck::triangles(*l), 1e-9).valid());
    const auto ring = SolidPrimitives::polysolid({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0, 1, 1, "center", true);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(SolidCheck::report(SolidCheck::triangles(*ring), 1e-9).valid());
    EXPECT_NEAR(polyVolume(ring), 40, 1e-9);
    EXPECT_FALSE(SolidPrimitives::polysolid({{0, 0}}, 0, 1, 1, "left", false));
}

TEST(SolidPolyhedraTest, ConvexHulls) {
    const auto corners = boxCorners({0, 0, 0}, {1, 1, 1});
    const auto cube = SolidPrimitives::hull(corners);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->meshTriangles.size(), 36u);
    EXPECT_NEAR(polyVolume(cube), 1, 1e-12);
    auto withCentre = corners;
    withCentre.push_back({0.5, 0.5, 0.5});
    withCentre.push_back(corners[3]);
    withCentre.push_back(corners[5] + Vec3{1e-10, 0, 0});
    EXPECT_EQ(SolidPrimitives::hull(withCentre)->meshTriangles, cube->meshTriangles);
    const std::vector<Vec3> tet{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const auto t = SolidPrimitives::hull(tet);
    ASSERT_TRUE(t);
    EXPECT_NEAR(polyVolume(t), 1.0 / 6, 1e-12);
    EXPECT_EQ(t->meshVertices[1], (Vec3{0, 1, 0}));
    auto five = tet;
    five.push_back({1, 1, 0});
    const auto grown = SolidPrimitives::hull(five);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->meshTriangles.size(), 18u);
    EXPECT_NEAR(polyVolume(grown), 1.0 / 3, 1e-12);
    EXPECT_FALSE(SolidPrimitives::hull({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_FALSE(SolidPrimitives::hull({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(SolidPrimitives::hull({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
}

}  // namespace SolidPolyhedraTestScope
}  // namespace
}  // namespace zorva
