// The selection command table, its shared steps (candidates, applying a
// result, similarity words, id lists), QSELECT and FILTER, as a user types them.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/SelectionCommands.h"

#include <algorithm>

namespace zorva::testing {
namespace {

using Ids = std::vector<std::int64_t>;
using IdSet = std::set<std::int64_t>;

class SelectionCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "A-WALL", .visible = true});
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
            d.layers.mut().push_back(Layer{.name = "Frozen", .visible = true, .frozen = true});
            d.layers.mut().push_back(Layer{.name = "Off", .visible = false});
        });
    }
    std::int64_t add(Geometry g, std::string layer = "0") {
        Entity e;
        e.layer = std::move(layer);
        e.geometry = std::move(g);
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(e)); });
        return id;
    }
    std::int64_t circle(double radius, std::string layer = "0") {
        return add(Geometry(CircleGeom{{0, 0}, radius}), std::move(layer));
    }
    std::int64_t line(Vec2 a, Vec2 b, std::string layer = "0") { return add(Geometry(LineGeom{a, b}), std::move(layer)); }
    bool logged(const Lines& lines, const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST(SelectionCommandTableTest, NineRowsInOrderWithAliasesAndModifyingFlags) {
    const auto defs = SelectionCommands::all();
    Lines names;
    for (const auto& d : defs) names.push_back(d.name);
    EXPECT_EQ(names, (Lines{"QSELECT", "FILTER", "SELECTSIMILAR", "SELECTINVERT", "SELECTLAYER", "SELECTTYPE",
                            "SELECTCHAIN", "SELECTINTERSECTING", "SELSET"}));
    const std::vector<Lines> aliases{{"QSEL"},     {"FI", "SELECTFILTER"}, {"SELSIM"},
                                     {"INVSEL", "SELINV"}, {"SELLAYER", "LAYSEL"}, {"SELTYPE"},
                                     {"SELCHAIN", "SELECTCONTOUR"}, {"SELINT"}, {"NAMEDSELECTION"}};
    const std::vector<bool> modifies{false, true, true, false, false, false, false, false, true};
    for (std::size_t i = 0; i < defs.size(); ++i) {
        EXPECT_EQ(defs[i].aliases, aliases[i]) << defs[i].name;
        EXPECT_EQ(defs[i].modifies, modifies[i]) << defs[i].name;
        EXPECT_EQ(defs[i].category, "Select");
        EXPECT_TRUE(bool(defs[i].run));
    }
}

TEST_F(SelectionCommandsTest, TheBuiltinRegistryReachesEveryCommandByAlias) {
    for (const char* typed : {"qsel", "fi", "selectfilter", "selsim", "invsel", "laysel", "seltype", "selectcontour",
                              "selint", "namedselection"})
        EXPECT_NE(registry.lookup(typed), nullptr) << typed;
    EXPECT_EQ(registry.lookup("selinv")->name, "SELECTINVERT");
}

TEST_F(SelectionCommandsTest, CandidatesSkipBlockedLayersAndElementsOffTheCurrentLevel) {
    const auto plain = circle(1);
    const auto missing = circle(1, "NoSuchLayer");
    const auto caseless = circle(1, "a-wall");
    for (const char* blocked : {"Locked", "Frozen", "Off", "locked"}) circle(1, blocked);
    std::int64_t here = 0, elsewhere = 0, lockedWall = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        here = d.addElement(WallGeom{.start = {0, 0}, .end = {10, 0}, .thickness = 2, .height = 30});
        elsewhere = d.addElement(WallGeom{.start = {0, 0}, .end = {10, 0}, .thickness = 2, .height = 30},
                                 d.currentLevel + 1000);
        lockedWall = d.addElement(WallGeom{.start = {0, 0}, .end = {10, 0}, .thickness = 2, .height = 30},
                                  std::nullopt, std::string("Locked"));
    });
    (void)elsewhere;
    (void)lockedWall;
    EXPECT_EQ(SelectionCommands::candidates(*ed), (Ids{plain, missing, caseless, here}));
}

