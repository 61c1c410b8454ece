// Grip drags and typed grip values on the selection: stretch with actions
// and quarter turns, copies, joined wall ends, mode edits of the selection
// widened to groups, snapping of the dragged point, previews that change
// nothing, and the refusals that leave document and history alone.

#include "EditorTesting.h"

#include "engine/Commands/GripEditing.h"
#include "engine/Commands/ObjectGrips.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/WallRecords.h"

#include <cmath>
#include <limits>

namespace zorva::testing {
namespace {

using Ids = std::vector<std::int64_t>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class GripEditingTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        });
        ed->history = UndoHistory();
        ed->isDirty = false;
    }

    std::int64_t line(Vec2 p, Vec2 q, std::string layer = "0", std::optional<std::string> group = std::nullopt) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.geometry = LineGeom{p, q};
            if (group) e.props["group"] = *group;
            id = d.add(e);
        });
        ed->history = UndoHistory();
        return id;
    }
    // On the current level unless another is named.
    std::int64_t wall(Vec2 p, Vec2 q, std::optional<std::int64_t> level = std::nullopt) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.addElement(WallGeom{p, q, 10, 3000}, level.value_or(d.currentLevel)); });
        ed->history = UndoHistory();
        return id;
    }
    LineGeom lineOf(std::int64_t id) const { return *ed->doc().entity(id)->geometry.as<LineGeom>(); }
    WallGeom wallOf(std::int64_t id) const { return std::get<WallGeom>(ed->doc().element(id)->geometry.value); }
    std::size_t undoSteps() const { return ed->history.undoStack.size(); }
    std::string undoLabel() const { return ed->history.undoLabel().value_or("<none>"); }
    // No snapping aids: a dragged point stays where the cursor is.
    void plainCursor() {
        ed->settings.objectSnap = false;
        ed->settings.polarTracking = false;
    }

    static GripDrag stretch(std::int64_t id, int index, Vec2 from, Vec2 to) {
        return GripDrag{.id = id, .index = index, .from = from, .to = to};
    }
};

TEST_F(GripEditingTest, StretchMovesTheGripAsOneUndoStep) {
    const std::int64_t a = line({0, 0}, {50, 50});
    EXPECT_EQ(GripEditing::gripEdit(*ed, stretch(a, 0, {0, 0}, {100, 0})), (Ids{a}));
    EXPECT_EQ(lineOf(a), (LineGeom{{100, 0}, {50, 50}}));
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(undoLabel(), "Grip Edit");
    EXPECT_TRUE(ed->isDirty);

    const std::size_t mark = ed->log.size();
    ed->undo();
    EXPECT_EQ(logSince(mark), (Lines{"Undo Grip Edit"}));
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {50, 50}}));
}

TEST_F(GripEditingTest, AClickWithoutMovementChangesNothing) {
    const std::int64_t a = line({0, 0}, {50, 50});
    const ZorvaDocument before = ed->doc();
    EXPECT_TRUE(GripEditing::gripEdit(*ed, stretch(a, 0, {0, 0}, {0, 0})).empty());
    GripDrag action = stretch(a, 0, {0, 0}, {0, 0});
    action.action = GripAction::stretch;
    EXPECT_TRUE(GripEditing::gripEdit(*ed, action).empty());
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(ed->isDirty);
}

