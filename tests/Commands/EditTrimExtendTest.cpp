// TRIM and EXTEND as a user types them: cutting and boundary edges, the
// fence, the erase option and the run's own Undo.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class EditTrimExtendTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }
    std::int64_t add(Geometry g, std::string layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = std::move(layer);
            e.color = ColorRef::aci(4);
            e.linetype = "DASHED";
            e.props = {{"tag", "t"}};
            e.geometry = std::move(g);
            id = d.add(std::move(e));
        });
        return id;
    }
    Geometry geometry(std::int64_t id) const { return ed->doc().entity(id)->geometry; }
    bool logged(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    int count(const std::string& line) const { return int(std::count(ed->log.begin(), ed->log.end(), line)); }

    // A line along y = 0 crossed by two cutters at x = 30 and x = 70.
    std::int64_t crossedLine() {
        const auto line = add(LineGeom{{0, 0}, {100, 0}});
        cutter30 = add(LineGeom{{30, -20}, {30, 20}});
        cutter70 = add(LineGeom{{70, -20}, {70, 20}});
        return line;
    }
    std::int64_t cutter30 = 0;
    std::int64_t cutter70 = 0;
};

TEST_F(EditTrimExtendTest, TrimRemovesThePickedStretch) {
    const auto line = crossedLine();
    const auto start = ed->doc();
    run("TRIM 50,0 ;");
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {30, 0}}));
    const Entity& piece = ed->doc().entities[3];
    EXPECT_EQ(piece.id, start.nextID);
    EXPECT_EQ(piece.geometry, Geometry(LineGeom{{70, 0}, {100, 0}}));
    Entity expected = *start.entity(line);
    expected.id = piece.id;
    expected.geometry = piece.geometry;
    EXPECT_EQ(piece, expected);  // layer, colour, line type and props kept
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));

    // Picked beyond the last crossing, the end stretch goes.
    run("TRIM 90,0 ;");
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {70, 0}}));
    EXPECT_EQ(ed->doc().entities.size(), 3u);
}

TEST_F(EditTrimExtendTest, TrimCircleAtTwoCrossingsOnly) {
    const auto circle = add(CircleGeom{{0, 0}, 10});
    const auto touching = add(LineGeom{{-20, 0}, {-10, 0}});  // ends on the circle
    run("TRIM 0,10 ;");
    EXPECT_TRUE(logged("Object does not intersect a cutting edge."));
    EXPECT_EQ(geometry(circle), Geometry(CircleGeom{{0, 0}, 10}));

    ed->editDoc([&](ZorvaDocument& d) {
        d.entities.mut(*d.entityIndex(touching)).geometry = LineGeom{{-20, 0}, {20, 0}};
    });
    run("TRIM 0,10 ;");
    const Geometry trimmed = geometry(circle);
    const auto* arc = trimmed.as<ArcGeom>();
    ASSERT_TRUE(arc);
    EXPECT_NEAR(normAngle(arc->start), kPi, 1e-9);
    EXPECT_NEAR(normAngle(arc->end), 0, 1e-9);
    EXPECT_EQ(arc->radius, 10);
}

TEST_F(EditTrimExtendTest, WhatCannotBeTrimmedIsReported) {
    add(LineGeom{{0, 50}, {10, 50}});
    add(LineGeom{{10, 40}, {10, 60}});  // touches the first line's end only
    ed->editDoc([](ZorvaDocument& d) {
        TextGeom text;
        text.position = {200, 0};
        text.height = 10;
        text.content = "NOTE";
        d.add(Geometry(text), std::string("0"), ColorRef::byLayer());
    });
    const auto text = ed->doc().entities[2].id;
    const auto start = ed->doc();
    run("TRIM 5,50 #" + std::to_string(text) + " ;");
    EXPECT_EQ(count("Object does not intersect a cutting edge."), 2);
    EXPECT_TRUE(ed->doc().sameContent(start));
}

