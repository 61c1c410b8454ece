#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementOutlines.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

#include "Render/SamplePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zorva {
namespace {

void expectNear(Vec2 actual, Vec2 expected, double tol = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

std::int64_t addWall(ZorvaDocument& doc, Vec2 a, Vec2 b, double thickness = 200) {
    WallGeom w;
    w.start = a;
    w.end = b;
    w.thickness = thickness;
    w.height = 2700;
    return doc.addElement(w);
}

const BIMElement& element(const ZorvaDocument& doc, std::int64_t id) { return doc.elements[*doc.elementIndex(id)]; }

TEST(BIMContextTest, CornerWallsMitre) {
    ZorvaDocument doc;
    const auto a = addWall(doc, {-1000, 0}, {0, 0});
    const auto b = addWall(doc, {0, 0}, {0, 1000});
    const BIMContext ctx(doc);
    const auto ja = ctx.join(*ctx.frame(a)), jb = ctx.join(*ctx.frame(b));
    expectNear(ja.endR, {100, -100});
    expectNear(jb.startR, {100, -100});
    expectNear(ja.endL, {-100, 100});
    expectNear(jb.startL, {-100, 100});
    EXPECT_FALSE(ja.endCap);
    EXPECT_FALSE(jb.startCap);
    EXPECT_TRUE(ja.startCap);
    const auto outline = ctx.outline(*ctx.frame(a));
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_GT(GeometryOps::signedArea(outline), 0);  // counter-clockwise
    // "none" keeps a square end out of the join.
    doc.elements.mut(1).props["joinStart"] = "none";
    const BIMContext apart(doc);
    EXPECT_TRUE(apart.join(*apart.frame(a)).endCap);
    expectNear(apart.join(*apart.frame(a)).endR, {0, -100});
}

TEST(BIMContextTest, TJunctionStopsAtTheHostFaceAndOpensIt) {
    ZorvaDocument doc;
    const auto host = addWall(doc, {0, 0}, {4000, 0});
    const auto stem = addWall(doc, {2000, 1000}, {2000, 0}, 100);
    const BIMContext ctx(doc);
    const auto j = ctx.join(*ctx.frame(stem));
    EXPECT_FALSE(j.endCap);
    EXPECT_NEAR(j.endL.y, 100, 1e-9);
    EXPECT_NEAR(j.endR.y, 100, 1e-9);
    const auto h = ctx.join(*ctx.frame(host));
    ASSERT_EQ(h.gaps.size(), 1u);
    EXPECT_EQ(h.gaps[0].side, 1);
    EXPECT_NEAR(h.gaps[0].s0, 1950, 1e-9);
    EXPECT_NEAR(h.gaps[0].s1, 2050, 1e-9);
    // The host's left face is drawn in two pieces, either side of the stem.
    const auto items = PlanRepresentation::items(element(doc, host), doc);
    const auto faces = std::count_if(items.begin(), items.end(), [](const DrawItem& i) {
        const auto* s = i.asStroke();
        return s && s->points.size() == 2 && std::fabs(s->points[0].y - 100) < 1e-9 && std::fabs(s->points[1].y - 100) < 1e-9;
    });
    EXPECT_EQ(faces, 2);
}

TEST(BIMContextTest, OpeningsCutPieces) {
    ZorvaDocument doc;
    const auto wall = addWall(doc, {0, 0}, {4000, 0});
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = wall;
    door.offset = 2000;
    door.width = 900;
    doc.addElement(door);
    OpeningGeom niche = door;
    niche.kind = OpeningKind::opening;
    niche.offset = 600;
    niche.depth = 50;
    doc.addElement(niche);
    const BIMContext ctx(doc);
    // Plans cut the wall only where openings pass through it; the niche is
    // one of the cuts the wall's 3D bands decide about.
    EXPECT_EQ(ctx.cuts(*ctx.frame(wall)).size(), 2u);
    const auto through = ctx.throughOpenings(wall);
    const auto cuts = ctx.cuts(*ctx.frame(wall), &through);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_DOUBLE_EQ(cuts[0].s0, 1550);
    EXPECT_DOUBLE_EQ(cuts[0].s1, 2450);
    const auto pieces = ctx.pieces(*ctx.frame(wall), &through);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].s1, 1550);
    EXPECT_DOUBLE_EQ(pieces[1].s0, 2450);
    EXPECT_TRUE(pieces[0].endEdgeVisible && pieces[1].startEdgeVisible);
}