TEST_F(GripEditingTest, QuarterTurnsAboutTheCursorAndTheirLabels) {
    struct Case {
        int turns;
        std::optional<GripAction> action;
        LineGeom result;
        std::string label;
    };
    // The end grip of (0,0)-(10,0) dragged to (20,0), then turned about (20,0).
    const std::vector<Case> cases{
        {5, std::nullopt, {{20, -20}, {20, 0}}, "Grip Edit + Rotate"},
        {1, GripAction::stretch, {{20, -20}, {20, 0}}, "Grip Edit"},
        {-2, std::nullopt, {{40, 0}, {20, 0}}, "Grip Edit + Rotate"},
        {4, std::nullopt, {{0, 0}, {20, 0}}, "Grip Edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        const std::int64_t a = line({0, 0}, {10, 0});
        GripDrag drag = stretch(a, 2, {10, 0}, {20, 0});
        drag.turns = c.turns;
        drag.action = c.action;
        ASSERT_EQ(GripEditing::gripEdit(*ed, drag), (Ids{a}));
        expectNear(lineOf(a).a, c.result.a);
        expectNear(lineOf(a).b, c.result.b);
        EXPECT_EQ(undoLabel(), c.label);
    }
}

TEST_F(GripEditingTest, QuarterTurnWithoutMovementStillTurns) {
    const std::int64_t a = line({0, 0}, {10, 0});
    GripDrag drag = stretch(a, 2, {10, 0}, {10, 0});
    drag.turns = 1;
    EXPECT_EQ(GripEditing::gripEdit(*ed, drag), (Ids{a}));
    expectNear(lineOf(a).a, {10, -10});
}

TEST_F(GripEditingTest, StretchCopyLeavesTheDraggedObject) {
    const std::int64_t a = line({0, 0}, {10, 0}, "Walls");
    const Ids made = GripEditing::gripEdit(*ed, GripDrag{.id = a, .index = 2, .from = {10, 0}, .to = {10, 10},
                                                         .copy = true});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0], a);
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {10, 0}}));
    EXPECT_EQ(lineOf(made[0]), (LineGeom{{0, 0}, {10, 10}}));
    EXPECT_EQ(ed->doc().entity(made[0])->layer, "Walls");
    EXPECT_EQ(undoLabel(), "Grip Copy");
    EXPECT_EQ(undoSteps(), 1u);

    // An element is copied the same way, under a new id.
    const std::int64_t w = wall({0, 100}, {100, 100});
    const Ids copies = GripEditing::gripEdit(*ed, GripDrag{.id = w, .index = 1, .from = {100, 100},
                                                           .to = {100, 200}, .copy = true});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(wallOf(w).end, (Vec2{100, 100}));
    EXPECT_EQ(wallOf(copies[0]).end, (Vec2{100, 200}));
    EXPECT_EQ(undoLabel(), "Grip Copy");
}

TEST_F(GripEditingTest, GripActionsGiveTheirLabels) {
    std::int64_t p = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        p = d.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false)), std::nullopt,
                  ColorRef::byLayer());
    });
    // The midpoint grip of the first segment, offered "Add Vertex".
    const std::vector<Grip> grips = *ObjectGrips::grips(*ed, p);
    const auto mid = std::find_if(grips.begin(), grips.end(),
                                  [](const Grip& g) { return g.kind == GripKind::midpoint && g.index == 0; });
    ASSERT_NE(mid, grips.end());
    const int index = int(mid - grips.begin());
    GripDrag drag = stretch(p, index, mid->point, {5, -5});
    drag.action = GripAction::addVertex;
    EXPECT_EQ(GripEditing::gripEdit(*ed, drag), (Ids{p}));
    EXPECT_EQ(ed->doc().entity(p)->geometry.as<PolylineGeom>()->vertices.size(), 4u);
    EXPECT_EQ(undoLabel(), "Add Vertex");

    // An action the geometry cannot take changes nothing.
    const std::int64_t a = line({0, 0}, {10, 0});
    const std::size_t steps = undoSteps();
    GripDrag radius = stretch(a, 0, {0, 0}, {5, 5});
    radius.action = GripAction::radius;
    EXPECT_TRUE(GripEditing::gripEdit(*ed, radius).empty());
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(GripEditingTest, AnIndexOutsideTheGripListMovesTheWholeEntity) {
    const std::int64_t a = line({0, 0}, {10, 0});
    EXPECT_EQ(GripEditing::gripEdit(*ed, stretch(a, 7, {0, 0}, {3, 4})), (Ids{a}));
    EXPECT_EQ(lineOf(a), (LineGeom{{3, 4}, {13, 4}}));
}

