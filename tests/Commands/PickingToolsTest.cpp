// Objects under the cursor, cycling through them, lasso selection and
// nudging, as a front-end drives them on an editor.

#include "EditorTesting.h"

#include "engine/Commands/PickingTools.h"
#include "engine/Model/WallRecords.h"

namespace zorva::testing {
namespace {
namespace PickingToolsTestScope {

using namespace PickingTools;
using Ids = std::vector<std::int64_t>;

class PickingToolsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
            d.layers.mut().push_back(Layer{.name = "Off", .visible = false});
        });
    }
    std::int64_t add(Geometry g, const std::string& layer = "0", std::map<std::string, std::string> props = {}) {
        Entity e;
        e.geometry = std::move(g);
        e.layer = layer;
        e.props = std::move(props);
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(e); });
        return id;
    }
    std::int64_t line(Vec2 a, Vec2 b, const std::string& layer = "0") { return add(Geometry(LineGeom{a, b}), layer); }
    std::int64_t wall(Vec2 a, Vec2 b, std::int64_t level = 0) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            id = d.addElement(BIMGeometry{WallGeom{.start = a, .end = b, .thickness = 200, .height = 3000}}, level, "0");
        });
        return id;
    }
    void set(const std::string& name, const std::string& value) {
        ed->editDoc([&](ZorvaDocument& d) { d.setVariable(name, value); });
    }
    Vec2 start(std::int64_t id) const { return ed->doc().entity(id)->geometry.as<LineGeom>()->a; }
};

TEST_F(PickingToolsTest, CandidatesNearestFirstNewerFirstOnTies) {
    const auto far = line({0, 5}, {100, 5});
    const auto a = line({0, 2}, {100, 2});
    const auto b = line({0, -2}, {100, -2});  // as near as a, and newer
    line({0, 50}, {100, 50});                 // beyond the tolerance
    line({0, 1}, {100, 1}, "Locked");
    line({0, 1}, {100, 1}, "Off");
    EXPECT_EQ(pickCandidates(*ed, {50, 0}, std::nullopt), (Ids{b, a, far}));
    EXPECT_EQ(pickCandidates(*ed, {50, 0}, 3.0), (Ids{b, a}));
}

TEST_F(PickingToolsTest, ElementsOnlyOnTheCurrentLevelAndOutsideDraftingViews) {
    const auto here = wall({0, 0}, {1000, 0});
    wall({0, 0}, {1000, 0}, 5);  // another level
    EXPECT_EQ(pickCandidates(*ed, {500, 0}, std::nullopt), (Ids{here}));
    set("DRAFTINGEDIT", "Detail 1");
    EXPECT_TRUE(pickCandidates(*ed, {500, 0}, std::nullopt).empty());
}

TEST_F(PickingToolsTest, HiddenDefaultWorksetHidesElementsWithoutAWorkset) {
    const auto w = wall({0, 0}, {1000, 0});
    EXPECT_EQ(pickCandidates(*ed, {500, 0}, std::nullopt), (Ids{w}));
    set("WORKSETSHIDDEN", "Workset1");
    EXPECT_TRUE(pickCandidates(*ed, {500, 0}, std::nullopt).empty());
}

TEST_F(PickingToolsTest, CyclingWalksTheCandidatesAndRestartsElsewhere) {
    const auto a = line({0, 1}, {100, 1});
    const auto b = line({0, 3}, {100, 3});
    EXPECT_EQ(cyclePick(*ed, {50, 0}, std::nullopt), a);
    EXPECT_EQ(cyclePick(*ed, {50, 0}, std::nullopt), b);
    EXPECT_EQ(cyclePick(*ed, {51, 0}, std::nullopt), a);  // within the tolerance: the same spot
    EXPECT_EQ(cyclePick(*ed, {50, 0}, std::nullopt), b);
    EXPECT_EQ(cyclePick(*ed, {90, 0}, std::nullopt), a);  // farther than the tolerance: nearest again
    EXPECT_EQ(ed->pickCycle->index, 0);
    EXPECT_EQ(cyclePick(*ed, {500, 500}, std::nullopt), std::nullopt);
    EXPECT_FALSE(ed->pickCycle);
    // A remembered position from a longer list still lands on a candidate.
    ed->pickCycle = Editor::PickCycle{{50, 0}, 7};
    EXPECT_EQ(cyclePick(*ed, {50, 0}, std::nullopt), a);
}

