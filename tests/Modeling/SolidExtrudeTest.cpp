#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidCheck.h"
#include "engine/Modeling/SolidOps.h"
#include "engine/Modeling/SolidPrimitives.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

namespace SolidExtrudeTestScope {

double extrudedVolume(const SolidGeom& s) { return SolidOps::volume(s.meshVertices, s.meshTriangles); }

void expectClosedOutward(const SolidGeom& s) {
    const auto report = SolidCheck::report(SolidCheck::triangles(s), 1e-6);
    EXPECT_TRUE(report.valid()) << report.summary();
    EXPECT_GT(extrudedVolume(s), 0);
}

const std::vector<Vec2> kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<Vec2> kTriangle{{0, 0}, {3, 0}, {0, 3}};

TEST(SolidExtrudeTest, LinearExtrusions) {
    struct Case {
        std::vector<Vec2> profile;
        double height, twist, scale;
        int slices;
        std::size_t triangles;
        double volume;  // negative: not checked
    };
    const double third = 1.0 / 3;
    const Case cases[] = {
        {kUnitSquare, 2, 0, 1, 0, 12, 2},
        {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 2, 0, 1, 0, 12, 2},  // clockwise
        {kUnitSquare, 2, 0, 0, 0, 6, 2 * third},
        {kUnitSquare, 2, 0, 0.5, 3, 28, 2 * (1 + 0.25 + 0.5) * third},
        {kUnitSquare, -2, 0, 1, 0, 12, 2},
        {kTriangle, 1, 0.05, 1, 0, 50, -1},
        {kTriangle, 1, 1e-10, 1, 0, 8, 4.5},
        {kTriangle, 1, 0, 1, 600, 2 + 512 * 6, 4.5},
    };
    for (const Case& c : cases) {
        const auto s = SolidPrimitives::linearExtrude(c.profile, 0, c.height, c.twist, c.scale, c.slices);
        ASSERT_TRUE(s) << c.triangles;
        EXPECT_EQ(s->meshTriangles.size(), 3 * c.triangles);
        if (c.volume >= 0) EXPECT_NEAR(extrudedVolume(*s), c.volume, 1e-9) << c.triangles;
        expectClosedOutward(*s);
        double lo = 1e9;
        for (const Vec3& v : s->meshVertices) lo = std::min(lo, v.z);
        EXPECT_NEAR(lo, std::min(0.0, c.height), 1e-12);
    }
    // 34 slices for 3 rad, four triangles per edge and slice, two per cap.
    const auto twisted = SolidPrimitives::linearExtrude(kUnitSquare, 0, 1, 3.0, 1, 0);
    ASSERT_TRUE(twisted);
    EXPECT_EQ(twisted->meshTriangles.size(), 3u * (4 + 34 * 16));
    expectClosedOutward(*twisted);
}

TEST(SolidExtrudeTest, ExtrusionsOutOfRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<Vec2> profile;
        double height, twist, scale;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {2, 2}}, 1, 0, 1},  {{{0, 0}, {1, 0}}, 1, 0, 1},       {{}, 1, 0, 1},
        {kUnitSquare, 1, 0, -0.5},            {kUnitSquare, 1e-10, 0, 1},      {kUnitSquare, nan, 0, 1},
        {kUnitSquare, 1, inf, 1},             {kUnitSquare, 1, nan, 1},        {kUnitSquare, 1, 0, nan},
        {kUnitSquare, 1, 1e9, 1},  // slices from the twist past the budget
    };
    for (const Case& c : cases)
        EXPECT_FALSE(SolidPrimitives::linearExtrude(c.profile, 0, c.height, c.twist, c.scale, 0));
}

TEST(SolidExtrudeTest, Thickening) {
    const std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<std::int64_t> up{0, 1, 2, 0, 2, 3};
    for (double t : {0.5, -0.5}) {
        const auto s = SolidPrimitives::thicken(square, up, t);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->meshTriangles.size(), 36u);
        EXPECT_NEAR(extrudedVolume(*s), 0.5, 1e-12);
        expectClosedOutward(*s);
        double lo = 1e9, hi = -1e9;
        for (const Vec3& v : s->meshVertices) lo = std::min(lo, v.z), hi = std::max(hi, v.z);
        EXPECT_NEAR(lo, std::min(0.0, t), 1e-12);
        EXPECT_NEAR(hi, std::max(0.0, t), 1e-12);
    }
    // A stray index drops its triangle and nothing else; a trailing pair is ignored.
    const auto stray = SolidPrimitives::thicken(square, {0, 1, 2, 0, 2, 9, 0, 1}, 0.5);
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->meshTriangles.size(), 3u * 8);
    EXPECT_NEAR(extrudedVolume(*stray), 0.25, 1e-12);
    EXPECT_FALSE(SolidPrimitives::thicken(square, up, 1e-9));
    EXPECT_FALSE(SolidPrimitives::thicken(square, up, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(SolidPrimitives::thicken(square, {0, 1, 7, -1, 2, 3}, 0.5));
    EXPECT_FALSE(SolidPrimitives::thicken({}, {}, 0.5));
    // A closed surface gives two nested shells.
    const auto box = ModelingTesting::box();
    const auto shells = SolidPrimitives::thicken(box.vertices, box.triangles, -0.1);
    ASSERT_TRUE(shells);
    EXPECT_EQ(shells->meshTriangles.size(), 3u * 24);
}

TEST(SolidExtrudeTest, ThickeningAFoldOffsetsAlongTheMeanNormal) {
    // A floor on x <= 0 facing up and a wall on x = 0 facing -x; the corner
    // at the origin is in one floor triangle and both wall triangles.
    const std::vector<Vec3> pts{{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const std::vector<std::int64_t> tris{0, 1, 2, 0, 2, 3, 1, 5, 4, 1, 4, 2};
    const auto s = SolidPrimitives::thicken(pts, tris, 0.1);
    ASSERT_TRUE(s);
    expectClosedOutward(*s);
    const Vec3 want = Vec3{-2, 0, 1} * (0.1 / std::sqrt(5.0));
    bool found = false;
    for (const Vec3& v : s->meshVertices) found = found || (v - want).length() < 1e-12;
    EXPECT_TRUE(found);
}

}  // namespace SolidExtrudeTestScope
}  // namespace
}  // namespace zorva
