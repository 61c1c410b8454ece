// PLINE with straight segments: the working list, its keywords, the width
// and its memory in PLINEWID, and what reaches the document when.

#include "EditorTesting.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class DrawPolylineTest : public EditorFixture {
protected:
    std::vector<PolylineGeom> polylines() const {
        std::vector<PolylineGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* p = e.geometry.as<PolylineGeom>()) out.push_back(*p);
        return out;
    }
    static std::vector<Vec2> points(const PolylineGeom& p) {
        std::vector<Vec2> out;
        for (const auto& v : p.vertices) out.push_back(v.p);
        return out;
    }
    std::optional<std::string> plinewid() const { return ed->doc().variable("PLINEWID"); }
    static bool contains(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(DrawPolylineTest, OpenAndClosedRunsAddOnePolylineAndRememberTheWidth) {
    run("PLINE 0,0 100,0 100,100 ");
    ASSERT_EQ(polylines().size(), 1u);
    EXPECT_EQ(polylines()[0], PolylineGeom::fromPoints({{0, 0}, {100, 0}, {100, 100}}, false));
    EXPECT_EQ(plinewid(), "0");
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "PLINE");

    const auto out = run("pl 0,0 100,0 100,100 C");
    EXPECT_EQ(out[2], "Specify next point [Arc/Halfwidth/Length/Undo/Width]: 100,0");
    EXPECT_EQ(out[3], "Specify next point [Arc/Halfwidth/Length/Undo/Width]: 100,100");
    EXPECT_EQ(out[4], "Specify next point [Arc/Close/Halfwidth/Length/Undo/Width]: C");
    EXPECT_EQ(polylines().back(), PolylineGeom::fromPoints({{0, 0}, {100, 0}, {100, 100}}, true));
    // The entity and the PLINEWID write are one step together.
    EXPECT_EQ(ed->history.undoStack.size(), 2u);
}

TEST_F(DrawPolylineTest, NothingReachesTheDocumentUntilTheRunFinishes) {
    type("PLINE 0,0 W 10 20 100,0 100,100");
    EXPECT_TRUE(ed->doc().entities.empty());
    // The preview shows the polyline so far plus a straight segment to the cursor, at the width.
    ASSERT_TRUE(ed->request && ed->request->preview);
    const auto shown = ed->request->preview({0, 100});
    ASSERT_EQ(shown.size(), 1u);
    const auto* p = shown[0].as<PolylineGeom>();
    EXPECT_EQ(points(*p), (std::vector<Vec2>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(p->width, 10);
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_FALSE(plinewid());
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawPolylineTest, WidthPromptsShowDefaultsAndTheEndingWidthIsDiscarded) {
    const auto out = run("PLINE 0,0 W 10 20 100,0 ");
    EXPECT_TRUE(contains(out, "Specify starting width <0>: 10"));
    EXPECT_TRUE(contains(out, "Specify ending width <10>: 20"));
    EXPECT_EQ(polylines().back().width, 10);
    EXPECT_EQ(plinewid(), "10");

    // The remembered width is the next run's default; Halfwidth doubles its answer.
    const auto again = run("PLINE 0,0 H 2.5 100,0 ");
    EXPECT_TRUE(contains(again, "Specify starting half-width <5>: 2.5"));
    EXPECT_EQ(polylines().back().width, 5);
    EXPECT_EQ(plinewid(), "5");
}

TEST_F(DrawPolylineTest, RememberedWidthIsReadLeniently) {
    struct Case {
        std::optional<std::string> stored;
        const char* widthPrompt;
    };
    const Case cases[] = {
        {std::nullopt, "Specify starting width <0>: 1"},
        {"wide", "Specify starting width <0>: 1"},
        {"-3", "Specify starting width <0>: 1"},
        {"3", "Specify starting width <3>: 1"},
    };
    for (const auto& c : cases) {
        ed->editDoc([&](ZorvaDocument& d) {
            if (c.stored) d.setVariable("PLINEWID", *c.stored);
            else d.variables.mut().erase("PLINEWID");
        });
        const auto out = run("PLINE 0,0 W 1 ; 5,5 ");
        EXPECT_TRUE(contains(out, c.widthPrompt)) << c.stored.value_or("<absent>");
    }
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("PLINEWID", "3"); });
    EXPECT_TRUE(contains(run("PLINE 0,0 H ; 5,5 "), "Specify starting half-width <1.5>: "));
}

TEST_F(DrawPolylineTest, NegativeWidthIsRefusedAndAPointMeasuresFromTheLastPoint) {
    const auto out = run("PLINE 0,0 10,0 W -1 13,4 ; ");
    EXPECT_TRUE(contains(out, "Value must be zero or positive."));
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const std::string& l) { return l.starts_with("Specify starting width"); }),
              2);
    EXPECT_EQ(polylines().back().width, 5);  // |(13,4) - (10,0)|
}

TEST_F(DrawPolylineTest, LengthRunsAlongTheEndTangent) {
    struct Case {
        const char* line;
        std::vector<Vec2> expected;
    };
    const Case cases[] = {
        {"PLINE 0,0 L 50 ", {{0, 0}, {50, 0}}},
        {"PLINE 0,0 0,10 L 50 ", {{0, 0}, {0, 10}, {0, 60}}},
        {"PLINE 0,0 10,0 L 10,30 ", {{0, 0}, {10, 0}, {40, 0}}},  // distance from the last point
        {"PLINE 0,0 10,0 L 0 L -5 ", {{0, 0}, {10, 0}}},
        {"PLINE 0,0 10,0 0,10 U L 5 ", {{0, 0}, {10, 0}, {15, 0}}},
    };
    for (const auto& c : cases) {
        run(c.line);
        EXPECT_EQ(points(polylines().back()), c.expected) << c.line;
    }
}

TEST_F(DrawPolylineTest, UndoAndFinishMessages) {
    auto out = run("PLINE 0,0 U ");
    EXPECT_TRUE(contains(out, "All segments already undone."));
    EXPECT_TRUE(contains(out, "A polyline needs at least two points."));
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_EQ(plinewid(), "0");  // written even when nothing is drawn

    out = run("PLINE 0,0 0,0 1e-10,0 ");
    EXPECT_TRUE(contains(out, "A polyline needs at least two points."));  // repeats add nothing, silently
    EXPECT_TRUE(ed->doc().entities.empty());

    out = run("PLINE ");
    EXPECT_EQ(out.back(), "*Cancel*");
}

TEST_F(DrawPolylineTest, ArcModeIsReportedAndStraightSegmentsGoOn) {
    const auto out = run("PLINE 0,0 A 10,0 ");
    EXPECT_TRUE(contains(out, "Arc mode is not available yet."));
    EXPECT_EQ(points(polylines().back()), (std::vector<Vec2>{{0, 0}, {10, 0}}));
}

TEST_F(DrawPolylineTest, UnreadableAnswersAreAskedAgain) {
    const auto out = run("PLINE 0,0 Q 10,0 ");
    EXPECT_TRUE(contains(out, "Invalid input \"Q\"."));
    EXPECT_EQ(points(polylines().back()), (std::vector<Vec2>{{0, 0}, {10, 0}}));
}

}  // namespace
}  // namespace zorva::testing
