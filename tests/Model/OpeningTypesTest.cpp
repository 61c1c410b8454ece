#include "engine/Model/OpeningTypes.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;

TEST(OpeningTypeTest, LibraryRowsInOrder) {
    using K = OpeningKind;
    using D = DoorStyle;
    using W = WindowStyle;
    using V = OpeningVariant;
    struct Row {
        const char* name;
        K kind;
        double width, height, sill;
        D door;
        W window;
        std::optional<V> variant;
    };
    const Row expected[] = {
        {"Single Door 900x2100", K::door, 900, 2100, 0, D::single, W::casement, {}},
        {"Single Door 800x2100", K::door, 800, 2100, 0, D::single, W::casement, {}},
        {"Double Door 1600x2100", K::door, 1600, 2100, 0, D::doubleLeaf, W::casement, {}},
        {"Sliding Door 1800x2200", K::door, 1800, 2200, 0, D::sliding, W::casement, {}},
        {"Garage Door 2500x2200", K::door, 2500, 2200, 0, D::garage, W::casement, {}},
        {"Casement 1200x1200", K::window, 1200, 1200, 900, D::single, W::casement, {}},
        {"Double Casement 1500x1400", K::window, 1500, 1400, 800, D::single, W::doubleCasement, {}},
        {"Fixed 600x1800", K::window, 600, 1800, 300, D::single, W::fixed, {}},
        {"Sliding 2400x2200", K::window, 2400, 2200, 0, D::single, W::sliding, {}},
        {"Opening 1000x2100", K::opening, 1000, 2100, 0, D::single, W::casement, {}},
        {"Pocket Door 900x2100", K::door, 900, 2100, 0, D::sliding, W::casement, V::pocket},
        {"Bi-fold Door 1600x2100", K::door, 1600, 2100, 0, D::folding, W::casement, V::biFold},
        {"Tilt-Turn 1000x1400", K::window, 1000, 1400, 850, D::single, W::casement, V::tiltTurn},
        {"Pivot 1200x1200", K::window, 1200, 1200, 900, D::single, W::casement, V::pivot},
    };
    const auto& library = OpeningType::library();
    ASSERT_EQ(library.size(), std::size(expected));
    for (std::size_t i = 0; i < library.size(); ++i) {
        const Row& e = expected[i];
        std::map<std::string, std::string> params;
        if (i == 0) params = {{"FireRating", ""}, {"Finish", "Painted"}};
        if (i == 5) params = {{"UValue", "1.1"}};
        EXPECT_EQ(library[i], (OpeningType{.name = e.name,
                                           .kind = e.kind,
                                           .width = e.width,
                                           .height = e.height,
                                           .sill = e.sill,
                                           .doorStyle = e.door,
                                           .windowStyle = e.window,
                                           .frameWidth = 50,
                                           .material = std::nullopt,
                                           .params = params,
                                           .mullions = 0,
                                           .transoms = 0,
                                           .threshold = false,
                                           .formulas = {},
                                           .variant = e.variant}))
            << e.name;
    }
}

TEST(OpeningTypeTest, JsonOfTheSixthBuiltInType) {
    EXPECT_EQ(Json::write(toJson(OpeningType::library()[5])),
              R"({"name":"Casement 1200x1200","kind":"window","width":1200,"height":1200,"sill":900,)"
              R"("doorStyle":"single","windowStyle":"casement","frameWidth":50,"params":{"UValue":"1.1"},)"
              R"("mullions":0,"transoms":0,"threshold":false,"formulas":{}})");
    for (const auto& type : OpeningType::library()) expectRoundTrip(type);
}

TEST(OpeningTypeTest, SparseJsonTakesFallbacks) {
    OpeningType onlyName = readText<OpeningType>(R"({"name":"T","kind":null,"params":null})");
    OpeningType expected{.name = "T",
                         .kind = OpeningKind::door,
                         .width = 900,
                         .height = 2100,
                         .sill = 0,
                         .doorStyle = DoorStyle::single,
                         .windowStyle = WindowStyle::casement,
                         .frameWidth = 50,
                         .material = std::nullopt,
                         .params = {},
                         .mullions = 0,
                         .transoms = 0,
                         .threshold = false,
                         .formulas = {},
                         .variant = std::nullopt};
    EXPECT_EQ(onlyName, expected);

    expectReadFails<OpeningType>(R"({"kind":"door"})", JsonError::Kind::keyNotFound, "name");
    expectReadFails<OpeningType>(R"({"name":"T","kind":"Door"})", JsonError::Kind::dataCorrupted, "kind");
    expectReadFails<OpeningType>(R"({"name":"T","variant":"bifold"})", JsonError::Kind::dataCorrupted, "variant");
    expectReadFails<OpeningType>(R"({"name":"T","mullions":1.5})", JsonError::Kind::dataCorrupted, "mullions");
    expectReadFails<OpeningType>(R"({"name":"T","params":{"UValue":1.1}})", JsonError::Kind::typeMismatch,
                                 "params.UValue");
    EXPECT_EQ(readText<OpeningType>(R"({"name":"T","mullions":-1})").mullions, -1);
}

