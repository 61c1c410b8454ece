#include "engine/BIM/BIMContext.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/RoofShapes.h"
#include "engine/BIM/StairShapes.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

std::vector<MeshGroup> meshOne(ZorvaDocument& doc, const BIMGeometry& g, std::map<std::string, std::string> props = {},
                               std::optional<std::string> material = std::nullopt) {
    const auto id = doc.addElement(g);
    auto& e = doc.elements.mut(*doc.elementIndex(id));
    e.props = std::move(props);
    e.material = std::move(material);
    return MeshBuilder::groups(*doc.element(id), BIMContext(doc));
}


CurtainWallGeom curtain(double length = 3000) {
    CurtainWallGeom g;
    g.end = {length, 0};
    g.height = 3000;
    g.mullionSize = 50;
    return g;
}

TEST(CurtainWallMeshTest, GridPanelsAndDoors) {
    ZorvaDocument doc;
    EXPECT_TRUE(meshOne(doc, curtain(0)).empty());
    auto flat = curtain();
    flat.height = 0;
    EXPECT_TRUE(meshOne(doc, flat).empty());

    const auto single = meshOne(doc, curtain());
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0].material, "Aluminium");
    EXPECT_EQ(single[1].material, "Glass");
    EXPECT_EQ(MeshChecks::blocks(single[0]), 4u);  // two border mullions, two border transoms
    EXPECT_EQ(MeshChecks::blocks(single[1]), 1u);
    EXPECT_NEAR(single[0].mesh.bounds().min.x, 0, 1e-9);
    EXPECT_NEAR(single[0].mesh.bounds().max.x, 3000, 1e-9);

    auto stacked = curtain();
    stacked.vLines = std::vector<double>{1000, 2000};
    stacked.panels = {{"0,1", "empty"}, {"0,2", "empty"}, {"0,0", "Door"}};
    const auto open = meshOne(doc, stacked);
    EXPECT_EQ(MeshChecks::blocks(open[0]), 2u + 3u);  // no transom between the two empty cells
    EXPECT_EQ(MeshChecks::blocks(open[1]), 1u);       // "Door" is glass

    auto doors = curtain(2050);
    doors.panels = {{"0,0", "doubledoor"}};
    doors.height = 2500;
    const auto entry = meshOne(doc, doors);
    EXPECT_EQ(MeshChecks::blocks(entry[0]), 2u + 1u + 2u * 6u);  // mullions, top transom, two leaves
    EXPECT_NEAR(entry[0].mesh.bounds().min.z, 0, 1e-9);
    EXPECT_EQ(MeshChecks::blocks(entry[1]), 2u);

    auto louvres = curtain();
    louvres.panels = {{"0,0", "louvre"}};
    EXPECT_GT(MeshChecks::blocks(meshOne(doc, louvres)[0]), 4u);
    auto spandrel = curtain();
    spandrel.panels = {{"0,0", "spandrel"}};
    const auto withSpandrel = meshOne(doc, spandrel, {{"spandrelMaterial", "Stone"}});
    ASSERT_EQ(withSpandrel.size(), 3u);
    EXPECT_EQ(withSpandrel[2].material, "Stone");
}

TEST(CurtainWallMeshTest, CornerPostsReplaceEndMullions) {
    ZorvaDocument doc;
    const auto a = doc.addElement(curtain());
    auto second = curtain();
    second.start = {3000, 0};
    second.end = {3000, 3000};
    const auto b = doc.addElement(second);
    const BIMContext ctx(doc);
    const auto ga = MeshBuilder::groups(*doc.element(a), ctx), gb = MeshBuilder::groups(*doc.element(b), ctx);
    // The post (the hull of both end sections, eight corners) replaces the
    // first wall's end mullion; the second has no member of its own there.
    EXPECT_EQ(ga[0].mesh.triangleCount(), 12u + 24u + (4u * 8u - 4u));
    EXPECT_EQ(MeshChecks::blocks(gb[0]), 3u);
}

