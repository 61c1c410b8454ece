// The selection prompt as a command meets it: pre-selection, typed ids, the
// options, the running report, group expansion; and the rectangle test.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PointModifiers.h"
#include "engine/Drafting/SelectionGeometry.h"

#include <algorithm>

namespace zorva::testing {
namespace {

using Ids = std::vector<std::int64_t>;

Ids sorted(Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

class ObjectSelectionTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        PointModifiers::installEditorServices();
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        });
    }

    std::int64_t line(Vec2 a, Vec2 b, std::string layer = "0", std::map<std::string, std::string> props = {}) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.geometry = Geometry{LineGeom{a, b}};
            e.props = props;
            id = d.add(e);
        });
        return id;
    }
    std::int64_t circle(Vec2 c, double r) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(Geometry{CircleGeom{c, r}}, "0", ColorRef{}); });
        return id;
    }

    // A prompt without pre-selection (the last prompt leaves its objects selected).
    Ids select(Lines tokens, ObjectSelection::ChangeCallback onChange = nullptr) {
        ed->setSelection({});
        return selectAsIs(std::move(tokens), std::move(onChange));
    }
    Ids selectAsIs(Lines tokens, ObjectSelection::ChangeCallback onChange = nullptr) {
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        ed->log.clear();
        return sorted(Executor::main().blockOn(ObjectSelection::getSelection(*ed, "Select objects", onChange)));
    }
    // The report lines, without the echoed prompts.
    Lines reports() const {
        Lines out;
        for (const auto& l : ed->log)
            if (l.find(" found") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(ObjectSelectionTest, PreSelectionIsTakenWithoutPrompting) {
    const auto a = line({0, 0}, {1, 0}, "0", {{"group", "G"}});
    const auto b = line({0, 1}, {1, 1}, "0", {{"group", "G"}});
    const auto locked = line({0, 2}, {1, 2}, "Locked");
    ed->previousSelection = {99};
    ed->setSelection({a, locked});
    int callbacks = 0;
    EXPECT_EQ(selectAsIs({}, [&](const Ids&) { ++callbacks; }), (Ids{a, b}));
    EXPECT_EQ(ed->log, (Lines{"2 found"}));
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(ed->previousSelection, (std::set<std::int64_t>{99}));

    ed->setSelection({locked});
    EXPECT_EQ(selectAsIs({}), Ids{});
    EXPECT_EQ(ed->log, (Lines{"0 found"}));

    ed->editDoc([](ZorvaDocument& d) { d.setVariable("PICKFIRST", "0"); });
    ed->setSelection({a});
    int selectionChanges = 0;
    ed->onSelectionChange = [&] { ++selectionChanges; };
    EXPECT_EQ(selectAsIs({";"}), Ids{});
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(ed->log.front(), "Select objects [All/Last/Previous/Window/Crossing/BOX/WPolygon/CPolygon/Fence/Add/Remove/Group]: ");
}

TEST_F(ObjectSelectionTest, TypedIdsAndTheRunningReport) {
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({0, 1}, {1, 1});
    const auto locked = line({0, 2}, {1, 2}, "Locked");
    std::vector<Ids> changes;
    EXPECT_EQ(select({std::to_string(a) + "," + std::to_string(a), "#" + std::to_string(b) + ",999," + std::to_string(locked), ";"},
                     [&](const Ids& ids) { changes.push_back(sorted(ids)); }),
              (Ids{a, b}));
    EXPECT_EQ(reports(), (Lines{"2 found, 1 total", "1 found, 2 total"}));
    EXPECT_EQ(changes, (std::vector<Ids>{{a}, {a, b}}));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{a, b}));
    EXPECT_EQ(ed->previousSelection, (std::set<std::int64_t>{a, b}));

    // Enter at once gives nothing and empties the previous selection.
    EXPECT_EQ(select({";"}), Ids{});
    EXPECT_TRUE(ed->previousSelection.empty());
}