TEST_F(PickingToolsTest, LassoModeFollowsTheDrawingDirection) {
    const auto inside = line({10, 10}, {20, 10});
    const auto crossing = line({50, 10}, {150, 10});
    const Vec2 ccw[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::vector<Vec2> lasso(std::begin(ccw), std::end(ccw));
    EXPECT_EQ(selectLasso(*ed, lasso, std::nullopt), (Ids{inside, crossing}));
    EXPECT_EQ(selectLasso(*ed, lasso, false), (Ids{inside}));
    std::vector<Vec2> cw(lasso.rbegin(), lasso.rend());
    EXPECT_EQ(selectLasso(*ed, cw, std::nullopt), (Ids{inside}));
    EXPECT_EQ(selectLasso(*ed, cw, true), (Ids{inside, crossing}));
    // Repeated points are dropped; what is left without area takes nothing.
    EXPECT_TRUE(selectLasso(*ed, {{0, 0}, {50, 50}, {100, 100}}, std::nullopt).empty());
    EXPECT_TRUE(selectLasso(*ed, {{0, 0}, {0, 0}, {100, 0}, {100, 0}}, true).empty());
}

TEST_F(PickingToolsTest, ApplyingALassoAddsOrRemovesAndReports) {
    const auto a = line({10, 10}, {20, 10});
    const auto other = line({500, 500}, {600, 500});
    int changes = 0;
    ed->onSelectionChange = [&] { ++changes; };
    const std::vector<Vec2> lasso{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_EQ(applyLasso(*ed, lasso, true, std::nullopt), (std::set<std::int64_t>{a}));
    EXPECT_TRUE(ed->selection().empty());  // nothing was selected to remove
    ed->setSelection({other});
    changes = 0;
    EXPECT_EQ(applyLasso(*ed, lasso, false, std::nullopt), (std::set<std::int64_t>{a}));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{a, other}));
    EXPECT_EQ(applyLasso(*ed, lasso, true, std::nullopt), (std::set<std::int64_t>{a}));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{other}));
    EXPECT_EQ(changes, 2);
}

TEST_F(PickingToolsTest, NudgeStepFollowsGridSnap) {
    EXPECT_DOUBLE_EQ(nudgeStep(*ed, 1), 10.0 / 6);
    ed->settings.gridSnap = true;
    ed->settings.gridSpacing = 50;
    EXPECT_EQ(nudgeStep(*ed, 1), 50);
    ed->settings.gridSpacing = 0;
    EXPECT_DOUBLE_EQ(nudgeStep(*ed, 3), 5);
}

TEST_F(PickingToolsTest, NudgeMovesEditableObjectsAsOneUndoStep) {
    const auto a = line({0, 0}, {10, 0});
    const auto locked = add(Geometry(CircleGeom{{0, 0}, 5}), "Locked");
    const auto w = wall({0, 100}, {1000, 100});
    ed->setSelection({a, locked, w, 9999});
    const std::size_t steps = ed->history.undoStack.size();
    EXPECT_EQ(nudgeSelection(*ed, {5, 0}), 2);
    EXPECT_EQ(start(a), (Vec2{5, 0}));
    EXPECT_EQ(std::get<WallGeom>(ed->doc().element(w)->geometry.value).start, (Vec2{5, 100}));
    EXPECT_EQ(ed->doc().entity(locked)->geometry.as<CircleGeom>()->center, (Vec2{0, 0}));
    EXPECT_EQ(ed->history.undoStack.size(), steps + 1);
    EXPECT_TRUE(ed->isDirty);
    EXPECT_EQ(ed->selection().size(), 4u);  // the selection is kept
    ed->undo();
    EXPECT_EQ(ed->log.back(), "Undo Nudge");
    EXPECT_EQ(start(a), (Vec2{0, 0}));

    const std::size_t before = ed->history.undoStack.size();
    EXPECT_EQ(nudgeSelection(*ed, {0, 0}), 0);
    EXPECT_EQ(nudgeSelection(*ed, {std::nan(""), 1}), 0);
    ed->setSelection({locked});
    EXPECT_EQ(nudgeSelection(*ed, {5, 0}), 0);
    EXPECT_EQ(ed->history.undoStack.size(), before);
}

}  // namespace PickingToolsTestScope
}  // namespace
}  // namespace zorva::testing
