// CIRCLE in each mode, its remembered radius, and the tangent constructions
// behind its tangent-tangent-radius mode and the direction prompt.

#include "EditorTesting.h"

#include "engine/Commands/DrawCommands.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class DrawCircleTest : public EditorFixture {
protected:
    std::vector<CircleGeom> circles() const {
        std::vector<CircleGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* c = e.geometry.as<CircleGeom>()) out.push_back(*c);
        return out;
    }
    std::optional<std::string> circlerad() const { return ed->doc().variable("CIRCLERAD"); }
    void remember(const char* text) {
        ed->editDoc([text](ZorvaDocument& d) { d.setVariable("CIRCLERAD", text); });
    }
    static bool contains(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static void expectCircle(const CircleGeom& c, Vec2 center, double radius) {
        EXPECT_TRUE(c.center.isClose(center, 1e-9)) << c.center.x << "," << c.center.y;
        EXPECT_NEAR(c.radius, radius, 1e-9);
    }
};

TEST_F(DrawCircleTest, CentreAndRadiusOrDiameter) {
    const auto out = run("CIRCLE 10,10 25");
    EXPECT_EQ(out[1], "Specify center point for circle [3P/2P/Ttr/TTT]: 10,10");
    EXPECT_EQ(out[2], "Specify radius of circle [Diameter]: 25");
    expectCircle(circles().back(), {10, 10}, 25);
    EXPECT_EQ(circlerad(), "25");
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "CIRCLE");

    // A point gives the radius; the alias and a remembered default too.
    run("c 0,0 3,4");
    expectCircle(circles().back(), {0, 0}, 5);
    const auto again = run("CIRCLE 1,1 D 10");
    EXPECT_TRUE(contains(again, "Specify radius of circle [Diameter] <5>: D"));
    EXPECT_TRUE(contains(again, "Specify diameter of circle <10>: 10"));
    expectCircle(circles().back(), {1, 1}, 5);
}

TEST_F(DrawCircleTest, RememberedRadiusIsTheDefault) {
    remember("25");
    run("CIRCLE 0,0 ;");
    expectCircle(circles().back(), {0, 0}, 25);
    EXPECT_EQ(circlerad(), "25");
    run("CIRCLE 0,0 D ;");
    expectCircle(circles().back(), {0, 0}, 25);

    run("CIRCLE 0,0 12.345678");
    EXPECT_EQ(circles().back().radius, 12.345678);  // drawn with the full value
    EXPECT_EQ(circlerad(), "12.3457");               // remembered to four decimals
}

TEST_F(DrawCircleTest, NoRememberedRadius) {
    for (const char* stored : {"none", "word", "-3"}) {
        if (std::string(stored) != "none") remember(stored);
        const std::size_t before = circles().size();
        const auto out = run("CIRCLE 0,0 ;");
        EXPECT_EQ(out.back(), "Specify radius of circle [Diameter]: ") << stored;  // no default, quiet end
        EXPECT_EQ(circles().size(), before);
        EXPECT_EQ(run("CIRCLE 0,0 D ;").back(), "Radius must be positive.") << stored;
    }
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawCircleTest, RadiusChecks) {
    EXPECT_EQ(run("CIRCLE 0,0 0").back(), "Radius must be positive.");
    EXPECT_EQ(run("CIRCLE 0,0 1e-10").back(), "Radius must be positive.");
    EXPECT_TRUE(circles().empty());
    EXPECT_FALSE(circlerad());
    run("CIRCLE 0,0 1e-8");
    EXPECT_EQ(circles().size(), 1u);
    EXPECT_EQ(circlerad(), "0");  // so the next run offers no default
    EXPECT_EQ(run("CIRCLE 0,0 ;").back(), "Specify radius of circle [Diameter]: ");
}

TEST_F(DrawCircleTest, ThreePointsAndTwoPoints) {
    run("CIRCLE 3P 0,0 10,0 0,10");
    expectCircle(circles().back(), {5, 5}, std::sqrt(50.0));
    EXPECT_EQ(run("CIRCLE 3P 0,0 10,0 20,0").back(), "The three points are collinear.");
    EXPECT_EQ(run("CIRCLE 3P ;").back(), "*Cancel*");  // Enter at a required point

    run("CIRCLE 2P 0,0 10,0");
    expectCircle(circles().back(), {5, 0}, 5);
    EXPECT_EQ(run("CIRCLE 2P 4,4 4,4").back(), "Radius must be positive.");
    EXPECT_EQ(circles().size(), 2u);
}