TEST(BIMContextTest, CurvedWallFrame) {
    WallGeom g;
    g.start = {0, 0};
    g.end = {2000, 0};
    g.bulge = 1;
    g.thickness = 100;
    const auto w = WallFrame::make(1, 0, g);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isCurved());
    EXPECT_NEAR(w->L, 1000 * kPi, 1e-9);
    expectNear(w->pos(w->L / 2), {1000, -1000}, 1e-9);
    expectNear(w->left(w->L / 2), {0, 1}, 1e-12);
    const auto [s, t] = w->project(w->pos(700) + w->left(700) * 30);
    EXPECT_NEAR(s, 700, 1e-6);
    EXPECT_NEAR(t, 30, 1e-6);
    g.end = g.start;
    EXPECT_FALSE(WallFrame::make(1, 0, g));
}

// ---- symbols of every kind ---------------------------------------------------------

struct Pen {
    RGBA color;
    double lineweight;
    bool dashed;
};

Pen firstPen(const std::vector<DrawItem>& items) {
    for (const auto& i : items)
        if (const auto* s = i.asStroke()) return {s->style.color, s->style.lineweight, !s->style.dash.empty()};
    return {};
}

TEST(PlanRepresentationTest, EveryElementKindDrawsInItsLayersStyle) {
    auto sample = testing::samplePlan();
    ZorvaDocument& doc = sample.doc;
    BeamGeom beam{{0, 0}, {3000, 0}, 200, 400, 2700, {}, {}};
    RoofGeom roof;
    roof.boundary = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
    roof.kind = RoofKind::hip;
    roof.overhang = 500;
    StairGeom stair;
    stair.start = {500, 500};
    stair.width = 1000;
    stair.riserCount = 16;
    stair.treadDepth = 280;
    RailingGeom railing;
    railing.path = {{0, 0}, {2000, 0}, {2000, 1000}};
    CurtainWallGeom curtain;
    curtain.start = {0, 6000};
    curtain.end = {4000, 6000};
    curtain.gridU = 1000;
    curtain.mullionSize = 60;
    ComponentGeom component;
    component.position = {1000, 1000};
    component.size = {800, 600, 900};
    std::vector<std::int64_t> extra;
    for (BIMGeometry g : std::vector<BIMGeometry>{beam, roof, stair, railing, curtain, component})
        extra.push_back(doc.addElement(g));

    const auto layerOf = [&](std::int64_t id) { return *doc.layer(element(doc, id).layer); };
    struct Case {
        std::int64_t id;
        bool dashed;
    };
    std::vector<Case> cases{{sample.south, false}, {sample.door, false}, {sample.window, false}, {sample.slab, false},
                            {extra[2], false},     {extra[3], false},    {extra[4], false},      {extra[5], false},
                            {extra[0], true},      {extra[1], true}};
    for (const auto& e : doc.elements)
        if (e.geometry.kind() == BIMGeometry::Case::gridLine || e.geometry.kind() == BIMGeometry::Case::column)
            cases.push_back({e.id, e.geometry.kind() == BIMGeometry::Case::gridLine});
    for (const auto& c : cases) {
        const auto items = PlanRepresentation::items(element(doc, c.id), doc);
        ASSERT_FALSE(items.empty()) << element(doc, c.id).typeName();
        const Pen pen = firstPen(items);
        const Layer layer = layerOf(c.id);
        EXPECT_EQ(pen.color, layer.color) << element(doc, c.id).typeName();
        EXPECT_LE(pen.lineweight, layer.lineweight) << element(doc, c.id).typeName();
        EXPECT_EQ(pen.dashed, c.dashed) << element(doc, c.id).typeName();
        EXPECT_FALSE(PlanRepresentation::bounds(element(doc, c.id), doc).isEmpty());
    }
    // A room draws its fill and its label in the plan font.
    const auto room = PlanRepresentation::items(element(doc, sample.room), doc);
    ASSERT_GE(room.size(), 2u);
    EXPECT_TRUE(room[0].asFill());
    std::vector<std::string> label;
    for (const auto& i : room)
        if (i.asText()) label.push_back(i.asText()->text.content);
    EXPECT_EQ(label, (std::vector<std::string>{"Kitchen", "02", "8.68 m²"}));
    EXPECT_EQ(room[1].asText()->font, "Helvetica");
    doc.elements.mut(*doc.elementIndex(sample.room)).props["tag"] = "0";
    EXPECT_EQ(PlanRepresentation::items(element(doc, sample.room), doc).size(), 1u);
}

