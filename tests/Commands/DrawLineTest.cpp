// The drawing command table, the end of the last curve and LINE, driven as a
// user types them.

#include "EditorTesting.h"

#include "engine/Commands/DrawCommands.h"
#include "engine/Commands/InputParser.h"
#include "engine/Model/AnnotationRecords.h"

#include <algorithm>

namespace zorva::testing {
namespace {

TEST(DrawTableTest, AllJoinsTheGroupsInRegistryOrder) {
    const auto defs = DrawCommands::all();
    Lines names;
    for (const auto& d : defs) names.push_back(d.name);
    EXPECT_EQ(names, (Lines{"LINE", "XLINE", "RAY", "PLINE", "RECTANG", "POLYGON", "CIRCLE", "ARC", "ELLIPSE",
                            "SPLINE", "POINT", "DONUT", "REVCLOUD", "HATCH", "BOUNDARY", "REGION", "WIPEOUT", "TABLE",
                            "BOX", "CONE", "SPHERE", "CYLINDER", "EXTRUDE", "REVOLVE"}));
    for (const auto& d : defs) {
        EXPECT_EQ(d.category, "Draw") << d.name;
        EXPECT_TRUE(d.modifies) << d.name;
        EXPECT_TRUE(bool(d.run)) << d.name;
    }
    EXPECT_EQ(defs[11].aliases, (Lines{"DO", "DOUGHNUT"}));
    EXPECT_EQ(defs[4].aliases, (Lines{"REC", "RECTANGLE"}));
    EXPECT_TRUE(defs[2].aliases.empty());   // RAY
    EXPECT_TRUE(defs[12].aliases.empty());  // REVCLOUD
}

struct CurveEndCase {
    const char* name;
    std::vector<Geometry> entities;  // oldest first
    std::optional<DrawCommands::CurveEnd> expected;
};

TEST(DrawTableTest, LastCurveEndTakesTheNewestQualifyingCurve) {
    PolylineGeom closed = PolylineGeom::fromPoints({{0, 0}, {5, 0}, {5, 5}}, true);
    PolylineGeom open = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    PolylineGeom bulged{{{{0, 0}, 1}, {{10, 0}, 0}}, false, 0};  // half circle below the chord
    TextGeom text;
    const CurveEndCase cases[] = {
        {"text passed over", {Geometry(LineGeom{{0, 0}, {3, 4}}), Geometry(text)}, DrawCommands::CurveEnd{{3, 4}, {0.6, 0.8}}},
        {"closed polyline passed over", {Geometry(ArcGeom{{0, 0}, 2, 0, kPi / 2}), Geometry(closed)},
         DrawCommands::CurveEnd{{0, 2}, {-1, 0}}},
        {"zero-length line", {Geometry(LineGeom{{7, 7}, {7, 7}})}, DrawCommands::CurveEnd{{7, 7}, {0, 0}}},
        {"straight last segment", {Geometry(open)}, DrawCommands::CurveEnd{{10, 10}, {0, 1}}},
        {"arc last segment", {Geometry(bulged)}, DrawCommands::CurveEnd{{10, 0}, {0, 1}}},
        {"nothing qualifies", {Geometry(Vec2{1, 1}), Geometry(CircleGeom{{0, 0}, 5}), Geometry(text)}, std::nullopt},
        {"empty drawing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        ZorvaDocument doc;
        for (const auto& g : c.entities) doc.add(g, std::nullopt, ColorRef::byLayer());
        const auto got = DrawCommands::lastCurveEnd(doc);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_TRUE(got->point.isClose(c.expected->point, 1e-9)) << c.name;
        EXPECT_TRUE(got->direction.isClose(c.expected->direction, 1e-9)) << c.name;
    }
}

using DrawRegistryTest = EditorFixture;

TEST_F(DrawRegistryTest, EveryRowIsRegisteredAndUnbuiltBodiesSaySo) {
    for (const auto& d : DrawCommands::all()) {
        ASSERT_NE(registry.lookup(d.name), nullptr) << d.name;
        for (const auto& alias : d.aliases) EXPECT_EQ(registry.lookup(alias)->name, d.name) << alias;
    }
    EXPECT_EQ(run("BOX"), (Lines{"Command: BOX", "BOX is not available yet."}));
    EXPECT_TRUE(ed->history.undoStack.empty());
}

class DrawLineTest : public EditorFixture {
protected:
    std::vector<LineGeom> lines() const {
        std::vector<LineGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* l = e.geometry.as<LineGeom>()) out.push_back(*l);
        return out;
    }
};

TEST_F(DrawLineTest, MainRoadAddsOneLineAsOneUndoStep) {
    EXPECT_EQ(run("LINE 0,0 1000,0 "),
              (Lines{"Command: LINE", "Specify first point: 0,0", "Specify next point: 1000,0",
                     "Specify next point [Undo]:"}));
    EXPECT_EQ(lines(), (std::vector<LineGeom>{{{0, 0}, {1000, 0}}}));
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "LINE");
    ed->undo();
    EXPECT_TRUE(ed->doc().entities.empty());
    // The alias, in any case, starts it too.
    run("l 0,0 0,5 ");
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(DrawLineTest, KeywordsFollowTheSegmentCountAndCloseEndsTheChain) {
    const auto out = run("LINE 0,0 100,0 100,100 c");
    EXPECT_EQ(out[2], "Specify next point: 100,0");
    EXPECT_EQ(out[3], "Specify next point [Undo]: 100,100");
    EXPECT_EQ(out[4], "Specify next point [Close/Undo]: c");
    EXPECT_EQ(out.size(), 5u);  // Close ended the command
    EXPECT_EQ(lines(), (std::vector<LineGeom>{{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}, {{100, 100}, {0, 0}}}));
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

TEST_F(DrawLineTest, UndoTakesBackTheLastSegmentAndItsStart) {
    const auto out = run("LINE 0,0 100,0 U 0,100 ");
    EXPECT_EQ(out[4], "Specify next point: 0,100");  // no keywords once the list is empty again
    EXPECT_EQ(lines(), (std::vector<LineGeom>{{{0, 0}, {0, 100}}}));
    // Undo of two segments walks back through both ends.
    run("LINE 0,0 10,0 10,10 undo 20,0 ");
    const auto all = lines();
    EXPECT_EQ(all.back(), (LineGeom{{10, 0}, {20, 0}}));
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(DrawLineTest, ZeroLengthSegmentsAreIgnoredWithinTolerance) {
    const auto out = run("LINE 0,0 0,0 1e-10,-1e-10 1e-8,0 ");
    EXPECT_EQ(std::count(out.begin(), out.end(), "Zero-length segment ignored."), 2);
    EXPECT_EQ(lines(), (std::vector<LineGeom>{{{0, 0}, {1e-8, 0}}}));
}

TEST_F(DrawLineTest, BareNumberIsADistanceAlongPlusXWithoutACursor) {
    run("LINE 10,10 500 ");
    EXPECT_EQ(lines(), (std::vector<LineGeom>{{{10, 10}, {510, 10}}}));
    ed->cursor = Vec2{10, 20};
    run("LINE 10,10 5 ");
    EXPECT_EQ(lines().back(), (LineGeom{{10, 10}, {10, 15}}));
}

TEST_F(DrawLineTest, UnreadableInputIsRefusedAndAskedAgain) {
    const auto out = run("LINE abc 0,0 zz 5,5 ");
    EXPECT_EQ(out[1], "Specify first point: abc");
    EXPECT_EQ(out[2], "Invalid input \"abc\".");
    EXPECT_EQ(out[3], "Specify first point: 0,0");
    EXPECT_EQ(out[5], "Invalid input \"zz\".");
    EXPECT_EQ(lines(), (std::vector<LineGeom>{{{0, 0}, {5, 5}}}));
}

TEST_F(DrawLineTest, EnterAtTheFirstPointCancelsWithoutAStep) {
    const auto out = run("LINE ");
    EXPECT_EQ(out.back(), "*Cancel*");
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawLineTest, CancelKeepsTheSegmentsAsOneStep) {
    type("LINE 0,0 100,0 100,100");
    ASSERT_FALSE(ed->isIdle());
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_EQ(lines().size(), 2u);
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    ed->undo();
    EXPECT_TRUE(ed->doc().entities.empty());
}

TEST_F(DrawLineTest, SegmentsCarryTheCurrentPropertiesAndShowARubberBand) {
    ed->editDoc([](ZorvaDocument& d) {
        d.setVariable("CECOLOR", "red");
        d.setVariable("CELWEIGHT", "0.5");
    });
    type("LINE 1,2");
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_EQ(ed->request->base, (Vec2{1, 2}));
    const auto shown = ed->request->preview({4, 6});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(*shown[0].as<LineGeom>(), (LineGeom{{1, 2}, {4, 6}}));
    type("3,4");
    type("");
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    const Entity& e = ed->doc().entities[0];
    EXPECT_EQ(e.layer, ed->doc().currentLayer);
    EXPECT_EQ(e.color, *ColorRef::parse("red"));
    EXPECT_EQ(e.lineweight, 0.5);
}

// The program's own input parser: relative and polar points, units and
// keyword abbreviations reach the drawing commands as they do for a user.
class DrawWithParserTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }
};

TEST_F(DrawWithParserTest, TypedCoordinatesAndKeywords) {
    run("LINE 0,0 @100,0 @0,100 c");
    ASSERT_EQ(ed->doc().entities.size(), 3u);
    EXPECT_EQ(*ed->doc().entities[2].geometry.as<LineGeom>(), (LineGeom{{100, 100}, {0, 0}}));
    run("PLINE 0,0 @50<90 L 25 ");
    const auto* p = ed->doc().entities.back().geometry.as<PolylineGeom>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->vertices.size(), 3u);
    EXPECT_TRUE(p->vertices[2].p.isClose({0, 75}, 1e-9));
    run("CIRCLE 0,0 d 2m");
    EXPECT_EQ(ed->doc().entities.back().geometry.as<CircleGeom>()->radius, 1000);
    const auto out = run("ARC 0,0 e 10,0 r zz 5");
    EXPECT_NE(std::find(out.begin(), out.end(), "Invalid input \"zz\"."), out.end());
    EXPECT_NEAR(ed->doc().entities.back().geometry.as<ArcGeom>()->radius, 5, 1e-9);
}

}  // namespace
}  // namespace zorva::testing
