// PLINE with straight segments: the working list, its keywords, the width
// and its memory in PLINEWID, and what reaches the document when.

#include "EditorTesting.h"

#include <algorithm>
#include <cmath>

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

TEST_F(DrawPolylineTest, ArcModeOptionsGiveTheirBulges) {
    const double q = std::tan(kPi / 8);
    struct Case {
        std::string line;
        std::vector<Vec2> points;
        std::vector<double> bulges;
    };
    const std::vector<Case> cases = {
        {"PLINE 0,0 A 100,100 ", {{0, 0}, {100, 100}}, {q, 0}},
        {"PLINE 0,0 100,0 A 200,100 ", {{0, 0}, {100, 0}, {200, 100}}, {0, q, 0}},
        {"PLINE 0,0 100,0 A 200,100 L L 50 ", {{0, 0}, {100, 0}, {200, 100}, {200, 150}}, {0, q, 0, 0}},
        {"PLINE 0,0 A A 90 100,0 ", {{0, 0}, {100, 0}}, {q, 0}},
        {"PLINE 0,0 A A -90 100,0 ", {{0, 0}, {100, 0}}, {-q, 0}},
        {"PLINE 0,0 A A 360 100,0 ", {{0, 0}, {100, 0}}, {0, 0}},  // out of range: 100,0 is a plain arc point
        {"PLINE 100,0 A CE 0,0 0,50 ", {{100, 0}, {0, 100}}, {q, 0}},
        {"PLINE 0,0 A R 50 100,0 ", {{0, 0}, {100, 0}}, {1, 0}},
        {"PLINE 0,0 A S 50,50 100,0 ", {{0, 0}, {100, 0}}, {-1, 0}},
        {"PLINE 0,0 A S 50,0 100,0 ", {{0, 0}, {100, 0}}, {0, 0}},
        {"PLINE 0,0 A D 90 100,0 ", {{0, 0}, {100, 0}}, {-1, 0}},
        {"PLINE 0,0 A 100,100 CL", {{0, 0}, {100, 100}}, {q, std::tan(3 * kPi / 8)}},
        {"PLINE 0,0 A U W 5 100,100 ", {{0, 0}, {100, 100}}, {q, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t before = polylines().size();
        run(c.line);
        ASSERT_EQ(polylines().size(), before + 1);
        const PolylineGeom p = polylines().back();
        ASSERT_EQ(p.vertices.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            expectNear(p.vertices[i].p, c.points[i]);
            EXPECT_NEAR(p.vertices[i].bulge, c.bulges[i], 1e-9) << i;
        }
        EXPECT_EQ(p.closed, c.line.ends_with("CL"));
    }
    EXPECT_EQ(polylines().back().width, 5);  // arc mode asks no ending width
}

TEST_F(DrawPolylineTest, ArcModePromptsAndSilentRefusals) {
    auto out = run("PLINE 0,0 A 100,100 A 0 R 0 R 40 200,0 CE 100,100 ");
    EXPECT_TRUE(contains(out, "Specify endpoint of arc [Angle/CEnter/Direction/Halfwidth/Line/Radius/Second/Undo/Width]: 100,100"));
    EXPECT_TRUE(contains(out, "Specify endpoint of arc [Angle/CLose/CEnter/Direction/Halfwidth/Line/Radius/Second/Undo/Width]: A"));
    EXPECT_TRUE(contains(out, "Radius too small for this chord."));
    EXPECT_EQ(polylines().back().vertices.size(), 2u);  // the zero angle, radius and centre distance added nothing

    // A requirePoint prompt answered with Enter cancels the whole run.
    const std::size_t before = polylines().size();
    out = run("PLINE 0,0 A 100,100 S ");
    EXPECT_EQ(out.back(), "*Cancel*");
    EXPECT_EQ(polylines().size(), before);

    // Undo at the start point is silent in arc mode.
    out = run("PLINE 0,0 A U ");
    EXPECT_FALSE(contains(out, "All segments already undone."));
}

TEST_F(DrawPolylineTest, UnreadableAnswersAreAskedAgain) {
    const auto out = run("PLINE 0,0 Q 10,0 ");
    EXPECT_TRUE(contains(out, "Invalid input \"Q\"."));
    EXPECT_EQ(points(polylines().back()), (std::vector<Vec2>{{0, 0}, {10, 0}}));
}

}  // namespace
}  // namespace zorva::testing
