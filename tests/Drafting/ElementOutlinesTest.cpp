#include "engine/Drafting/ElementOutlines.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

void expectClose(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], 1e-9)) << i << ": " << actual[i].description();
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