TEST_F(GripEditingTest, JoinedWallEndsFollowAStretchedWallEnd) {
    const std::int64_t a = wall({0, 0}, {100, 0});
    const std::int64_t b = wall({100, 0}, {100, 100});        // its start meets a's end
    const std::int64_t c = wall({100, 0.05}, {200, 0});       // within 1% of the thickness
    const std::int64_t far = wall({100, 0.2}, {300, 0});      // outside
    const std::int64_t other = wall({100, 0}, {100, -100}, ed->doc().currentLevel + 7);  // another level

    EXPECT_EQ(GripEditing::gripEdit(*ed, stretch(a, 1, {100, 0}, {120, 0})), (Ids{a, b, c}));
    EXPECT_EQ(wallOf(a).end, (Vec2{120, 0}));
    EXPECT_EQ(wallOf(b).start, (Vec2{120, 0}));
    EXPECT_EQ(wallOf(b).end, (Vec2{100, 100}));
    EXPECT_EQ(wallOf(c).start, (Vec2{120, 0}));
    EXPECT_EQ(wallOf(far).start, (Vec2{100, 0.2}));
    EXPECT_EQ(wallOf(other).start, (Vec2{100, 0}));
    EXPECT_EQ(undoSteps(), 1u);
    ed->undo();
    EXPECT_EQ(wallOf(b).start, (Vec2{100, 0}));

    // A copy or a quarter turn leaves the joined wall alone.
    GripDrag copy = stretch(a, 1, {100, 0}, {120, 0});
    copy.copy = true;
    EXPECT_EQ(GripEditing::gripEdit(*ed, copy).size(), 1u);
    GripDrag turned = stretch(a, 1, {100, 0}, {120, 0});
    turned.turns = 1;
    EXPECT_EQ(GripEditing::gripEdit(*ed, turned), (Ids{a}));
    EXPECT_EQ(wallOf(b).start, (Vec2{100, 0}));
}

TEST_F(GripEditingTest, RotateActsOnTheSelectionWidenedToGroups) {
    const std::int64_t a = line({10, 0}, {20, 0});
    const std::int64_t b = line({0, 10}, {0, 20});
    const std::int64_t g1 = line({30, 0}, {40, 0}, "0", "G");
    const std::int64_t g2 = line({50, 0}, {60, 0}, "0", "G");
    const std::int64_t locked = line({0, -10}, {0, -20}, "Locked");
    const std::int64_t alone = line({100, 100}, {110, 100});
    ed->setSelection({a, b, locked});

    const Ids changed = GripEditing::gripEdit(
        *ed, GripDrag{.id = g1, .index = 0, .from = {0, 0}, .to = {0, 5}, .mode = GripMode::rotate});
    EXPECT_EQ(std::set<std::int64_t>(changed.begin(), changed.end()), (std::set<std::int64_t>{a, b, g1, g2}));
    expectNear(lineOf(a).b, {0, 20});
    expectNear(lineOf(b).b, {-20, 0});
    expectNear(lineOf(g2).b, {0, 60});
    EXPECT_EQ(lineOf(locked), (LineGeom{{0, -10}, {0, -20}}));
    EXPECT_EQ(lineOf(alone), (LineGeom{{100, 100}, {110, 100}}));
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(undoLabel(), "Grip Rotate");
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{a, b, locked}));
    ed->undo();
    EXPECT_EQ(lineOf(g2), (LineGeom{{50, 0}, {60, 0}}));
}

TEST_F(GripEditingTest, ModeEditsAndTheirLabels) {
    struct Case {
        GripMode mode;
        bool copy;
        Vec2 to;
        LineGeom moved;  // the dragged line (0,0)-(10,0), or its copy
        std::string label;
    };
    // The reference length of (0,0)-(10,0) alone is 5.
    const std::vector<Case> cases{
        {GripMode::move, false, {3, 4}, {{3, 4}, {13, 4}}, "Grip Move"},
        {GripMode::move, true, {3, 4}, {{3, 4}, {13, 4}}, "Grip Move Copy"},
        {GripMode::scale, false, {10, 0}, {{0, 0}, {20, 0}}, "Grip Scale"},
        {GripMode::mirror, false, {0, 1}, {{0, 0}, {-10, 0}}, "Grip Mirror"},
        {GripMode::rotate, true, {0, -1}, {{0, 0}, {0, -10}}, "Grip Rotate Copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::int64_t a = line({0, 0}, {10, 0});
        ed->setSelection({});
        const Ids ids = GripEditing::gripEdit(
            *ed, GripDrag{.id = a, .index = 0, .from = {0, 0}, .to = c.to, .mode = c.mode, .copy = c.copy});
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids[0] != a, c.copy);
        expectNear(lineOf(ids[0]).a, c.moved.a);
        expectNear(lineOf(ids[0]).b, c.moved.b);
        if (c.copy) {
            EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {10, 0}}));
        }
        EXPECT_EQ(undoLabel(), c.label);
    }
}

