// MOVE and COPY as a user types them: prompts, displacement, quarter turns
// while dragging, COPY's repeated and array placements with in-command undo,
// building elements moved with entities, cancel and the undo step.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/RotatableDrag.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/WallRecords.h"

#include <cmath>

namespace zorva::testing {
namespace {

using Ids = std::vector<std::int64_t>;

const std::string kSelect =
    "Select objects [All/Last/Previous/Window/Crossing/BOX/WPolygon/CPolygon/Fence/Add/Remove/Group]:";

class MoveCopyTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();  // the selection prompt's layer rules
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        });
        a = line({0, 0}, {10, 0});
        b = line({0, 5}, {10, 5});
        ed->editDoc([&](ZorvaDocument& d) {
            wall = d.addElement(WallGeom{{0, 0}, {0, 20}, 0.2, 3});
            column = d.addElement(ColumnGeom{{5, 5}, 1, 1, 3});
        });
        ed->history = UndoHistory();
    }

    std::int64_t line(Vec2 p, Vec2 q, std::string layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.geometry = LineGeom{p, q};
            id = d.add(e);
        });
        return id;
    }
    LineGeom lineOf(std::int64_t id) const {
        return *ed->doc().entities[*ed->doc().entityIndex(id)].geometry.as<LineGeom>();
    }
    std::size_t entityCount() const { return ed->doc().entities.size(); }
    // The lines added after the fixture's two, in order.
    std::vector<LineGeom> copies() const {
        std::vector<LineGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (e.id != a && e.id != b)
                if (auto* l = e.geometry.as<LineGeom>()) out.push_back(*l);
        return out;
    }
    std::string ids(std::initializer_list<std::int64_t> list) const {
        std::string out = "#";
        for (auto id : list) out += (out.size() > 1 ? "," : "") + std::to_string(id);
        return out;
    }

    std::int64_t a = 0, b = 0, wall = 0, column = 0;
};

TEST_F(MoveCopyTest, MoveByTwoPointsPrintsTheCount) {
    ed->setSelection({a, b, column});
    EXPECT_EQ(run("MOVE 0,0 100,50"),
              (Lines{"Command: MOVE", "3 found", "Specify base point [Displacement]: 0,0",
                     "Specify second point or <use first point as displacement> [Turn90]: 100,50",
                     "3 object(s) moved."}));
    EXPECT_EQ(lineOf(a), (LineGeom{{100, 50}, {110, 50}}));
    EXPECT_EQ(lineOf(b), (LineGeom{{100, 55}, {110, 55}}));
    EXPECT_EQ(std::get<ColumnGeom>(ed->doc().element(column)->geometry.value).position, (Vec2{105, 55}));
    EXPECT_EQ(std::get<WallGeom>(ed->doc().element(wall)->geometry.value).start, (Vec2{0, 0}));  // not selected
    EXPECT_TRUE(ed->selection().empty());
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack[0].label, "MOVE");
    ed->undo();
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {10, 0}}));
}

TEST_F(MoveCopyTest, MoveDisplacementForms) {
    // Enter at the second point: the base point is the displacement.
    run("MOVE " + ids({a}) + " ; 10,10 ;");
    EXPECT_EQ(lineOf(a), (LineGeom{{10, 10}, {20, 10}}));

    const auto out = run("MOVE " + ids({a, wall}) + " ; D 5,-5");
    EXPECT_EQ(out[out.size() - 3], "Specify base point [Displacement]: D");
    EXPECT_EQ(out[out.size() - 2], "Specify displacement: 5,-5");
    EXPECT_EQ(out.back(), "2 object(s) moved.");
    EXPECT_EQ(lineOf(a), (LineGeom{{15, 5}, {25, 5}}));
    const WallGeom w = std::get<WallGeom>(ed->doc().element(wall)->geometry.value);
    EXPECT_EQ(w.start, (Vec2{5, -5}));
    EXPECT_EQ(w.end, (Vec2{5, 15}));
    EXPECT_EQ(w.thickness, 0.2);
}

