// The modify tools as a user types them: BREAKALL, LINEGAP, CLIPPOLY (checked
// against shapely), CONVERTTOPLINE, PLINETOSPLINE, PASTETOPOINTS, MOVEROTATE,
// ROTATE2 and ALIGNREF, and the refusal of edges whose block references
// expand without end.

#include "ModifyTesting.h"

#include "engine/Commands/EditCommands.h"
#include "engine/Drafting/DraftClipboard.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/WallRecords.h"

#include <cmath>

namespace zorva::testing {
namespace {

void editToolsExpectNear(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

class ToolsTest : public ModifyFixture {
protected:
    std::vector<LineGeom> lines() const {
        std::vector<LineGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (auto* l = e.geometry.as<LineGeom>()) out.push_back(*l);
        return out;
    }
};

TEST_F(ToolsTest, BreakAllSplitsAtMutualCrossings) {
    const auto a = line({0, 0}, {10, 10});
    const auto b = line({0, 10}, {10, 0});
    EXPECT_EQ(run("BREAKALL " + ids({a, b}) + " ;").back(), "2 new piece(s) created.");
    EXPECT_EQ(as<LineGeom>(a), (LineGeom{{0, 0}, {5, 5}}));
    EXPECT_EQ(lines().size(), 4u);

    const auto c = line({100, 0}, {100, 20}), d = line({90, 10}, {110, 10}), e = line({90, 0}, {110, 20});
    EXPECT_EQ(run("BREAKALL " + ids({c, d, e}) + " ;").back(), "3 new piece(s) created.");
    const auto ring = add(CircleGeom{{200, 0}, 5});
    const auto chord = line({200, -10}, {200, 0});
    EXPECT_EQ(run("BREAKALL " + ids({ring, chord}) + " ;").back(), "1 new piece(s) created.");
    EXPECT_TRUE(geometry(ring).as<CircleGeom>());
    EXPECT_EQ(run("BREAKALL " + ids({chord}) + " ;").back(), "0 new piece(s) created.");
}

TEST_F(ToolsTest, LineGapCutsWhereOthersCross) {
    ed->editDoc([](ZorvaDocument& d) {
        d.layers.mut().push_back(Layer{.name = "Hidden", .visible = false});
        d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
    });
    const auto l = line({0, 0}, {1000, 0});
    line({400, -10}, {400, 10});
    line({450, -10}, {450, 10});
    line({700, -10}, {700, 10}, "Hidden");
    line({800, -10}, {800, 10}, "Locked");
    EXPECT_EQ(run("LINEGAP " + ids({l}) + " ; 100").back(), "3 gap(s) created.");
    EXPECT_EQ(var("LINEGAPWIDTH"), "100");
    editToolsExpectNear(as<LineGeom>(l).b, {350, 0});
    const auto all = lines();
    auto found = [&](LineGeom want) {
        return std::any_of(all.begin(), all.end(), [&](const LineGeom& g) {
            return g.a.distance(want.a) < 1e-9 && g.b.distance(want.b) < 1e-9;
        });
    };
    EXPECT_TRUE(found({{500, 0}, {750, 0}}));
    EXPECT_TRUE(found({{850, 0}, {1000, 0}}));

    const auto shortLine = line({395, 5}, {405, 5});
    run("LINEGAP " + ids({shortLine}) + " ; ;");
    EXPECT_FALSE(has(shortLine));
    EXPECT_EQ(run("LINEGAP ; ;").back(), "0 gap(s) created.");

    TextGeom t;
    t.content = "TT";
    t.height = 10;
    t.position = {2000, -5};
    add(t);
    const auto through = line({1990, 0}, {2100, 0});
    EXPECT_EQ(run("LINEGAP " + ids({through}) + " ; 1").back(), "2 gap(s) created.");
}

TEST_F(ToolsTest, ClipPolyKeepsASide) {
    const auto boundary = add(PolylineGeom::fromPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true));
    const auto l = line({-50, 50}, {150, 50});
    EXPECT_EQ(run("CLIPPOLY 50,0 " + ids({l, boundary}) + " ; ;").back(), "1 piece(s) kept, 0 object(s) removed.");
    editToolsExpectNear(as<LineGeom>(l).a, {0, 50});
    editToolsExpectNear(as<LineGeom>(l).b, {100, 50});

    const auto m = line({-50, 60}, {150, 60});
    EXPECT_EQ(run("CLIPPOLY 50,0 " + ids({m}) + " ; O").back(), "2 piece(s) kept, 0 object(s) removed.");
    editToolsExpectNear(as<LineGeom>(m).b, {0, 60});
    EXPECT_EQ(entity(m).layer, ed->doc().entities.back().layer);

    const auto outside = line({200, 0}, {300, 0});
    const auto pointIn = add(Vec2{50, 50});
    const auto pointOut = add(Vec2{500, 50});
    TextGeom t;
    t.content = "x";
    t.height = 1;
    t.position = {50, 20};
    const auto text = add(t);
    EXPECT_EQ(run("CLIPPOLY 50,0 " + ids({outside, pointIn, pointOut, text}) + " ; I").back(),
              "1 piece(s) kept, 2 object(s) removed.");
    EXPECT_FALSE(has(outside));
    EXPECT_TRUE(has(pointIn));
    EXPECT_FALSE(has(pointOut));
    EXPECT_TRUE(has(text));

    const auto arc = add(ArcGeom{{500, 500}, 10, 0, 1});
    EXPECT_EQ(run("CLIPPOLY 510,500").back(), "The boundary must be closed.");
    (void)arc;
    EXPECT_EQ(run("CLIPPOLY ;").size(), 2u);
    EXPECT_EQ(run("CLIPPOLY 50,0 " + ids({boundary}) + " ; ;").back(), "0 piece(s) kept, 0 object(s) removed.");
}

// Curves clipped by a concave boundary: the kept parts have the length of
// shapely's intersection (Inside) and difference (Outside).
TEST_F(ToolsTest, ClipPolyAgreesWithShapely) {
    const auto python = debianPython({"shapely"});
    if (!python) GTEST_SKIP() << "python3-shapely not installed";
    const std::vector<Vec2> outline = {{0, 0}, {100, 0}, {100, 100}, {60, 100}, {60, 40}, {40, 40}, {40, 100}, {0, 100}};
    const std::vector<std::vector<Vec2>> curves = {
        {{-20, 70}, {120, 70}}, {{-10, -5}, {110, 115}}, {{50, 120}, {50, -20}}, {{-5, 20}, {30, 50}, {70, 30}, {105, 90}}};
    boost::json::array input;
    for (const auto& c : curves) input.push_back(pointsJson(c));
    const std::string script = R"(
import json, sys
from shapely.geometry import LineString, Polygon
data = json.loads(sys.argv[1])
poly = Polygon(data["polygon"])
out = {"inside": [], "outside": []}
for c in data["curves"]:
    line = LineString(c)
    out["inside"].append(line.intersection(poly).length)
    out["outside"].append(line.difference(poly).length)
print(json.dumps(out))
)";
    const boost::json::value want =
        runOracle(*python, script, boost::json::object{{"polygon", pointsJson(outline)}, {"curves", input}});
    for (std::string side : {"inside", "outside"}) {
        for (std::size_t i = 0; i < curves.size(); ++i) {
            ed->editDoc([](ZorvaDocument& d) { d.entities = SharedList<Entity>(); });
            add(PolylineGeom::fromPoints(outline, true));
            const auto id = add(PolylineGeom::fromPoints(curves[i], false));
            run("CLIPPOLY 20,0 " + ids({id}) + " ; " + (side == "inside" ? "I" : "O"));
            double length = 0;
            for (const Entity& e : ed->doc().entities)
                if (e.id >= id) length += GeometryOps::length(e.geometry);
            EXPECT_NEAR(length, want.as_object().at(side).as_array()[i].to_number<double>(), 1e-7) << side << i;
        }
    }
}

TEST_F(ToolsTest, ConvertToPolylinesAndSplines) {
    const auto l = line({0, 0}, {10, 0});
    const auto c = add(CircleGeom{{0, 50}, 5});
    const auto a = add(ArcGeom{{0, 100}, 5, 0, kPi / 2});
    const auto e = add(EllipseGeom{{0, 200}, {50, 0}, 0.5, 0, 2 * kPi});
    const auto p = add(PolylineGeom::fromPoints({{0, 300}, {5, 300}}, false));
    TextGeom t;
    t.content = "x";
    t.height = 1;
    const auto text = add(t);
    EXPECT_TRUE(run("CONVERTTOPLINE ; ;").back() == "0 object(s) converted to polylines.");
    EXPECT_EQ(var("CONVERTTOL"), "1");
    EXPECT_TRUE(logged("Specify maximum deviation <1>: "));
    EXPECT_EQ(run("CONVERTTOPLINE " + ids({l, c, a, e, p, text}) + " ; 0.25").back(),
              "4 object(s) converted to polylines.");
    EXPECT_EQ(var("CONVERTTOL"), "0.25");
    EXPECT_EQ(as<PolylineGeom>(c).vertices.size(), 2u);
    EXPECT_TRUE(as<PolylineGeom>(c).closed);
    EXPECT_NEAR(as<PolylineGeom>(a).vertices[0].bulge, std::tan(kPi / 8), 1e-12);
    const PolylineGeom& sampled = as<PolylineGeom>(e);
    EXPECT_TRUE(sampled.closed);
    EXPECT_NE(sampled.vertices.front().p, sampled.vertices.back().p);
    EXPECT_EQ(entity(c).props.at("tag"), "t" + std::to_string(c));

    EXPECT_EQ(run("PLINETOSPLINE " + ids({l, c, text}) + " ;").back(), "2 object(s) converted to splines.");
    EXPECT_EQ(as<SplineGeom>(c).fitPoints.size(), 2u);
    EXPECT_TRUE(as<SplineGeom>(c).closed);
    EXPECT_EQ(as<SplineGeom>(l).fitPoints, (std::vector<Vec2>{{0, 0}, {10, 0}}));
    EXPECT_EQ(run("PLINETOSPLINE ;").back(), "0 object(s) converted to splines.");
}

TEST_F(ToolsTest, PasteToPoints) {
    DraftClipboard::current().reset();
    EXPECT_EQ(run("PASTETOPOINTS").back(), "The clipboard is empty.");
    const auto l = line({0, 0}, {10, 0});
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) { wall = d.addElement(WallGeom{{0, 5}, {10, 5}, 0.2, 3}); });
    DraftClipboard::current() = DraftClipboard::capture({l, wall}, ed->doc(), {0, 0});
    ed->history = UndoHistory();
    EXPECT_EQ(run("PASTETOPOINTS 100,0 200,0 300,0 ;").back(), "Pasted 3 time(s).");
    EXPECT_EQ(ed->doc().entities.size(), 4u);
    EXPECT_EQ(ed->doc().elements.size(), 4u);
    EXPECT_EQ(ed->selection().size(), 6u);
    EXPECT_EQ(*ed->doc().entities[3].geometry.as<LineGeom>(), (LineGeom{{300, 0}, {310, 0}}));
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    ed->undo();
    EXPECT_EQ(ed->doc().entities.size(), 1u);

    EXPECT_EQ(run("PASTETOPOINTS ;").back(), "Pasted 0 time(s).");
    EXPECT_TRUE(ed->selection().empty());
    DraftClipboard::current().reset();
}

