#include "engine/Commands/ArchitectureCommands.h"

#include "engine/Model/BuildingTypes.h"
#include "tests/Commands/EditorTesting.h"

#include <set>

namespace zorva {
namespace {

namespace AC = ArchitectureCommands;

using testing::EditorFixture;

const std::vector<std::string> kOwnNames = {
    "WALL",        "CURTAINWALL", "WALLBYLINES",  "WALLJOIN",     "DOOR",       "WINDOW",     "OPENING",
    "SLAB",        "CEILING",     "ROOF",         "STAIR",        "RAILING",    "COLUMN",     "BEAM",
    "ROOM",        "GRID",        "COMPONENT",    "LEVEL",        "BUILDING",   "SCHEDULE",   "SETPROP",
    "PROPERTIES",  "RAMP",        "SLABSLOPE",    "FOUNDATION",   "NICHE",      "WALLSWEEP",  "CWGRID",
    "ROOMSEPARATOR", "ROOMUPDATE", "AREAPLAN",    "PHASE",        "OPENINGTYPE", "TAG",       "TAGALL",
    "OPENINGSIZES", "MARKS",      "KEYNOTE",      "SECTION",      "VIEWDRAW",   "VIEWUPDATE", "COPYTOLEVEL",
    "WALLTOP",     "WALLATTACH",  "ROOMBOUNDING", "DATUMS3D",     "STAIRCHECK", "INTERIORELEV", "CALLOUT",
    "VIEWTITLE",
};

TEST(ArchitectureRegistryTest, FiftyRowsInOrder) {
    const auto all = AC::all();
    ASSERT_GE(all.size(), 50u);
    for (std::size_t i = 0; i < kOwnNames.size(); ++i) EXPECT_EQ(all[i].name, kOwnNames[i]) << i;
    EXPECT_EQ(all[49].name, "VIEWTITLE");
    EXPECT_EQ(AC::documentation()[3].name, "OPENINGSIZES");
    EXPECT_EQ(AC::extendedBIM().front().name, "RAMP");
    std::set<std::string> words;
    for (std::size_t i = 0; i < 50; ++i) {
        EXPECT_TRUE(words.insert(all[i].name).second) << all[i].name;
        for (const auto& a : all[i].aliases) EXPECT_TRUE(words.insert(a).second) << a;
        const bool reads = all[i].name == "PROPERTIES" || all[i].name == "STAIRCHECK";
        EXPECT_EQ(all[i].modifies, !reads) << all[i].name;
    }
    const auto byName = [&](const std::string& name) {
        for (const auto& d : all)
            if (d.name == name) return d;
        return CommandDef();
    };
    EXPECT_TRUE(byName("BEAM").aliases.empty());
    EXPECT_TRUE(byName("RAMP").aliases.empty());
    EXPECT_EQ(byName("COMPONENT").aliases, (std::vector<std::string>{"FURNITURE", "COMP", "FURN"}));
    EXPECT_EQ(byName("FOUNDATION").category, "Structure");
    EXPECT_EQ(byName("VIEWTITLE").category, "Layout");
    EXPECT_EQ(byName("DOOR").summary, "Places doors in walls (default 900×2100).");
    EXPECT_EQ(byName("SETPROP").summary, "Sets any property of objects: SETPROP #12 height 2800.");
}

TEST(ArchitectureRegistryTest, EveryNameAndAliasReachesItsCommandInTheSharedRegistry) {
    auto& shared = CommandRegistry::shared();
    shared.ensureBuiltins();
    const auto all = AC::all();
    for (std::size_t i = 0; i < 50; ++i) {
        const auto* own = shared.lookup(all[i].name);
        ASSERT_TRUE(own) << all[i].name;
        EXPECT_EQ(own->name, all[i].name);
        for (const auto& a : all[i].aliases) {
            const auto* found = shared.lookup(a);
            ASSERT_TRUE(found) << a;
            EXPECT_EQ(found->name, all[i].name) << a;
        }
    }
}

TEST(ArchitectureRegistryTest, LaterGroupsFillTheirSlotsInOrder) {
    const auto& names = AC::laterGroupNames();
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.front(), "ModelingCommands.all");
    EXPECT_EQ(names.back(), "Round12Commands");
    EXPECT_FALSE(AC::setLaterGroup("NoSuchGroup", {}));
    const auto before = AC::all().size();
    ASSERT_TRUE(AC::setLaterGroup("Round12Commands", [] {
        return std::vector<CommandDef>{CommandDef("zzlast", {}, "View", "", false, notAvailableYet("ZZLAST"))};
    }));
    ASSERT_TRUE(AC::setLaterGroup("ModelingCommands.all", [] {
        return std::vector<CommandDef>{CommandDef("zzfirst", {}, "View", "", false, notAvailableYet("ZZFIRST"))};
    }));
    const auto all = AC::all();
    AC::setLaterGroup("Round12Commands", {});
    AC::setLaterGroup("ModelingCommands.all", {});
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(all[50].name, "ZZFIRST");
    EXPECT_EQ(all.back().name, "ZZLAST");
    EXPECT_EQ(AC::all().size(), before);
}

Task<void> testSlabBody(Editor& ed) {
    ed.print("slab body");
    co_return;
}

using ArchitectureRowTest = EditorFixture;

TEST_F(ArchitectureRowTest, UnbuiltBodiesSayNotAvailableAndBodiesReplaceFromOutside) {
    for (const char* typed : {"FLOOR", "floor", "Sb", "SLAB"}) {
        const auto lines = run(typed);
        ASSERT_FALSE(lines.empty()) << typed;
        EXPECT_EQ(lines.back(), "SLAB is not available yet.") << typed;
    }
    EXPECT_EQ(run("TAGALLNOTTAGGED").back(), "TAGALL is not available yet.");
    EXPECT_EQ(run("QUOTAINFISSI").back(), "OPENINGSIZES is not available yet.");
    AC::setBody("slab", testSlabBody);
    const auto replaced = run("floor");
    AC::setBody("SLAB", {});
    EXPECT_EQ(replaced.back(), "slab body");
    EXPECT_EQ(run("SB").back(), "SLAB is not available yet.");
}

TEST(ArchitectureCSVTest, RowsAndCells) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"", {}},
        {"a,b\n", {{"a", "b"}}},
        {"a,b", {{"a", "b"}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {"a;b,c", {{"a", "b", "c"}}},
        {"\"x,y;z\nw\"", {{"x,y;z\nw"}}},
        {"\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"\"\",x", {{"", "x"}}},
        {"\"\"", {}},
        {"a,", {{"a", ""}}},
        {"a,b\r\nc\r\n", {{"a", "b"}, {"c"}}},
        {"\r\r", {}},  // only line-end bytes: no row (a fuzz find)
        {"plain text, long enough to pass the small-string buffer\r\n;", {{"plain text", " long enough to pass the small-string buffer"}, {"", ""}}},
        {"\"a\rb\"", {{"a\rb"}}},
        {"a\"bc\"d", {{"abcd"}}},
        {"\"open,quote\nstill", {{"open,quote\nstill"}}},
        {"é,ü\n", {{"é", "ü"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AC::parseCSV(c.text), c.rows) << c.text;
}

}  // namespace
}  // namespace zorva

namespace zorva {
namespace {

using ArchitectureHelperTest = EditorFixture;

TEST_F(ArchitectureHelperTest, PolygonInputAnswers) {
    struct Case {
        std::optional<Vec2> cursor;
        std::string answers;
        std::optional<std::vector<Vec2>> expected;
    };
    const Case cases[] = {
        {std::nullopt, "10,0 10,0 10,10 0,10 C", std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {std::nullopt, "U 10,0 10,10 ;", std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}},
        {std::nullopt, "5,0 10,0 C", std::nullopt},  // collinear
        {std::nullopt, "0,10 10,10 10,0 C", std::vector<Vec2>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}},  // clockwise kept
        {std::nullopt, "500 500,500 ;", std::vector<Vec2>{{0, 0}, {500, 0}, {500, 500}}},
        {Vec2(0, 1000), "500 -300,200 ;", std::vector<Vec2>{{0, 0}, {0, 500}, {-300, 200}}},
    };
    for (const auto& c : cases) {
        ed->cursor = c.cursor;
        std::optional<std::vector<Vec2>> got;
        auto body = [&got](Editor& e) -> Task<void> {
            got = co_await ArchitectureCommands::polygonInput(e, Vec2(0, 0));
        };
        registry.registerCommand(CommandDef("TPOLYIN", {}, "Test", "", false, body));
        run("TPOLYIN " + c.answers);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.answers;
        if (got && c.expected) {
            ASSERT_EQ(got->size(), c.expected->size()) << c.answers;
            for (std::size_t i = 0; i < got->size(); ++i) testing::expectNear((*got)[i], (*c.expected)[i]);
        }
    }
}

TEST_F(ArchitectureHelperTest, SelectBoundaryTakesClosedObjectsOnly) {
    std::int64_t line = 0, circle = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        line = d.add(Geometry(LineGeom{{0, 0}, {100, 0}}), "0", ColorRef::byLayer());
        circle = d.add(Geometry(CircleGeom{{500, 500}, 100}), "0", ColorRef::byLayer());
    });
    std::optional<std::vector<Vec2>> got;
    auto body = [&got](Editor& e) -> Task<void> { got = co_await ArchitectureCommands::selectBoundary(e); };
    registry.registerCommand(CommandDef("TBOUND", {}, "Test", "", false, body));
    auto answer = [&](std::int64_t id) {
        type("TBOUND");
        ed->feed(CommandInput{CommandInput::Selection{{id}}});
        Executor::main().runUntilIdle();
    };
    answer(line);
    EXPECT_FALSE(got);
    EXPECT_EQ(ed->log.back(), "Not a closed object.");
    answer(circle);
    ASSERT_TRUE(got);
    EXPECT_GT(got->size(), 8u);
    EXPECT_GT(got->front().distance(got->back()), 1e-6);  // no repeated last point
}