TEST_F(SelectionCommandsTest, ApplyResultReplacesAppendsOrExcludesAndReports) {
    struct Case {
        IdSet before;
        Ids ids;
        const char* mode;
        IdSet after;
        const char* report;
    };
    const Case cases[] = {
        {{1, 2}, {3, 4}, "New", {3, 4}, "2 object(s) matched; 2 selected."},
        {{1, 2}, {}, "New", {}, "0 object(s) matched; 0 selected."},
        {{1, 2}, {2, 3}, "Append", {1, 2, 3}, "2 object(s) matched; 3 selected."},
        {{1, 2}, {2, 3}, "Exclude", {1}, "2 object(s) matched; 1 selected."},
        {{}, {2, 3}, "Exclude", {}, "2 object(s) matched; 0 selected."},
        {{1}, {5}, "append", {5}, "1 object(s) matched; 1 selected."},  // modes are exact words
    };
    int notified = 0;
    ed->onSelectionChange = [&] { ++notified; };
    for (const Case& c : cases) {
        ed->setSelection(c.before);
        notified = 0;
        const auto from = ed->log.size();
        SelectionCommands::applyResult(*ed, c.ids, c.mode);
        EXPECT_EQ(ed->selection(), c.after) << c.mode;
        EXPECT_EQ(ed->previousSelection, c.after) << c.mode;
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(logSince(from), (Lines{c.report}));
    }
}

TEST(SelectionModeWordsTest, ParseModeReadsNumbersAndWords) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> bits;
    };
    const Case cases[] = {
        {"130", 130},          {"c,la", 3},         {"color layer name", 131}, {"none", 0},
        {"", 0},               {" , ,", 0},         {"300", std::nullopt},     {"-1", std::nullopt},
        {"colour", std::nullopt}, {"LW, Plotstyle ,s", 16 + 32 + 64}, {"type,lts,lt,n", 8 + 4 + 128},
        {"0", 0},              {"+7", 7},           {"255", 255},             {"1.5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto mode = SelectionCommands::parseMode(c.text);
        ASSERT_EQ(mode.has_value(), c.bits.has_value()) << c.text;
        if (mode) {
            EXPECT_EQ(mode->rawValue, *c.bits) << c.text;
        }
    }
}

TEST(SelectionModeWordsTest, DescribeNamesTheSetBitsInTableOrder) {
    using ObjectQuery::SimilarMode;
    EXPECT_EQ(SelectionCommands::describe(SimilarMode{0}), "type only");
    EXPECT_EQ(SelectionCommands::describe(SimilarMode{130}), "type, Layer, Name");
    EXPECT_EQ(SelectionCommands::describe(SimilarMode{255}),
              "type, Color, Layer, Linetype, LTscale, Lineweight, Plotstyle, Style, Name");
    EXPECT_EQ(SelectionCommands::describe(SimilarMode{256}), "type only");
}

TEST(SelectionModeWordsTest, StoredModeFallsBackTo130UnlessAWholeInteger) {
    ZorvaDocument doc;
    EXPECT_EQ(SelectionCommands::similarMode(doc).rawValue, 130);
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, std::int64_t>>{
             {"3", 3}, {"", 130}, {"abc", 130}, {"2.5", 130}, {"999", 999}}) {
        doc.setVariable("SELECTSIMILARMODE", stored);
        EXPECT_EQ(SelectionCommands::similarMode(doc).rawValue, expected) << stored;
    }
}

TEST(SelectionIdListTest, IdsSkipWhatIsNoIntegerAndKeepOrder) {
    EXPECT_EQ(SelectionTools::ids(" 3 , x,5,, \t7 "), (Ids{3, 5, 7}));
    EXPECT_EQ(SelectionTools::ids("9,-2,+4,9,1e3,4.0"), (Ids{9, -2, 4, 9}));
    EXPECT_TRUE(SelectionTools::ids("").empty());
    EXPECT_TRUE(SelectionTools::ids("99999999999999999999999").empty());
}

TEST_F(SelectionCommandsTest, PromptsShowTheirKeywordsOnce) {
    const auto a = circle(5);
    EXPECT_EQ(run("FILTER")[1], "Enter filter expression or [Save/Use/Delete/List]:");
    EXPECT_EQ(run("SELECTSIMILAR")[1], "Select objects or [SEttings]:");
    EXPECT_EQ(run("SELECTLAYER")[1], "Enter layer name(s) or [Pick] <Pick>:");
    const Lines out = run("QSELECT");
    EXPECT_EQ(Lines(out.begin() + 1, out.end() - 1),
              (Lines{"Enter object type (Circle, Line, Text, Insert, Wall\u2026 or * for all) <*>:",
                     "Enter property (layer, color, radius, length, area, height, contents, name\u2026 or * for type "
                     "only) <*>:",
                     "How to apply [New/Append/Exclude] <New>:"}));
    EXPECT_EQ(ed->selection(), (IdSet{a}));
}