TEST_F(ToolsTest, MoveRotateAndRotateTwice) {
    const auto l = line({10, 0}, {20, 0});
    run("MOVEROTATE " + ids({l}) + " ; 0,0 100,0 90");
    editToolsExpectNear(as<LineGeom>(l).a, {100, 10});
    run("MOVEROTATE " + ids({l}) + " ; 0,0 5,5 ;");
    editToolsExpectNear(as<LineGeom>(l).a, {105, 15});
    run("MOVEROTATE " + ids({l}) + " ; 0,0 0,0 0,50");  // a point: the absolute direction
    editToolsExpectNear(as<LineGeom>(l).a, {-15, 105});
    EXPECT_TRUE(ed->selection().empty());

    const auto m = line({10, 0}, {11, 0});
    run("ROTATE2 " + ids({m}) + " ; 0,0 90 10,0 90");
    editToolsExpectNear(as<LineGeom>(m).a, {0, -10});
    const ZorvaDocument before = ed->doc();
    EXPECT_EQ(cancelAfter("ROTATE2 " + ids({m}) + " ; 0,0 90 10,0").back(), "*Cancel*");
    EXPECT_TRUE(ed->doc() == before);
}

TEST_F(ToolsTest, AlignRefTurnsAReferenceOntoATarget) {
    const auto obj = line({10, 0}, {20, 0});
    line({0, 1000}, {100, 1000});
    line({1000, 0}, {1000, 100});
    run("ALIGNREF " + ids({obj}) + " ; 0,0 90,1000 1000,90");
    EXPECT_TRUE(logged("Rotated by 90\u00b0."));
    editToolsExpectNear(as<LineGeom>(obj).a, {0, 10});
    run("ALIGNREF " + ids({obj}) + " ; 0,0 10,1000 1000,90");
    EXPECT_TRUE(logged("Rotated by 270\u00b0."));
    run("ALIGNREF " + ids({obj}) + " ; 0,0 P 0,0 0,1 A ;");  // target angle 0: minus the reference
    editToolsExpectNear(as<LineGeom>(obj).a, {0, -10});
    const ZorvaDocument before = ed->doc();
    run("ALIGNREF " + ids({obj}) + " ; 0,0 ;");
    EXPECT_TRUE(ed->doc() == before);
}

