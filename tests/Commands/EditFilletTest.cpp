// FILLET as a user types it, and the corner-by-corner polyline rounding it
// shares with CHAMFER.

#include "EditorTesting.h"

#include "engine/Commands/EditCommands.h"
#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

using Ends = std::pair<Vec2, Vec2>;

// A line's end points, lower (x, y) first, so direction does not matter.
Ends ends(const Geometry& g) {
    const auto* line = g.as<LineGeom>();
    if (!line) return {{-1e300, -1e300}, {-1e300, -1e300}};
    const auto before = [](Vec2 p, Vec2 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
    return before(line->b, line->a) ? Ends{line->b, line->a} : Ends{line->a, line->b};
}

void expectVertices(const PolylineGeom& got, const std::vector<PolyVertex>& want) {
    ASSERT_EQ(got.vertices.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got.vertices[i].p.x, want[i].p.x, 1e-9) << i;
        EXPECT_NEAR(got.vertices[i].p.y, want[i].p.y, 1e-9) << i;
        EXPECT_NEAR(got.vertices[i].bulge, want[i].bulge, 1e-9) << i;
    }
}

class EditFilletTest : public EditorFixture {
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
            e.layer = layer;
            e.color = ColorRef::aci(layer == "0" ? 7 : 1);
            e.props = {{"from", layer}};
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

    // An L corner at (20, 0): picks (5, 0) and (20, 15).
    void corner() {
        first = add(LineGeom{{0, 0}, {20, 0}}, "A");
        second = add(LineGeom{{20, 0}, {20, 20}});
    }
    std::int64_t first = 0;
    std::int64_t second = 0;
};

TEST_F(EditFilletTest, RadiusZeroMeetsTheLinesAtTheirCrossing) {
    const auto a = add(LineGeom{{0, 0}, {20, 0}});
    const auto b = add(LineGeom{{10, -10}, {10, 10}});
    const auto start = ed->doc();
    run("FILLET 2,0 10,8");
    EXPECT_EQ(ed->log[1], "Current settings: Mode = TRIM, Radius = 0");
    EXPECT_EQ(ends(geometry(a)), (Ends{{0, 0}, {10, 0}}));
    EXPECT_EQ(ends(geometry(b)), (Ends{{10, 0}, {10, 10}}));
    EXPECT_EQ(ed->doc().entities.size(), 2u);  // no arc
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));
}

TEST_F(EditFilletTest, RadiusRoundsTheCornerWithAnArcOnTheFirstObjectsLayer) {
    corner();
    run("FILLET R 5 5,0 20,15");
    EXPECT_EQ(ed->settings.filletRadius, 5);
    EXPECT_EQ(ed->doc().variable("FILLETRAD"), "5");
    EXPECT_EQ(ends(geometry(first)), (Ends{{0, 0}, {15, 0}}));
    EXPECT_EQ(ends(geometry(second)), (Ends{{20, 5}, {20, 20}}));
    ASSERT_EQ(ed->doc().entities.size(), 3u);
    const Entity& arc = ed->doc().entities[2];
    EXPECT_EQ(arc.layer, "A");
    EXPECT_EQ(arc.color, ColorRef::aci(1));
    EXPECT_EQ(arc.props, (std::map<std::string, std::string>{{"from", "A"}}));
    const auto* a = arc.geometry.as<ArcGeom>();
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->center.x, 15, 1e-9);
    EXPECT_NEAR(a->center.y, 5, 1e-9);
    EXPECT_NEAR(a->radius, 5, 1e-9);
    EXPECT_NEAR(normAngle(a->start), 1.5 * kPi, 1e-9);
    EXPECT_NEAR(normAngle(a->end), 0, 1e-9);

    // The radius is remembered by the editor for the next run.
    ed->log.clear();
    run("FILLET ;");
    EXPECT_EQ(ed->log[1], "Current settings: Mode = TRIM, Radius = 5");
}

