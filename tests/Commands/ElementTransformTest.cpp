#include "engine/Commands/ElementTransform.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using CommandHelpers::transform;

const Transform2D kMirrorY = Transform2D::mirror({0, 0}, {0, 1});  // x -> -x

template <class G>
G mapped(const G& g, const Transform2D& t) {
    return std::get<G>(transform(BIMGeometry(g), t).value);
}

void expectClose(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], 1e-9)) << i << ": " << actual[i].description();
}

TEST(ElementTransform, WallsMirrorTheirSideAndBulge) {
    WallGeom wall;
    wall.start = {0, 0};
    wall.end = {1000, 0};
    wall.thickness = 200;
    wall.justification = WallJustification::left;
    wall.bulge = 0.5;
    auto m = mapped(wall, kMirrorY);
    EXPECT_TRUE(m.end.isClose({-1000, 0}, 1e-9));
    EXPECT_EQ(m.justification, WallJustification::right);
    EXPECT_EQ(m.bulge, -0.5);
    EXPECT_EQ(m.thickness, 200);

    auto scaled = mapped(wall, Transform2D::scale(2, 2, {0, 0}));
    EXPECT_EQ(scaled.end, (Vec2{2000, 0}));
    EXPECT_EQ(scaled.thickness, 200);
    EXPECT_EQ(scaled.justification, WallJustification::left);
    wall.justification = WallJustification::center;
    EXPECT_EQ(mapped(wall, kMirrorY).justification, WallJustification::center);
}

TEST(ElementTransform, OutlinesKeepTheirWinding) {
    SlabGeom slab;
    slab.boundary = {{0, 0}, {10, 0}, {10, 10}};
    slab.holes = {{{1, 1}, {2, 1}, {2, 2}}};
    slab.thickness = 250;
    auto m = mapped(slab, kMirrorY);
    expectClose(m.boundary, {{-10, 10}, {-10, 0}, {0, 0}});
    expectClose(m.holes[0], {{-2, 2}, {-2, 1}, {-1, 1}});
    EXPECT_EQ(m.thickness, 250);

    RoofGeom roof;
    roof.boundary = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    roof.eaveEdge = 0;
    EXPECT_EQ(mapped(roof, kMirrorY).eaveEdge, 2);
    roof.eaveEdge = -3;  // unchecked stored value, taken modulo the count
    EXPECT_EQ(mapped(roof, kMirrorY).eaveEdge, 1);
    roof.eaveEdge = 1;
    EXPECT_EQ(mapped(roof, Transform2D::translation({5, 5})).eaveEdge, 1);

    RailingGeom railing;
    railing.path = {{0, 0}, {10, 0}};
    expectClose(mapped(railing, kMirrorY).path, {{0, 0}, {-10, 0}});
}

TEST(ElementTransform, AnglesTurnWithTheTransform) {
    const auto quarter = Transform2D::rotation(M_PI / 2, {0, 0});
    ColumnGeom column;
    column.position = {1000, 0};
    column.width = 400;
    column.depth = 200;
    auto c = mapped(column, quarter);
    EXPECT_TRUE(c.position.isClose({0, 1000}, 1e-9));
    EXPECT_NEAR(c.rotation, M_PI / 2, 1e-12);
    EXPECT_EQ(c.width, 400);

    StairGeom stair;
    stair.direction = 0;
    auto s = mapped(stair, kMirrorY);
    EXPECT_NEAR(s.direction, M_PI, 1e-12);

    auto moved = mapped(column, Transform2D::translation({5, 5}));
    EXPECT_EQ(moved.rotation, 0);
}

TEST(ElementTransform, OpeningsFollowTheirHost) {
    OpeningGeom door;
    door.hostWall = 7;
    door.offset = 300;
    door.width = 900;
    auto mirrored = mapped(door, kMirrorY);
    EXPECT_TRUE(mirrored.flipHand);
    EXPECT_EQ(mirrored.hostWall, 7);
    EXPECT_EQ(mirrored.offset, 300);
    EXPECT_EQ(mapped(door, Transform2D::translation({1, 2})), door);
}