// ---- QSELECT ----

TEST_F(SelectionCommandsTest, QselectStarsSelectEveryCandidate) {
    const auto a = circle(10), b = line({0, 0}, {1, 1}), c = circle(60, "NoSuchLayer");
    circle(70, "Locked");
    const Lines out = run("QSELECT * *");
    EXPECT_EQ(ed->selection(), (IdSet{a, b, c}));
    EXPECT_TRUE(logged(out, "3 object(s) matched; 3 selected.")) << ::testing::PrintToString(out);
}

TEST_F(SelectionCommandsTest, QselectComparesAPropertyOfTheTypePool) {
    const auto small = circle(10), big = circle(60), bigger = circle(80);
    const auto ln = line({0, 0}, {100, 0});
    circle(90, "Locked");
    struct Case {
        const char* line;
        IdSet selected;
    };
    const Case cases[] = {
        {"QSELECT Circle radius > 50", {big, bigger}},
        {"QSELECT circles radius >=60", {big, bigger}},  // operator and value as one word
        {"QSELECT Circle radius <=10", {small}},
        {"QSELECT * type != line", {small, big, bigger}},
        {"QSELECT * type > line", {}},
        {"QSELECT * radius != 10", {big, bigger, ln}},  // a line has no radius: it passes only !=
        {"QSELECT * radius = 10", {small}},
        {"QSELECT * layer eq 0", {small, big, bigger, ln}},
    };
    for (const Case& c : cases) {
        ed->setSelection({});
        run(c.line);
        EXPECT_EQ(ed->selection(), c.selected) << c.line;
    }
}

TEST_F(SelectionCommandsTest, QselectAppliesNewAppendOrExclude) {
    const auto small = circle(10), big = circle(60);
    const auto ln = line({0, 0}, {1, 0});
    ed->setSelection({ln, big});
    run("QSELECT Circle radius > 50 Exclude");
    EXPECT_EQ(ed->selection(), (IdSet{ln}));
    run("QSELECT Circle * Append");
    EXPECT_EQ(ed->selection(), (IdSet{small, big, ln}));
    EXPECT_EQ(ed->previousSelection, (IdSet{small, big, ln}));
    ed->setSelection({});
    const Lines out = run("QSELECT Circle * Exclude");
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_TRUE(logged(out, "2 object(s) matched; 0 selected."));
}

TEST_F(SelectionCommandsTest, QselectRefusesAnUnknownOperatorAndKeepsTheSelection) {
    const auto c = circle(10);
    ed->setSelection({c});
    const Lines out = run("QSELECT Circle radius ~ 5");
    EXPECT_TRUE(logged(out, "Unknown operator ~.")) << ::testing::PrintToString(out);
    EXPECT_EQ(ed->selection(), (IdSet{c}));
}

TEST_F(SelectionCommandsTest, CancellingQselectChangesNothing) {
    const auto c = circle(60);
    ed->setSelection({c});
    const auto before = ed->doc();
    type("QSELECT Circle radius >");
    ASSERT_FALSE(ed->isIdle());
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(ed->selection(), (IdSet{c}));
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_TRUE(ed->history.undoStack.empty());
}

// ---- FILTER ----

TEST_F(SelectionCommandsTest, FilterExpressionsSelectWhatTheyName) {
    const auto small = circle(10), big = circle(60, "A-WALL");
    const auto wallLine = line({0, 0}, {5, 0}, "A-WALL");
    const auto other = line({0, 0}, {5, 5});
    circle(99, "Locked");
    struct Case {
        const char* expression;
        IdSet selected;
    };
    const Case cases[] = {
        {"type=circle & radius>=50 | layer=A-*", {big, wallLine}},
        {"type=circle and radius<50", {small}},
        {"layer=a-wall, type=line", {wallLine}},
        {"radius>5 or type=line", {small, big, wallLine, other}},
        {"line", {wallLine, other}},
        {"layer!=A-WALL; type=line", {other}},
    };
    for (const Case& c : cases) {
        ed->setSelection({});
        type("FILTER");
        type(c.expression);
        EXPECT_TRUE(ed->isIdle()) << c.expression;
        EXPECT_EQ(ed->selection(), c.selected) << c.expression;
        EXPECT_EQ(ed->previousSelection, c.selected) << c.expression;
    }
    EXPECT_TRUE(ed->history.undoStack.empty());  // selecting is no drawing change

    // Typed on the command line, the expression runs on to the end of the line.
    ed->setSelection({});
    run("FILTER type=circle & radius>=50 | layer=A-*");
    EXPECT_EQ(ed->selection(), (IdSet{big, wallLine}));
}