TEST(SlabMeshTest, FlatAndSlopedPlates) {
    ZorvaDocument doc;
    SlabGeom slab;
    slab.boundary = {{0, 0}, {0, 1000}, {2000, 1000}, {2000, 0}};
    slab.holes = {{{100, 100}, {200, 100}, {200, 200}, {100, 200}}, {{500, 500}, {600, 600}}};
    slab.thickness = 200;
    slab.topOffset = 100;
    const auto flat = meshOne(doc, slab);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].material, "Concrete");
    EXPECT_TRUE(MeshChecks::isOutwardShell(flat[0].mesh));
    EXPECT_NEAR(MeshChecks::signedVolume(flat[0].mesh), (2000 * 1000 - 100 * 100) * 200.0, 1e-3);
    EXPECT_NEAR(flat[0].mesh.bounds().max.z, 100, 1e-12);

    for (auto [slope, depth] : {std::pair{60.0, 400.0}, std::pair{89.0, 4000.0}, std::pair{45.0, 200 * std::sqrt(2.0)}}) {
        slab.slope = slope;
        MeshAcc acc;
        MeshBuilder::slopedSlab(slab, 0, acc);
        EXPECT_TRUE(MeshChecks::isOutwardShell(acc.mesh)) << slope;
        // The first boundary point is the hinge: the top there is at the offset.
        double bottom = kInfinity;
        for (const Vec3& p : acc.mesh.positions)
            if (std::fabs(p.x) < 1e-9 && std::fabs(p.y) < 1e-9) bottom = std::min(bottom, p.z);
        EXPECT_NEAR(bottom, 100 - depth, 1e-6) << slope;
    }
    slab.slope = 45;
    MeshAcc ccw, cw;
    MeshBuilder::slopedSlab(slab, 0, ccw);
    std::reverse(slab.boundary.begin() + 1, slab.boundary.end());
    slab.slopeOrigin = Vec2{0, 0};
    MeshBuilder::slopedSlab(slab, 0, cw);
    EXPECT_NEAR(MeshChecks::signedVolume(ccw.mesh), MeshChecks::signedVolume(cw.mesh), 1e-3);
    EXPECT_NEAR(ccw.mesh.bounds().max.z, 100 + 2000, 1e-6);
}

TEST(SlabMeshTest, DetailsAndShafts) {
    MeshChecks::HookScope scope;
    int detailed = 0;
    MeshServices::hooks().slabDetailGroups = [&](const BIMElement&, const SlabGeom&, double, const BIMContext&) {
        ++detailed;
        return GroupList{};
    };
    MeshServices::hooks().slabEdgeGroups = [](const BIMElement& e, const SlabGeom&, double) {
        return GroupList{MeshGroup(e.id, "slab", "Edge", Mesh{}, {})};
    };
    ZorvaDocument doc;
    SlabGeom slab;
    slab.boundary = {{0, 0}, {1000, 0}, {1000, 1000}};
    slab.thickness = 100;
    auto plain = meshOne(doc, slab);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[1].material, "Edge");
    EXPECT_EQ(detailed, 0);
    Entity shaft;
    shaft.props["shaft"] = "1";
    doc.add(shaft);
    EXPECT_EQ(meshOne(doc, slab).size(), 1u);
    EXPECT_EQ(detailed, 1);
}

RoofGeom roofOf(RoofKind kind, std::vector<Vec2> boundary, double pitch = 45) {
    RoofGeom r;
    r.kind = kind;
    r.boundary = std::move(boundary);
    r.pitch = pitch;
    r.thickness = 200;
    return r;
}

double maxHeight(const RoofShape& s) {
    double m = -kInfinity;
    for (const auto& f : s.faces)
        for (Vec2 p : f.poly) m = std::max(m, f.height(p));
    return m;
}

