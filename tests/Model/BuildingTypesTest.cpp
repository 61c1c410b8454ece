#include "engine/Model/BuildingTypes.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;
using Ply = WallType::Ply;

// ---- wall types --------------------------------------------------------------

TEST(WallTypeTest, LibraryRowsInOrder) {
    const std::vector<WallType> expected = {
        {"Generic 200", {{"Concrete", 200, "Structure"}}},
        {"Exterior Brick 365",
         {{"Plaster", 15, "Finish"}, {"Brick", 240, "Structure"}, {"Insulation", 100, "Thermal"}, {"Plaster", 10, "Finish"}}},
        {"Interior Partition 100", {{"Plaster", 12.5, "Finish"}, {"Insulation", 75, "Structure"}, {"Plaster", 12.5, "Finish"}}},
        {"Concrete 250", {{"Concrete", 250, "Structure"}}},
    };
    EXPECT_EQ(WallType::library(), expected);
    const double thicknesses[] = {200, 365, 100, 250};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(WallType::library()[i].thickness(), thicknesses[i]);
    EXPECT_EQ(WallType{}.thickness(), 0);
}

TEST(WallTypeTest, JsonNeedsNameAndPlies) {
    for (const auto& type : WallType::library()) expectRoundTrip(type);
    expectKeysRequired<WallType>(toJson(WallType::library()[1]), {"name", "plies"});
    expectKeysRequired<Ply>(toJson(Ply{"Brick", 240, "Structure"}), {"material", "thickness", "function"});
    expectReadFails<WallType>(R"({"name":"W","plies":[{"material":"Brick","thickness":240}]})",
                              JsonError::Kind::keyNotFound, "plies[0].function");
    expectReadFails<WallType>(R"({"name":"W","plies":[{"material":"Brick","thickness":240,"function":null}]})",
                              JsonError::Kind::typeMismatch, "plies[0].function");
    expectReadFails<WallType>(R"({"name":"W"})", JsonError::Kind::keyNotFound, "plies");
}

// ---- slab types --------------------------------------------------------------

TEST(SlabTypeTest, LibraryRowsAndDerivedThicknesses) {
    const std::vector<SlabType> expected = {
        {"Generic Floor 200", {{"Concrete", 200, "Structure"}}, "floor"},
        {"Floor Tiles on Screed 280",
         {{"Tiles", 10, "Finish"}, {"Concrete", 50, "Screed"}, {"Insulation", 20, "Thermal"}, {"Concrete", 200, "Structure"}},
         "floor"},
        {"Timber Floor on Concrete 245",
         {{"Wood", 20, "Finish"}, {"Insulation", 25, "Thermal"}, {"Concrete", 200, "Structure"}},
         "floor"},
        {"Warm Flat Roof 390", {{"Stone", 50, "Finish"}, {"Insulation", 140, "Thermal"}, {"Concrete", 200, "Structure"}}, "roof"},
        {"Pitched Tiled Roof 300",
         {{"Roof Tiles", 40, "Finish"}, {"Wood", 60, "Membrane"}, {"Insulation", 180, "Thermal"}, {"Plaster", 20, "Ceiling"}},
         "roof"},
    };
    const auto& library = SlabType::library();
    EXPECT_EQ(library, expected);
    struct Thicknesses {
        double total, finish, structure;
    };
    const Thicknesses derived[] = {{200, 0, 200}, {280, 10, 200}, {245, 20, 200}, {390, 50, 200}, {300, 40, 0}};
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library[i].thickness(), derived[i].total) << library[i].name;
        EXPECT_EQ(library[i].finishThickness(), derived[i].finish) << library[i].name;
        EXPECT_EQ(library[i].structureThickness(), derived[i].structure) << library[i].name;
    }
}

TEST(SlabTypeTest, FinishCountsOnlyTheTopRun) {
    const std::pair<std::vector<Ply>, double> cases[] = {
        {{{"A", 10, "Finish"}, {"B", 100, "Structure"}, {"C", 15, "Finish"}}, 10},
        {{{"A", 10, "Finish"}, {"A", 5, "Finish"}, {"B", 100, "Structure"}}, 15},
        {{{"A", 10, "finish"}, {"B", 100, "structure"}}, 0},  // functions match case-sensitively
        {{}, 0},
    };
    for (const auto& [plies, finish] : cases) {
        SlabType type{.name = "S", .plies = plies, .usage = "floor"};
        EXPECT_EQ(type.finishThickness(), finish);
    }
    SlabType lowerCase{.name = "S", .plies = {{"A", 10, "finish"}, {"B", 100, "structure"}}, .usage = "floor"};
    EXPECT_EQ(lowerCase.structureThickness(), 0);
}

