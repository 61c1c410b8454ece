#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/Model/Solid.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

SolidGeom solidOf(SolidGeom::Kind kind, Vec3 origin, Vec3 size) {
    SolidGeom s;
    s.kind = kind;
    s.origin = origin;
    s.size = size;
    return s;
}

MeshAcc meshOf(const SolidGeom& s) {
    MeshAcc acc;
    MeshBuilder::solid(s, acc);
    return acc;
}

// Swaps the mesh hooks for one test and puts them back.
TEST(SolidMeshTest, ParametricKindsAreClosedShells) {
    using K = SolidGeom::Kind;
    SolidGeom revolve = solidOf(K::revolve, {0, 0, 0}, {});
    revolve.profile = {{100, 0}, {300, 0}, {300, 200}, {100, 200}};
    SolidGeom quarter = revolve;
    quarter.height = kPi / 2;
    SolidGeom extrusion = solidOf(K::extrusion, {10, 20, 5}, {});
    extrusion.profile = {{0, 0}, {0, 50}, {80, 50}, {80, 0}};
    extrusion.height = -30;
    const std::vector<SolidGeom> cases{
        solidOf(K::box, {0, 0, 0}, {100, 200, 300}),  solidOf(K::box, {0, 0, 0}, {-100, 200, 300}),
        solidOf(K::cylinder, {0, 0, 0}, {50, 0, -80}), solidOf(K::sphere, {5, 5, 5}, {40, 0, 0}),
        solidOf(K::cone, {0, 0, 0}, {60, 20, 90}),    solidOf(K::cone, {0, 0, 0}, {0, 20, 90}),
        solidOf(K::cone, {0, 0, 0}, {-5, 20, 90}),    extrusion,
        revolve,                                        quarter,
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto acc = meshOf(cases[i]);
        EXPECT_TRUE(MeshChecks::isOutwardShell(acc.mesh)) << i;
    }
    EXPECT_NEAR(MeshChecks::signedVolume(meshOf(cases[0]).mesh), 100 * 200 * 300, 1e-6);
    EXPECT_NEAR(meshOf(cases[2]).mesh.bounds().min.z, -80, 1e-12);
}

TEST(SolidMeshTest, CountsOfTheCurvedKinds) {
    using K = SolidGeom::Kind;
    const auto sphere = meshOf(solidOf(K::sphere, {0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(sphere.mesh.triangleCount(), 224u);
    ASSERT_EQ(sphere.edges.size(), 1u);
    EXPECT_EQ(sphere.edges[0].size(), 17u);

    const auto apexDown = meshOf(solidOf(K::cone, {0, 0, 0}, {0, 20, 90}));
    ASSERT_EQ(apexDown.edges.size(), 2u);
    EXPECT_NEAR(apexDown.edges[0][0].x, 1e-9, 1e-15);
    const auto pointed = meshOf(solidOf(K::cone, {0, 0, 0}, {20, 0, 90}));
    EXPECT_EQ(pointed.edges.size(), 1u);

    SolidGeom revolve = solidOf(K::revolve, {0, 0, 0}, {});
    revolve.profile = {{100, 0}, {100, 50}};
    const auto strip = meshOf(revolve);
    EXPECT_EQ(strip.edges.size(), 2u);
    EXPECT_FALSE(MeshChecks::isClosed(strip.mesh));
    revolve.profile = {{0, 0}, {0, 50}, {0, 90}};
    EXPECT_EQ(meshOf(revolve).edges.front().size(), 9u);  // at least 8 steps on the axis
}

TEST(SolidMeshTest, NothingForEmptyShapes) {
    using K = SolidGeom::Kind;
    SolidGeom line = solidOf(K::extrusion, {0, 0, 0}, {});
    line.profile = {{0, 0}, {10, 0}};
    line.height = 10;
    SolidGeom flat = line;
    flat.profile.push_back({10, 10});
    flat.height = 0;
    for (const auto& s : {solidOf(K::box, {0, 0, 0}, {10, 10, 0}), solidOf(K::cylinder, {0, 0, 0}, {0, 0, 10}),
                          solidOf(K::sphere, {0, 0, 0}, {-1, 0, 0}), solidOf(K::cone, {0, 0, 0}, {0, 0, 10}), line, flat})
        EXPECT_TRUE(meshOf(s).mesh.positions.empty());
}

TEST(SolidMeshTest, StoredMeshesAndTheirEdges) {
    MeshChecks::HookScope scope;
    int calls = 0;
    MeshServices::hooks().featureEdges = [&](const std::vector<Vec3>&, const std::vector<std::int64_t>&, double angle) {
        ++calls;
        EXPECT_EQ(angle, 25);
        return Polylines3{{{0, 0, 0}, {1, 0, 0}}};
    };
    SolidGeom s = solidOf(SolidGeom::Kind::mesh, {0, 0, 0}, {});
    s.meshVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.meshTriangles = {0, 1, 2, 0, 1, 7, -1, 1, 2, 0, 1};
    const auto acc = meshOf(s);
    EXPECT_EQ(acc.mesh.triangleCount(), 1u);
    EXPECT_EQ(acc.edges.size(), 1u);
    s.meshTriangles.assign(60003, 0);
    meshOf(s);
    EXPECT_EQ(calls, 1);
}

TEST(EntityMeshTest, ThicknessExtrusions) {
    ZorvaDocument doc;
    const auto cylinder = MeshBuilder::entityGroups(CircleGeom{{0, 0}, 100}, 7, "0", {{"thickness", "300"}}, doc, 0);
    ASSERT_EQ(cylinder.size(), 1u);
    EXPECT_EQ(cylinder[0].kind, "extrusion");
    EXPECT_EQ(cylinder[0].material, "Concrete");
    EXPECT_TRUE(MeshChecks::isOutwardShell(cylinder[0].mesh));
    EXPECT_NEAR(cylinder[0].mesh.bounds().max.z, 300, 1e-12);

    const auto wall =
        MeshBuilder::entityGroups(LineGeom{{0, 0}, {1000, 0}}, 8, "0", {{"thickness", "-300"}, {"elevation", "100"}}, doc, 0);
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].mesh.triangleCount(), 4u);
    EXPECT_EQ(wall[0].edges.size(), 2u);
    EXPECT_NEAR(wall[0].mesh.bounds().min.z, -200, 1e-12);
    EXPECT_NEAR(wall[0].mesh.bounds().max.z, 100, 1e-12);

    const auto pair =
        MeshBuilder::entityGroups(PolylineGeom::fromPoints({{0, 0}, {10, 0}}, true), 9, "0", {{"thickness", "5"}}, doc, 0);
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0].mesh.triangleCount(), 4u);
    for (const char* t : {"abc", "0", "1e-12"})
        EXPECT_TRUE(MeshBuilder::entityGroups(LineGeom{{0, 0}, {1, 0}}, 1, "0", {{"thickness", t}}, doc, 0).empty());
    EXPECT_TRUE(MeshBuilder::entityGroups(LineGeom{{0, 0}, {1, 0}}, 1, "0", {}, doc, 0).empty());
}