TEST_F(GripEditingTest, ModeDragsWithoutATransformAreRefused) {
    const std::int64_t a = line({0, 0}, {10, 0});
    const ZorvaDocument before = ed->doc();
    for (GripMode mode : {GripMode::rotate, GripMode::scale, GripMode::mirror}) {
        EXPECT_TRUE(GripEditing::gripEdit(*ed, GripDrag{.id = a, .from = {0, 0}, .to = {0, 0}, .mode = mode}).empty());
    }
    // A reference length of 0 defines no scale.
    EXPECT_TRUE(GripEditing::gripEdit(*ed, GripDrag{.id = a, .from = {0, 0}, .to = {5, 0}, .mode = GripMode::scale,
                                                    .reference = 0.0})
                    .empty());
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(GripEditingTest, LockedErasedAndNonFiniteDragsChangeNothing) {
    const std::int64_t locked = line({0, 0}, {10, 0}, "Locked");
    const std::int64_t a = line({0, 5}, {10, 5});
    const std::int64_t erased = line({0, 9}, {10, 9});
    ed->editDoc([&](ZorvaDocument& d) { d.remove({erased}); });
    ed->history = UndoHistory();
    const ZorvaDocument before = ed->doc();

    EXPECT_TRUE(GripEditing::gripEdit(*ed, stretch(locked, 0, {0, 0}, {5, 5})).empty());
    EXPECT_TRUE(GripEditing::gripEdit(*ed, stretch(erased, 0, {0, 9}, {5, 5})).empty());
    EXPECT_TRUE(GripEditing::gripEdit(*ed, stretch(a, 0, {0, 5}, {kNaN, 5})).empty());
    EXPECT_TRUE(GripEditing::gripEdit(*ed, stretch(a, 0, {kInf, 5}, {1, 5})).empty());
    EXPECT_TRUE(GripEditing::gripEdit(*ed, GripDrag{.id = locked, .from = {0, 0}, .to = {5, 5},
                                                    .mode = GripMode::move})
                    .empty());
    EXPECT_TRUE(GripEditing::gripEdit(*ed, GripDrag{.id = a, .from = {0, 5}, .to = {5, 5}, .mode = GripMode::scale,
                                                    .reference = kNaN})
                    .empty());
    EXPECT_TRUE(GripEditing::gripApply(*ed, {locked, erased}, Transform2D::translation({1, 1}), false, "Grip Move")
                    .empty());
    EXPECT_TRUE(GripEditing::gripApply(*ed, {a}, Transform2D::scale(0, 0, {0, 0}), false, "Grip Scale").empty());
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(ed->isDirty);
}

TEST_F(GripEditingTest, TypedValues) {
    plainCursor();
    struct Case {
        GripMode mode;
        double value;
        Vec2 cursor;  // the line (0,0)-(10,0), typed at its start grip
        bool ortho;
        bool copy;
        LineGeom result;
        std::string label;
    };
    const std::vector<Case> cases{
        {GripMode::stretch, 250, {-10, -30}, true, false, {{0, -250}, {10, 0}}, "Grip Edit"},
        {GripMode::stretch, 5, {3, 4}, false, false, {{3, 4}, {10, 0}}, "Grip Edit"},
        {GripMode::stretch, 5, {0, 0}, false, true, {{5, 0}, {10, 0}}, "Grip Copy"},
        {GripMode::move, 5, {0, 0}, false, false, {{5, 0}, {15, 0}}, "Grip Move"},
        {GripMode::move, 10, {0, -3}, false, true, {{0, -10}, {10, -10}}, "Grip Move Copy"},
        {GripMode::rotate, 90, {7, 7}, false, false, {{0, 0}, {0, 10}}, "Grip Rotate"},
        {GripMode::scale, 0.5, {7, 7}, false, false, {{0, 0}, {5, 0}}, "Grip Scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + " " + std::to_string(c.value));
        const std::int64_t a = line({0, 0}, {10, 0});
        ed->settings.ortho = c.ortho;
        const Ids ids = GripEditing::gripTypedValue(*ed, a, 0, c.mode, c.value, c.cursor, c.copy);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids[0] != a, c.copy);
        expectNear(lineOf(ids[0]).a, c.result.a);
        expectNear(lineOf(ids[0]).b, c.result.b);
        EXPECT_EQ(undoLabel(), c.label);
    }
}

TEST_F(GripEditingTest, TypedValuesThatDefineNoEditAreRefused) {
    const std::int64_t a = line({0, 0}, {10, 0});
    const std::int64_t locked = line({0, 5}, {10, 5}, "Locked");
    const ZorvaDocument before = ed->doc();
    struct Case {
        std::int64_t id;
        int index;
        GripMode mode;
        double value;
    };
    for (const Case& c : std::vector<Case>{{a, 0, GripMode::mirror, 10},
                                           {a, 0, GripMode::scale, 0},
                                           {a, 0, GripMode::scale, -2},
                                           {a, 0, GripMode::stretch, kNaN},
                                           {a, 0, GripMode::move, kInf},
                                           {a, 0, GripMode::rotate, -kInf},
                                           {a, 3, GripMode::stretch, 10},
                                           {a, -1, GripMode::move, 10},
                                           {9999, 0, GripMode::move, 10},
                                           {locked, 0, GripMode::stretch, 10},
                                           {locked, 0, GripMode::move, 10}}) {
        EXPECT_TRUE(GripEditing::gripTypedValue(*ed, c.id, c.index, c.mode, c.value, {5, 5}, false).empty())
            << c.id << " " << c.index << " " << c.value;
    }
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(GripEditingTest, TypedTransforms) {
    using T = std::optional<Transform2D>;
    EXPECT_EQ(GripEditing::gripTypedTransform(GripMode::move, {1, 1}, {1, 1}, 4), T(Transform2D::translation({4, 0})));
    EXPECT_EQ(GripEditing::gripTypedTransform(GripMode::move, {0, 0}, {0, -2}, 3),
              T(Transform2D::translation({0, -3})));
    EXPECT_EQ(GripEditing::gripTypedTransform(GripMode::scale, {0, 0}, {5, 5}, 1e-12), std::nullopt);
    EXPECT_EQ(GripEditing::gripTypedTransform(GripMode::stretch, {0, 0}, {5, 5}, 2), std::nullopt);
    const auto turn = GripEditing::gripTypedTransform(GripMode::rotate, {1, 0}, {5, 5}, 180);
    ASSERT_TRUE(turn);
    expectNear(turn->apply({2, 0}), {0, 0});
}

TEST_F(GripEditingTest, PreviewChangesNothing) {
    const std::int64_t a = line({0, 0}, {10, 0});
    const std::int64_t b = line({0, 10}, {10, 10});
    const std::int64_t w = wall({0, 100}, {100, 100});
    ed->setSelection({b, w});
    const ZorvaDocument before = ed->doc();

    GripPreview p = GripEditing::gripPreview(*ed, stretch(a, 2, {10, 0}, {10, 5}));
    ASSERT_EQ(p.geometry.size(), 1u);
    EXPECT_EQ(*p.geometry[0].as<LineGeom>(), (LineGeom{{0, 0}, {10, 5}}));
    EXPECT_TRUE(p.elements.empty());

    p = GripEditing::gripPreview(*ed, GripDrag{.id = a, .from = {0, 0}, .to = {1, 2}, .mode = GripMode::move});
    ASSERT_EQ(p.geometry.size(), 2u);
    EXPECT_EQ(*p.geometry[1].as<LineGeom>(), (LineGeom{{1, 12}, {11, 12}}));
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0].id, w);
    EXPECT_EQ(std::get<WallGeom>(p.elements[0].geometry.value).start, (Vec2{1, 102}));

    p = GripEditing::gripPreview(*ed, stretch(w, 0, {0, 100}, {0, 150}));
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(std::get<WallGeom>(p.elements[0].geometry.value).start, (Vec2{0, 150}));

    GripDrag noAction = stretch(a, 0, {0, 0}, {1, 1});
    noAction.action = GripAction::radius;
    EXPECT_EQ(GripEditing::gripPreview(*ed, noAction), GripPreview{});
    EXPECT_EQ(GripEditing::gripPreview(*ed, GripDrag{.id = a, .from = {0, 0}, .to = {0, 0}, .mode = GripMode::rotate}),
              GripPreview{});

    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{b, w}));
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(GripEditingTest, ReferenceLengthIsHalfTheLargerSide) {
    const std::int64_t a = line({0, 0}, {10, 4});
    const std::int64_t w = wall({0, 0}, {30, 0});
    EXPECT_DOUBLE_EQ(GripEditing::gripReference(ed->doc(), {a}), 5);
    EXPECT_DOUBLE_EQ(GripEditing::gripReference(ed->doc(), {a, w}), 15);
    EXPECT_DOUBLE_EQ(GripEditing::gripReference(ed->doc(), {}), 1);
    EXPECT_DOUBLE_EQ(GripEditing::gripReference(ed->doc(), {9999}), 1);
    const std::int64_t dot = line({2, 2}, {2, 2});
    EXPECT_DOUBLE_EQ(GripEditing::gripReference(ed->doc(), {dot}), 1e-6);
}

