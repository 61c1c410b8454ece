#include "engine/Drafting/PropertyAccess.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {
namespace EntityPropertiesTestScope {

using namespace PropertyAccess;

Entity entityOf(Geometry g) {
    Entity e;
    e.id = 1;
    e.layer = "0";
    e.geometry = std::move(g);
    return e;
}

std::string get(const Entity& e, const char* name) { return getProperty(e, name).value_or("<none>"); }

TEST(EntityPropertiesTest, CircleListsItsRowsInOrder) {
    const std::vector<std::string> expected = {"id",      "type",    "layer",  "color",    "linetype", "lineweight",
                                               "centerX", "centerY", "radius", "diameter", "area",     "circumference"};
    EXPECT_EQ(propertyNames(entityOf(CircleGeom{{0, 0}, 5})), expected);
}

TEST(EntityPropertiesTest, ComputedValues) {
    EXPECT_EQ(get(entityOf(LineGeom{{0, 0}, {0, -10}}), "angle"), "270");
    EXPECT_EQ(get(entityOf(LineGeom{{0, 0}, {0, -10}}), "length"), "10");
    EXPECT_EQ(get(entityOf(ArcGeom{{0, 0}, 2, 1, 1}), "length"), "12.5664");
    EXPECT_EQ(get(entityOf(CircleGeom{{0, 0}, 2}), "area"), "12.57");
    PolylineGeom square = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    EXPECT_EQ(get(entityOf(square), "area"), "");
    EXPECT_EQ(get(entityOf(square), "length"), "30");
    square.closed = true;
    EXPECT_EQ(get(entityOf(square), "area"), "100");
    EXPECT_EQ(get(entityOf(square), "vertices"), "4");
    DimensionGeom dim;
    dim.kind = DimKind::aligned;
    dim.points = {{0, 0}, {3, 4}};
    EXPECT_EQ(get(entityOf(dim), "measurement"), "5");
    EXPECT_EQ(get(entityOf(dim), "kind"), "aligned");
}

TEST(EntityPropertiesTest, WritesAreValidatedAndLeaveRefusedEntitiesAlone) {
    struct Case {
        Geometry geometry;
        const char* name;
        const char* value;
        bool accepted;
        const char* readBack;  // value shown afterwards
    } cases[] = {
        {CircleGeom{{0, 0}, 2}, "diameter", "0", false, "4"},
        {CircleGeom{{0, 0}, 2}, "diameter", "-3", false, "4"},
        {CircleGeom{{0, 0}, 2}, "diameter", "10", true, "10"},
        {CircleGeom{{0, 0}, 2}, "centerX", "-7.5", true, "-7.5"},
        {InsertGeom{"B"}, "scaleX", "-1", true, "-1"},
        {InsertGeom{"B"}, "scaleX", "0", false, "1"},
        {TextGeom{}, "halign", "CENTER", true, "center"},
        {TextGeom{}, "halign", "cen", false, "left"},
        {TextGeom{}, "valign", "Top", true, "top"},
        {TextGeom{}, "rotation", "90", true, "90"},
        {Vec2{1, 2}, "x", "3", true, "3"},
        {ArcGeom{{0, 0}, 1, 0, 1}, "radius", "0", false, "1"},
    };
    for (const Case& c : cases) {
        Entity e = entityOf(c.geometry);
        const Entity before = e;
        EXPECT_EQ(setProperty(e, c.name, c.value), c.accepted) << c.name << " " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(e, before) << c.name;
        }
        EXPECT_EQ(get(e, c.name), c.readBack) << c.name << " " << c.value;
    }
    Entity circle = entityOf(CircleGeom{{0, 0}, 2});
    ASSERT_TRUE(setProperty(circle, "diameter", "10"));
    EXPECT_EQ(circle.geometry.as<CircleGeom>()->radius, 5);
    Entity text = entityOf(TextGeom{});
    ASSERT_TRUE(setProperty(text, "rotation", "90"));
    EXPECT_NEAR(text.geometry.as<TextGeom>()->rotation, kPi / 2, 1e-12);
}

TEST(EntityPropertiesTest, CommonRows) {
    Entity e = entityOf(LineGeom{});
    EXPECT_EQ(get(e, "color"), "ByLayer");
    EXPECT_TRUE(setProperty(e, "color", "red"));
    EXPECT_EQ(get(e, "color"), "1");
    EXPECT_TRUE(setProperty(e, "color", "255,128,0"));
    EXPECT_EQ(get(e, "color"), "#FF8000");
    EXPECT_FALSE(setProperty(e, "color", "mauve-ish"));

    EXPECT_TRUE(setProperty(e, "linetype", "DASHED"));
    EXPECT_EQ(get(e, "linetype"), "DASHED");
    EXPECT_TRUE(setProperty(e, "linetype", "bYlAyEr"));
    EXPECT_FALSE(e.linetype);
    EXPECT_EQ(get(e, "linetype"), "ByLayer");

    EXPECT_TRUE(setProperty(e, "lineweight", "0"));
    EXPECT_EQ(e.lineweight, 0);
    EXPECT_FALSE(setProperty(e, "lineweight", "-0.1"));
    EXPECT_TRUE(setProperty(e, "lineweight", "BYLAYER"));
    EXPECT_FALSE(e.lineweight);
    EXPECT_EQ(get(e, "type"), "line");
}

TEST(EntityPropertiesTest, SolidSizesMustBePositive) {
    SolidGeom solid;
    solid.size = {1, 2, 3};
    Entity e = entityOf(solid);
    EXPECT_FALSE(setProperty(e, "sizeZ", "0"));
    EXPECT_TRUE(setProperty(e, "sizeZ", "4"));
    EXPECT_TRUE(setProperty(e, "x", "-1e6"));
    EXPECT_EQ(get(e, "sizeZ"), "4");
    EXPECT_EQ(get(e, "x"), "-1000000");
    EXPECT_EQ(get(e, "kind"), "box");
    EXPECT_TRUE(isReadOnly(e, "kind"));
}

}  // namespace EntityPropertiesTestScope
}  // namespace
}  // namespace zorva