TEST(OpeningTypeTest, OptionalKeysWrittenOnlyWhenPresent) {
    OpeningType type = OpeningType::library()[1];
    auto json = toJson(type);
    EXPECT_FALSE(json.as_object().contains("material"));
    EXPECT_FALSE(json.as_object().contains("variant"));
    EXPECT_EQ(Json::write(json.as_object()["params"]), "{}");
    EXPECT_EQ(Json::write(json.as_object()["formulas"]), "{}");

    type.material = "Wood";
    type.variant = OpeningVariant::pocket;
    type.formulas = {{"height", "width*2"}};
    type.mullions = -2;
    expectRoundTrip(type);
    json = toJson(type);
    EXPECT_EQ(json.as_object()["material"], "Wood");
    EXPECT_EQ(json.as_object()["variant"], "pocket");
    EXPECT_EQ(keysOf(json).back(), "variant");
}

OpeningGeom plainOpening() {
    OpeningGeom g = OpeningGeom::make(OpeningKind::opening, 42, 1500, 1000, 2000, 100, true, true, DoorStyle::single,
                                      WindowStyle::fixed, 30, 120, std::nullopt, "W07", 1, 1, true);
    return g;
}

TEST(OpeningTypeTest, ResolvedWithoutFormulasIsUnchanged) {
    OpeningType type = OpeningType::library()[0];
    type.mullions = -1;
    auto result = type.resolved();
    EXPECT_EQ(result.type, type);
    EXPECT_TRUE(result.errors.empty());

    type.formulas = {{"FrameWidth", "40"}};
    result = type.resolved();
    EXPECT_EQ(result.type.mullions, 0);  // any formula brings the counts to 0 or more
    EXPECT_EQ(result.type.frameWidth, 40);
    EXPECT_EQ(type.mullions, -1);
}

TEST(OpeningTypeTest, ResolvedWritesBackUnderTheirRules) {
    struct Case {
        const char* name;
        const char* formula;
        double width, sill;
        std::int64_t mullions;
    };
    const Case cases[] = {
        {"width", "0", 900, 0, 0},         {"width", "-5", 900, 0, 0},  {"Width", "1000", 1000, 0, 0},
        {"sill", "-50", 900, -50, 0},      {"mullions", "2.5", 900, 0, 3}, {"mullions", "-2.5", 900, 0, 0},
    };
    for (const auto& c : cases) {
        OpeningType type = OpeningType::library()[0];
        type.formulas = {{c.name, c.formula}};
        auto result = type.resolved();
        EXPECT_TRUE(result.errors.empty()) << c.name;
        EXPECT_EQ(result.type.width, c.width) << c.name << " = " << c.formula;
        EXPECT_EQ(result.type.sill, c.sill) << c.name << " = " << c.formula;
        EXPECT_EQ(result.type.mullions, c.mullions) << c.name << " = " << c.formula;
        EXPECT_EQ(result.type.params, type.params);
    }

    OpeningType leaf = OpeningType::library()[0];
    leaf.formulas = {{"Leaf", "width/2"}, {"height", "width + missing"}};
    auto result = leaf.resolved();
    EXPECT_EQ(result.type.params.at("Leaf"), "450");
    EXPECT_EQ(result.type.height, 2100);
    ASSERT_EQ(result.errors.size(), 1u);
}

TEST(OpeningTypeTest, ApplySetsTypeValuesAndKeepsPlacement) {
    OpeningGeom opening = plainOpening();
    OpeningType::library()[10].apply(opening);
    EXPECT_EQ(opening.kind, OpeningKind::door);
    EXPECT_EQ(opening.width, 900);
    EXPECT_EQ(opening.height, 2100);
    EXPECT_EQ(opening.sill, 0);
    EXPECT_EQ(opening.doorStyle, DoorStyle::sliding);
    EXPECT_EQ(opening.windowStyle, WindowStyle::casement);
    EXPECT_EQ(opening.frameWidth, 50);
    EXPECT_EQ(opening.variant, OpeningVariant::pocket);
    EXPECT_EQ(opening.typeName, "Pocket Door 900x2100");
    EXPECT_EQ(opening.mullions, 0);
    EXPECT_EQ(opening.transoms, 0);
    EXPECT_FALSE(opening.threshold);
    // Placement stays.
    const OpeningGeom before = plainOpening();
    EXPECT_EQ(opening.hostWall, before.hostWall);
    EXPECT_EQ(opening.offset, before.offset);
    EXPECT_EQ(opening.flipHand, before.flipHand);
    EXPECT_EQ(opening.flipFacing, before.flipFacing);
    EXPECT_EQ(opening.depth, before.depth);
    EXPECT_EQ(opening.mark, before.mark);

    OpeningType::library()[0].apply(opening);
    EXPECT_EQ(opening.variant, std::nullopt);
    EXPECT_EQ(opening.doorStyle, DoorStyle::single);
    EXPECT_EQ(opening.typeName, "Single Door 900x2100");
}

TEST(OpeningTypeTest, ApplyUsesResolvedValuesAndCopiesCountsAsTheyAre) {
    OpeningType type = OpeningType::library()[5];
    type.mullions = -1;
    OpeningGeom opening = plainOpening();
    type.apply(opening);
    EXPECT_EQ(opening.mullions, -1);

    type.name = "Tall";
    type.formulas = {{"height", "width*2"}};
    type.apply(opening);
    EXPECT_EQ(opening.height, 2400);
    EXPECT_EQ(opening.mullions, 0);
    EXPECT_EQ(opening.typeName, "Tall");
}

}  // namespace
}  // namespace zorva