TEST_F(GripEditingTest, DragPointNeverSnapsToTheDraggedGrip) {
    ed->settings.polarTracking = false;
    const std::int64_t a = line({0, 0}, {100, 0});
    line({200, 50}, {300, 50});
    const Grip end = ObjectGrips::grips(*ed, a)->at(2);
    // Near its own old position the grip finds nothing of itself.
    expectNear(GripEditing::gripDragPoint(*ed, a, end, {103, 2}), {103, 2});
    // Another object's end snaps.
    expectNear(GripEditing::gripDragPoint(*ed, a, end, {198, 52}), {200, 50});
    // The object's other snap points stay: its start.
    expectNear(GripEditing::gripDragPoint(*ed, a, end, {2, 1}), {0, 0});

    // An object with one grip leaves the snapping drawing altogether.
    std::int64_t p = 0;
    ed->editDoc([&](ZorvaDocument& d) { p = d.add(Geometry(Vec2{500, 500}), std::nullopt, ColorRef::byLayer()); });
    const Grip node = ObjectGrips::grips(*ed, p)->at(0);
    expectNear(GripEditing::gripDragPoint(*ed, p, node, {501, 502}), {501, 502});

    // Without a snap the ortho constraint applies from the grip.
    ed->settings.ortho = true;
    expectNear(GripEditing::gripDragPoint(*ed, a, end, {140, 20}), {140, 0});
}

