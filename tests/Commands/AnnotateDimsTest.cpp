// DIMLINEAR and DIMALIGNED as a user types them, the origins a picked object
// offers, and the horizontal-or-vertical choice of a linear dimension.

#include "EditorTesting.h"

#include "engine/Commands/AnnotateCommands.h"
#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class AnnotateDimsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }
    std::vector<DimensionGeom> dims() const {
        std::vector<DimensionGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* d = e.geometry.as<DimensionGeom>()) out.push_back(*d);
        return out;
    }
    void add(Geometry g) {
        ed->editDoc([&](ZorvaDocument& d) { d.add(std::move(g), std::nullopt, ColorRef::byLayer()); });
    }
    bool logged(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    static void expectPoints(const DimensionGeom& d, std::vector<Vec2> want) {
        ASSERT_EQ(d.points.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(d.points[i].x, want[i].x, 1e-9) << i;
            EXPECT_NEAR(d.points[i].y, want[i].y, 1e-9) << i;
        }
    }
};

TEST(AnnotateAutoRotation, SideOfTheLocationThenLongerSpan) {
    struct Case {
        Vec2 p1, p2, q;
        double rotation;
    };
    const Case cases[] = {
        {{0, 0}, {100, 50}, {50, 80}, 0},         // between in x only
        {{0, 0}, {100, 50}, {150, 25}, kPi / 2},  // between in y only
        {{0, 0}, {100, 50}, {150, 80}, 0},        // neither: the wider span
        {{0, 0}, {100, 50}, {50, 25}, 0},         // both: the wider span
        {{0, 0}, {0, 100}, {-20, 50}, kPi / 2},
        {{0, 0}, {50, 50}, {200, 200}, 0},        // equal spans
        {{0, 0}, {100, 50}, {100, 80}, 0},        // on the edge is not between
    };
    for (const Case& c : cases) EXPECT_EQ(AnnotateCommands::autoRotation(c.p1, c.p2, c.q), c.rotation);
}

TEST_F(AnnotateDimsTest, LinearFromTwoPointsOnTheDimensionLayer) {
    ed->editDoc([](ZorvaDocument& d) {
        d.setVariable("DIMLAYER", "Dims");
        d.currentDimStyle = d.dimStyle().name;
    });
    const auto out = run("DIMLINEAR 0,0 100,50 50,80");
    EXPECT_EQ(out[1], "Specify first extension line origin or <select object>: 0,0");
    EXPECT_EQ(out[2], "Specify second extension line origin: 100,50");
    EXPECT_EQ(out[3], "Specify dimension line location [Text/Horizontal/Vertical/Rotated]: 50,80");
    EXPECT_EQ(out[4], "Dimension text = 100");
    ASSERT_EQ(dims().size(), 1u);
    const DimensionGeom d = dims()[0];
    EXPECT_EQ(d.kind, DimKind::linear);
    expectPoints(d, {{0, 0}, {100, 50}, {50, 80}});
    EXPECT_EQ(d.rotation, 0.0);
    EXPECT_FALSE(d.textOverride);
    EXPECT_EQ(d.style, ed->doc().currentDimStyle);
    EXPECT_EQ(ed->doc().entities[0].layer, "Dims");
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "DIMLINEAR");
    ed->undo();
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_FALSE(ed->doc().layer("Dims"));

    run("DLI 0,0 100,50 150,25");
    EXPECT_EQ(dims().back().rotation, kPi / 2);
    EXPECT_EQ(ed->log.back(), "Dimension text = 50");
}

TEST_F(AnnotateDimsTest, AlignedOffersOnlyText) {
    const auto out = run("DIMALIGNED 0,0 30,40 0,50");
    EXPECT_EQ(out[3], "Specify dimension line location [Text]: 0,50");
    EXPECT_EQ(out[4], "Dimension text = 50");
    ASSERT_EQ(dims().size(), 1u);
    EXPECT_EQ(dims()[0].kind, DimKind::aligned);
    EXPECT_FALSE(dims()[0].rotation);

    // Horizontal is not an option of an aligned dimension.
    run("DAL 0,0 30,40 H 0,50");
    EXPECT_TRUE(logged("Invalid input \"H\"."));
    ASSERT_EQ(dims().size(), 2u);
    EXPECT_FALSE(dims()[1].rotation);
}

TEST_F(AnnotateDimsTest, LocationOptions) {
    // A text answer takes the rest of its line, so the location follows on the next.
    struct Case {
        std::vector<std::string> lines;
        double rotation;
        std::optional<std::string> override;
    };
    const Case cases[] = {
        {{"DIMLINEAR 0,0 100,50 V 50,80"}, kPi / 2, std::nullopt},
        {{"DIMLINEAR 0,0 100,50 V H 150,25"}, 0, std::nullopt},
        {{"DIMLINEAR 0,0 100,50 R 30 50,80"}, 30 * kPi / 180, std::nullopt},
        {{"DIMLINEAR 0,0 100,50 R ; 150,25"}, 0, std::nullopt},
        // A picked angle is seen from the last point given before it: the second origin.
        {{"DIMLINEAR 0,0 100,50 R 200,150 50,80"}, kPi / 4, std::nullopt},
        {{"DIMLINEAR 0,0 100,50 T ABC", "50,80"}, 0, "ABC"},
        {{"DIMLINEAR 0,0 100,50 T <>", "50,80"}, 0, std::nullopt},
        {{"DIMLINEAR 0,0 100,50 T ABC", "T", "", "50,80"}, 0, std::nullopt},  // Enter takes the override back
    };
    for (const Case& c : cases) {
        for (const std::string& line : c.lines) type(line);
        EXPECT_TRUE(ed->isIdle()) << c.lines[0];
        ASSERT_FALSE(dims().empty()) << c.lines[0];
        EXPECT_NEAR(*dims().back().rotation, c.rotation, 1e-12) << c.lines[0];
        EXPECT_EQ(dims().back().textOverride, c.override) << c.lines[0];
    }
    EXPECT_EQ(dims().size(), std::size(cases));
    EXPECT_EQ(ed->log.back(), "Dimension text = 100");
    EXPECT_TRUE(logged("Dimension text = ABC"));
    EXPECT_TRUE(logged("Enter dimension text <<>>:"));
}

