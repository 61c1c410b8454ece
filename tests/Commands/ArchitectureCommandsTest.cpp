#include "engine/Commands/ArchitectureCommands.h"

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
        {"\"a\rb\"", {{"a\rb"}}},
        {"a\"bc\"d", {{"abcd"}}},
        {"\"open,quote\nstill", {{"open,quote\nstill"}}},
        {"é,ü\n", {{"é", "ü"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AC::parseCSV(c.text), c.rows) << c.text;
}

}  // namespace
}  // namespace zorva