TEST_F(SelectionCommandsTest, FilterNarrowsANonEmptySelection) {
    const auto a = circle(10), b = circle(20), c = line({0, 0}, {1, 0});
    const auto outside = circle(30);
    ed->setSelection({a, b, c});
    const auto from = ed->log.size();
    type("FILTER");
    type("type=circle");
    EXPECT_EQ(ed->selection(), (IdSet{a, b}));
    EXPECT_FALSE(ed->selection().count(outside));
    EXPECT_EQ(ed->log.back(), "2 object(s) matched; 2 selected.") << ::testing::PrintToString(logSince(from));
}

TEST_F(SelectionCommandsTest, FilterRefusesABadExpressionAndEnterDoesNothing) {
    const auto a = circle(10);
    ed->setSelection({a});
    type("FILTER");
    type("=5");  // a criterion without a property
    EXPECT_EQ(ed->log.back(), "Invalid filter expression. Use property op value, e.g. type=circle & radius>=50 | layer=A-*.");
    EXPECT_EQ(ed->selection(), (IdSet{a}));
    const auto from = ed->log.size();
    const auto before = ed->doc();
    run("FILTER");
    EXPECT_EQ(ed->selection(), (IdSet{a}));
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(logSince(from).size(), 2u) << ::testing::PrintToString(logSince(from));  // the command and its prompt
}

TEST_F(SelectionCommandsTest, FilterSavesListsUsesAndDeletesNamedExpressions) {
    const auto small = circle(10), big = circle(60);
    EXPECT_EQ(run("FILTER List").back(), "No saved filters.");

    Lines out = run("FILTER Save walls type=circle & radius>50");
    EXPECT_TRUE(logged(out, "Filter WALLS saved.")) << ::testing::PrintToString(out);
    EXPECT_EQ(ed->doc().variable("FILTER:WALLS"), "type=circle & radius>50");
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    run("FILTER Save aa line");
    out = run("FILTER List");
    EXPECT_EQ(Lines(out.end() - 2, out.end()), (Lines{"  AA: line", "  WALLS: type=circle & radius>50"}));

    run("FILTER Use Walls");
    EXPECT_EQ(ed->selection(), (IdSet{big}));
    (void)small;

    run("FILTER Delete walls");
    EXPECT_FALSE(ed->doc().variable("FILTER:WALLS"));
    const auto steps = ed->history.undoStack.size();
    out = run("FILTER Delete neverSaved");
    EXPECT_EQ(ed->history.undoStack.size(), steps);
    EXPECT_EQ(out.size(), 3u) << ::testing::PrintToString(out);  // command and two prompts, no message

    EXPECT_TRUE(logged(run("FILTER Use walls"), "Filter not found."));
}

TEST_F(SelectionCommandsTest, FilterSaveChecksTheNameBeforeTheExpression) {
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {{"a/b", false}, {std::string(65, 'x'), false}, {std::string(64, 'x'), true},
                          {"Doors-1_$.", true}};
    for (const Case& c : cases) {
        const auto from = ed->log.size();
        type("FILTER Save " + c.name);
        if (c.accepted) {
            EXPECT_FALSE(ed->isIdle()) << c.name;  // now asking for the expression
            type("circle");
            EXPECT_TRUE(ed->doc().variable("FILTER:" + c.name).has_value()) << c.name;
        } else {
            EXPECT_TRUE(ed->isIdle()) << c.name;
            EXPECT_EQ(ed->log.back(), "Invalid name.") << ::testing::PrintToString(logSince(from));
        }
    }
    const auto before = ed->doc();
    EXPECT_TRUE(logged(run("FILTER Save good a/b"), "Invalid filter expression."));
    EXPECT_TRUE(ed->doc().sameContent(before));
}

TEST_F(SelectionCommandsTest, FilterUseOfAnUnreadableStoredTextFails) {
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("FILTER:BROKEN", "layer=0 | <3"); });
    EXPECT_TRUE(logged(run("FILTER Use broken"),
                       "Invalid filter expression. Use property op value, e.g. type=circle & radius>=50 | layer=A-*."));
}

}  // namespace
}  // namespace zorva::testing
