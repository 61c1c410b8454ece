// POINT, DONUT and ELLIPSE as typed: what each places, the remembered
// diameters and the refusals.

#include "EditorTesting.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class DrawCurveCommandsTest : public EditorFixture {
protected:
    void fresh() { ed = std::make_unique<Editor>(ZorvaDocument(), registry); }
    std::string var(const char* name) const { return ed->doc().variable(name).value_or("<none>"); }
    template <class G>
    const G& last() const {
        const auto* g = ed->doc().entities.back().geometry.template as<G>();
        EXPECT_TRUE(g);
        return *g;
    }
};

TEST_F(DrawCurveCommandsTest, PointsArePlacedUntilEnter) {
    run("POINT 0,0 10,10 10,10 ");
    ASSERT_EQ(ed->doc().entities.size(), 3u);
    EXPECT_EQ(last<Vec2>(), (Vec2{10, 10}));
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
    run("PO 5 ");
    EXPECT_EQ(ed->doc().entities.size(), 3u);
    type("PO 1,1");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->doc().entities.size(), 4u);  // placed before the cancel
}

TEST_F(DrawCurveCommandsTest, DonutsRingsAndDots) {
    const auto out = run("DONUT   0,0 ");
    EXPECT_NE(std::find(out.begin(), out.end(), "Specify inside diameter of donut <0>: "), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "Specify outside diameter of donut <100>: "), out.end());
    const PolylineGeom dot = last<PolylineGeom>();
    EXPECT_EQ(dot.vertices, (std::vector<PolyVertex>{{{-25, 0}, 1}, {{25, 0}, 1}}));
    EXPECT_TRUE(dot.closed);
    EXPECT_EQ(dot.width, 50);
    EXPECT_EQ(var("DONUTID"), "0");
    EXPECT_EQ(var("DONUTOD"), "100");

    run("DO 10 20 5,5 1,1 2,2 ");
    EXPECT_EQ(ed->doc().entities.size(), 4u);
    EXPECT_EQ(ed->doc().entities[1].geometry.as<PolylineGeom>()->vertices,
              (std::vector<PolyVertex>{{{-2.5, 5}, 1}, {{12.5, 5}, 1}}));
    EXPECT_EQ(ed->doc().entities[1].geometry.as<PolylineGeom>()->width, 5);

    struct Case {
        std::string line;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"DONUT 10 10", "Outside diameter must be larger than inside diameter."},
                                           {"DONUT 20 10", "Outside diameter must be larger than inside diameter."},
                                           {"DONUT -1 1 2 ", "Value must be zero or positive."},
                                           {"DONUT 0 0 2 ", "Value must be positive."}}) {
        SCOPED_TRACE(c.line);
        const auto lines = run(c.line);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end());
    }
    EXPECT_EQ(var("DONUTID"), "0");  // the last two runs stored their accepted diameters
    EXPECT_EQ(var("DONUTOD"), "2");
    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("DONUTOD", "wide"); });
    const auto fallback = run("DONUT 0 ");
    EXPECT_NE(std::find(fallback.begin(), fallback.end(), "Specify outside diameter of donut <100>:"), fallback.end());
}