TEST_F(AnnotateDimsTest, TypedDistanceRunsTowardTheCursor) {
    run("DIMLINEAR 0,0 100,0 25");
    expectPoints(dims().back(), {{0, 0}, {100, 0}, {75, 0}});  // no cursor: along +x from the midpoint
    ed->cursor = Vec2{50, 10};
    run("DIMLINEAR 0,0 100,0 25");
    expectPoints(dims().back(), {{0, 0}, {100, 0}, {50, 25}});
}

TEST_F(AnnotateDimsTest, OriginsFromAPickedObject) {
    add(Geometry(CircleGeom{{10, 10}, 5}));
    ArcGeom arc;
    arc.center = {100, 0};
    arc.radius = 10;
    arc.start = 0;
    arc.end = kPi / 2;
    add(Geometry(arc));
    add(Geometry(PolylineGeom::fromPoints({{200, 0}, {210, 0}, {210, 10}, {200, 10}}, true)));
    add(Geometry(PolylineGeom::fromPoints({{300, 0}, {310, 0}, {310, 10}, {300, 10}}, false)));
    add(Geometry(LineGeom{{0, 100}, {40, 130}}));

    struct Case {
        const char* line;
        Vec2 first, second;
    };
    const Case cases[] = {
        {"DIMLINEAR ; 15,10 10,30", {5, 10}, {15, 10}},
        {"DIMLINEAR ; 110,0 120,20", {110, 0}, {100, 10}},
        {"DIMLINEAR ; 200,5 180,5", {200, 10}, {200, 0}},  // the closing segment
        {"DIMLINEAR ; 205,5 205,-20", {200, 0}, {210, 0}},  // all four equally near: the first
        {"DIMLINEAR ; 300,5 305,-20", {300, 0}, {310, 0}},  // open: first and third tie, the first wins
        {"DIMALIGNED ; 20,115 0,200", {0, 100}, {40, 130}},
    };
    for (const Case& c : cases) {
        run(c.line);
        ASSERT_FALSE(dims().empty()) << c.line;
        const DimensionGeom d = dims().back();
        EXPECT_TRUE(d.points[0].isClose(c.first, 1e-9) && d.points[1].isClose(c.second, 1e-9)) << c.line;
    }
    EXPECT_EQ(dims().size(), std::size(cases));
    EXPECT_TRUE(logged("Select object to dimension: 15,10"));
}

TEST_F(AnnotateDimsTest, RefusedInputAddsNothing) {
    TextGeom note;
    note.content = "Note";
    note.height = 2.5;
    add(Geometry(note));
    const auto before = ed->doc();

    run("DIMLINEAR ; 1,1");  // a text offers no origins
    EXPECT_EQ(ed->log.back(), "Select a line, arc, circle or polyline segment.");
    run("DIMLINEAR 5,5 5,5");
    EXPECT_EQ(ed->log.back(), "Extension line origins coincide.");
    run("DIMLINEAR 0,0 1e-10,0");
    EXPECT_EQ(ed->log.back(), "Extension line origins coincide.");
    const auto ended = run("DIMLINEAR 0,0 100,0 ;");  // Enter at the location
    EXPECT_EQ(ended.back(), "Specify dimension line location [Text/Horizontal/Vertical/Rotated]: ");
    run("DIMLINEAR 0,0 ;");  // no second origin
    EXPECT_EQ(ed->log.back(), "*Cancel*");

    type("DIMLINEAR 0,0 100,0 T ABC");
    ASSERT_FALSE(ed->isIdle());  // at the location again
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");

    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(AnnotateDimsTest, PreviewsShowTheDimensionBeingPlaced) {
    type("DIMLINEAR 0,0");
    ASSERT_TRUE(ed->request && ed->request->preview);
    const auto band = ed->request->preview({10, 10});
    ASSERT_EQ(band.size(), 1u);
    EXPECT_TRUE(band[0].as<LineGeom>());

    type("100,50");
    type("T ABC");
    ASSERT_TRUE(ed->request && ed->request->preview);
    const auto shown = ed->request->preview({150, 25});
    ASSERT_EQ(shown.size(), 1u);
    const auto* d = shown[0].as<DimensionGeom>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rotation, kPi / 2);
    EXPECT_EQ(d->textOverride, "ABC");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(dims().empty());
}

}  // namespace
}  // namespace zorva::testing
