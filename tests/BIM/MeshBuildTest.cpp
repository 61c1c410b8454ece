#include "engine/BIM/Assemblies.h"
#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/Model/Solid.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

std::int64_t addBuildWall(ZorvaDocument& doc, Vec2 a, Vec2 b, std::map<std::string, std::string> props = {}) {
    WallGeom g;
    g.start = a;
    g.end = b;
    g.thickness = 200;
    g.height = 2800;
    const auto id = doc.addElement(g);
    doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
    return id;
}

BIMElement& elementOf(ZorvaDocument& doc, std::int64_t id) { return doc.elements.mut(*doc.elementIndex(id)); }

std::vector<std::optional<std::int64_t>> ids(const std::vector<MeshGroup>& groups) {
    std::vector<std::optional<std::int64_t>> out;
    for (const auto& g : groups) out.push_back(g.id);
    return out;
}

TEST(MeshBuildTest, FiltersAndOrder) {
    ZorvaDocument doc;
    EXPECT_TRUE(MeshBuilder::build(doc).empty());
    Entity cube;
    cube.layer = "0";
    SolidGeom box;
    box.size = {10, 10, 10};
    cube.geometry = box;
    const auto entity = doc.add(cube);
    const auto wall = addBuildWall(doc, {0, 0}, {4000, 0});
    const auto frozen = addBuildWall(doc, {0, 5000}, {4000, 5000});
    elementOf(doc, frozen).layer = "Frozen";
    doc.ensureLayer("Frozen");
    doc.layers.mut()[*doc.layerIndex("Frozen")].frozen = true;
    const auto nowhere = addBuildWall(doc, {0, 9000}, {4000, 9000});
    elementOf(doc, nowhere).layer = "No such layer";
    const auto divided = addBuildWall(doc, {0, 12000}, {4000, 12000}, {{"hasParts", "1"}});
    const auto flagged = addBuildWall(doc, {0, 15000}, {4000, 15000}, {{"hasParts", "true"}});
    (void)divided;
    const auto groups = MeshBuilder::build(doc);
    // Elements first, whatever the ids; then the entity.
    EXPECT_EQ(ids(groups), (std::vector<std::optional<std::int64_t>>{wall, nowhere, flagged, entity}));

    doc.setVariable("DATUMS3D", "true");
    EXPECT_EQ(MeshBuilder::build(doc).size(), groups.size());
    GridLineGeom grid;
    grid.start = {0, 0};
    grid.end = {0, 1000};
    doc.addElement(grid);
    doc.setVariable("DATUMS3D", "1");
    const auto withDatums = MeshBuilder::build(doc);
    ASSERT_EQ(withDatums.size(), groups.size() + 2);
    EXPECT_EQ(withDatums[groups.size()].kind, "datum");
}

TEST(MeshBuildTest, PhasesAssembliesAndSketches) {
    ZorvaDocument doc;
    doc.phases.mut() = {"Existing", "New"};
    const auto old = addBuildWall(doc, {0, 0}, {4000, 0}, {{"phaseCreated", "Existing"}, {"phaseDemolished", "New"}});
    const auto fresh = addBuildWall(doc, {0, 3000}, {4000, 3000}, {{"phaseCreated", "New"}});
    const auto plain = addBuildWall(doc, {0, 6000}, {4000, 6000});
    using Ids = std::vector<std::optional<std::int64_t>>;
    EXPECT_EQ(ids(MeshBuilder::build(doc)), (Ids{fresh, plain}));
    doc.setVariable("PHASEFILTER", "Demolition");
    EXPECT_EQ(ids(MeshBuilder::build(doc)), (Ids{old}));
    doc.setVariable("PHASEFILTER", "xyz");
    EXPECT_EQ(ids(MeshBuilder::build(doc)), (Ids{fresh, plain}));

    doc.setVariable("PHASEFILTER", "");
    elementOf(doc, plain).props["assembly"] = "Core";
    doc.setVariable("ISOLATEASSEMBLY", "core");
    EXPECT_EQ(ids(MeshBuilder::build(doc)), (Ids{plain}));

    MeshChecks::HookScope scope;
    ZorvaDocument sketches;
    Entity line;
    line.geometry = LineGeom{{0, 0}, {10, 0}};
    line.props = {{"sketch", "1"}, {"thickness", "10"}};
    const auto flat = sketches.add(line);
    line.props["sketch"] = "2";
    const auto missing = sketches.add(line);
    MeshServices::hooks().sketchEdges = [&](const Entity& e, const ZorvaDocument&) -> std::optional<Polylines3> {
        if (e.id == flat) return Polylines3{};
        return std::nullopt;
    };
    const auto built = MeshBuilder::build(sketches);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].id, missing);
    EXPECT_EQ(built[0].kind, "extrusion");
}