// A block inserting itself sixteen times, eight levels deep, would ask for
// 16^8 copies of its curves: the edge commands say so instead of working
// with edges cut short.
TEST_F(ToolsTest, SelfInsertingBlocksAreRefusedAsEdges) {
    ed->editDoc([](ZorvaDocument& d) {
        Block b{"Fractal", {0, 0}, {}, ""};
        Entity curve;
        curve.geometry = PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {2, 2}}, false);
        b.entities.push_back(curve);
        for (int i = 0; i < 16; ++i) {
            Entity self;
            self.geometry = InsertGeom{"Fractal", {double(i), 0}, {0.5, 0.5}, 0, {}};
            b.entities.push_back(self);
        }
        d.blocks.mut()["Fractal"] = b;
    });
    add(InsertGeom{"Fractal", {0, 0}, {1, 1}, 0, {}});
    const auto l = line({-5, 0.5}, {5, 0.5});
    // Typed ids: picking would draw the block, which is bounded elsewhere.
    EXPECT_EQ(run("LINEGAP " + ids({l}) + " ; 1").back(), EditSupport::kTooManyCurves);
    EXPECT_EQ(run("BREAKALL " + ids({l, l - 1}) + " ;").back(), EditSupport::kTooManyCurves);
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{-5, 0.5}, {5, 0.5}}));
}

}  // namespace
}  // namespace zorva::testing
