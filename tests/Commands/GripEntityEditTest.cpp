// Grip edits of one entity through a grip record: stretch and mode edits,
// copies, grip actions with their labels, typed distances along a direction
// or an angle in radians, and the refusals that change nothing.

#include "EditorTesting.h"

#include "engine/Commands/EntityGripEdit.h"
#include "engine/Commands/ObjectGrips.h"
#include "engine/Model/WallRecords.h"

#include <cmath>
#include <limits>

namespace zorva::testing {
namespace {

class EntityGripEditTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ed->editDoc([&](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
            Entity e;
            e.layer = "0";
            e.geometry = LineGeom{{0, 0}, {10, 0}};
            a = d.add(e);
            e.layer = "Locked";
            locked = d.add(e);
            w = d.addElement(WallGeom{{0, 0}, {100, 0}, 10, 3000});
        });
        ed->history = UndoHistory();
        ed->isDirty = false;
    }

    Grip gripOf(std::int64_t id, int index) const { return ObjectGrips::grips(*ed, id)->at(std::size_t(index)); }
    LineGeom lineOf(std::int64_t id) const { return *ed->doc().entity(id)->geometry.as<LineGeom>(); }
    std::string undoLabel() const { return ed->history.undoLabel().value_or("<none>"); }
    std::size_t undoSteps() const { return ed->history.undoStack.size(); }

    std::int64_t a = 0, locked = 0, w = 0;
};

TEST_F(EntityGripEditTest, StretchAndModeEdits) {
    struct Case {
        GripMode mode;
        int grip;
        Vec2 to;
        LineGeom result;
        std::string label;
    };
    const std::vector<Case> cases{
        {GripMode::stretch, 2, {10, 5}, {{0, 0}, {10, 5}}, "Grip Stretch"},
        {GripMode::move, 0, {1, 1}, {{1, 1}, {11, 1}}, "Grip Move"},
        {GripMode::rotate, 0, {0, 3}, {{0, 0}, {0, 10}}, "Grip Rotate"},
        {GripMode::scale, 0, {4, 0}, {{0, 0}, {20, 0}}, "Grip Scale"},  // |to - base| / reference 2
        {GripMode::mirror, 0, {0, 1}, {{0, 0}, {-10, 0}}, "Grip Mirror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ed->editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(a)).geometry = LineGeom{{0, 0}, {10, 0}}; });
        const auto id = EntityGripEdit::gripEdit(*ed, a, gripOf(a, c.grip), c.to, c.mode, false, false, 2.0);
        ASSERT_EQ(id, a);
        expectNear(lineOf(a).a, c.result.a);
        expectNear(lineOf(a).b, c.result.b);
        EXPECT_EQ(undoLabel(), c.label);
    }
}

TEST_F(EntityGripEditTest, CopyKeepsTheStretchLabel) {
    const auto id = EntityGripEdit::gripEdit(*ed, a, gripOf(a, 2), {10, 10}, GripMode::stretch, true, false, 1.0);
    ASSERT_TRUE(id);
    EXPECT_NE(*id, a);
    EXPECT_EQ(lineOf(*id), (LineGeom{{0, 0}, {10, 10}}));
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {10, 0}}));
    EXPECT_EQ(undoLabel(), "Grip Stretch");
    EXPECT_EQ(undoSteps(), 1u);
    ed->undo();
    EXPECT_FALSE(ed->doc().contains(*id));
}