TEST(PlanRepresentationTest, DoorsSwingAndWindowsShowGlass) {
    auto sample = testing::samplePlan();
    const auto door = PlanRepresentation::items(element(sample.doc, sample.door), sample.doc);
    // Leaf and swing: the swing's points all lie one door width from the hinge.
    ASSERT_EQ(door.size(), 2u);
    const auto& leaf = door[0].asStroke()->points;
    const auto& swing = door[1].asStroke()->points;
    ASSERT_GE(swing.size(), 3u);
    for (Vec2 p : swing) EXPECT_NEAR(p.distance(leaf[0]), 900, 1e-6);
    EXPECT_NEAR(leaf[0].distance(leaf[1]), 900, 1e-6);
    const auto window = PlanRepresentation::items(element(sample.doc, sample.window), sample.doc);
    EXPECT_EQ(window.size(), 4u);  // two sill lines and the double glass line
    // A wall without thickness draws its axis; an opening whose host is gone, nothing.
    ZorvaDocument doc;
    const auto thin = PlanRepresentation::items(element(doc, addWall(doc, {0, 0}, {500, 0}, 0)), doc);
    ASSERT_EQ(thin.size(), 1u);
    EXPECT_EQ(thin[0].asStroke()->points, (std::vector<Vec2>{{0, 0}, {500, 0}}));
    OpeningGeom orphan;
    orphan.hostWall = 12345;
    orphan.width = 900;
    EXPECT_TRUE(PlanRepresentation::items(element(doc, doc.addElement(orphan)), doc).empty());
}

TEST(PlanRepresentationTest, ObjectStylesRestyleItems) {
    auto sample = testing::samplePlan();
    sample.doc.setVariable("OBJECTSTYLES", R"({"wall":{"cutLineweight":0.9,"color":{"r":1,"g":0,"b":0,"a":1}}})");
    const auto items = PlanRepresentation::items(element(sample.doc, sample.south), sample.doc);
    const Pen pen = firstPen(items);
    EXPECT_EQ(pen.lineweight, 0.9);
    EXPECT_EQ(pen.color, RGBA(1, 0, 0, 1));
    EXPECT_NE(firstPen(PlanRepresentation::items(element(sample.doc, sample.door), sample.doc)).color, RGBA(1, 0, 0, 1));
}

TEST(PlanRepresentationTest, ContextIsCachedPerDocument) {
    auto sample = testing::samplePlan();
    const auto first = PlanRepresentation::context(sample.doc);
    EXPECT_EQ(PlanRepresentation::context(sample.doc), first);
    ZorvaDocument copy = sample.doc;
    EXPECT_EQ(PlanRepresentation::context(copy), first);
    // New layers: a new context on the same walls.
    copy.ensureLayer("NEW");
    const auto relayered = PlanRepresentation::context(copy);
    EXPECT_NE(relayered, first);
    EXPECT_EQ(relayered->modelPointer(), first->modelPointer());
    // A moved wall: everything is worked out again.
    copy.elements.mut(0).name = "renamed";
    EXPECT_NE(PlanRepresentation::context(copy)->modelPointer(), first->modelPointer());
}

TEST(PlanRepresentationTest, OutlinesBoundsAndDistances) {
    auto sample = testing::samplePlan();
    const auto& doc = sample.doc;
    const auto outline = PlanRepresentation::wallOutline(sample.south, doc);
    ASSERT_EQ(outline.size(), 4u);
    const BBox2 box(outline);
    expectNear(box.min, {-125, -125});
    expectNear(box.max, {6125, 125});
    EXPECT_TRUE(PlanRepresentation::wallOutline(sample.door, doc).empty());
    EXPECT_TRUE(PlanRepresentation::wallOutline(999999, doc).empty());
    EXPECT_NEAR(PlanRepresentation::distance({3000, -1125}, element(doc, sample.south), doc), 1000, 1e-6);
    EXPECT_EQ(PlanRepresentation::distance({0, 0}, BIMElement{}, doc), kInfinity);

    // The kernel's extents see the plan symbols through its hook.
    RenderServices::connectGeometryHooks();
    const BBox2 extents = GeometryOps::bounds(doc, true);
    const BBox2 slab = PlanRepresentation::bounds(element(doc, sample.slab), doc);
    EXPECT_TRUE(extents.contains(slab));
    EXPECT_LT(extents.max.y, 6500);  // the grid head reaches past the slab
    EXPECT_GT(extents.max.y, 5500);
}