TEST(SlabTypeTest, BandsStackDownFromTheTopFace) {
    auto bands = SlabType::library()[1].bands();
    const std::tuple<const char*, double, double> expected[] = {
        {"Tiles", 0, -10}, {"Concrete", -10, -60}, {"Insulation", -60, -80}, {"Concrete", -80, -280}};
    ASSERT_EQ(bands.size(), std::size(expected));
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].ply, SlabType::library()[1].plies[i]);
        EXPECT_EQ(bands[i].ply.material, std::get<0>(expected[i]));
        EXPECT_EQ(bands[i].top, std::get<1>(expected[i]));
        EXPECT_EQ(bands[i].bottom, std::get<2>(expected[i]));
    }
    EXPECT_TRUE(SlabType{}.bands().empty());

    SlabType negative{.name = "N", .plies = {{"A", -20, "Finish"}}, .usage = "floor"};
    EXPECT_EQ(negative.bands()[0].top, 0);
    EXPECT_EQ(negative.bands()[0].bottom, 20);
}

TEST(SlabTypeTest, JsonFallbacks) {
    EXPECT_EQ(Json::write(toJson(SlabType::library()[0])),
              R"({"name":"Generic Floor 200","plies":[{"material":"Concrete","thickness":200,"function":"Structure"}],"usage":"floor"})");
    for (const auto& type : SlabType::library()) expectRoundTrip(type);

    SlabType sparse = readText<SlabType>(R"({"name":"Bare","usage":null})");
    EXPECT_EQ(sparse, (SlabType{.name = "Bare", .plies = {}, .usage = "floor"}));
    EXPECT_EQ(sparse.thickness(), 0);
    EXPECT_EQ(keysOf(toJson(sparse)), (std::vector<std::string>{"name", "plies", "usage"}));
    expectReadFails<SlabType>(R"({"plies":[]})", JsonError::Kind::keyNotFound, "name");
    expectReadFails<SlabType>(R"({"name":"S","usage":3})", JsonError::Kind::typeMismatch, "usage");
}

// ---- view templates ----------------------------------------------------------

TEST(ViewTemplateTest, KeysAndLibrary) {
    const std::vector<std::string> keys = {
        "PHASE",   "PHASEFILTER",   "CUTPLANE",        "DETAILLEVEL",     "ELEVHIDDEN",       "DEPTHCUE",
        "ELEVFARCLIP", "ELEVDIMS",  "VIEWANNOTATIONS", "WORKSETSHIDDEN",  "DESIGNOPTIONVIEW", "MEPSYSTEMSHOW",
        "RCP",     "MEPCONNECTORS", "ROOFSLOPEARROWS", "HPSCALE",         "VGCATEGORIES",     "VIEWFILTERS",
        "SECTIONPOCHE", "SKETCHY",  "SILHOUETTES",     "VIEWSHADOWS",
    };
    EXPECT_EQ(ViewTemplate::keys(), keys);

    const std::vector<ViewTemplate> expected = {
        {"Working Plan", {{"PHASEFILTER", "all"}, {"VIEWANNOTATIONS", "1"}}, {}},
        {"Presentation Plan",
         {{"PHASEFILTER", "complete"}, {"MEPCONNECTORS", "0"}, {"ROOFSLOPEARROWS", "0"}},
         {"A-AREA-PLAN", "S-GRID"}},
        {"Demolition Plan", {{"PHASEFILTER", "demolition"}}, {}},
        {"Construction Section", {{"ELEVHIDDEN", "1"}, {"DEPTHCUE", "0"}, {"ELEVDIMS", "1"}, {"DETAILLEVEL", "fine"}}, {}},
        {"Presentation Elevation", {{"ELEVHIDDEN", "0"}, {"DEPTHCUE", "1"}, {"ELEVDIMS", "0"}, {"VIEWANNOTATIONS", "0"}}, {}},
    };
    EXPECT_EQ(ViewTemplate::library(), expected);
    // Every setting of a built-in template is a variable a capture takes.
    for (const auto& t : ViewTemplate::library())
        for (const auto& [name, value] : t.settings)
            EXPECT_NE(std::find(keys.begin(), keys.end(), name), keys.end()) << name;
}

TEST(ViewTemplateTest, JsonFallbacks) {
    for (const auto& t : ViewTemplate::library()) expectRoundTrip(t);
    ViewTemplate bare = readText<ViewTemplate>(R"({"name":"Bare","hiddenLayers":null})");
    EXPECT_EQ(bare, (ViewTemplate{.name = "Bare", .settings = {}, .hiddenLayers = {}}));
    EXPECT_EQ(Json::write(toJson(bare)), R"({"name":"Bare","settings":{},"hiddenLayers":[]})");
    expectReadFails<ViewTemplate>(R"({"settings":{}})", JsonError::Kind::keyNotFound, "name");
    expectReadFails<ViewTemplate>(R"({"name":"T","settings":{"RCP":1}})", JsonError::Kind::typeMismatch,
                                  "settings.RCP");
    expectReadFails<ViewTemplate>(R"({"name":"T","hiddenLayers":"A-WALL"})", JsonError::Kind::typeMismatch,
                                  "hiddenLayers");
}

TEST(ViewTemplateTest, EqualityKeepsLayerOrder) {
    ViewTemplate a{.name = "T", .settings = {{"RCP", "1"}}, .hiddenLayers = {"A", "B"}};
    ViewTemplate b = a;
    b.hiddenLayers = {"B", "A"};
    EXPECT_NE(a, b);
    ViewTemplate renamed = a;
    renamed.name = "t";
    EXPECT_NE(a, renamed);
}

}  // namespace
}  // namespace zorva