TEST(MeshBuildTest, KindsWithoutMeshes) {
    ZorvaDocument doc;
    const auto wall = addBuildWall(doc, {0, 0}, {4000, 0});
    OpeningGeom hole;
    hole.kind = OpeningKind::opening;
    hole.hostWall = wall;
    hole.offset = 2000;
    hole.width = 900;
    hole.height = 2000;
    SpaceGeom room;
    room.boundary = {{0, 0}, {10, 0}, {10, 10}};
    GridLineGeom grid;
    grid.end = {1000, 0};
    for (const BIMGeometry& g : {BIMGeometry(hole), BIMGeometry(room), BIMGeometry(grid)}) {
        const auto id = doc.addElement(g);
        EXPECT_TRUE(MeshBuilder::groups(*doc.element(id), doc).empty());
    }
}

TEST(BIMConstraintsTest, WallRanges) {
    ZorvaDocument doc;
    auto& levels = doc.levels.mut();
    levels.clear();
    for (auto [id, elevation] : {std::pair{1, 3000.0}, std::pair{2, 6000.0}, std::pair{3, 2500.0}}) {
        Level l;
        l.id = id;
        l.elevation = elevation;
        levels.push_back(l);
    }
    WallGeom g;
    g.start = {0, 0};
    g.end = {1000, 0};
    g.height = 2700;
    const auto wall = doc.addElement(g, 1);
    EXPECT_EQ(BIMConstraints::wallRange(*doc.element(wall), doc), (std::pair{3000.0, 5700.0}));
    auto& w = std::get<WallGeom>(elementOf(doc, wall).geometry.value);
    w.topLevel = 2;
    w.topOffset = -200;
    EXPECT_EQ(BIMConstraints::wallRange(*doc.element(wall), doc), (std::pair{3000.0, 5800.0}));
    w.topLevel = 3;
    EXPECT_EQ(BIMConstraints::wallRange(*doc.element(wall), doc), (std::pair{3000.0, 5700.0}));
    w.topLevel.reset();
    SlabGeom slab;
    slab.boundary = {{0, -500}, {2000, -500}, {2000, 500}, {0, 500}};
    slab.thickness = 250;
    const auto slabId = doc.addElement(slab, 2);
    for (const std::string& text : std::vector<std::string>{std::to_string(slabId), "#" + std::to_string(slabId) + " "}) {
        elementOf(doc, wall).props["attachTopTo"] = text;
        EXPECT_EQ(BIMConstraints::wallRange(*doc.element(wall), doc).second, 5750) << text;
    }
    for (const std::string& text : std::vector<std::string>{std::to_string(wall), "999", "x12"}) {
        elementOf(doc, wall).props["attachTopTo"] = text;
        EXPECT_EQ(BIMConstraints::wallRange(*doc.element(wall), doc).second, 5700) << text;
    }
    auto& s = std::get<SlabGeom>(elementOf(doc, slabId).geometry.value);
    s.slope = 10;
    s.slopeOrigin = Vec2{0, 0};
    s.topOffset = -3000;
    s.thickness = 200;
    EXPECT_NEAR(*BIMConstraints::slabTop(*doc.element(slabId), {1000, 500}, doc), 3000 + 1000 * std::tan(rad(10)), 1e-9);
    EXPECT_NEAR(*BIMConstraints::slabBottom(*doc.element(slabId), {1000, 500}, doc), 2973.2418, 1e-3);
}

TEST(MeshBuildTest, AssembliesAndOpenings) {
    ZorvaDocument doc;
    const auto wall = addBuildWall(doc, {0, 0}, {4000, 0}, {{"assembly", "Core"}});
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = wall;
    const auto opening = doc.addElement(door);
    EXPECT_TRUE(Assemblies::shown(*doc.element(opening), doc));
    doc.setVariable("ISOLATEASSEMBLY", "CORE");
    EXPECT_TRUE(Assemblies::shown(*doc.element(opening), doc));
    doc.setVariable("ISOLATEASSEMBLY", "other");
    EXPECT_FALSE(Assemblies::shown(*doc.element(wall), doc));
}

