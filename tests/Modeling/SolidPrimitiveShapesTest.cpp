#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidCheck.h"
#include "engine/Modeling/SolidOps.h"
#include "engine/Modeling/SolidPrimitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace zorva {
namespace {

std::size_t primitiveTriangles(const std::optional<SolidGeom>& s) { return s ? s->meshTriangles.size() / 3 : 0; }

TEST(SolidPrimitiveShapesTest, TriangleCountsTable) {
    using namespace SolidPrimitives;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<std::optional<SolidGeom>()> make;
        std::size_t triangles;  // 0: no solid
    };
    const Case cases[] = {
        {"box divisions 0", [] { return meshBox({}, {1, 1, 1}, 0); }, 12},
        {"box divisions -3", [] { return meshBox({}, {1, 1, 1}, -3); }, 12},
        {"box divisions 1", [] { return meshBox({}, {1, 1, 1}, 1); }, 12},
        {"box divisions 64", [] { return meshBox({}, {1, 1, 1}, 64); }, 49152},
        {"box divisions 200", [] { return meshBox({}, {1, 1, 1}, 200); }, 49152},
        {"box too thin", [] { return meshBox({}, {1, 1e-9, 1}, 1); }, 0},
        {"box NaN size", [=] { return meshBox({}, {1, nan, 1}, 1); }, 0},
        {"sphere 0", [] { return meshSphere({}, 1, 0); }, 24},
        {"sphere 7", [] { return meshSphere({}, 1, 7); }, 28},
        {"sphere 8", [] { return meshSphere({}, 1, 8); }, 48},
        {"sphere 300", [] { return meshSphere({}, 1, 300); }, 65024},
        {"sphere radius 1e-9", [] { return meshSphere({}, 1e-9, 8); }, 0},
        {"sphere negative", [] { return meshSphere({}, -1, 8); }, 0},
        {"torus 4 × 3", [] { return torus({}, 2, 1, 4, 3); }, 24},
        {"torus ring equals tube", [] { return torus({}, 1, 1, 4, 3); }, 0},
        {"torus past the budget", [] { return torus({}, 2, 1, 100000, 100000); }, 0},
        {"prism 3", [] { return prism({}, 3, 1, 1, 0, 0); }, 8},
        {"prism 4 hollow", [] { return prism({}, 4, 1, 1, 0.5, 0); }, 32},
        {"prism 2 sides", [] { return prism({}, 2, 1, 1, 0, 0); }, 0},
        {"prism 513 sides", [] { return prism({}, 513, 1, 1, 0, 0); }, 0},
        {"prism inner at the radius", [] { return prism({}, 4, 1, 1, 1 - 1e-10, 0); }, 0},
        {"pyramid 4", [] { return pyramid({}, 4, 1, 0, 1, 0); }, 6},
        {"frustum 4", [] { return pyramid({}, 4, 1, 0.5, 1, 0); }, 12},
        {"pyramid 257 sides", [] { return pyramid({}, 257, 1, 0, 1, 0); }, 0},
    };
    for (const Case& c : cases) {
        const auto s = c.make();
        EXPECT_EQ(primitiveTriangles(s), c.triangles) << c.name;
        if (s && c.triangles <= 64) {
            EXPECT_TRUE(SolidOps::isClosedManifold(s->meshVertices, s->meshTriangles)) << c.name;
            EXPECT_GT(SolidOps::volume(s->meshVertices, s->meshTriangles), 0) << c.name;
        }
    }
    EXPECT_EQ(SolidPrimitives::meshKind("torus"), SolidPrimitives::MeshKind::torus);
    EXPECT_EQ(SolidPrimitives::meshKind("Torus"), std::nullopt);
}

TEST(SolidPrimitiveShapesTest, ShapesAndOrientation) {
    const auto box = SolidPrimitives::meshBox({}, {1, 2, 3}, 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->meshVertices.size(), 8u);
    EXPECT_NEAR(SolidOps::volume(box->meshVertices, box->meshTriangles), 6, 1e-12);
    // Negative heights build below the base, still facing out.
    for (const auto& s : {SolidPrimitives::prism({0, 0, 5}, 6, 1, -2, 0, 0.3), SolidPrimitives::pyramid({0, 0, 5}, 5, 1, 0, -2, 0)}) {
        ASSERT_TRUE(s);
        EXPECT_TRUE(SolidCheck::report(SolidCheck::triangles(*s), 1e-9).valid());
        EXPECT_NEAR(s->origin.z, 3, 1e-12);
    }
    const auto tube = SolidPrimitives::prism({}, 4, 1, 1, 0.5, 0);
    ASSERT_TRUE(tube);
    EXPECT_NEAR(SolidOps::volume(tube->meshVertices, tube->meshTriangles), 2 - 0.5, 1e-12);  // squares of diagonal 2 and 1
    const auto ring = SolidPrimitives::torus({}, 2, 1, 4, 3);
    ASSERT_TRUE(ring);
    EXPECT_GT(SolidOps::volume(ring->meshVertices, ring->meshTriangles), 0);
}

}  // namespace
}  // namespace zorva
