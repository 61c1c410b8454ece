// Dragging a constrained point: which point a press grabs, the live re-solve,
// and ending the drag as one undo step or with the drawing put back.

#include "EditorTesting.h"

#include "engine/Commands/ConstraintDrag.h"
#include "engine/Model/AnnotationRecords.h"
#include "tests/Geometry/ConstraintTestSupport.h"

namespace zorva::testing {
namespace {
namespace ConstraintDragTestScope {

using namespace ConstraintDrag;

class ConstraintDragTest : public EditorFixture {
protected:
    std::int64_t add(Geometry g, std::string layer = "0") {
        ZorvaDocument doc = ed->doc();
        Entity e;
        e.id = doc.allocateID();
        e.layer = std::move(layer);
        e.geometry = std::move(g);
        doc.entities.push_back(e);
        ed->setDoc(doc);
        return e.id;
    }
    void constrain(ConstraintKind kind, std::vector<CRef> refs, std::optional<double> value = std::nullopt,
                   std::optional<Vec2> anchor = std::nullopt) {
        ZorvaDocument doc = ed->doc();
        ConstraintSet set = ConstraintSet::load(doc);
        appendConstraint(set, kind, std::move(refs), value, anchor);
        set.save(doc);
        ed->setDoc(doc);
    }
    // A line from the origin held at its start and at length 10: its end
    // can only swing round.
    std::int64_t heldLine() {
        const std::int64_t line = add(LineGeom{{0, 0}, {10, 0}});
        constrain(ConstraintKind::fixed, {{line, 0}}, std::nullopt, Vec2{0, 0});
        constrain(ConstraintKind::length, {{line, 0}}, 10);
        return line;
    }
    void layer(const std::string& name, bool visible, bool frozen, bool locked) {
        ZorvaDocument doc = ed->doc();
        doc.ensureLayer(name);
        Layer& row = doc.layers.mut()[*doc.layerIndex(name)];
        row.visible = visible;
        row.frozen = frozen;
        row.locked = locked;
        ed->setDoc(doc);
    }
    LineGeom lineOf(std::int64_t id) { return *ed->doc().entity(id)->geometry.as<LineGeom>(); }
};

TEST_F(ConstraintDragTest, PressPrefersConstrainedEntitiesThenEarlierOnes) {
    // The free line comes first and its end is 0.005 nearer: less than a
    // thousandth of the tolerance of 10, so the constrained end wins.
    const std::int64_t free = add(LineGeom{{10, 0.005}, {10, 10}});
    const std::int64_t held = heldLine();
    EXPECT_EQ(beginDragSolve(*ed, {10, 0.005}, 10.0), (CRef{held, 1}));
    endDragSolve(*ed, false);
    // Nearer by more than that, a free end wins.
    const std::int64_t nearer = add(LineGeom{{10, 0.02}, {20, 20}});
    EXPECT_EQ(beginDragSolve(*ed, {10, 0.02}, 10.0), (CRef{nearer, 0}));
    endDragSolve(*ed, false);
    EXPECT_EQ(beginDragSolve(*ed, {10, 10}, 1.0), (CRef{free, 1}));
    endDragSolve(*ed, false);

    // Two free ends at the same place: the earlier entity.
    const std::int64_t first = add(LineGeom{{50, 0}, {60, 0}});
    add(LineGeom{{50, 0}, {50, 10}});
    EXPECT_EQ(beginDragSolve(*ed, {50, 1}, 10.0), (CRef{first, 0}));
    endDragSolve(*ed, false);
}

TEST_F(ConstraintDragTest, ToleranceBoundaryAndLayers) {
    const std::int64_t point = add(Vec2{3, 4});
    EXPECT_EQ(beginDragSolve(*ed, {0, 0}, 5.0), (CRef{point, 0}));  // exactly at the tolerance
    endDragSolve(*ed, false);
    EXPECT_EQ(beginDragSolve(*ed, {0, 0}, 4.999), std::nullopt);
    EXPECT_EQ(beginDragSolve(*ed, {0, 0}, std::nan("")), std::nullopt);
    EXPECT_EQ(beginDragSolve(*ed, {0, 0}, -1.0), std::nullopt);

    layer("LOCKED", true, false, true);
    layer("FROZEN", true, true, false);
    layer("HIDDEN", false, false, false);
    for (const char* name : {"LOCKED", "FROZEN", "HIDDEN"}) {
        const std::int64_t id = add(Vec2{100, 0}, name);
        EXPECT_EQ(beginDragSolve(*ed, Vec2{100, 0}), std::nullopt) << name;
        EXPECT_FALSE(beginDragSolve(*ed, CRef{id, 0})) << name;
        EXPECT_FALSE(ed->constraintDrag);
        ZorvaDocument doc = ed->doc();
        doc.remove({id});
        ed->setDoc(doc);
    }
    const std::int64_t orphan = add(Vec2{100, 0}, "NO-SUCH-LAYER");
    EXPECT_EQ(beginDragSolve(*ed, Vec2{100, 0}), (CRef{orphan, 0}));
    endDragSolve(*ed, false);
}

TEST_F(ConstraintDragTest, RefusedBeginsChangeNothing) {
    const std::int64_t line = heldLine();
    TextGeom text;
    text.content = "A";
    const std::int64_t label = add(text);
    ZorvaDocument doc = ed->doc();
    const std::int64_t wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
    ed->setDoc(doc);
    for (CRef ref : {CRef{999, 0}, CRef{wall, 0}, CRef{label, 0}, CRef{line, 2}, CRef{line, -1}})
        EXPECT_FALSE(beginDragSolve(*ed, ref)) << ref.entity << "/" << ref.part;
    EXPECT_FALSE(ed->constraintDrag);
    EXPECT_EQ(beginDragSolve(*ed, Vec2{5000, 5000}), std::nullopt);
    EXPECT_EQ(dragSolve(*ed, {5000, 5000}), std::nullopt);
    EXPECT_FALSE(ed->constraintDrag);
}

TEST_F(ConstraintDragTest, CommittedDragIsOneUndoStep) {
    const std::int64_t line = heldLine();
    const ZorvaDocument before = ed->doc();
    const std::size_t steps = ed->history.undoStack.size();

    ASSERT_TRUE(beginDragSolve(*ed, CRef{line, 1}));
    // Straight outwards the length cannot hold: the point stays.
    auto report = dragSolve(*ed, {30, 0});
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->converged);
    EXPECT_TRUE(ed->doc() == before);
    for (Vec2 p : {Vec2{8, 6}, Vec2{0, 10}}) {
        report = dragSolve(*ed, p);
        ASSERT_TRUE(report && report->converged);
        EXPECT_NEAR(lineOf(line).b.distance(p), 0, 1e-6);
    }
    EXPECT_EQ(ed->constraintDrag->lastReport, report);
    EXPECT_EQ(dragSolve(*ed, {std::nan(""), 0}), std::nullopt);
    EXPECT_EQ(ed->history.undoStack.size(), steps);  // nothing recorded while dragging
    EXPECT_FALSE(ed->isDirty);