TEST_F(MoveCopyTest, TurnNinetyTurnsAboutTheBasePointBeforeMoving) {
    ed->setSelection({a});
    const auto out = run("MOVE 0,0 T 100,0");
    EXPECT_EQ(out[3], "Specify second point or <use first point as displacement> [Turn90]: T");
    EXPECT_EQ(lineOf(a), (LineGeom{{100, 0}, {100, 10}}));  // exact: no cosine round-off
    EXPECT_EQ(ed->dragRotation, 0);

    // Four turns come back to none; a typed distance goes towards the cursor.
    ed->cursor = Vec2{0, 10};
    ed->setSelection({b});
    run("MOVE 0,0 T T T T 25");
    EXPECT_EQ(lineOf(b), (LineGeom{{0, 30}, {10, 30}}));
}

TEST_F(MoveCopyTest, QuietEndsAndCancelsChangeNothing) {
    const ZorvaDocument before = ed->doc();
    struct Case {
        std::string line;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"MOVE ;", kSelect + " "},                                    // nothing selected
        {"MOVE " + ids({a}) + " ; ;", "Specify base point [Displacement]: "},  // Enter at the base point
        {"COPY " + ids({a}) + " ; ;", "Specify base point [Displacement]: "},
        {"MOVE " + ids({a}) + " ; D ;", "*Cancel*"},                  // no point at the displacement
        {"COPY " + ids({a}) + " ; D ;", "*Cancel*"},
    };
    for (const auto& c : cases) {
        ed->setSelection({});
        EXPECT_EQ(run(c.line).back(), c.last) << c.line;
        EXPECT_TRUE(ed->doc() == before) << c.line;
    }
    for (std::string command : {"MOVE", "COPY"}) {
        ed->setSelection({});
        type(command + " " + ids({a}) + " ; 0,0");
        ed->feed(CommandInput::cancel());
        Executor::main().runUntilIdle();
        EXPECT_EQ(ed->log.back(), "*Cancel*");
        EXPECT_TRUE(ed->doc() == before) << command;
    }
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(MoveCopyTest, LockedLayerObjectsAreLeftOut) {
    const auto locked = line({0, 0}, {1, 1}, "Locked");
    ed->setSelection({a, locked});
    EXPECT_EQ(run("MOVE 0,0 0,7").back(), "1 object(s) moved.");
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 7}, {10, 7}}));
    EXPECT_EQ(lineOf(locked), (LineGeom{{0, 0}, {1, 1}}));
    run("COPY " + ids({locked}) + " ;");
    EXPECT_EQ(entityCount(), 3u);
}