TEST_F(ObjectSelectionTest, AllLastPreviousAddRemove) {
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({0, 1}, {1, 1});
    line({0, 2}, {1, 2}, "Locked");  // the newest object, but locked
    EXPECT_EQ(select({"L", ";"}), (Ids{b}));
    EXPECT_EQ(reports(), (Lines{"1 found, 1 total"}));

    // "a" abbreviates All, not Add.
    EXPECT_EQ(select({"r", std::to_string(a), "ad", "a", ";"}), (Ids{a, b}));
    EXPECT_EQ(reports(), (Lines{"1 found, 1 removed, 0 total", "2 found, 2 total"}));
    EXPECT_NE(std::find(ed->log.begin(), ed->log.end(), "Remove objects [All/Last/Previous/Window/Crossing/BOX/WPolygon/CPolygon/Fence/Add/Remove/Group]: " + std::to_string(a)), ed->log.end());

    EXPECT_EQ(select({"P", "R", std::to_string(a), "ad", std::to_string(a), ";"}), (Ids{a, b}));
    EXPECT_EQ(reports(), (Lines{"2 found, 2 total", "1 found, 1 removed, 1 total", "1 found, 2 total"}));
}

TEST_F(ObjectSelectionTest, WindowCrossingAndBox) {
    const auto inside = line({1, 1}, {2, 2});
    const auto through = line({-5, 3}, {15, 3});
    line({20, 20}, {30, 30});
    EXPECT_EQ(select({"W", "0,0", "10,10", ";"}), (Ids{inside}));
    EXPECT_EQ(select({"C", "0,0", "10,10", ";"}), (Ids{inside, through}));
    EXPECT_EQ(select({"BOX", "10,10", "0,0", ";"}), (Ids{inside, through}));  // leftwards: crossing
    EXPECT_EQ(select({"BOX", "0,0", "10,10", ";"}), (Ids{inside}));
    EXPECT_EQ(select({"BOX", "0,0", "0,10", ";"}), Ids{});  // equal x: a window
    // Enter at a corner goes back to the main prompt with nothing changed.
    EXPECT_EQ(select({"W", ";", "W", "0,0", ";", ";"}), Ids{});
    EXPECT_TRUE(reports().empty());
}

TEST_F(ObjectSelectionTest, FencePolygonsAndUndo) {
    const auto a = line({0, 0}, {0, 10});
    const auto b = line({5, 0}, {5, 10});
    EXPECT_EQ(select({"F", "-1,5", "2,5", "6,5", "U", ";", ";"}), (Ids{a}));
    const auto undone = std::find(ed->log.begin(), ed->log.end(), "Specify endpoint of line [Undo]: U");
    ASSERT_NE(undone, ed->log.end());
    EXPECT_EQ(*(undone + 1), "Specify endpoint of line [Undo]: ");
    EXPECT_EQ(select({"F", "-1,5", "U", "-1,5", "9,5", ";", ";"}), (Ids{a, b}));
    EXPECT_NE(std::find(ed->log.begin(), ed->log.end(), "First fence point: -1,5"), ed->log.end());
    EXPECT_EQ(select({"WP", "-1,-1", "3,-1", "3,11", "-1,11", ";", ";"}), (Ids{a}));
    EXPECT_EQ(select({"CP", "-1,-1", "6,-1", "6,1", "-1,1", ";", ";"}), (Ids{a, b}));
    EXPECT_EQ(select({"CP", "-1,-1", "6,-1", ";", ";"}), Ids{});
    EXPECT_EQ(reports(), (Lines{"0 found, 0 total"}));
}

TEST_F(ObjectSelectionTest, CancelClearsTheSelectionAndEndsThePrompt) {
    const auto a = line({0, 0}, {1, 0});
    auto cancelled = [&](Lines tokens) {
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        try {
            Executor::main().blockOn(ObjectSelection::getSelection(*ed, "Select objects", nullptr));
        } catch (const CommandError& e) {
            return e.isCancelled() && ed->selection().empty();
        } catch (const std::exception&) {
        }
        return false;
    };
    // The editor turns a typed cancel into the cancel answer; feed one directly.
    auto& services = editorServices();
    auto saved = services.parse;
    services.parse = [saved](const std::string& text, const InputRequest& r, const ZorvaDocument& d,
                             std::optional<Vec2> last, std::optional<Vec2> cursor, bool ortho) -> ParseResult {
        if (text == "CANCEL") return CommandInput::cancel();
        return saved(text, r, d, last, cursor, ortho);
    };
    EXPECT_TRUE(cancelled({std::to_string(a), "CANCEL"}));
    EXPECT_TRUE(cancelled({std::to_string(a), "F", "0,0", "CANCEL"}));
    // Cancel at a corner is no error: back at the main prompt.
    EXPECT_EQ(select({"W", "CANCEL", std::to_string(a), ";"}), (Ids{a}));
    services.parse = saved;
}