TEST_F(GripEditingTest, SnappedElementDragIgnoresItsOwnSnaps) {
    const std::int64_t w = wall({0, 0}, {100, 0});
    ed->settings.ortho = true;
    // The cursor lies near the wall's own middle: the ortho constraint from
    // the grip is used instead of that snap, which would be no movement.
    GripDrag drag = stretch(w, 2, {50, 0}, {53, 2});
    drag.snap = true;
    EXPECT_EQ(GripEditing::gripEdit(*ed, drag), (Ids{w}));
    expectNear(wallOf(w).start, {3, 0});
    expectNear(wallOf(w).end, {103, 0});

    // Another object's snap is taken: a corner of the other wall.
    const std::int64_t a = wall({200, 50}, {300, 50});
    drag = stretch(w, 1, {103, 0}, {199, 46});
    drag.snap = true;
    EXPECT_EQ(GripEditing::gripEdit(*ed, drag), (Ids{w}));
    expectNear(wallOf(w).end, {200, 45});
    EXPECT_EQ(wallOf(a).start, (Vec2{200, 50}));
}

TEST_F(GripEditingTest, SnappedEntityDragUsesTheDragPoint) {
    ed->settings.polarTracking = false;
    const std::int64_t a = line({0, 0}, {100, 0});
    line({200, 50}, {300, 50});
    GripDrag drag = stretch(a, 2, {100, 0}, {198, 52});
    drag.snap = true;
    EXPECT_EQ(GripEditing::gripEdit(*ed, drag), (Ids{a}));
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {200, 50}}));
}

}  // namespace
}  // namespace zorva::testing