// Every kind of element with one bad number in its coordinates or sizes
// (and coincident walls, an opening wider than its wall, spacings that would
// drive runaway loops): the build ends, and what it gives is finite.
TEST(MeshBuildTest, BadNumbersGiveFiniteMeshesOrNone) {
    const double nan = std::nan("");
    for (const double bad : {nan, 1e300, -1e300, kInfinity, 0.0, 1e-300}) {
        ZorvaDocument doc;
        const auto host = addBuildWall(doc, {0, 0}, {4000, 0});
        addBuildWall(doc, {0, 0}, {4000, 0});
        addBuildWall(doc, {bad, 0}, {4000, bad});
        WallGeom wall;
        wall.start = {0, 5000};
        wall.end = {4000, 5000};
        wall.thickness = bad;
        wall.height = bad;
        wall.bulge = bad;
        doc.addElement(wall);
        for (const double width : {10000.0, bad}) {
            OpeningGeom door;
            door.kind = OpeningKind::door;
            door.hostWall = host;
            door.offset = width == bad ? bad : 2000;
            door.width = width;
            door.height = 2100;
            door.frameWidth = bad;
            door.mullions = 1000000000;
            doc.addElement(door);
        }
        SlabGeom slab;
        slab.boundary = {{0, 0}, {bad, 0}, {4000, 4000}, {0, 4000}};
        slab.holes = {{{10, 10}, {bad, 20}, {20, 20}}};
        slab.thickness = bad;
        slab.slope = bad;
        doc.addElement(slab);
        for (const RoofKind kind : {RoofKind::flat, RoofKind::shed, RoofKind::gable, RoofKind::hip}) {
            RoofGeom roof;
            roof.kind = kind;
            roof.boundary = {{0, 0}, {4000, 0}, {4000, bad}, {0, 4000}};
            roof.pitch = kind == RoofKind::gable ? bad : 30;
            roof.thickness = 200;
            roof.overhang = bad;
            doc.addElement(roof);
        }
        ColumnGeom column;
        column.width = bad;
        column.depth = 300;
        column.height = bad;
        doc.addElement(column);
        BeamGeom beam;
        beam.end = {bad, bad};
        beam.width = 200;
        beam.depth = bad;
        doc.addElement(beam);
        for (const StairKind kind : {StairKind::straight, StairKind::lShape, StairKind::uShape, StairKind::spiral}) {
            StairGeom stair;
            stair.kind = kind;
            stair.start = {bad, 0};
            stair.width = 1000;
            stair.totalRise = bad;
            stair.riserCount = 2000000000;
            stair.treadDepth = 1e-9;
            stair.landingAt = 1000000000;
            stair.winders = 1000000000;
            stair.innerRadius = bad;
            doc.addElement(stair);
        }
        RailingGeom railing;
        railing.path = {{0, 0}, {bad, 1000}, {1e9, 0}};
        railing.height = 1000;
        railing.balusterSpacing = 1e-9;
        railing.postSpacing = bad;
        doc.addElement(railing);
        CurtainWallGeom curtain;
        curtain.end = {bad, 0};
        curtain.height = 3000;
        curtain.gridU = 1e-9;
        curtain.gridV = bad;
        curtain.mullionSize = 50;
        doc.addElement(curtain);
        ComponentGeom component;
        component.size = {bad, 500, bad};
        component.path = std::vector<Vec2>{{0, 0}, {bad, 0}};
        doc.addElement(component);

        auto finite = [](const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
        for (const MeshGroup& g : MeshBuilder::build(doc)) {
            for (const auto* points : {&g.mesh.positions, &g.mesh.normals})
                for (const Vec3& p : *points) ASSERT_TRUE(finite(p)) << bad << " " << g.kind;
            for (const auto& edge : g.edges)
                for (const Vec3& p : edge) ASSERT_TRUE(finite(p)) << bad << " " << g.kind;
        }
    }
}

}  // namespace
}  // namespace zorva