TEST(ElementTransform, ComponentPathsStayLocal) {
    ComponentGeom bench;
    bench.position = {100, 0};
    bench.rotation = 0;
    bench.path = std::vector<Vec2>{{0, 0}, {50, 0}};
    const auto t = Transform2D::translation({0, 100}) * Transform2D::rotation(M_PI / 2, {0, 0});
    auto m = mapped(bench, t);
    EXPECT_TRUE(m.position.isClose({0, 200}, 1e-9));
    EXPECT_NEAR(m.rotation, M_PI / 2, 1e-12);
    expectClose(*m.path, {{0, 0}, {50, 0}});
    expectClose(m.worldPath(), {{0, 200}, {0, 250}});

    bench.path.reset();
    EXPECT_FALSE(mapped(bench, t).path);
}

using CommandHelpers::axisMidpoint;
using CommandHelpers::elementDistance;
using CommandHelpers::footprint;
using CommandHelpers::wallRect;

TEST(ElementOutline, WallBodies) {
    WallGeom wall{{0, 0}, {1000, 0}, 200, 3000};
    expectClose(wallRect(wall), {{0, -100}, {1000, -100}, {1000, 100}, {0, 100}});
    wall.justification = WallJustification::left;
    expectClose(wallRect(wall), {{0, -200}, {1000, -200}, {1000, 0}, {0, 0}});
    expectClose(wallRect(WallGeom{{5, 5}, {5, 5}, 200}), {{5, 5}, {5, 5}, {5, 5}, {5, 5}});
    WallGeom curved{{0, 0}, {1000, 0}, 200, 3000};
    curved.bulge = 0.5;
    const auto outline = wallRect(curved);
    EXPECT_EQ(outline.size() % 2, 0u);
    EXPECT_GT(outline.size(), 4u);
    EXPECT_GT(GeometryOps::signedArea(outline), 0);
}

TEST(ElementOutline, FootprintsByKind) {
    ZorvaDocument doc;
    ColumnGeom column;
    column.position = {1000, 1000};
    column.width = 400;
    column.depth = 200;
    column.rotation = kPi / 2;
    const std::int64_t col = doc.addElement(column);
    expectClose(footprint(*doc.element(col), doc), {{1100, 800}, {1100, 1200}, {900, 1200}, {900, 800}});

    StairGeom stair;
    stair.width = 1000;
    stair.riserCount = 1;
    stair.treadDepth = 250;
    expectClose(footprint(*doc.element(doc.addElement(stair)), doc), {{0, -500}, {250, -500}, {250, 500}, {0, 500}});

    CurtainWallGeom cw;
    cw.end = {1000, 0};
    cw.mullionSize = 30;
    expectClose(footprint(*doc.element(doc.addElement(cw)), doc), {{0, -25}, {1000, -25}, {1000, 25}, {0, 25}});

    OpeningGeom orphan;
    orphan.hostWall = 999;
    orphan.width = 900;
    const BIMElement lost = *doc.element(doc.addElement(orphan));
    EXPECT_TRUE(footprint(lost, doc).empty());
    EXPECT_FALSE(axisMidpoint(lost, doc));

    const std::int64_t wall = doc.addElement(WallGeom{{0, 5000}, {4000, 5000}, 200, 3000});
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = wall;
    door.offset = 1000;
    door.width = 800;
    const BIMElement hosted = *doc.element(doc.addElement(door));
    expectClose(footprint(hosted, doc), {{600, 4900}, {1400, 4900}, {1400, 5100}, {600, 5100}});
    EXPECT_EQ(axisMidpoint(hosted, doc), (Vec2{1000, 5000}));
    EXPECT_EQ(axisMidpoint(*doc.element(wall), doc), (Vec2{2000, 5000}));
    EXPECT_FALSE(axisMidpoint(*doc.element(col), doc));
}

TEST(ElementOutline, PickDistances) {
    ZorvaDocument doc;
    SlabGeom slab;
    slab.boundary = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    slab.thickness = 200;
    const BIMElement s = *doc.element(doc.addElement(slab));
    EXPECT_LE(elementDistance({300, 500}, s, doc), 300);
    EXPECT_GT(elementDistance({300, 500}, s, doc), 0);
    ColumnGeom column;
    column.width = 400;
    column.depth = 400;
    const BIMElement c = *doc.element(doc.addElement(column));
    EXPECT_EQ(elementDistance({50, 50}, c, doc), 0);
    EXPECT_NEAR(elementDistance({500, 0}, c, doc), 300, 1e-9);
    RailingGeom railing;
    railing.path = {{0, 0}, {1000, 0}};
    railing.height = 1000;
    EXPECT_NEAR(elementDistance({500, 70}, *doc.element(doc.addElement(railing)), doc), 70, 1e-9);
}

}  // namespace
}  // namespace zorva