TEST_F(EditTrimExtendTest, CuttingEdgesFromPreSelectionAndOption) {
    const auto line = crossedLine();
    ed->setSelection({cutter30});
    run("TRIM 50,0 ;");
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {30, 0}}));
    ed->undo();

    // An empty list of edges: nothing cuts until the edges are chosen again.
    const auto wall = [&] {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            id = d.addElement(WallGeom{.start = {0, 200}, .end = {100, 200}, .thickness = 10, .height = 100});
        });
        return id;
    }();
    ed->setSelection({wall});
    run("TRIM 50,0 T ; 50,0 ;");
    EXPECT_TRUE(logged("Object does not intersect a cutting edge."));
    EXPECT_TRUE(logged("Select object to trim [cuTting/Fence/Erase/Undo]: T"));
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {30, 0}}));
}

TEST_F(EditTrimExtendTest, UndoEraseAndTheRunAsOneStep) {
    const auto line = crossedLine();
    const auto start = ed->doc();
    run("TRIM U");
    EXPECT_TRUE(logged("Nothing to undo."));

    run("TRIM 50,0 90,0 U U ;");
    EXPECT_TRUE(ed->doc().sameContent(start));

    run("TRIM E #" + std::to_string(cutter30) + " ; U 50,0 ;");
    EXPECT_TRUE(ed->doc().entity(cutter30));  // the erase was undone, so it still cuts
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {30, 0}}));
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));
}

TEST_F(EditTrimExtendTest, FenceTrimsWhatItCrosses) {
    const auto line = crossedLine();
    const auto other = add(LineGeom{{0, 10}, {100, 10}});
    const auto start = ed->doc();
    run("TRIM F 50,-5 50,15 ; ;");
    EXPECT_TRUE(logged("2 object(s) trimmed."));
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {30, 0}}));
    EXPECT_EQ(geometry(other), Geometry(LineGeom{{0, 10}, {30, 10}}));

    // A fence of one point trims nothing; Enter at the first point cancels.
    ed->undo();
    run("TRIM F 50,-5 ; ;");
    EXPECT_TRUE(logged("0 object(s) trimmed."));
    EXPECT_TRUE(ed->doc().sameContent(start));
    run("TRIM 50,0 F ;");
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {30, 0}}));  // the trim before stays
}

TEST_F(EditTrimExtendTest, ExtendMovesThePickedEndToTheNearestBoundary) {
    const auto line = add(LineGeom{{0, 0}, {10, 0}});
    add(LineGeom{{20, -5}, {20, 5}});
    add(LineGeom{{40, -5}, {40, 5}});
    const auto arc = add(ArcGeom{{0, 50}, 10, 0, kPi / 2});
    add(LineGeom{{-20, 50}, {0, 50}});  // meets the arc's circle at 180 degrees
    const auto start = ed->doc();

    run("EXTEND 9,0 ;");
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {20, 0}}));
    run("EXTEND 1,0 ;");  // nothing lies beyond the first end
    EXPECT_TRUE(logged("Object does not intersect an edge."));
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {20, 0}}));

    run("EXTEND 0,60 ;");  // the end at 90 degrees grows round to 180
    const Geometry extended = geometry(arc);
    const auto* a = extended.as<ArcGeom>();
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->start, 0, 1e-9);
    EXPECT_NEAR(a->end, kPi, 1e-9);

    ed->undo();
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));
}

TEST_F(EditTrimExtendTest, ExtendBoundaryOptionUndoAndClosedCurves) {
    const auto line = add(LineGeom{{0, 0}, {10, 0}});
    const auto near = add(LineGeom{{20, -5}, {20, 5}});
    const auto far = add(LineGeom{{40, -5}, {40, 5}});
    add(CircleGeom{{0, 100}, 5});
    const auto start = ed->doc();
    (void)near;

    run("EXTEND B #" + std::to_string(far) + " ; 9,0 5,100 ;");
    EXPECT_EQ(geometry(line), Geometry(LineGeom{{0, 0}, {40, 0}}));
    EXPECT_TRUE(logged("Object does not intersect an edge."));

    // Two extensions, two undos, and a silent undo with nothing left.
    ed->undo();
    ed->log.clear();
    run("EXTEND 9,0 19,0 U U U ;");
    EXPECT_TRUE(ed->doc().sameContent(start));
    EXPECT_EQ(std::count_if(ed->log.begin(), ed->log.end(),
                            [](const std::string& l) { return l.find("undo") != std::string::npos; }),
              0);
}

}  // namespace
}  // namespace zorva::testing