TEST_F(ObjectSelectionTest, GroupsByNameAndExpansion) {
    const auto a = line({0, 0}, {1, 0}, "0", {{"group", "Doors"}});
    const auto b = line({0, 1}, {1, 1}, "0", {{"group", "Doors"}});
    const auto otherSpelling = line({0, 2}, {1, 2}, "0", {{"group", "DOORS"}});
    const auto lockedMember = line({0, 3}, {1, 3}, "Locked", {{"group", "Doors"}});
    const auto loner = line({0, 4}, {1, 4});
    EXPECT_EQ(select({"G", "doors", ";"}), (Ids{a, b, otherSpelling}));
    EXPECT_EQ(reports(), (Lines{"3 found, 3 total"}));  // the locked member stays out

    const ZorvaDocument& doc = ed->doc();
    EXPECT_EQ(ObjectSelection::expandGroups(doc, {b, loner, b}), (Ids{b, loner, b, a}));
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("GROUPUNSEL:DOORS", "0"); });
    EXPECT_EQ(ObjectSelection::expandGroups(ed->doc(), {b}), (Ids{b}));
    ed->editDoc([](ZorvaDocument& d) {
        d.variables.mut().erase("GROUPUNSEL:DOORS");
        d.setVariable("PICKSTYLE", "0");
    });
    EXPECT_EQ(ObjectSelection::expandGroups(ed->doc(), {b}), (Ids{b}));
    (void)lockedMember;
}

TEST(ObjectSelectionRectangleTest, InsideTouchingAndCrossing) {
    ZorvaDocument doc;
    const auto touching = doc.add(Geometry{LineGeom{{0, 0}, {10, 0}}}, "0", ColorRef{});  // on the edge
    const auto passing = doc.add(Geometry{LineGeom{{-5, 5}, {15, 5}}}, "0", ColorRef{});
    const auto ring = doc.add(Geometry{CircleGeom{{14, 14}, 5}}, "0", ColorRef{});  // box overlaps, outline misses
    const auto post = doc.addElement(BIMGeometry{ColumnGeom{.position = {11, -1}, .width = 4, .depth = 4, .height = 3000}},
                                     doc.currentLevel, "0");
    const BBox2 box({0, 0}, {10, 10});
    EXPECT_EQ(ObjectSelection::select(doc, box, false), (Ids{touching}));
    EXPECT_EQ(ObjectSelection::select(doc, box, true), (Ids{touching, passing, post}));
    (void)ring;
}

TEST(SelectionGeometryTest, OutlinesAgainstPolygonsAndFences) {
    using SelectionGeometry::Mode;
    using SelectionGeometry::hits;
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<std::vector<Vec2>> dot{{{5, 5}, {5, 5}}};
    EXPECT_TRUE(hits(dot, square, Mode::windowPolygon));
    EXPECT_TRUE(hits(dot, square, Mode::crossingPolygon));
    EXPECT_FALSE(hits(dot, {{0, 5}, {10, 5}}, Mode::fence));  // a zero-length segment never crosses

    const std::vector<std::vector<Vec2>> touching{{{5, 5}, {10, 5}}};  // ends on the window's edge
    EXPECT_FALSE(hits(touching, square, Mode::windowPolygon));
    EXPECT_TRUE(hits(touching, square, Mode::crossingPolygon));

    const std::vector<std::vector<Vec2>> ring{{{-20, -20}, {30, -20}, {30, 30}, {-20, 30}, {-20, -20}}};
    EXPECT_TRUE(hits(ring, square, Mode::crossingPolygon));  // the polygon lies inside a closed outline
    const std::vector<std::vector<Vec2>> open{{{-20, -20}, {30, -20}, {30, 30}, {-20, 30}, {-20, -19}}};
    EXPECT_FALSE(hits(open, square, Mode::crossingPolygon));
    EXPECT_FALSE(hits(dot, {{0, 0}, {10, 10}}, Mode::crossingPolygon));
    EXPECT_FALSE(hits({}, square, Mode::crossingPolygon));

    EXPECT_EQ(SelectionGeometry::lassoMode({{0, 0}, {1, 1}, {2, 2}}), std::nullopt);
    EXPECT_EQ(SelectionGeometry::lassoMode({{0, 0}, {1, 0}, {0, 1}}), Mode::crossingPolygon);
    EXPECT_EQ(SelectionGeometry::lassoMode({{0, 0}, {0, 1}, {1, 0}}), Mode::windowPolygon);
}

}  // namespace
}  // namespace zorva::testing
