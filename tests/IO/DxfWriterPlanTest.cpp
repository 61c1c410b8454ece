#include "engine/IO/DxfWriter.h"

#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Model/WallRecords.h"
#include "engine/Render/DrawList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

const DrawItem::Stroke& strokeAt(const std::vector<DrawItem>& items, std::size_t i) {
    return std::get<DrawItem::Stroke>(items.at(i).value);
}

BIMElement planElement(BIMGeometry g) {
    BIMElement e;
    e.layer = "0";
    e.geometry = std::move(g);
    return e;
}

TEST(DxfFallbackPlanTest, DoorInAStraightWallSwingsToTheLeftSide) {
    ZorvaDocument doc;
    WallGeom wall;
    wall.start = {0, 0};
    wall.end = {4000, 0};
    wall.thickness = 200;
    const auto wallId = doc.addElement(wall);
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = wallId;
    door.offset = 2000;
    door.width = 900;
    const auto items = DXFWriter::fallbackPlan(planElement(door), doc);
    ASSERT_EQ(items.size(), 3u);
    // Frame rectangle, then the leaf from the hinge 450 before the centre, 100 to the left.
    EXPECT_TRUE(strokeAt(items, 0).closed);
    const auto& leaf = strokeAt(items, 1).points;
    EXPECT_TRUE(leaf[0].isClose({1550, 100}, 1e-9));
    EXPECT_TRUE(leaf[1].isClose({1550, 1000}, 1e-9));
    const auto& swing = strokeAt(items, 2).points;
    EXPECT_TRUE(swing.front().isClose({2450, 100}, 1e-9));
    EXPECT_TRUE(swing.back().isClose({1550, 1000}, 1e-9));
    // A missing host draws nothing.
    door.hostWall = 999;
    EXPECT_TRUE(DXFWriter::fallbackPlan(planElement(door), doc).empty());
}

TEST(DxfFallbackPlanTest, StairsRoomsAndGridsByTheirRules) {
    ZorvaDocument doc;
    StairGeom stair;
    stair.start = {0, 0};
    stair.width = 1000;
    stair.treadDepth = 250;
    stair.riserCount = 10;
    auto items = DXFWriter::fallbackPlan(planElement(stair), doc);
    ASSERT_EQ(items.size(), 1u + 8u);
    EXPECT_TRUE(strokeAt(items, 0).points[1].isClose({2250, -500}, 1e-9));
    stair.riserCount = 2;
    EXPECT_EQ(DXFWriter::fallbackPlan(planElement(stair), doc).size(), 1u);

    SpaceGeom room;
    room.boundary = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    room.number = "101";
    room.name = "Office";
    items = DXFWriter::fallbackPlan(planElement(room), doc);
    ASSERT_EQ(items.size(), 2u);
    const auto& label = std::get<DrawItem::Text>(items[1].value);
    EXPECT_EQ(label.text.content, "101 Office\n12.00 m\u00B2");
    EXPECT_EQ(label.text.height, 250);
    EXPECT_TRUE(label.text.position.isClose({2000, 1500}, 1e-9));
    room.boundary.resize(2);
    EXPECT_TRUE(DXFWriter::fallbackPlan(planElement(room), doc).empty());

    doc.units = Units::meters;
    GridLineGeom grid;
    grid.start = {0, 0};
    grid.end = {10, 0};
    grid.label = "A";
    items = DXFWriter::fallbackPlan(planElement(grid), doc);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(strokeAt(items, 0).style.dash, (std::vector<double>{30, -6, 6, -6}));
    const auto& bubble = std::get<DrawItem::Text>(items[2].value).text;
    EXPECT_TRUE(bubble.position.isClose({10.4, 0}, 1e-12));
    EXPECT_DOUBLE_EQ(bubble.height, 0.4);
}

}  // namespace
}  // namespace zorva
