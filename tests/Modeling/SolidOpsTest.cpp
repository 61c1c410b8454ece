#include "engine/Modeling/SolidOps.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidPrimitives.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

namespace SolidOpsTestScope {
using namespace ModelingTesting;

TEST(SolidOpsTest, MirroringKeepsSolidsOutward) {
    const SolidGeom cube = boxSolid({0, 0, 0}, {1, 1, 1});
    auto throughYz = [](Vec3 p) { return SolidOps::reflect(p, SolidOps::Plane::yz, {0, 0, 0}); };
    const SolidGeom kept = SolidOps::mapped(cube, true, throughYz);
    const SolidGeom turned = SolidOps::mapped(cube, false, throughYz);
    EXPECT_NEAR(SolidOps::volume(kept.meshVertices, kept.meshTriangles), 1, 1e-12);
    EXPECT_NEAR(SolidOps::volume(turned.meshVertices, turned.meshTriangles), -1, 1e-12);
    EXPECT_EQ(kept.origin, (Vec3{-1, 0, 0}));
    EXPECT_EQ(SolidOps::reflect({1, 2, 3}, SolidOps::Plane::xy, {0, 0, 1}), (Vec3{1, 2, -1}));
    EXPECT_EQ(SolidOps::reflect({1, 2, 3}, SolidOps::Plane::zx, {0, 1, 0}), (Vec3{1, 0, 3}));
    const Vec3 m = SolidOps::reflect({1, 0, 7}, Vec2{0, 0}, Vec2{1, 1});
    EXPECT_NEAR(m.x, 0, 1e-12);
    EXPECT_NEAR(m.y, 1, 1e-12);
    EXPECT_EQ(m.z, 7);
    EXPECT_EQ(SolidOps::plane("yz"), SolidOps::Plane::yz);
    EXPECT_EQ(SolidOps::plane("YZ"), std::nullopt);
    // Nothing to map: a mesh solid without triangles at the input's origin.
    const SolidGeom none = SolidOps::mapped(boxSolid({4, 5, 6}, {0, 0, 0}), true, throughYz);
    EXPECT_TRUE(none.meshTriangles.empty());
    EXPECT_EQ(none.origin, (Vec3{4, 5, 6}));
}

TEST(SolidOpsTest, RotationsAboutEachAxis) {
    struct Case {
        char axis;
        Vec3 p, expected;
    };
    const double h = std::acos(0.0);
    const Case cases[] = {{'z', {1, 0, 0}, {0, 1, 0}}, {'q', {1, 0, 0}, {0, 1, 0}}, {'Z', {1, 0, 0}, {0, 1, 0}},
                          {'x', {0, 1, 0}, {0, 0, 1}}, {'X', {0, 0, 1}, {0, -1, 0}}, {'y', {0, 0, 1}, {1, 0, 0}},
                          {'Y', {1, 0, 0}, {0, 0, -1}}};
    for (const Case& c : cases) {
        const Vec3 r = SolidOps::rotate(c.p, c.axis, h, {0, 0, 0});
        EXPECT_NEAR((r - c.expected).length(), 0, 1e-12) << c.axis;
    }
    const Vec3 about = SolidOps::rotate({2, 1, 5}, 'z', h, {1, 1, 5});
    EXPECT_NEAR((about - Vec3{1, 2, 5}).length(), 0, 1e-12);
}

TEST(SolidOpsTest, ClosedManifoldTable) {
    const std::vector<Vec3> tet{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::int64_t> outward{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    std::vector<std::int64_t> oneReversed = outward;
    std::swap(oneReversed[1], oneReversed[2]);
    struct Case {
        const char* name;
        std::vector<Vec3> v;
        std::vector<std::int64_t> t;
        bool closed;
    };
    IndexedMesh inward = box();
    for (std::size_t i = 0; i < inward.triangles.size(); i += 3) std::swap(inward.triangles[i + 1], inward.triangles[i + 2]);
    std::vector<std::int64_t> badIndex = outward;
    badIndex[4] = 9;
    std::vector<std::int64_t> trailing = outward;
    trailing.push_back(0);
    const Case cases[] = {
        {"tetrahedron", tet, outward, true},
        {"one face reversed", tet, oneReversed, false},
        {"three triangles", tet, {0, 2, 1, 0, 1, 3, 1, 2, 3}, false},
        {"inward cube", inward.vertices, inward.triangles, true},
        {"index past the vertices", tet, badIndex, false},
        {"not a multiple of three", tet, trailing, false},
        {"empty", {}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SolidOps::isClosedManifold(c.v, c.t), c.closed) << c.name;
    EXPECT_NEAR(SolidOps::volume(inward.vertices, inward.triangles), -1, 1e-12);
    EXPECT_NEAR(SolidOps::volume(tet, badIndex), SolidOps::volume(tet, {0, 2, 1, 1, 2, 3, 0, 3, 2}), 1e-15);
}

TEST(SolidOpsTest, WeldedAndTranslatedSolids) {
    // A stored mesh comes back as stored, duplicates and all, less the
    // triples that name no stored vertex.
    IndexedMesh stored = box();
    stored.vertices.push_back(stored.vertices[0]);
    stored.triangles.insert(stored.triangles.end(), {0, 1, 42, 5});
    const IndexedMesh w = SolidOps::welded(meshSolid(stored));
    EXPECT_EQ(w.vertices.size(), 9u);
    EXPECT_EQ(w.triangles, box().triangles);
    const IndexedMesh b = SolidOps::welded(boxSolid({0, 0, 0}, {2, 2, 2}));
    EXPECT_EQ(b.vertices.size(), 8u);
    EXPECT_NEAR(SolidOps::volume(b.vertices, b.triangles), 8, 1e-12);
    const SolidGeom moved = SolidOps::translated(boxSolid({1, 1, 1}, {1, 1, 1}), {1, 2, 3});
    EXPECT_EQ(moved.origin, (Vec3{2, 3, 4}));
    EXPECT_TRUE(moved.meshVertices.empty());
    const SolidGeom movedMesh = SolidOps::translated(meshSolid(box()), {1, 0, 0});
    EXPECT_EQ(movedMesh.meshVertices[0], (Vec3{1, 0, 0}));
}

TEST(SolidPrimitivesTest, SolidsFromSoups) {
    EXPECT_FALSE(SolidPrimitives::solid({}));
    const auto one = SolidPrimitives::solid({{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->meshVertices.size(), 3u);
    TriangleSoup inward = boxSoup();
    for (auto& t : inward) std::swap(t[1], t[2]);
    const auto turned = SolidPrimitives::solid(inward);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(SolidOps::volume(turned->meshVertices, turned->meshTriangles), 1, 1e-12);
    EXPECT_NEAR(SolidPrimitives::signedVolume(inward), -1, 1e-12);
}

TEST(SolidPrimitivesTest, PolygonsBandsAndPlanarSurfaces) {
    EXPECT_TRUE(SolidPrimitives::polygon({{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}).empty());
    const auto square = SolidPrimitives::polygon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, 1});
    ASSERT_EQ(square.size(), 2u);
    for (const auto& t : square) EXPECT_GT((t[1] - t[0]).cross(t[2] - t[0]).z, 0);
    EXPECT_TRUE(SolidPrimitives::polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 1}).empty());

    const std::vector<Vec3> a{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, b{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    EXPECT_TRUE(SolidPrimitives::band({a[0]}, {b[0]}, false).empty());
    EXPECT_EQ(SolidPrimitives::band({a[0], a[1]}, {b[0], b[1]}, false).size(), 2u);
    const auto ring = SolidPrimitives::band(a, b, true);
    ASSERT_EQ(ring.size(), 6u);
    EXPECT_EQ(ring[4][1], a[0]);  // the last pair joins back to point 0
    EXPECT_EQ(SolidPrimitives::band(a, {b[0]}, true).size(), 2u);  // a shorter b: what it reaches

    const std::vector<Vec2> cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const auto surface = SolidPrimitives::planarSurface(cw, {{{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, 5);
    ASSERT_TRUE(surface);
    double area = 0;
    for (std::size_t i = 0; i + 2 < surface->triangles.size(); i += 3) {
        const Vec3 p = surface->vertices[std::size_t(surface->triangles[i])];
        const Vec3 n = (surface->vertices[std::size_t(surface->triangles[i + 1])] - p)
                           .cross(surface->vertices[std::size_t(surface->triangles[i + 2])] - p);
        EXPECT_GE(n.z, 0);
        area += n.z / 2;
        EXPECT_EQ(p.z, 5);
    }
    EXPECT_NEAR(area, 84, 1e-9);
    EXPECT_FALSE(SolidPrimitives::planarSurface({{0, 0}, {1, 1}, {2, 2}}, {}, 0));
}

}  // namespace SolidOpsTestScope
}  // namespace
}  // namespace zorva

namespace zorva {
namespace {

TEST(SolidLoftTest, ClosedLoftsAndErrors) {
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const SolidGeom cube = SolidOps::closedLoft({{square, 0}, {square, 1}});
    EXPECT_EQ(cube.meshTriangles.size(), 36u);
    EXPECT_EQ(cube.meshVertices.size(), 8u);
    EXPECT_NEAR(SolidOps::volume(cube.meshVertices, cube.meshTriangles), 1, 1e-12);
    EXPECT_TRUE(SolidOps::isClosedManifold(cube.meshVertices, cube.meshTriangles));
    const SolidGeom tall = SolidOps::closedLoft({{square, 0}, {square, 1}, {square, 2}});
    EXPECT_NEAR(SolidOps::volume(tall.meshVertices, tall.meshTriangles), 2, 1e-12);
    std::vector<Vec2> repeated = square;
    repeated.push_back(square.front());
    const SolidGeom capped = SolidOps::closedLoft({{repeated, 0}, {repeated, 1}});
    EXPECT_NEAR(SolidOps::volume(capped.meshVertices, capped.meshTriangles), 1, 1e-12);
    EXPECT_TRUE(SolidOps::isClosedManifold(capped.meshVertices, capped.meshTriangles));
    // Flat ends leave an open tube.
    const std::vector<Vec2> flat{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(SolidOps::closedLoft({{flat, 0}, {flat, 1}}).meshTriangles.size(), 24u);
    const std::vector<std::vector<SolidOps::Section>> bad{{{square, 0}}, {{{{0, 0}, {1, 0}, {0, 1}}, 0}, {square, 1}}, {}};
    for (const auto& sections : bad) {
        try {
            SolidOps::closedLoft(sections);
            ADD_FAILURE() << "no error";
        } catch (const SolidOps::OpError& e) {
            EXPECT_EQ(e.kind(), SolidOps::OpError::Kind::invalidProfile);
            EXPECT_STREQ(e.what(), "The solid's profile is degenerate or self-intersecting.");
        }
    }
    EXPECT_EQ(SolidOps::OpError::description(SolidOps::OpError::Kind::tooLarge), "The result would have too many triangles.");
}

}  // namespace
}  // namespace zorva