TEST(EntityMeshTest, InsertsExpandToEightLevels) {
    ZorvaDocument doc;
    Block block;
    block.name = "A";
    Entity box;
    box.geometry = solidOf(SolidGeom::Kind::box, {0, 0, 0}, {10, 10, 10});
    box.props["material"] = "Oak";
    Entity self;
    InsertGeom again;
    again.block = "A";
    again.position = {100, 0};
    self.geometry = again;
    block.entities = {box, self};
    doc.blocks.mut()["A"] = block;
    InsertGeom top;
    top.block = "A";
    const auto groups = MeshBuilder::entityGroups(top, 42, "0", {{"material", "Steel"}}, doc, 0);
    ASSERT_EQ(groups.size(), 8u);
    for (const auto& g : groups) {
        EXPECT_EQ(g.id, 42);
        EXPECT_EQ(g.material, "Steel");
    }
    EXPECT_NEAR(groups.back().mesh.bounds().min.x, 700, 1e-9);
    top.block = "missing";
    EXPECT_TRUE(MeshBuilder::entityGroups(top, 42, "0", {}, doc, 0).empty());

    // A block that inserts itself many times over passes the loop cap: nothing.
    Block wide;
    wide.name = "W";
    InsertGeom inner;
    inner.block = "W";
    for (int i = 0; i < 8; ++i) wide.entities.push_back(Entity{});
    for (auto& e : wide.entities) e.geometry = inner;
    Entity facet;
    SolidGeom triangle = solidOf(SolidGeom::Kind::mesh, {}, {});
    triangle.meshVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.meshTriangles = {0, 1, 2};
    facet.geometry = triangle;
    wide.entities.push_back(facet);
    doc.blocks.mut()["W"] = wide;
    EXPECT_TRUE(MeshBuilder::entityGroups(inner, 1, "0", {}, doc, 0).empty());
}

TEST(EntityMeshTest, SolidsWithSofteningAndImprints) {
    MeshChecks::HookScope scope;
    ZorvaDocument doc;
    int softened = 0;
    MeshServices::hooks().softenEdges = [&](MeshAcc&, double) { ++softened; };
    MeshServices::hooks().imprintSegments = [](std::string_view) {
        return std::vector<std::pair<Vec3, Vec3>>{{{0, 0, 0}, {1, 1, 1}}};
    };
    const Geometry cube = solidOf(SolidGeom::Kind::box, {0, 0, 0}, {10, 10, 10});
    const auto plain = MeshBuilder::entityGroups(cube, 1, "0", {{"softenAngle", "0"}}, doc, 0);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].kind, "solid");
    EXPECT_EQ(softened, 0);
    const auto marked = MeshBuilder::entityGroups(cube, 1, "0", {{"softenAngle", "30"}, {"imprint", "x"}}, doc, 0);
    EXPECT_EQ(softened, 1);
    EXPECT_EQ(marked[0].edges.size(), plain[0].edges.size() + 1);
}

TEST(EntityMeshTest, Datums) {
    ZorvaDocument doc;
    doc.units = Units::meters;
    GridLineGeom grid;
    grid.start = {0, 0};
    grid.end = {10, 0};
    const auto id = doc.addElement(grid);
    GridLineGeom dot;
    doc.addElement(dot);
    const auto groups = MeshBuilder::datumGroups(doc);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_FALSE(groups[0].id);
    EXPECT_EQ(groups[0].kind, "datum");
    EXPECT_EQ(groups[0].material, "Datum");
    EXPECT_TRUE(groups[0].mesh.positions.empty());
    EXPECT_NEAR(groups[0].edges[0][0].x, -1.5, 1e-12);
    EXPECT_NEAR(groups[0].edges[1][1].x - groups[0].edges[1][0].x, 0.25, 1e-12);
    EXPECT_EQ(groups[1].id, id);
    const auto& bubble = groups[1].edges.back();
    EXPECT_EQ(bubble.size(), 33u);
    EXPECT_NEAR(bubble[0].x, 0.4, 1e-12);
    EXPECT_EQ(groups[1].edges.size(), doc.levels.size() + 3);

    ZorvaDocument noLevels = doc;
    noLevels.levels.mut().clear();
    EXPECT_TRUE(MeshBuilder::datumGroups(noLevels).empty());
}

}  // namespace
}  // namespace zorva