TEST_F(DrawCurveCommandsTest, EllipsesAndArcs) {
    struct Case {
        std::string line;
        EllipseGeom expected;
    };
    const double t45 = std::atan2(1 / 0.5, 1);
    const std::vector<Case> cases = {
        {"ELLIPSE 0,0 100,0 25", {{50, 0}, {50, 0}, 0.5, 0, kTwoPi}},
        {"ELLIPSE 0,0 100,0 80", {{50, 0}, {0, 80}, 0.625, 0, kTwoPi}},
        {"ELLIPSE 0,0 100,0 50,10", {{50, 0}, {50, 0}, 0.2, 0, kTwoPi}},
        {"ELLIPSE 0,0 100,0 R 60", {{50, 0}, {50, 0}, 0.5, 0, kTwoPi}},
        {"ELLIPSE 0,0 100,0 R ", {{50, 0}, {50, 0}, 1, 0, kTwoPi}},
        {"ELLIPSE C 0,0 0,10 5", {{0, 0}, {0, 10}, 0.5, 0, kTwoPi}},
        {"ELLIPSE A 0,0 100,0 25 0 90", {{50, 0}, {50, 0}, 0.5, 0, kPi / 2}},
        {"ELLIPSE A 0,0 100,0 25 0 45", {{50, 0}, {50, 0}, 0.5, 0, t45}},
        {"ELLIPSE A 0,0 100,0 25  ", {{50, 0}, {50, 0}, 0.5, 0, kPi}},
        {"ELLIPSE A C 0,0 100,0 25 0 90", {{0, 0}, {100, 0}, 0.25, 0, kPi / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        run(c.line);
        ASSERT_EQ(ed->doc().entities.size(), 1u);
        const EllipseGeom& e = last<EllipseGeom>();
        expectNear(e.center, c.expected.center);
        expectNear(e.majorAxis, c.expected.majorAxis);
        EXPECT_NEAR(e.ratio, c.expected.ratio, 1e-9);
        EXPECT_NEAR(e.start, c.expected.start, 1e-9);
        EXPECT_NEAR(e.end, c.expected.end, 1e-9);
    }
    fresh();
    run("ELLIPSE 0,0 100,0 R 89.5");
    EXPECT_NEAR(last<EllipseGeom>().ratio, std::cos(89.5 * kPi / 180), 1e-12);
}

TEST_F(DrawCurveCommandsTest, EllipseRefusals) {
    struct Case {
        std::string line;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"ELLIPSE 0,0 100,0 R 89.95", "Rotation must be less than 89.4°."},
        {"ELLIPSE 0,0 100,0 R 90", "Rotation must be less than 89.4°."},
        {"ELLIPSE 0,0 100,0 0", "Minor axis must be positive."},
        {"ELLIPSE 0,0 100,0 -5", "Minor axis must be positive."},
        {"ELLIPSE 5,5 5,5", "Axis has zero length."},
        {"ELLIPSE A 0,0 100,0 25 30 390", "Start and end angles coincide."},
        {"ELLIPSE C ", "*Cancel*"},
        {"ELLIPSE ", "Specify axis endpoint of ellipse [Arc/Center]:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        EXPECT_EQ(run(c.line).back(), c.last);
        EXPECT_TRUE(ed->doc().entities.empty());
    }
}

TEST_F(DrawCurveCommandsTest, SplineControlVertexForms) {
    const auto first = run("SPLINE ");
    // The message carries its keyword list, and the editor adds it again.
    EXPECT_EQ(first.back(), "Specify first point or [Method/Tangency] [Method/Tangency]:");
    EXPECT_TRUE(ed->doc().entities.empty());

    struct Case {
        std::string line;
        int degree;
        std::size_t controls;
        std::size_t knots;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"SPLINE M CV D 3 0,0 10,0 10,10 0,10 ", 3, 4, 0, false},
        {"SPLINE M CV D 5 0,0 10,0 10,10 ", 2, 3, 0, false},
        {"SPLINE M CV D 3 0,0 10,0 10,10 0,10 C", 3, 7, 11, true},
        {"SPLINE M CV D 1 0,0 10,0 10,10 C", 1, 4, 6, true},
        {"SPLINE M CV 0,0 10,0 10,0 20,5 ", 2, 3, 0, false},
        {"SPLINE M CV 0,0 U 10,0 ", 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        run(c.line);
        ASSERT_EQ(ed->doc().entities.size(), 1u);
        const SplineGeom& s = last<SplineGeom>();
        EXPECT_EQ(s.degree, c.degree);
        EXPECT_EQ(s.controlPoints.size(), c.controls);
        EXPECT_EQ(s.knots.size(), c.knots);
        EXPECT_EQ(s.closed, c.closed);
        if (c.closed) EXPECT_EQ(s.knots.back(), double(c.knots - 1));
    }
    EXPECT_EQ(var("SPLMETHOD"), "1");
    const auto again = run("SPLINE D 0 D 6 ");
    EXPECT_EQ(std::count(again.begin(), again.end(), "Requires an integer between 1 and 5."), 2);
    EXPECT_EQ(again[1], "Specify first control vertex or [Method/Degree] [Method/Degree]: D");
    EXPECT_EQ(var("SPLDEGREE"), "<none>");  // refused degrees store nothing
    EXPECT_EQ(run("SPLINE 0,0 ").back(), "A spline needs at least two control vertices.");
}

TEST_F(DrawCurveCommandsTest, SplineFitForms) {
    run("SPLINE 0,0 10,5 20,0 ");
    const SplineGeom plain = last<SplineGeom>();
    EXPECT_EQ(plain.degree, 3);
    EXPECT_TRUE(plain.controlPoints.empty());
    EXPECT_EQ(plain.fitPoints, (std::vector<Vec2>{{0, 0}, {10, 5}, {20, 0}}));
    EXPECT_FALSE(plain.closed);

    run("SPLINE 0,0 10,5 20,0 C");
    EXPECT_TRUE(last<SplineGeom>().closed);
    EXPECT_TRUE(last<SplineGeom>().controlPoints.empty());

    run("SPLINE T 90 0,0 10,5 20,0 ");
    EXPECT_EQ(last<SplineGeom>().controlPoints.size(), 5u);
    EXPECT_EQ(last<SplineGeom>().fitPoints.size(), 3u);

    const std::size_t before = ed->doc().entities.size();
    run("SPLINE 0,0 T 0 10,0");  // the end tangent finishes the spline at the next point
    EXPECT_EQ(ed->doc().entities.size(), before + 1);
    EXPECT_FALSE(last<SplineGeom>().controlPoints.empty());
    EXPECT_EQ(run("SPLINE 0,0 ").back(), "A spline needs at least two points.");
}

}  // namespace
}  // namespace zorva::testing