TEST_F(MoveCopyTest, CopyPlacesFromTheOriginalAndUndoesPlacements) {
    ed->setSelection({a});
    type("COPY 0,0 10,0 20,0");
    EXPECT_EQ(ed->log.back(), "Specify second point [Array/Exit/Undo/Turn90]:");
    EXPECT_EQ(copies(), (std::vector<LineGeom>{{{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}}));
    type("U");
    EXPECT_EQ(copies(), (std::vector<LineGeom>{{{10, 0}, {20, 0}}}));
    type("U");
    EXPECT_EQ(ed->log.back(), "Specify second point [Array/Turn90]:");  // no group left
    type("10,0");
    type("E");
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(copies(), (std::vector<LineGeom>{{{10, 0}, {20, 0}}}));
    EXPECT_EQ(lineOf(a), (LineGeom{{0, 0}, {10, 0}}));
    EXPECT_TRUE(ed->selection().empty());
    ASSERT_EQ(ed->history.undoStack.size(), 1u);  // every placement and undo: one step
    EXPECT_EQ(ed->history.undoStack[0].label, "COPY");
    ed->undo();
    EXPECT_TRUE(copies().empty());

    // The first asking offers only Array; nothing is printed on success.
    ed->setSelection({a});
    EXPECT_EQ(run("COPY 0,0 0,3 E"),
              (Lines{"Command: COPY", "1 found", "Specify base point [Displacement]: 0,0",
                     "Specify second point [Array/Turn90]: 0,3", "Specify second point [Array/Exit/Undo/Turn90]: E"}));
}

TEST_F(MoveCopyTest, CopyArrayAndFit) {
    struct Case {
        std::string answers;
        std::vector<double> offsets;  // x of each copy's start
    };
    const std::vector<Case> cases = {
        {"A 4 30,0", {30, 60, 90}},
        {"A 4 F 30,0", {10, 20, 30}},
        {"A ; 5,0", {5, 10}},       // Enter: 3 items
        {"A 2.9 7,0", {7}},         // cut towards zero
    };
    for (const auto& c : cases) {
        run("COPY " + ids({a}) + " ; 0,0 " + c.answers + " E");
        std::vector<double> xs;
        for (const auto& l : copies()) xs.push_back(l.a.x);
        EXPECT_EQ(xs, c.offsets) << c.answers;
        ed->undo();
    }

    // No step given: back at the placement prompt without copies.
    for (std::string answers : {"A 4 ;", "A 4 F ;"}) {
        EXPECT_EQ(run("COPY " + ids({a}) + " ; 0,0 " + answers).back(), "Specify second point [Array/Turn90]:");
        EXPECT_TRUE(copies().empty()) << answers;
    }

    // One Undo takes back the whole array.
    type("COPY " + ids({a}) + " ; 0,0 A 4 30,0");
    EXPECT_EQ(copies().size(), 3u);
    type("U E");
    EXPECT_TRUE(copies().empty());
}

TEST_F(MoveCopyTest, CopyArrayCountOutOfRange) {
    for (std::string count : {"1", "10001", "-3", "1e30"}) {
        ed->setSelection({a});
        const auto out = run("COPY 0,0 A " + count + " ;");
        EXPECT_EQ(out[out.size() - 3], "Enter number of items to array <3>: " + count);
        EXPECT_EQ(out[out.size() - 2], "Enter 2 or more items.");
        EXPECT_EQ(out.back(), "Specify second point [Array/Turn90]: ");
        EXPECT_TRUE(copies().empty()) << count;
    }
}

TEST_F(MoveCopyTest, CopyDisplacementAndElements) {
    run("COPY " + ids({a}) + " ; D 0,0");
    EXPECT_EQ(copies(), (std::vector<LineGeom>{{{0, 0}, {10, 0}}}));  // on top of the original
    EXPECT_TRUE(ed->isIdle());
    ed->undo();

    // Elements are copied with the entities; the originals stay.
    const std::size_t elements = ed->doc().elements.size();
    run("COPY " + ids({a, wall}) + " ; 0,0 3,4 E");
    ASSERT_EQ(ed->doc().elements.size(), elements + 1);
    const BIMElement& copy = ed->doc().elements[elements];
    EXPECT_NE(copy.id, wall);
    EXPECT_EQ(std::get<WallGeom>(copy.geometry.value).start, (Vec2{3, 4}));
    EXPECT_EQ(std::get<WallGeom>(copy.geometry.value).end, (Vec2{3, 24}));
    EXPECT_EQ(std::get<WallGeom>(ed->doc().element(wall)->geometry.value).start, (Vec2{0, 0}));
    EXPECT_EQ(copies(), (std::vector<LineGeom>{{{3, 4}, {13, 4}}}));
}

TEST_F(MoveCopyTest, CancelInCopyKeepsEarlierPlacementsAndTheSelection) {
    ed->setSelection({a});
    type("COPY 0,0 10,0");
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{a}));
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
}

TEST(DragTransformTest, QuarterTurnsAreExact) {
    using RotatableDrag::dragTransform;
    using RotatableDrag::quarterTurn;
    EXPECT_EQ(quarterTurn(0.8), kPi / 2);
    EXPECT_EQ(quarterTurn(0.78), 0);
    EXPECT_EQ(quarterTurn(-kPi / 2), 3 * kPi / 2);
    EXPECT_EQ(quarterTurn(2 * kPi), 0);
    EXPECT_EQ(quarterTurn(std::nan("")), 0);
    const Transform2D t = dragTransform({10, 0}, {20, 5}, kPi / 2);
    EXPECT_EQ(t.a, 0);
    EXPECT_EQ(t.b, 1);
    EXPECT_EQ(t.apply({10, 0}), (Vec2{20, 5}));
    EXPECT_EQ(t.apply({11, 0}), (Vec2{20, 6}));
    EXPECT_EQ(dragTransform({1, 2}, {4, 6}, 0), Transform2D::translation({3, 4}));
}

}  // namespace
}  // namespace zorva::testing