TEST_F(DrawCircleTest, PreviewsFollowTheCursor) {
    type("CIRCLE 2P 0,0");
    ASSERT_TRUE(ed->request && ed->request->preview);
    auto shown = ed->request->preview({10, 0});
    ASSERT_EQ(shown.size(), 1u);
    expectCircle(*shown[0].as<CircleGeom>(), {5, 0}, 5);
    ed->cancel();
    Executor::main().runUntilIdle();

    type("CIRCLE 3P 0,0 10,0");
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_TRUE(ed->request->preview({20, 0}).empty());  // collinear: nothing to show
    EXPECT_EQ(ed->request->preview({0, 10}).size(), 1u);
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(circles().empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawCircleTest, FirstPromptEndsQuietlyOnOtherAnswers) {
    for (const char* line : {"CIRCLE ;", "CIRCLE 5"}) {
        const auto out = run(line);
        EXPECT_EQ(out.size(), 2u) << line;  // the command and its one prompt, no message
    }
    const auto out = run("CIRCLE what 0,0 2");
    EXPECT_TRUE(contains(out, "Invalid input \"what\"."));
    EXPECT_EQ(circles().size(), 1u);
}

TEST_F(DrawCircleTest, TangentTangentRadius) {
    ed->editDoc([](ZorvaDocument& d) {
        d.add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::nullopt, ColorRef::byLayer());
        d.add(Geometry(LineGeom{{0, 0}, {0, 10}}), std::nullopt, ColorRef::byLayer());
        d.add(Geometry(Vec2{50, 50}), std::nullopt, ColorRef::byLayer());
    });
    run("CIRCLE T 10,0.1 0.1,10 5");
    ASSERT_EQ(circles().size(), 1u);
    expectCircle(circles().back(), {5, 5}, 5);
    EXPECT_EQ(circlerad(), "5");

    // A radius shown by two points; a radius of 0 ends silently.
    run("CIRCLE Ttr 10,0.1 0.1,10 0,0 0,3");
    expectCircle(circles().back(), {3, 3}, 3);
    const auto zero = run("CIRCLE Ttr 10,0.1 0.1,10 0");
    EXPECT_EQ(zero.back(), "Specify radius of circle <3>: 0");
    EXPECT_EQ(circles().size(), 2u);

    // A point object cannot carry a tangent.
    EXPECT_EQ(run("CIRCLE Ttr 10,0.1 50,50 5").back(), "Circle does not exist (select lines, circles or arcs).");
    EXPECT_EQ(circles().size(), 2u);
}

TEST(DrawConstructionTest, TtrCenterPicksTheCandidateNearestThePicks) {
    const Geometry horizontal(LineGeom{{0, 0}, {10, 0}}), vertical(LineGeom{{0, 0}, {0, 10}});
    EXPECT_TRUE(DrawCommands::ttrCenter(horizontal, vertical, {10, 0.1}, {0.1, 10}, 5)->isClose({5, 5}, 1e-6));
    EXPECT_TRUE(DrawCommands::ttrCenter(horizontal, vertical, {-10, 0.1}, {0.1, -10}, 5)->isClose({-5, -5}, 1e-6));

    // An arc counts as its whole circle, wherever its ends lie.
    const Geometry left(ArcGeom{{0, 0}, 5, kPi, 3 * kPi / 2}), right(ArcGeom{{16, 0}, 5, 0, kPi / 4});
    EXPECT_TRUE(DrawCommands::ttrCenter(left, right, {4, 3.5}, {12, 3.5}, 5)->isClose({8, 6}, 1e-6));
    EXPECT_TRUE(DrawCommands::ttrCenter(left, right, {4, -3.5}, {12, -3.5}, 5)->isClose({8, -6}, 1e-6));

    const Geometry farLine(LineGeom{{0, 30}, {10, 30}});
    EXPECT_FALSE(DrawCommands::ttrCenter(horizontal, farLine, {5, 0}, {5, 30}, 5));  // parallel, too far apart
    EXPECT_FALSE(DrawCommands::ttrCenter(horizontal, Geometry(Vec2{1, 1}), {5, 0}, {1, 1}, 5));
    EXPECT_FALSE(DrawCommands::ttrCenter(horizontal, Geometry(PolylineGeom::fromPoints({{0, 5}, {9, 5}}, false)),
                                         {5, 0}, {5, 5}, 2));
    EXPECT_FALSE(DrawCommands::ttrCenter(horizontal, vertical, {10, 0}, {0, 10}, 0));
}

Task<void> askDirection(Editor& ed) {
    const auto d = co_await DrawCommands::tangentInput(ed, "Specify start tangent direction");
    ed.print(d ? d->description() : "none");
}

TEST_F(DrawCircleTest, TangentInputGivesAUnitDirection) {
    registry.registerCommand(CommandDef("TDIR", {}, "Test", "Direction.", false, askDirection));
    auto out = run("TDIR 90");
    EXPECT_EQ(out[1], "Specify start tangent direction: 90");
    EXPECT_EQ(out.back(), "0,1");
    ed->setLastPoint(Vec2{5, 5});
    EXPECT_EQ(run("TDIR 5,5").back(), "1,0");   // the reference point itself
    EXPECT_EQ(run("TDIR 5,9").back(), "0,1");   // seen from the last point
    EXPECT_EQ(run("TDIR ;").back(), "none");
}

}  // namespace
}  // namespace zorva::testing
