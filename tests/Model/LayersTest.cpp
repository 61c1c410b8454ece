#include "engine/Model/Layers.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RowTesting::expectKeysRequired;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;

Layer wallLayer() {
    return Layer{
        .name = "A-WALL",
        .color = RGBA(0.95, 0.95, 0.95, 1),
        .linetype = "Continuous",
        .lineweight = 0.5,
        .visible = true,
        .frozen = false,
        .locked = false,
        .plot = true,
        .transparency = 0,
        .description = "Walls",
    };
}

TEST(LayerTest, EditableOnlyWhenVisibleThawedAndUnlocked) {
    Layer layer = wallLayer();
    EXPECT_TRUE(layer.isEditable());
    EXPECT_EQ(layer.id(), "A-WALL");

    Layer off = layer;
    off.visible = false;
    Layer frozen = layer;
    frozen.frozen = true;
    Layer locked = layer;
    locked.locked = true;
    for (const Layer& l : {off, frozen, locked}) EXPECT_FALSE(l.isEditable());
}

TEST(LayerTest, EqualityIsExactAndFieldByField) {
    Layer lower = wallLayer();
    lower.name = "a-wall";
    EXPECT_NE(lower, wallLayer());

    Layer transparent = wallLayer();
    transparent.transparency = 150;  // out of range, stored as given
    EXPECT_NE(transparent, wallLayer());
    EXPECT_EQ(transparent.transparency, 150);

    Layer negativeZero = wallLayer();
    negativeZero.transparency = -0.0;
    EXPECT_EQ(negativeZero, wallLayer());
    EXPECT_EQ(hashOf(negativeZero), hashOf(wallLayer()));
}

TEST(LayerTest, JsonRoundTripAndRequiredKeys) {
    expectRoundTrip(wallLayer());

    auto json = toJson(wallLayer());
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"name", "color", "linetype", "lineweight", "visible", "frozen",
                                                      "locked", "plot", "transparency", "description"}));
    expectKeysRequired<Layer>(json, keysOf(json));

    json.as_object()["extra"] = 1;
    EXPECT_EQ(Json::decode<Layer>(json), wallLayer());

    json.as_object()["plot"] = "yes";
    try {
        Json::decode<Layer>(json);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch);
        EXPECT_EQ(e.path(), "plot");
    }
}

TEST(LinetypeTest, StandardTableRowsInOrder) {
    struct Row {
        const char* name;
        const char* description;
        std::vector<double> pattern;
    };
    const Row expected[] = {
        {"Continuous", "Solid line", {}},
        {"Dashed", "__ __ __", {12, -6}},
        {"Hidden", "_ _ _ _", {6, -3}},
        {"Center", "____ _ ____ _", {30, -6, 6, -6}},
        {"Phantom", "_____ _ _ _____", {30, -6, 6, -6, 6, -6}},
        {"Dot", ". . . .", {0, -3}},
        {"DashDot", "__ . __ .", {12, -3, 0, -3}},
        {"Border", "__ __ . __", {12, -3, 12, -3, 0, -3}},
        {"Divide", "__ . . __", {12, -3, 0, -3, 0, -3}},
    };
    const auto& table = Linetype::standard();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].description, expected[i].description);
        EXPECT_EQ(table[i].pattern, expected[i].pattern) << expected[i].name;
    }
    EXPECT_EQ(table[5].period(), 3);   // a dot every 3 units
    EXPECT_EQ(table[6].period(), 18);  // DashDot
    EXPECT_EQ(table[0].period(), 0);
}

TEST(LinetypeTest, CopiesLeaveTheStandardTableAlone) {
    std::vector<Linetype> documentTable = Linetype::standard();
    documentTable[0].pattern.push_back(5);
    documentTable.pop_back();
    EXPECT_EQ(Linetype::standard().size(), 9u);
    EXPECT_TRUE(Linetype::standard()[0].pattern.empty());
    EXPECT_EQ(&Linetype::standard(), &Linetype::standard());
}

TEST(LinetypeTest, JsonRoundTripAndRequiredKeys) {
    for (const auto& row : Linetype::standard()) expectRoundTrip(row);
    auto json = toJson(Linetype::standard()[3]);
    EXPECT_EQ(Json::write(json), R"({"name":"Center","description":"____ _ ____ _","pattern":[30,-6,6,-6]})");
    expectKeysRequired<Linetype>(json, {"name", "description", "pattern"});
    expectReadFails<Linetype>(R"({"name":"X","description":"","pattern":[1,"a"]})", JsonError::Kind::typeMismatch,
                              "pattern[1]");
}

}  // namespace
}  // namespace zorva