TEST(RoofShapeTest, FacesByKind) {
    const std::vector<Vec2> rect{{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
    const auto hip = RoofShapes::faces(roofOf(RoofKind::hip, rect));
    EXPECT_EQ(hip.faces.size(), 4u);
    EXPECT_NEAR(maxHeight(hip), 2000, 1e-6);
    const auto gable = RoofShapes::faces(roofOf(RoofKind::gable, rect));
    EXPECT_EQ(gable.faces.size(), 2u);
    EXPECT_NEAR(maxHeight(gable), 2000, 1e-6);
    const auto shed = RoofShapes::faces(roofOf(RoofKind::shed, rect, 10));
    ASSERT_EQ(shed.faces.size(), 1u);
    EXPECT_NEAR(shed.faces[0].height({3000, 0}), 0, 1e-9);

    auto wide = roofOf(RoofKind::hip, rect);
    wide.overhang = 500;
    const auto over = RoofShapes::faces(wide);
    EXPECT_NEAR(over.faces[0].height({3000, -500}), -500, 1e-6);

    auto clockwise = roofOf(RoofKind::shed, {{0, 4000}, {6000, 4000}, {6000, 0}, {0, 0}});
    clockwise.eaveEdge = 2;  // the edge from (6000, 0) to (0, 0)
    EXPECT_NEAR(RoofShapes::faces(clockwise).faces[0].height({3000, 0}), 0, 1e-9);

    EXPECT_TRUE(RoofShapes::faces(roofOf(RoofKind::hip, {{0, 0}, {10, 0}})).faces.empty());
    auto steep = roofOf(RoofKind::shed, rect, 90);
    EXPECT_NEAR(RoofShapes::faces(steep).faces[0].grad.length(), std::tan(rad(89)), 1e-9);

    auto dome = roofOf(RoofKind::hip, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
    dome.profile = RoofProfile{RoofProfile::Form::dome, 0, 0};
    EXPECT_NEAR(maxHeight(RoofShapes::faces(dome)), 1000 * std::sqrt(2.0), 1e-6);
    auto mansard = roofOf(RoofKind::hip, rect, 60);
    mansard.profile = RoofProfile{RoofProfile::Form::mansard, 30, 0};
    EXPECT_NEAR(maxHeight(RoofShapes::faces(mansard)), 2000 * std::tan(rad(30)), 1e-6);

    // A concave hip roof without a skeleton takes the hull.
    const auto ell = RoofShapes::faces(roofOf(RoofKind::hip, {{0, 0}, {4000, 0}, {4000, 2000}, {2000, 2000}, {2000, 4000}, {0, 4000}}));
    EXPECT_EQ(ell.boundary.size(), 5u);
}

TEST(RoofMeshTest, ShellsAndFlatRoofs) {
    ZorvaDocument doc;
    const std::vector<Vec2> rect{{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
    const auto hip = meshOne(doc, roofOf(RoofKind::hip, rect), {}, std::nullopt);
    ASSERT_EQ(hip.size(), 1u);
    EXPECT_EQ(hip[0].kind, "roof");
    EXPECT_TRUE(MeshChecks::normalsAgree(hip[0].mesh));
    auto flat = roofOf(RoofKind::flat, rect);
    flat.thickness = 0;
    const auto slab = MeshBuilder::roofGroups(BIMElement{}, flat, 0);
    ASSERT_EQ(slab.size(), 1u);
    EXPECT_EQ(slab[0].material, "Roof Tiles");
    EXPECT_NEAR(slab[0].mesh.bounds().max.z, 0.001, 1e-12);
    EXPECT_TRUE(MeshChecks::isOutwardShell(slab[0].mesh));
    EXPECT_TRUE(MeshBuilder::roofGroups(BIMElement{}, roofOf(RoofKind::hip, {{0, 0}, {1, 0}}), 0).empty());
    const auto level = MeshBuilder::roofGroups(BIMElement{}, roofOf(RoofKind::gable, rect, -5), 0);
    EXPECT_TRUE(MeshChecks::isOutwardShell(level[0].mesh));
}

TEST(FrameMeshTest, ColumnsAndBeams) {
    MeshChecks::HookScope scope;
    ZorvaDocument doc;
    ColumnGeom column;
    column.position = {1000, 1000};
    column.width = 400;
    column.depth = 300;
    column.height = 3000;
    column.profile = std::string("HEB 300");
    const auto plain = meshOne(doc, column);
    EXPECT_EQ(plain[0].material, "Concrete");
    EXPECT_NEAR(MeshChecks::signedVolume(plain[0].mesh), 400.0 * 300 * 3000, 1e-3);
    MeshServices::hooks().structuralOutline = [](std::string_view, double) -> std::optional<StructuralOutline> {
        return StructuralOutline{"rect", 300, {{-50, -150}, {50, -150}, {50, 150}, {-50, 150}}, {}};
    };
    const auto steel = meshOne(doc, column, {}, std::nullopt);
    EXPECT_EQ(steel[0].material, "Steel");
    EXPECT_NEAR(MeshChecks::signedVolume(steel[0].mesh), 100.0 * 300 * 3000, 1e-3);

    BeamGeom beam;
    beam.start = {0, 0};
    beam.end = {5000, 0};
    beam.width = 200;
    beam.depth = 400;
    beam.topOffset = 3000;
    beam.profile = std::string("IPE 300");
    const auto hung = meshOne(doc, beam);
    EXPECT_NEAR(hung[0].mesh.bounds().max.z, 3000, 1e-9);
    EXPECT_NEAR(hung[0].mesh.bounds().min.z, 2700, 1e-9);
    beam.end = beam.start;
    EXPECT_TRUE(meshOne(doc, beam).empty());
    MeshServices::hooks().structuralOutline = nullptr;
    beam.end = {5000, 0};
    beam.endTopOffset = 3500;
    const auto sloped = meshOne(doc, beam);
    EXPECT_TRUE(MeshChecks::isOutwardShell(sloped[0].mesh));
    // The section stands square to the sloping axis, so its top corner dips a little.
    EXPECT_NEAR(sloped[0].mesh.bounds().max.z, 3500, 1);
}

TEST(StairLayoutTest, KindsOfStairs) {
    StairGeom s;
    s.width = 1000;
    s.riserCount = 16;
    s.treadDepth = 280;
    s.totalRise = 2880;
    auto straight = StairShapes::layout(s);
    ASSERT_EQ(straight.treads.size(), 15u);
    EXPECT_EQ(straight.treads.back().step, 15);
    EXPECT_NEAR(straight.walkLine[0].distance(straight.walkLine[1]), 4200, 1e-9);
    ASSERT_EQ(straight.runs.size(), 1u);
    EXPECT_EQ(straight.runs[0].count, 15);

    s.landingAt = 8;
    const auto landing = StairShapes::layout(s);
    ASSERT_EQ(landing.treads.size(), 15u);
    EXPECT_TRUE(landing.treads[7].landing);
    EXPECT_EQ(landing.treads[7].step, 8);

    s.landingAt.reset();
    s.kind = StairKind::lShape;
    const auto ell = StairShapes::layout(s);
    EXPECT_EQ(ell.treads[7].step, 8);
    EXPECT_TRUE(ell.treads[7].landing);
    EXPECT_EQ(ell.runs[1].firstStep, 9);
    s.winders = 3;
    const auto wound = StairShapes::layout(s);
    EXPECT_EQ(wound.posts.size(), 1u);
    int winders = 0;
    for (const auto& t : wound.treads) winders += t.winder;
    EXPECT_EQ(winders, 3);
    EXPECT_EQ(wound.runs[1].firstStep, 10);

    s.winders.reset();
    s.kind = StairKind::uShape;
    s.width = 800;
    const auto u = StairShapes::layout(s);
    EXPECT_NEAR(u.runs[1].origin.distance(u.runs[0].origin), std::hypot(7 * 280.0, 880), 1e-9);

    s.kind = StairKind::spiral;
    s.width = 500;
    EXPECT_EQ(StairShapes::layout(s).treads.size(), 15u);
    StairGeom tiny;
    tiny.riserCount = 0;
    EXPECT_EQ(StairShapes::layout(tiny).treads.size(), 1u);
    EXPECT_FALSE(StairShapes::winderWalkGoing(s));
}

TEST(StairMeshTest, TreadsRailsAndCaps) {
    ZorvaDocument doc;
    StairGeom s;
    s.width = 1000;
    s.riserCount = 16;
    s.treadDepth = 280;
    s.totalRise = 2400;
    s.landingAt = 8;
    const auto straight = meshOne(doc, s);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_GE(straight[0].mesh.bounds().min.z, 0);
    s.kind = StairKind::spiral;
    s.riserCount = 2;
    const auto spiral = meshOne(doc, s);
    ASSERT_EQ(spiral.size(), 2u);
    EXPECT_EQ(spiral[1].material, "Steel");
    s.riserCount = std::int64_t(1) << 40;
    EXPECT_TRUE(meshOne(doc, s).empty());
}

TEST(RailingMeshTest, PostsAndRails) {
    ZorvaDocument doc;
    RailingGeom r;
    r.path = {{0, 0}, {3000, 0}};
    r.height = 1000;
    const auto one = meshOne(doc, r);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(MeshChecks::blocks(one[0]), 1u + 4u);  // the rail and posts at 0, 1000, 2000, 3000
    r.path = {{5, 5}, {5, 5}};
    EXPECT_TRUE(meshOne(doc, r).empty());
    r.path = {{0, 0}, {1e15, 0}};
    EXPECT_TRUE(meshOne(doc, r).empty());
}

TEST(ComponentMeshTest, BlocksBoxesAndHeights) {
    ZorvaDocument doc;
    Block block;
    block.name = "Shapes";
    Entity circle;
    circle.geometry = CircleGeom{{0, 0}, 100};
    Entity line;
    line.geometry = LineGeom{{0, 0}, {100, 0}};
    block.entities = {circle, line};
    Block lines;
    lines.name = "Lines";
    lines.entities = {line};
    doc.blocks.mut()["Shapes"] = block;
    doc.blocks.mut()["Lines"] = lines;
    ComponentGeom c;
    c.position = {500, 500};
    c.size = {400, 200, 0};
    c.block = std::string("Shapes");
    c.family = std::string("Chair");
    const auto shaped = meshOne(doc, c);
    ASSERT_EQ(shaped.size(), 1u);
    EXPECT_NEAR(shaped[0].mesh.bounds().max.z, 1.0, 1e-12);
    EXPECT_NEAR(shaped[0].mesh.bounds().max.x, 600, 1e-9);
    c.block = std::string("Lines");
    const auto box = meshOne(doc, c);
    EXPECT_NEAR(MeshChecks::signedVolume(box[0].mesh), 400 * 200 * 1.0, 1e-6);
}

}  // namespace
}  // namespace zorva
