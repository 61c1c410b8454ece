#include "engine/Model/Layouts.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RowTesting::expectKeysRequired;
using RowTesting::expectRoundTrip;

Viewport groundPlan() {
    return Viewport{.origin = {10, 20},
                    .size = {200, 100},
                    .viewCenter = {5000, 3000},
                    .scale = 100,
                    .view = ViewKind::plan,
                    .level = 0,
                    .title = "Ground Floor Plan"};
}

Layout sheet() {
    return Layout{
        .name = "Sheet 1",
        .paper = {"A3", 420, 297},
        .viewports = {groundPlan()},
        .entities = {Entity{.id = 7,
                            .layer = "0",
                            .color = ColorRef::byLayer(),
                            .linetype = std::nullopt,
                            .lineweight = std::nullopt,
                            .geometry = Geometry(LineGeom{{0, 0}, {420, 0}}),
                            .props = {}}},
        .titleBlock = {{"Title", "Ground floor"}, {"Scale", "1:100"}},
    };
}

TEST(PaperSizeTest, StandardFormatsInOrder) {
    const std::vector<PaperSize> expected = {
        {"A4", 297, 210},         {"A3", 420, 297},          {"A2", 594, 420},       {"A1", 841, 594},
        {"A0", 1189, 841},        {"Letter", 279.4, 215.9}, {"Tabloid", 431.8, 279.4}, {"ARCH D", 914.4, 609.6},
    };
    EXPECT_EQ(PaperSize::standard(), expected);
    for (const auto& paper : PaperSize::standard()) {
        EXPECT_GE(paper.width, paper.height) << paper.name;
        expectRoundTrip(paper);
    }
    expectKeysRequired<PaperSize>(toJson(expected[0]), {"name", "width", "height"});
}

TEST(ViewportTest, ModelToPaper) {
    Viewport vp = groundPlan();
    EXPECT_EQ(vp.toPaper({5000, 3000}), Vec2(110, 70));
    EXPECT_EQ(vp.toPaper({15000, 3000}), Vec2(210, 70));  // the right edge
    for (double bad : {0.0, -5.0, std::nan("")}) {
        vp.scale = bad;
        Vec2 p = vp.toPaper({5001, 3000});
        EXPECT_EQ(p, Vec2(111, 70)) << bad;  // taken as 1:1
    }
}

TEST(ViewportTest, JsonLevelIsOptionalTitleIsNot) {
    expectRoundTrip(groundPlan());
    auto json = toJson(groundPlan());
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"origin", "size", "viewCenter", "scale", "view", "level", "title"}));
    expectKeysRequired<Viewport>(json, {"origin", "size", "viewCenter", "scale", "view", "title"});

    json.as_object().erase("level");
    Viewport noLevel = Json::decode<Viewport>(json);
    EXPECT_EQ(noLevel.level, std::nullopt);
    EXPECT_FALSE(toJson(noLevel).as_object().contains("level"));

    json.as_object()["view"] = "Plan";
    try {
        Json::decode<Viewport>(json);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::dataCorrupted);
        EXPECT_EQ(e.path(), "view");
    }
}

TEST(LayoutTest, JsonRoundTripAndRequiredKeys) {
    expectRoundTrip(sheet());
    auto json = toJson(sheet());
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"name", "paper", "viewports", "entities", "titleBlock"}));
    expectKeysRequired<Layout>(json, keysOf(json));

    json.as_object()["titleBlock"] = boost::json::object();
    EXPECT_TRUE(Json::decode<Layout>(json).titleBlock.empty());
    json.as_object()["viewports"].as_array()[0].as_object()["scale"] = "large";
    try {
        Json::decode<Layout>(json);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "viewports[0].scale");
    }
}

TEST(LayoutTest, TitleBlockComparesAsAMap) {
    Layout a = sheet();
    Layout b = sheet();
    b.titleBlock = {{"Scale", "1:100"}, {"Title", "Ground floor"}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.titleBlock["Drawn"] = "AB";
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zorva
