// SELECTSIMILAR, SELECTINVERT, SELECTLAYER and SELECTTYPE as a user types them.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/SelectionCommands.h"

#include <algorithm>

namespace zorva::testing {
namespace {

using IdSet = std::set<std::int64_t>;

class SelectionSimilarTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        ed->editDoc([](ZorvaDocument& d) {
            for (const char* name : {"A-WALL", "A-DOOR", "S-WALL", "S-COL"})
                d.layers.mut().push_back(Layer{.name = name, .visible = true});
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        });
    }
    std::int64_t add(Geometry g, std::string layer = "0", ColorRef color = ColorRef::byLayer()) {
        Entity e;
        e.layer = std::move(layer);
        e.color = color;
        e.geometry = std::move(g);
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(e)); });
        return id;
    }
    std::int64_t line(std::string layer = "0", ColorRef color = ColorRef::byLayer()) {
        return add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::move(layer), color);
    }
    std::int64_t circle(std::string layer = "0") { return add(Geometry(CircleGeom{{50, 50}, 5}), std::move(layer)); }
    static std::string pick(std::int64_t id) { return "#" + std::to_string(id); }
    bool logged(const Lines& lines, const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// ---- SELECTSIMILAR ----

TEST_F(SelectionSimilarTest, SimilarToAPickedLineMatchesKindLayerAndName) {
    const auto a = line(), b = line("0", ColorRef::parse("red").value());
    const auto onWall = line("A-WALL");
    circle();
    line("Locked");
    const Lines out = run("SELECTSIMILAR " + pick(a));
    EXPECT_EQ(ed->selection(), (IdSet{a, b}));  // colour is not compared under 130
    EXPECT_EQ(out.back(), "2 object(s) selected.") << ::testing::PrintToString(out);
    EXPECT_FALSE(ed->selection().count(onWall));
    EXPECT_FALSE(ed->doc().variable("SELECTSIMILARMODE"));
    EXPECT_TRUE(ed->history.undoStack.empty());

    // A stored text that is no integer reads as 130 as well.
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("SELECTSIMILARMODE", "lots"); });
    ed->setSelection({});
    run("SELSIM " + pick(onWall));
    EXPECT_EQ(ed->selection(), (IdSet{onWall}));
}

TEST_F(SelectionSimilarTest, APreselectionGivesTheReferencesAndDropsWhatIsNoCandidate) {
    const auto a = line(), b = line();
    const auto locked = line("Locked");
    const auto c = circle("S-COL"), d = circle("S-COL");
    circle("A-WALL");
    ed->setSelection({a, locked, c});
    const Lines out = run("SELECTSIMILAR");
    EXPECT_EQ(ed->selection(), (IdSet{a, b, c, d}));
    EXPECT_EQ(out.back(), "4 object(s) selected.");
}

TEST_F(SelectionSimilarTest, SettingsStoreTheModeAndRejectBadWords) {
    const auto a = line(), red = line("A-WALL", ColorRef::parse("red").value());
    const auto sameColor = line("S-WALL", ColorRef::parse("red").value());

    Lines out = run("SELECTSIMILAR SE c,la");
    EXPECT_TRUE(logged(out, "Similar based on: type, Layer, Name")) << ::testing::PrintToString(out);
    EXPECT_EQ(ed->doc().variable("SELECTSIMILARMODE"), "3");
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    out = run("SELECTSIMILAR SE colour");
    EXPECT_TRUE(logged(out, "Invalid settings."));
    EXPECT_EQ(ed->doc().variable("SELECTSIMILARMODE"), "3");

    // Colour only, then type only.
    run("SELECTSIMILAR SE color " + pick(red));
    EXPECT_EQ(ed->selection(), (IdSet{red, sameColor}));
    ed->setSelection({});
    run("SELECTSIMILAR SE 0 " + pick(red));
    EXPECT_EQ(ed->selection(), (IdSet{a, red, sameColor}));
    ed->setSelection({});
    out = run("SELECTSIMILAR SE");
    EXPECT_TRUE(logged(out, "Similar based on: type only")) << ::testing::PrintToString(out);
    EXPECT_EQ(ed->doc().variable("SELECTSIMILARMODE"), "0");  // Enter keeps the shown default
}