TEST_F(EditFilletTest, TrimModeOffKeepsBothObjectsAndAddsTheArc) {
    corner();
    ed->settings.filletRadius = 5;
    run("FILLET T N 5,0 20,15");
    EXPECT_TRUE(logged("Enter Trim mode option [Trim/No trim] <Trim>: N"));
    EXPECT_EQ(ed->doc().variable("TRIMMODE"), "0");
    EXPECT_EQ(geometry(first), Geometry(LineGeom{{0, 0}, {20, 0}}));
    EXPECT_EQ(geometry(second), Geometry(LineGeom{{20, 0}, {20, 20}}));
    EXPECT_EQ(ed->doc().entities.size(), 3u);

    // Only the text "0" switches trimming off.
    for (const auto& [mode, shown] : std::vector<std::pair<std::string, std::string>>{
             {"0", "NOTRIM"}, {"00", "TRIM"}, {"false", "TRIM"}, {"1", "TRIM"}}) {
        ed->editDoc([&, mode = mode](ZorvaDocument& d) { d.setVariable("TRIMMODE", mode); });
        ed->log.clear();
        run("FILLET ;");
        EXPECT_EQ(ed->log[1], "Current settings: Mode = " + shown + ", Radius = 5") << mode;
    }
}

TEST_F(EditFilletTest, ObjectsThatCannotBeFilletedChangeNothing) {
    const auto a = add(LineGeom{{0, 0}, {20, 0}});
    add(LineGeom{{0, 5}, {20, 5}});
    const auto start = ed->doc();
    run("FILLET 10,0 10,5");
    EXPECT_TRUE(logged("Cannot fillet these objects (radius may be too large)."));
    EXPECT_TRUE(ed->isIdle());  // without Multiple one attempt ends the run
    run("FILLET 10,0 12,0");
    EXPECT_TRUE(logged("Cannot fillet an object with itself."));
    EXPECT_TRUE(ed->doc().sameContent(start));

    // Esc at the second object.
    type("FILLET 10,0");
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_TRUE(ed->doc().sameContent(start));
    EXPECT_EQ(geometry(a), Geometry(LineGeom{{0, 0}, {20, 0}}));
}

TEST_F(EditFilletTest, PolylineOptionAndTheSamePolylineTwice) {
    const auto rect = add(PolylineGeom::fromPoints({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true));
    const auto line = add(LineGeom{{100, 0}, {120, 0}});
    const auto start = ed->doc();
    run("FILLET P 10,0");
    EXPECT_TRUE(logged("0 line(s) were filleted."));
    EXPECT_TRUE(ed->doc().sameContent(start));
    run("FILLET P 110,0 ;");
    EXPECT_TRUE(logged("Not a polyline."));

    ed->settings.filletRadius = 2;
    run("FILLET P 10,0");
    EXPECT_TRUE(logged("4 line(s) were filleted."));
    const Geometry afterOption = geometry(rect);
    const auto* rounded = afterOption.as<PolylineGeom>();
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->vertices.size(), 8u);
    ed->undo();

    ed->log.clear();
    run("FILLET 10,0 20,5");
    const Geometry afterTwoPicks = geometry(rect);
    ASSERT_TRUE(afterTwoPicks.as<PolylineGeom>());
    EXPECT_EQ(afterTwoPicks.as<PolylineGeom>()->vertices.size(), 8u);
    EXPECT_FALSE(std::any_of(ed->log.begin(), ed->log.end(),
                             [](const std::string& l) { return l.find("filleted") != std::string::npos; }));
    (void)line;
}

TEST_F(EditFilletTest, MultipleCornersStepBackOneUndoAtATime) {
    corner();
    const auto third = add(LineGeom{{20, 20}, {0, 20}});
    const auto start = ed->doc();
    ed->settings.filletRadius = 2;
    run("FILLET M 5,0 20,15 20,18 10,20 U");
    EXPECT_EQ(ends(geometry(first)), (Ends{{0, 0}, {18, 0}}));  // the first corner stays
    EXPECT_EQ(ends(geometry(second)), (Ends{{20, 2}, {20, 20}}));
    EXPECT_EQ(ends(geometry(third)), (Ends{{0, 20}, {20, 20}}));
    EXPECT_EQ(ed->doc().entities.size(), 4u);
    ed->undo();  // the whole run
    EXPECT_TRUE(ed->doc().sameContent(start));

    // The radius changed after a fillet stays when Undo brings the drawing back.
    run("FILLET M R 3 5,0 20,15 R 4 U ;");
    EXPECT_EQ(ed->settings.filletRadius, 4);
    EXPECT_EQ(ed->doc().variable("FILLETRAD"), "3");
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));
}

