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

TEST(DrawConstructionTest, OffsetsAndIntersectionsInTheirFixedOrder) {
    using DrawCommands::Curve;
    const auto circles = [](const std::vector<Curve>& curves) {
        std::vector<double> radii;
        for (const Curve& c : curves) radii.push_back(std::get<CircleGeom>(c.value).radius);
        return radii;
    };
    EXPECT_EQ(circles(DrawCommands::offsets(Curve::circle({0, 0}, 5), 5)), (std::vector<double>{10}));
    EXPECT_EQ(circles(DrawCommands::offsets(Curve::circle({0, 0}, 5), 2)), (std::vector<double>{7, 3}));
    EXPECT_EQ(circles(DrawCommands::offsets(Curve::circle({0, 0}, 5), 8)), (std::vector<double>{13, 3}));
    EXPECT_EQ(DrawCommands::offsets(Curve::line({0, 0}, {10, 0}), 2),
              (std::vector<Curve>{Curve::line({0, 2}, {10, 2}), Curve::line({0, -2}, {10, -2})}));
    EXPECT_EQ(DrawCommands::offsets(Curve::line({1, 1}, {1, 1}), 2),
              (std::vector<Curve>{Curve::line({1, 1}, {1, 1}), Curve::line({1, 1}, {1, 1})}));

    struct Case {
        Curve a, b;
        std::vector<Vec2> points;
    };
    const Case cases[] = {
        {Curve::circle({0, 0}, 5), Curve::circle({10, 0}, 5), {{5, 0}}},
        {Curve::circle({0, 0}, 5), Curve::circle({6, 0}, 5), {{3, 4}, {3, -4}}},
        {Curve::circle({0, 0}, 5), Curve::circle({0, 0}, 5), {}},
        {Curve::line({0, 0}, {1, 0}), Curve::line({0, 3}, {1, 3}), {}},
        {Curve::line({0, 0}, {1, 0}), Curve::line({0, 0}, {2, 0}), {}},      // coinciding lines
        {Curve::line({0, 0}, {1, 0}), Curve::line({5, 5}, {5, 6}), {{5, 0}}},  // beyond both ends
        {Curve::line({-10, 3}, {10, 3}), Curve::circle({0, 0}, 5), {{4, 3}, {-4, 3}}},
        {Curve::circle({0, 0}, 5), Curve::line({-10, 3}, {10, 3}), {{4, 3}, {-4, 3}}},
        {Curve::line({-10, 5}, {10, 5}), Curve::circle({0, 0}, 5), {{0, 5}}},
        {Curve::line({2, 2}, {2, 2}), Curve::circle({0, 0}, 5), {}},
    };
    for (const Case& c : cases) {
        const auto found = DrawCommands::intersect(c.a, c.b);
        ASSERT_EQ(found.size(), c.points.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].isClose(c.points[i], 1e-9)) << found[i].description();
    }
}

// Mirror-image circles score alike; the first found wins, in the order
// first object's offsets (outer or left first), second object's offsets,
// meeting points. Large radii work wherever the offsets still meet.
TEST(DrawConstructionTest, TtrCenterTiesAndLargeRadii) {
    const Geometry horizontal(LineGeom{{0, 0}, {10, 0}}), vertical(LineGeom{{0, 0}, {0, 10}});
    const Geometry ring(CircleGeom{{0, 0}, 5}), farRing(CircleGeom{{20, 0}, 5});
    const Geometry arc(ArcGeom{{0, 0}, 5, 0, kPi / 2}), farArc(ArcGeom{{20, 0}, 5, kPi / 2, kPi});
    struct Case {
        const char* what;
        const Geometry* a;
        const Geometry* b;
        Vec2 pick1, pick2;
        double radius;
        Vec2 center;
    };
    const Case cases[] = {
        // Picks at the corner: all four corner circles score 2r.
        {"lines, tie", &horizontal, &vertical, {0, 0}, {0, 0}, 5, {-5, 5}},
        {"lines, tie, reversed", &vertical, &horizontal, {0, 0}, {0, 0}, 5, {-5, 5}},
        {"lines, r = 10000", &horizontal, &vertical, {10, 0}, {0, 10}, 10000, {10000, 10000}},
        {"lines, r = 10000, tie", &horizontal, &vertical, {0, 0}, {0, 0}, 10000, {-10000, 10000}},
        // Picks on the axis between two circles: above and below score alike.
        {"circles, tie", &ring, &farRing, {5, 0}, {15, 0}, 6, {10, std::sqrt(121.0 - 100.0)}},
        {"arcs, tie", &arc, &farArc, {5, 0}, {15, 0}, 6, {10, std::sqrt(121.0 - 100.0)}},
        // Picks on top of the two: the circle resting on both from above.
        {"circles, r = 10000", &ring, &farRing, {0, 5}, {20, 5}, 10000, {10, std::sqrt(10005.0 * 10005 - 100)}},
        {"arcs, r = 10000", &arc, &farArc, {0, 5}, {20, 5}, 10000, {10, std::sqrt(10005.0 * 10005 - 100)}},
        // Left and right of the pick on the line score alike.
        {"line and circle, tie", &horizontal, &ring, {0, 0}, {0, 5}, 2, {std::sqrt(5.0), 2}},
        {"line and arc, r = 10000, tie", &horizontal, &arc, {0, 0}, {0, 5}, 10000,
         {std::sqrt(10005.0 * 10005 - 1e8), 10000}},
    };
    for (const Case& c : cases) {
        const auto center = DrawCommands::ttrCenter(*c.a, *c.b, c.pick1, c.pick2, c.radius);
        ASSERT_TRUE(center) << c.what;
        EXPECT_TRUE(center->isClose(c.center, 1e-6 * std::max(1.0, c.radius))) << c.what << ": "
                                                                                  << center->description();
    }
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