TEST(ArchitectureHelpers, LevelsAndTopConstraints) {
    ZorvaDocument doc;  // Ground Floor (0) at 0, First Floor (1) at 3000
    Level twin = *doc.level(1);
    twin.id = 5;
    twin.name = "3";
    doc.levels.mut().push_back(twin);
    Level three = twin;
    three.id = 3;
    three.name = "Level 1";
    three.elevation = 9000;
    doc.levels.mut().push_back(three);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "next", 0), 1);  // first of two at 3000
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "NEXT", 3), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "next", 99), 1);  // no base: elevation 0
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "+1", 0), 1);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "2a", 0), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "+", 0), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "99999999999999999999", 0), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "", 0), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::topLevelID(doc, "first floor", 0), 1);
    EXPECT_EQ(ArchitectureCommands::levelLookup(doc, "level 1")->id, 3);
    EXPECT_EQ(ArchitectureCommands::levelLookup(doc, "3")->id, 5);  // by name before id 3
    EXPECT_FALSE(ArchitectureCommands::levelLookup(doc, ""));
    EXPECT_FALSE(ArchitectureCommands::levelLookup(doc, "42"));
}

TEST(ArchitectureHelpers, PlainRoutines) {
    EXPECT_EQ(ArchitectureCommands::ccw({{0, 0}, {1, 1}}), (std::vector<Vec2>{{0, 0}, {1, 1}}));
    EXPECT_EQ(ArchitectureCommands::ccw({{0, 0}, {0, 1}, {1, 1}}), (std::vector<Vec2>{{1, 1}, {0, 1}, {0, 0}}));
    ZorvaDocument doc;
    WallType sandwich;
    sandwich.name = "Sandwich";
    sandwich.plies = {{"Plaster", 10, "Finish"}, {"Brick", 200, "Structure"}, {"Paint", 1, "Finish"}};
    WallType skin = sandwich;
    skin.name = "Skin";
    skin.plies = {{"Board", 12, "Finish"}, {"Stud", 90, "Air"}};
    WallType bare;
    bare.name = "Bare";
    doc.wallTypes.mut() = {sandwich, skin, bare};
    EXPECT_EQ(ArchitectureCommands::wallMaterial(doc, "Sandwich"), "Brick");
    EXPECT_EQ(ArchitectureCommands::wallMaterial(doc, "Skin"), "Board");
    EXPECT_EQ(ArchitectureCommands::wallMaterial(doc, "Bare"), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::wallMaterial(doc, "sandwich"), std::nullopt);
    EXPECT_EQ(ArchitectureCommands::wallMaterial(doc, std::nullopt), std::nullopt);

    doc.ensureLayer("A-AREA-sep");
    doc.ensureLayer("ROOMSEP-FROZEN");
    doc.layers.mut()[*doc.layerIndex("ROOMSEP-FROZEN")].frozen = true;
    auto sep = [&](const char* layer, std::optional<std::string> level) {
        Entity e;
        e.layer = layer;
        e.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
        if (level) e.props["level"] = *level;
        doc.add(e);
    };
    sep("A-AREA-sep", std::nullopt);
    sep("A-AREA-sep", "7");
    sep("ROOMSEP-FROZEN", std::nullopt);
    sep("NOT-A-LAYER-SEP", "three");
    sep("WALLS", std::nullopt);
    EXPECT_EQ(ArchitectureCommands::separators(doc, 3).size(), 2u);

    EXPECT_EQ(ArchitectureCommands::viewKind("North"), ViewKind::elevationNorth);
    EXPECT_EQ(ArchitectureCommands::viewKind("SECTION"), ViewKind::section);
    EXPECT_EQ(ArchitectureCommands::viewKind("plan"), std::nullopt);
}

