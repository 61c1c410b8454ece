#include "engine/Modeling/SolidCheck.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidOps.h"
#include "engine/Modeling/SolidPrimitives.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace SolidCheckTestScope {
using namespace ModelingTesting;

TriangleSoup reversed(TriangleSoup soup, std::vector<std::size_t> which) {
    for (std::size_t i : which) std::swap(soup[i][1], soup[i][2]);
    return soup;
}

TEST(SolidCheckTest, ReportsAndSummaries) {
    const TriangleSoup cube = boxSoup();
    TriangleSoup open = cube;
    open.pop_back();
    TriangleSoup two = cube, corner = cube;
    for (const auto& t : boxSoup({3, 0, 0}, {4, 1, 1})) two.push_back(t);
    for (const auto& t : boxSoup({1, 1, 1}, {2, 2, 2})) corner.push_back(t);
    TriangleSoup collapsed = cube;
    collapsed.push_back({Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{1, 0, 0}});
    // Triangle 8 lies on the face x = 1 (right).
    struct Case {
        const char* name;
        TriangleSoup soup;
        std::string summary;
        int components;
    };
    const Case cases[] = {
        {"cube", cube, "Valid closed solid: 12 faces, 1 body(ies).", 1},
        {"inside out", reversed(cube, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), "Problems: non-positive volume.", 1},
        {"one face reversed", reversed(cube, {8}), "Problems: 3 inconsistently oriented edge(s).", 1},
        {"one triangle missing", open, "Problems: 3 open edge(s).", 1},
        {"empty", {}, "Problems: non-positive volume, no faces.", 0},
        {"two apart", two, "Valid closed solid: 24 faces, 2 body(ies).", 2},
        {"sharing a corner", corner, "Valid closed solid: 24 faces, 1 body(ies).", 1},
        {"collapsed triangle", collapsed, "Problems: 1 degenerate face(s).", 1},
    };
    for (const Case& c : cases) {
        const SolidCheck::Report r = SolidCheck::report(c.soup, 1e-9);
        EXPECT_EQ(r.summary(), c.summary) << c.name;
        EXPECT_EQ(r.components, c.components) << c.name;
    }
    const SolidCheck::Report r = SolidCheck::report(cube, 1e-9);
    EXPECT_EQ(r, (SolidCheck::Report{12, 8, 0, 0, 0, 0, 1, r.volume}));
    EXPECT_TRUE(r.valid());
    EXPECT_NEAR(SolidCheck::report(reversed(cube, {8}), 1e-9).volume, 2.0 / 3, 1e-12);
    EXPECT_EQ(SolidCheck::report(collapsed, 1e-9).triangles, 12);
}

TEST(SolidCheckTest, CleanWeldsDedupesAndOrients) {
    const TriangleSoup cube = boxSoup();
    TriangleSoup twice = cube;
    twice.insert(twice.end(), cube.begin(), cube.end());
    struct Case {
        const char* name;
        TriangleSoup soup;
    };
    const Case cases[] = {
        {"given twice", twice},
        {"half reversed", reversed(cube, {0, 2, 4, 6, 8, 10})},
        {"inside out", reversed(cube, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
    };
    for (const Case& c : cases) {
        const TriangleSoup cleaned = SolidCheck::clean(c.soup, 1e-9);
        EXPECT_TRUE(SolidCheck::report(cleaned, 1e-9).valid()) << c.name;
        EXPECT_EQ(cleaned.size(), 12u) << c.name;
    }
    EXPECT_TRUE(SolidCheck::clean({{Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{1, 0, 0}}}, 1e-9).empty());
}

TEST(SolidCheckTest, SeparateSplitsBodies) {
    IndexedMesh two = box();
    for (const Vec3& v : box({3, 0, 0}, {4, 1, 1}).vertices) two.vertices.push_back(v);
    for (std::int64_t i : box().triangles) two.triangles.push_back(i + 8);
    const auto bodies = SolidCheck::separate(meshSolid(two));
    ASSERT_EQ(bodies.size(), 2u);
    for (const SolidGeom& b : bodies) EXPECT_NEAR(SolidOps::volume(b.meshVertices, b.meshTriangles), 1, 1e-12);
    EXPECT_EQ(bodies[1].origin, (Vec3{3, 0, 0}));
    EXPECT_TRUE(SolidCheck::separate(meshSolid({})).empty());
    EXPECT_EQ(SolidCheck::separate(boxSolid({0, 0, 0}, {1, 2, 3})).size(), 1u);
    EXPECT_EQ(SolidCheck::components(two.vertices, two.triangles)[1].front(), 12);
}

}  // namespace SolidCheckTestScope
}  // namespace
}  // namespace zorva
