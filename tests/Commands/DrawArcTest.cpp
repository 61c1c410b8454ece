// ARC in every mode, with the stored angles worked out by hand.

#include "EditorTesting.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class DrawArcTest : public EditorFixture {
protected:
    std::vector<ArcGeom> arcs() const {
        std::vector<ArcGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* a = e.geometry.as<ArcGeom>()) out.push_back(*a);
        return out;
    }
    void addLine(Vec2 a, Vec2 b) {
        ed->editDoc([a, b](ZorvaDocument& d) { d.add(Geometry(LineGeom{a, b}), std::nullopt, ColorRef::byLayer()); });
    }
};

struct ArcCase {
    const char* line;
    Vec2 center;
    double radius;
    double start;
    double end;
};

TEST_F(DrawArcTest, EveryModeStoresTheExpectedArc) {
    const double r45 = std::sqrt(50.0);
    const ArcCase cases[] = {
        // three points: the arc must pass through (5,5), so its ends are exchanged
        {"ARC 0,0 5,5 10,0", {5, 0}, 5, 0, kPi},
        // start, end and radius: minor arc, major arc for a negative radius, a half circle
        {"ARC 0,0 E 10,0 R 10", {5, 8.660254037844386}, 10, 4.1887902047863905, 5.235987755982989},
        {"ARC 0,0 E 10,0 R -10", {5, -8.660254037844386}, 10, 2.0943951023931957, 1.0471975511965979},
        {"ARC 0,0 E 10,0 R 5", {5, 0}, 5, kPi, 0},
        // start, end and included angle, either way round
        {"ARC 0,0 E 10,0 A 90", {5, 5}, r45, 3.9269908169872414, 5.497787143782138},
        {"ARC 0,0 E 10,0 A -90", {5, -5}, r45, 0.7853981633974483, 2.356194490192345},
        // start, end and tangent direction: leaves (0,0) upwards, turning clockwise
        {"ARC 0,0 E 10,0 D 90", {5, 0}, 5, 0, kPi},
        // start, end and a centre: only the end's direction counts
        {"ARC 10,0 E 0,20 0,0", {0, 0}, 10, 0, std::atan2(20.0, 0.0)},
        // centre first: an end point, a negative angle, a chord
        {"ARC C 0,0 10,0 0,10", {0, 0}, 10, 0, kPi / 2},
        {"ARC C 0,0 10,0 20,0", {0, 0}, 10, 0, 0},  // read as a full turn
        {"ARC C 0,0 10,0 A -90", {0, 0}, 10, -kPi / 2, 0},
        {"ARC C 0,0 10,0 A 420", {0, 0}, 10, 0, 7.330382858376184},  // not reduced
        {"ARC C 0,0 10,0 L 20", {0, 0}, 10, 0, kPi},
        // start, centre, end
        {"ARC 10,0 C 0,0 0,10", {0, 0}, 10, 0, kPi / 2},
    };
    for (const auto& c : cases) {
        const auto out = run(c.line);
        const auto all = arcs();
        ASSERT_FALSE(all.empty()) << c.line << ": " << out.back();
        const ArcGeom& a = all.back();
        EXPECT_TRUE(a.center.isClose(c.center, 1e-6)) << c.line << " centre " << a.center.description();
        EXPECT_NEAR(a.radius, c.radius, 1e-6) << c.line;
        EXPECT_NEAR(a.start, c.start, 1e-6) << c.line;
        EXPECT_NEAR(a.end, c.end, 1e-6) << c.line;
        ed->editDoc([](ZorvaDocument& d) { d.entities.clear(); });
    }
}

TEST_F(DrawArcTest, FailuresAndQuietEnds) {
    struct Case {
        const char* line;
        const char* last;  // the last log line
    };
    const Case cases[] = {
        {"ARC 0,0 10,0 20,0", "Invalid arc (points may be collinear)."},
        {"ARC 0,0 E 0,0", "Start and end points coincide."},
        {"ARC 0,0 E 10,0 R 4", "Radius is too small for these end points."},
        {"ARC 0,0 E 10,0 D 0", "Invalid arc (points may be collinear)."},
        {"ARC 0,0 E 10,0 A 360", "Specify included angle: 360"},  // quiet
        {"ARC 0,0 E 10,0 R 0", "Specify radius of arc: 0"},         // quiet
        {"ARC C 0,0 10,0 L 25", "Invalid arc (points may be collinear)."},
        {"ARC C 0,0 10,0 ;", "Invalid arc (points may be collinear)."},
        {"ARC C 0,0 0,0", "Invalid arc (points may be collinear)."},
        {"ARC C ;", "*Cancel*"},
        {"ARC 0,0 5,5 ;", "*Cancel*"},
        {"ARC ;", "No line or arc to continue."},
        {"ARC 7", "No line or arc to continue."},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.line).back(), c.last) << c.line;
    EXPECT_TRUE(arcs().empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawArcTest, ContinuesTangentiallyFromTheLastCurve) {
    addLine({0, 0}, {10, 0});
    const auto out = run("ARC ; 10,10");
    EXPECT_EQ(out[1], "Specify start point of arc (Enter to continue from last line/arc) [Center]: ");
    EXPECT_EQ(out[2], "Specify end point of arc: 10,10");
    ASSERT_EQ(arcs().size(), 1u);
    const ArcGeom a = arcs().back();
    EXPECT_TRUE(a.center.isClose({10, 5}, 1e-9));
    EXPECT_NEAR(a.radius, 5, 1e-9);
    EXPECT_NEAR(a.start, 3 * kPi / 2, 1e-9);
    EXPECT_NEAR(a.end, kPi / 2, 1e-9);
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "ARC");

    // Now the arc is the last curve: it ends at (10,10) heading along -X,
    // so an end straight ahead has no arc.
    EXPECT_EQ(run("ARC ; 0,10").back(), "Invalid arc (points may be collinear).");
    addLine({0, 0}, {10, 0});
    EXPECT_EQ(run("A ; 20,0").back(), "Invalid arc (points may be collinear).");
    EXPECT_EQ(arcs().size(), 1u);
}

TEST_F(DrawArcTest, PreviewsAndCancel) {
    type("ARC C 0,0 5,0");
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_EQ(ed->request->promptText(), "Specify end point of arc [Angle/chordLength]:");
    const auto sweep = ed->request->preview({0, 7});
    ASSERT_EQ(sweep.size(), 1u);
    const ArcGeom* shown = sweep[0].as<ArcGeom>();
    EXPECT_EQ(shown->radius, 5);
    EXPECT_NEAR(shown->end, kPi / 2, 1e-12);
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");

    type("ARC 0,0 5,5");
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_TRUE(ed->request->preview({10, 10}).empty());  // collinear
    EXPECT_EQ(ed->request->preview({10, 0}).size(), 1u);
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawArcTest, UnreadableInputIsAskedAgain) {
    const auto out = run("ARC 0,0 E 10,0 R ten 10");
    EXPECT_NE(std::find(out.begin(), out.end(), "Invalid input \"ten\"."), out.end());
    EXPECT_EQ(arcs().size(), 1u);
}

}  // namespace
}  // namespace zorva::testing