TEST_F(SelectionSimilarTest, EnterAloneAndCancelChangeNothing) {
    const auto a = line();
    line();
    const auto before = ed->doc();
    const Lines out = run("SELECTSIMILAR");
    EXPECT_EQ(out.size(), 2u) << ::testing::PrintToString(out);  // the command and its prompt only
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_TRUE(ed->doc().sameContent(before));

    type("SELECTSIMILAR " + pick(a));
    ASSERT_FALSE(ed->isIdle());
    EXPECT_EQ(ed->selection(), (IdSet{a}));  // the pick shows while more are asked for
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->isIdle());
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_TRUE(ed->doc().sameContent(before));
}

// ---- SELECTINVERT ----

TEST_F(SelectionSimilarTest, InvertSelectsTheOtherCandidatesAndTwiceRestores) {
    const auto a = line(), b = circle(), c = line("A-WALL");
    const auto locked = line("Locked");
    Lines out = run("SELECTINVERT");
    EXPECT_EQ(ed->selection(), (IdSet{a, b, c}));
    EXPECT_EQ(out.back(), "3 object(s) selected.");
    ed->setSelection({a, locked});
    run("INVSEL");
    EXPECT_EQ(ed->selection(), (IdSet{b, c}));
    run("SELINV");
    EXPECT_EQ(ed->selection(), (IdSet{a}));  // the locked object dropped out
    EXPECT_TRUE(ed->previousSelection.empty());
}

// ---- SELECTLAYER ----

TEST_F(SelectionSimilarTest, LayerPatternsSelectByWildcardWithoutRegardToCase) {
    const auto wall = line("A-WALL"), door = circle("A-DOOR"), swall = line("S-WALL");
    line("S-COL");
    line("0");
    line("Locked");
    const Lines out = run("SELECTLAYER a-*,s-wall");
    EXPECT_EQ(ed->selection(), (IdSet{wall, door, swall}));
    EXPECT_EQ(out.back(), "3 object(s) selected on a-*, s-wall.");

    EXPECT_EQ(run("SELECTLAYER \"?-W#LL\"").back(), "0 object(s) selected on ?-W#LL.");
    EXPECT_TRUE(ed->selection().empty());
}

TEST_F(SelectionSimilarTest, LayerOfAPickedObjectAndEnterAtThePick) {
    const auto wall = line("A-WALL"), wall2 = circle("a-wall");
    line("S-WALL");
    Lines out = run("SELECTLAYER Pick " + pick(wall2));
    EXPECT_EQ(ed->selection(), (IdSet{wall, wall2}));
    EXPECT_EQ(out.back(), "2 object(s) selected on a-wall.");

    ed->setSelection({wall});
    out = run("SELECTLAYER");
    EXPECT_TRUE(logged(out, "Select object on the layer:")) << ::testing::PrintToString(out);
    EXPECT_EQ(ed->selection(), (IdSet{wall}));
}

// ---- SELECTTYPE ----

TEST_F(SelectionSimilarTest, TypeWordsNarrowASelectionOrSearchTheCandidates) {
    const auto a = line(), c = circle(), c2 = circle("A-WALL");
    circle("Locked");
    ed->setSelection({a, c});
    run("SELECTTYPE Circle");
    EXPECT_EQ(ed->selection(), (IdSet{c}));

    ed->setSelection({});
    EXPECT_EQ(run("SELTYPE \"lines, circles\"").back(), "3 object(s) selected.");
    EXPECT_EQ(ed->selection(), (IdSet{a, c, c2}));

    EXPECT_EQ(run("SELECTTYPE ,,,").back(), "0 object(s) selected.");
    EXPECT_TRUE(ed->selection().empty());

    ed->setSelection({a});
    run("SELECTTYPE");  // no answer: nothing changes
    EXPECT_EQ(ed->selection(), (IdSet{a}));
}

}  // namespace
}  // namespace zorva::testing