TEST_F(EntityGripEditTest, RefusalsChangeNothing) {
    const ZorvaDocument before = ed->doc();
    const Grip end = gripOf(a, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A building element, a locked layer, an id that names nothing.
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, w, Grip{{0, 0}, GripKind::vertex, 0}, {5, 5}, GripMode::stretch, false,
                                          false, 1));
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, locked, end, {5, 5}, GripMode::stretch, false, false, 1));
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, 9999, end, {5, 5}, GripMode::move, false, false, 1));
    // Mode drags that define no transform.
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, a, end, end.point, GripMode::rotate, false, false, 1));
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, a, end, {20, 0}, GripMode::scale, false, false, 0));
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, a, end, {20, 0}, GripMode::scale, false, false, nan));
    EXPECT_FALSE(EntityGripEdit::gripEdit(*ed, a, end, {nan, 0}, GripMode::stretch, false, false, 1));
    EXPECT_FALSE(EntityGripEdit::gripAction(*ed, locked, end, GripAction::lengthen, {20, 0}, false));
    EXPECT_FALSE(EntityGripEdit::gripTyped(*ed, locked, end, 5));
    EXPECT_FALSE(EntityGripEdit::gripTyped(*ed, a, end, nan));
    EXPECT_FALSE(EntityGripEdit::gripTyped(*ed, a, end, 5, std::nullopt, std::numeric_limits<double>::infinity()));
    // Toward the grip itself is no direction without ortho.
    EXPECT_FALSE(EntityGripEdit::gripTyped(*ed, a, end, 5, end.point));
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(ed->isDirty);
}

TEST_F(EntityGripEditTest, ActionsMustBeOfferedAtTheGrip) {
    // The midpoint grip offers only stretch.
    EXPECT_FALSE(EntityGripEdit::gripAction(*ed, a, gripOf(a, 1), GripAction::lengthen, {20, 0}, false));
    EXPECT_EQ(undoSteps(), 0u);

    EXPECT_TRUE(EntityGripEdit::gripAction(*ed, a, gripOf(a, 2), GripAction::lengthen, {15, 3}, false));
    EXPECT_NE(lineOf(a), (LineGeom{{0, 0}, {10, 0}}));
    EXPECT_EQ(undoLabel(), "Lengthen");

    const Grip middle = gripOf(a, 1);
    EXPECT_TRUE(EntityGripEdit::gripAction(*ed, a, middle, GripAction::stretch, middle.point + Vec2{0, 1}, false));
    EXPECT_EQ(undoLabel(), "Stretch");
}

TEST_F(EntityGripEditTest, TypedDistances) {
    struct Case {
        double distance;
        std::optional<Vec2> toward;
        std::optional<double> angle;
        bool ortho;
        Vec2 end;  // where the end grip of (0,0)-(10,0) goes
    };
    const std::vector<Case> cases{
        {100, std::nullopt, std::nullopt, false, {110, 0}},
        {100, std::nullopt, kPi / 2, false, {10, 100}},
        {2, std::nullopt, kPi / 2, true, {10, 2}},  // a typed angle is kept with ortho on
        {5, Vec2{13, 4}, std::nullopt, false, {13, 4}},
        {5, Vec2{7, -20}, std::nullopt, true, {10, -5}},
        {5, Vec2{10, 0}, std::nullopt, true, {15, 0}},  // ortho squares even no direction to +x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ed->editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(a)).geometry = LineGeom{{0, 0}, {10, 0}}; });
        ed->settings.ortho = c.ortho;
        EXPECT_TRUE(EntityGripEdit::gripTyped(*ed, a, gripOf(a, 2), c.distance, c.toward, c.angle));
        expectNear(lineOf(a).b, c.end);
        EXPECT_EQ(undoLabel(), "Grip Stretch");
    }
}

TEST_F(EntityGripEditTest, CommitGripRecordsOnlyChanges) {
    EXPECT_EQ(EntityGripEdit::commitGrip(*ed, a, Geometry(LineGeom{{0, 0}, {10, 0}}), "Same", false), a);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(EntityGripEdit::commitGrip(*ed, w, Geometry(LineGeom{{0, 0}, {1, 0}}), "Element", false));
    // No layer check: the caller has made it.
    EXPECT_EQ(EntityGripEdit::commitGrip(*ed, locked, Geometry(LineGeom{{0, 0}, {1, 0}}), "Fix", false), locked);
    EXPECT_EQ(undoLabel(), "Fix");
    EXPECT_TRUE(ed->isDirty);
}

}  // namespace
}  // namespace zorva::testing