TEST_F(EditFilletTest, RadiusPrompt) {
    ed->settings.filletRadius = 2.5;
    run("FILLET R ;");
    EXPECT_TRUE(logged("Specify fillet radius <2.5>: "));
    EXPECT_EQ(ed->doc().variable("FILLETRAD"), "2.5");  // written even when unchanged

    std::string negatives;
    for (int i = 0; i < 20; ++i) negatives += " -1";
    ed->log.clear();
    run("FILLET R" + negatives + " ;");
    EXPECT_EQ(count("Value must be zero or positive."), 20);
    EXPECT_EQ(ed->settings.filletRadius, 2.5);
}

TEST(FilletPolylineTest, CornersThatFitAreRoundedOrBevelled) {
    const double q = std::tan(kPi / 8);  // bulge of a quarter turn
    struct Case {
        const char* name;
        PolylineGeom polyline;
        double radius;
        std::optional<std::pair<double, double>> chamfer;
        std::vector<PolyVertex> vertices;
        int count;
    };
    const std::vector<Case> cases = {
        {"open ends stay sharp", PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false), 2, std::nullopt,
         {{{0, 0}, 0}, {{8, 0}, q}, {{10, 2}, 0}, {{10, 10}, 0}}, 1},
        {"closed: vertex 0 too", PolylineGeom::fromPoints({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true), 2, std::nullopt,
         {{{0, 2}, q}, {{2, 0}, 0}, {{18, 0}, q}, {{20, 2}, 0}, {{20, 8}, q}, {{18, 10}, 0}, {{2, 10}, q}, {{0, 8}, 0}},
         4},
        {"right turn, arc neighbour",
         PolylineGeom{{{{0, 0}, 0.5}, {{10, 0}, 0}, {{10, 10}, 0}, {{20, 10}, 0}}, false, 0}, 2, std::nullopt,
         {{{0, 0}, 0.5}, {{10, 0}, 0}, {{10, 8}, -q}, {{12, 10}, 0}, {{20, 10}, 0}}, 1},
        {"too short a neighbour", PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {13, 10}}, false), 2,
         std::nullopt, {{{0, 0}, 0}, {{8, 0}, q}, {{10, 2}, 0}, {{10, 10}, 0}, {{13, 10}, 0}}, 1},
        {"straight on and hairpin", PolylineGeom::fromPoints({{0, 0}, {5, 0}, {10, 0}, {2, 0}}, false), 1,
         std::nullopt, {{{0, 0}, 0}, {{5, 0}, 0}, {{10, 0}, 0}, {{2, 0}, 0}}, 0},
        {"zero radius", PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false), 0, std::nullopt,
         {{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}, 0},
        {"two vertices", PolylineGeom::fromPoints({{0, 0}, {10, 0}}, false), 2, std::nullopt,
         {{{0, 0}, 0}, {{10, 0}, 0}}, 0},
        {"bevel", PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false), 0, std::pair{1.0, 2.0},
         {{{0, 0}, 0}, {{9, 0}, 0}, {{10, 2}, 0}, {{10, 10}, 0}}, 1},
        {"bevel too long", PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false), 0, std::pair{6.0, 2.0},
         {{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [polyline, changed] = ModifyCommands::filletPolyline(c.polyline, c.radius, c.chamfer);
        EXPECT_EQ(changed, c.count);
        EXPECT_EQ(polyline.closed, c.polyline.closed);
        expectVertices(polyline, c.vertices);
    }
}

}  // namespace
}  // namespace zorva::testing