TEST(PlanRepresentationTest, Helpers) {
    ZorvaDocument doc;
    EXPECT_EQ(PlanRepresentation::formatArea(doc, 12.5e6), "12.50 m²");
    doc.units = Units::feet;
    EXPECT_EQ(PlanRepresentation::formatArea(doc, 100), "100.0 ft²");
    const auto dash = PlanRepresentation::hiddenDash(doc, DrawOptions{});
    ASSERT_EQ(dash.size(), 2u);
    EXPECT_NEAR(dash[0], 150 / 304.8, 1e-12);
    EXPECT_NEAR(dash[1], -75 / 304.8, 1e-12);
    doc.units = Units::meters;
    EXPECT_DOUBLE_EQ(PlanRepresentation::patternScale("ANSI31", &doc), 0.015);
    EXPECT_DOUBLE_EQ(PlanRepresentation::patternScale("ar-conc", &doc), 0.001);
    doc.setVariable("HPSCALE", "4");
    EXPECT_DOUBLE_EQ(PlanRepresentation::patternScale("ANSI31", &doc), 0.004);
    EXPECT_EQ(PlanRepresentation::font(doc), "Helvetica");

    const auto offset = PlanRepresentation::offsetPolyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 1);
    ASSERT_EQ(offset.size(), 3u);
    expectNear(offset[0], {0, 1});
    expectNear(offset[1], {9, 1});
    expectNear(offset[2], {9, 10});
    EXPECT_EQ(PlanRepresentation::offsetPolyline({{1, 1}}, 5), (std::vector<Vec2>{{1, 1}}));

    ComponentGeom c;
    c.position = {10, 0};
    c.rotation = kPi / 2;
    c.size = {4, 2, 1};
    const auto poly = ElementOutlines::componentPoly(c);
    expectNear(poly[0], {11, -2});
    expectNear(poly[2], {9, 2});
    EXPECT_GT(GeometryOps::signedArea(ElementOutlines::beamPoly({{0, 0}, {10, 0}, 2, 1, 0, {}, {}})), 0);
    EXPECT_TRUE(ElementOutlines::beamPoly({{1, 1}, {1, 1}, 2, 1, 0, {}, {}}).empty());
    ColumnGeom round;
    round.round = true;
    round.width = 400;
    EXPECT_GT(ElementOutlines::columnPoly(round).size(), 8u);

    BIMElement wall;
    EXPECT_FALSE(ElementOutlines::wrapsEnds(wall, doc));
    doc.setVariable("WALLWRAPENDS", "1");
    EXPECT_TRUE(ElementOutlines::wrapsEnds(wall, doc));
    wall.props["wrapEnds"] = "0";
    EXPECT_FALSE(ElementOutlines::wrapsEnds(wall, doc));
    wall.props["wrapInserts"] = "1";
    EXPECT_TRUE(ElementOutlines::wrapsInserts(wall, doc));
}

TEST(PlanRepresentationTest, TileGrid) {
    ZorvaDocument doc;
    const std::vector<Vec2> floor{{0, 0}, {3000, 0}, {3000, 1200}, {0, 1200}};
    const auto joints = PlanRepresentation::tileGrid({{"finishTile", "600X300"}}, floor, {}, doc, RGBA::black);
    EXPECT_EQ(joints.size(), 4u + 3u);  // four vertical joints, three horizontal
    EXPECT_TRUE(PlanRepresentation::tileGrid({{"finishTile", "none"}}, floor, {}, doc, RGBA::black).empty());
    EXPECT_TRUE(PlanRepresentation::tileGrid({{"finishTile", "1x1"}}, floor, {}, doc, RGBA::black).empty());
    EXPECT_TRUE(PlanRepresentation::tileGrid({{"finishTile", "600x300x2"}}, floor, {}, doc, RGBA::black).empty());
}

}  // namespace
}  // namespace zorva