TEST(ArchitectureHelpers, DrawListsBecomeEntitiesAndClip) {
    const std::vector<DrawEntry> entries{
        DrawEntry(4, {DrawItem::stroke({{0, 0}, {10, 0}}, false, {RGBA(1, 0, 0, 0.5), 0.35, {0.15, -0.075}}),
                      DrawItem::stroke({{0, 0}}, false, {}),
                      DrawItem::fill({{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {1, 1}}}, RGBA(0, 0, 0, 1)),
                      DrawItem::fill({{{0, 0}, {1, 0}}}, RGBA(0, 0, 0, 1))})};
    const auto made = ArchitectureCommands::entities(entries);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].color, ColorRef::rgb(255, 128, 128));
    EXPECT_EQ(made[0].linetype, "Dashed");
    EXPECT_EQ(made[0].lineweight, 0.35);
    EXPECT_EQ(made[0].layer, "0");
    EXPECT_EQ(made[0].id, 0);
    EXPECT_EQ(std::get<HatchGeom>(made[1].geometry.value).loops.size(), 1u);

    TextGeom label;
    label.position = {10, 5};
    const std::vector<DrawEntry> square{DrawEntry(
        9, {DrawItem::stroke({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, true, {}), DrawItem::text(label, "", RGBA()),
            DrawItem::fill({{{20, 20}, {30, 20}, {30, 30}}}, RGBA())})};
    const auto clipped = ArchitectureCommands::clip(square, BBox2({0, 0}, {10, 10}));
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].id, 9);
    std::size_t strokes = 0, texts = 0, fills = 0;
    bool closingEdge = false;
    for (const auto& item : clipped[0].items) {
        if (const auto* s = item.asStroke()) {
            ++strokes;
            EXPECT_FALSE(s->closed);
            for (Vec2 p : s->points) closingEdge = closingEdge || (std::abs(p.x) < 1e-9 && p.y > 1);
        }
        texts += item.asText() != nullptr;
        fills += item.asFill() != nullptr;
    }
    EXPECT_GE(strokes, 1u);
    EXPECT_TRUE(closingEdge);  // the edge from (-5,5) back to (-5,-5) is outside; the box's x = 0 piece comes from it
    EXPECT_EQ(texts, 1u);      // on the edge stays
    EXPECT_EQ(fills, 0u);
    EXPECT_TRUE(ArchitectureCommands::clip({DrawEntry(1, {DrawItem::text(label, "", RGBA())})}, BBox2({0, 0}, {1, 1}))[0].items.empty());
}

}  // namespace
}  // namespace zorva
