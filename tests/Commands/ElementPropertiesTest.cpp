#include "engine/Drafting/PropertyAccess.h"
#include "engine/Model/BIMElement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {
namespace ElementPropertiesTestScope {

using namespace PropertyAccess;

BIMElement elementOf(BIMGeometry g) {
    BIMElement e;
    e.id = 3;
    e.layer = "A-WALL";
    e.geometry = std::move(g);
    return e;
}

std::string get(const BIMElement& e, const char* name) { return getProperty(e, name).value_or("<none>"); }

const std::vector<std::string> kCommon = {"id", "type", "name", "layer", "material", "level", "phaseCreated",
                                          "phaseDemolished", "keynote", "mark"};

TEST(ElementPropertiesTest, RowOrderByKind) {
    auto column = kCommon;
    for (const char* n : {"positionX", "positionY", "width", "depth", "height", "rotation", "round", "baseOffset"})
        column.push_back(n);
    EXPECT_EQ(propertyNames(elementOf(ColumnGeom{})), column);

    OpeningGeom door;
    door.kind = OpeningKind::door;
    const auto doorNames = propertyNames(elementOf(door));
    EXPECT_EQ(std::count(doorNames.begin(), doorNames.end(), "mark"), 1);
    EXPECT_EQ(doorNames[doorNames.size() - 2], "mark");
    EXPECT_EQ(doorNames[doorNames.size() - 3], "typeName");
    EXPECT_EQ(get(elementOf(door), "type"), "door");

    const auto spaceNames = propertyNames(elementOf(SpaceGeom{}));
    EXPECT_EQ(spaceNames[2], "layer");
    EXPECT_EQ(spaceNames[9], "name");
    EXPECT_EQ(get(elementOf(GridLineGeom{}), "type"), "grid");

    const auto wallNames = propertyNames(elementOf(WallGeom{}));
    EXPECT_EQ(std::vector<std::string>(wallNames.end() - 3, wallNames.end()),
              (std::vector<std::string>{"attachTop", "joinStart", "joinEnd"}));
}

TEST(ElementPropertiesTest, WallRows) {
    BIMElement wall = elementOf(WallGeom{{0, 0}, {3000, 4000}, 200, 2700});
    EXPECT_FALSE(setProperty(wall, "height", "0.5"));
    EXPECT_TRUE(setProperty(wall, "height", "1"));
    EXPECT_EQ(get(wall, "length"), "5000");
    EXPECT_EQ(get(wall, "attachTop"), "auto");
    EXPECT_TRUE(setProperty(wall, "attachTop", "On"));
    EXPECT_EQ(get(wall, "attachTop"), "yes");
    EXPECT_TRUE(setProperty(wall, "attachTop", "no"));
    EXPECT_EQ(wall.props.at("attachTop"), "0");
    EXPECT_FALSE(setProperty(wall, "attachTop", "maybe"));
    EXPECT_TRUE(setProperty(wall, "attachTop", "Default"));
    EXPECT_FALSE(wall.props.count("attachTop"));
    EXPECT_TRUE(setProperty(wall, "justification", "L"));
    EXPECT_EQ(get(wall, "justification"), "left");
    EXPECT_TRUE(setProperty(wall, "mark", "  W-1 "));
    EXPECT_EQ(wall.props.at("mark"), "W-1");
}

TEST(ElementPropertiesTest, SlabGradientKindAndSlopeOrigin) {
    SlabGeom slab;
    slab.boundary = {{2, 7}, {10, 7}, {10, 17}, {2, 17}};
    slab.thickness = 200;
    BIMElement e = elementOf(slab);
    EXPECT_EQ(get(e, "gradient"), "0%");
    EXPECT_EQ(get(e, "area"), "80");
    EXPECT_EQ(get(e, "perimeter"), "36");
    ASSERT_TRUE(setProperty(e, "gradient", "1:12"));
    EXPECT_NEAR(std::get<SlabGeom>(e.geometry.value).slope, deg(std::atan(1.0 / 12)), 1e-12);
    ASSERT_TRUE(setProperty(e, "gradient", "50%"));
    EXPECT_NEAR(std::get<SlabGeom>(e.geometry.value).slope, deg(std::atan(0.5)), 1e-12);
    EXPECT_EQ(get(e, "gradient"), "50%");
    EXPECT_FALSE(setProperty(e, "gradient", "steep"));

    EXPECT_FALSE(getProperty(e, "run"));
    EXPECT_FALSE(setProperty(e, "kind", "Stair"));
    ASSERT_TRUE(setProperty(e, "kind", "Ramp"));
    EXPECT_EQ(e.props.at("kind"), "ramp");
    EXPECT_EQ(get(e, "run"), "8");
    EXPECT_EQ(get(e, "rise"), "4");
    ASSERT_TRUE(setProperty(e, "kind", "floor"));
    EXPECT_EQ(get(e, "kind"), "floor");

    EXPECT_EQ(get(e, "slopeOriginX"), "");
    ASSERT_TRUE(setProperty(e, "slopeOriginX", "5"));
    EXPECT_EQ(std::get<SlabGeom>(e.geometry.value).slopeOrigin, (Vec2{5, 7}));
    ASSERT_TRUE(setProperty(e, "slopeOriginY", "none"));
    EXPECT_FALSE(std::get<SlabGeom>(e.geometry.value).slopeOrigin);
}

TEST(ElementPropertiesTest, StairOpeningSpaceAndComponentRows) {
    StairGeom stair;
    stair.totalRise = 3000;
    stair.riserCount = 17;
    stair.treadDepth = 280;
    const BIMElement s = elementOf(stair);
    EXPECT_EQ(get(s, "riserHeight"), "176.5");
    EXPECT_EQ(get(s, "runLength"), "4480");

    OpeningGeom opening;
    opening.depth = 0;
    EXPECT_EQ(get(elementOf(opening), "isNiche"), "false");
    opening.depth = 100;
    EXPECT_EQ(get(elementOf(opening), "isNiche"), "true");
    opening.kind = OpeningKind::door;
    EXPECT_EQ(get(elementOf(opening), "isNiche"), "false");

    BIMElement space = elementOf(SpaceGeom{{{0, 0}, {4, 0}, {4, 3}}, "Old", "101", 2500});
    ASSERT_TRUE(setProperty(space, "name", "Lobby"));
    EXPECT_EQ(space.name, "Lobby");
    EXPECT_EQ(std::get<SpaceGeom>(space.geometry.value).name, "Lobby");
    EXPECT_FALSE(setProperty(space, "tagX", "abc"));
    ASSERT_TRUE(setProperty(space, "tagX", "12.34567"));
    EXPECT_EQ(space.props.at("tagX"), "12.3457");
    EXPECT_EQ(get(space, "area"), "6");

    ComponentGeom component;
    component.size = {1, 2, 3};
    BIMElement c = elementOf(component);
    EXPECT_FALSE(setProperty(c, "depth", "0"));
    EXPECT_TRUE(setProperty(c, "depth", "5"));
    EXPECT_EQ(std::get<ComponentGeom>(c.geometry.value).size.y, 5);
    EXPECT_TRUE(setProperty(c, "block", "none"));
    EXPECT_EQ(get(c, "block"), "");
}

}  // namespace ElementPropertiesTestScope
}  // namespace
}  // namespace zorva