    endDragSolve(*ed, true);
    EXPECT_FALSE(ed->constraintDrag);
    EXPECT_EQ(ed->history.undoStack.size(), steps + 1);
    EXPECT_EQ(ed->history.undoLabel(), "Drag");
    EXPECT_TRUE(ed->isDirty);
    EXPECT_NEAR(lineOf(line).b.distance({0, 10}), 0, 1e-6);
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(before));
}

TEST_F(ConstraintDragTest, CancelledOrIdleDragRecordsNothing) {
    const std::int64_t line = heldLine();
    ed->transaction("Earlier", [](ZorvaDocument& d) { d.setVariable("MARK", "1"); });
    const ZorvaDocument before = ed->doc();

    // The first call of a drag starts it near its point (pick tolerance).
    ASSERT_TRUE(dragSolve(*ed, {8, 6}));
    ASSERT_TRUE(ed->constraintDrag);
    EXPECT_EQ(ed->constraintDrag->ref, (CRef{line, 1}));
    EXPECT_FALSE(ed->doc() == before);
    endDragSolve(*ed, false);
    EXPECT_TRUE(ed->doc() == before);
    ed->undo();
    EXPECT_EQ(ed->log.back(), "Undo Earlier");
    ed->redo();

    // A drag that moved nothing adds no step.
    const std::size_t steps = ed->history.undoStack.size();
    ASSERT_TRUE(beginDragSolve(*ed, CRef{line, 1}));
    dragSolve(*ed, {30, 0});
    endDragSolve(*ed, true);
    EXPECT_EQ(ed->history.undoStack.size(), steps);
    endDragSolve(*ed, true);  // nothing in progress: nothing happens
    EXPECT_EQ(ed->history.undoStack.size(), steps);
}

TEST_F(ConstraintDragTest, BeginningAgainCommitsTheDragInProgress) {
    const std::int64_t line = heldLine();
    const std::int64_t other = add(LineGeom{{100, 0}, {110, 0}});
    const std::size_t steps = ed->history.undoStack.size();
    ASSERT_TRUE(beginDragSolve(*ed, CRef{line, 1}));
    dragSolve(*ed, {0, 10});
    ASSERT_TRUE(beginDragSolve(*ed, CRef{other, 1}));
    EXPECT_EQ(ed->history.undoStack.size(), steps + 1);
    EXPECT_EQ(ed->constraintDrag->ref, (CRef{other, 1}));
    EXPECT_TRUE(ed->doc().sameContent(ed->constraintDrag->before));
    // The unconstrained line simply follows.
    dragSolve(*ed, {100, 20});
    EXPECT_EQ(lineOf(other).b, (Vec2{100, 20}));
    endDragSolve(*ed, true);
    EXPECT_EQ(ed->history.undoStack.size(), steps + 2);
}

}  // namespace ConstraintDragTestScope
}  // namespace
}  // namespace zorva::testing
