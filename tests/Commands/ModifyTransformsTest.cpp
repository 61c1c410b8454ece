// ROTATE, SCALE, MIRROR, ALIGN and STRETCH as a user types them, with the
// placed points checked against numpy's own matrices.

#include "ModifyTesting.h"

#include "engine/Commands/ModifyCommands.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/WallRecords.h"

#include <cmath>

namespace zorva::testing {
namespace {

class TransformsTest : public ModifyFixture {};

TEST_F(TransformsTest, RotateRemembersItsAngle) {
    const auto l = line({10, 0}, {20, 0});
    // No stored angle: the default is 0, and Enter still stores it.
    run("ROTATE " + ids({l}) + " ; 0,0 ;");
    EXPECT_TRUE(logged("Specify rotation angle [Copy/Reference] <0>: "));
    EXPECT_EQ(var("ROTATEANG"), "0");
    EXPECT_EQ(as<LineGeom>(l).b, (Vec2{20, 0}));

    struct Case {
        std::string stored, answer;
        double turned;  // degrees
        std::string remembered;
    };
    const std::vector<Case> cases = {
        {"45", ";", 45, "45"},           {"45", "90", 90, "90"},          {"0", "-30", -30, "-30"},
        {"0", "0,5", 90, "90"},          {"0", "R 30 120", 90, "90"},     {"0", "R ; 45", 45, "45"},
        {"12", "R 30 ;", 0, "0"},        {"0", "0.333333333", 1.0 / 3, "0.3333"},
        {"abc", ";", 0, "0"},            {"inf", ";", 0, "0"},  // unreadable or endless: none stored
    };
    for (const Case& c : cases) {
        ed->editDoc([&](ZorvaDocument& d) {
            d.setVariable("ROTATEANG", c.stored);
            d.entities.mut(*d.entityIndex(l)).geometry = LineGeom{{10, 0}, {20, 0}};
        });
        run("ROTATE " + ids({l}) + " ; 0,0 " + c.answer);
        expectNear(as<LineGeom>(l).b, Vec2::polar(20, rad(c.turned)));
        EXPECT_EQ(var("ROTATEANG"), c.remembered) << c.answer;
        EXPECT_TRUE(ed->selection().empty());
    }
}

TEST_F(TransformsTest, RotateCopyAndQuietEnds) {
    const auto l = line({10, 0}, {20, 0});
    const auto out = run("ROTATE " + ids({l}) + " ; 0,0 C C 90");
    EXPECT_EQ(std::count(out.begin(), out.end(), "Rotating a copy of the selected objects."), 2);
    EXPECT_EQ(as<LineGeom>(l).b, (Vec2{20, 0}));
    ASSERT_EQ(ed->doc().entities.size(), 2u);
    expectNear(ed->doc().entities[1].geometry.as<LineGeom>()->b, {0, 20});

    const ZorvaDocument before = ed->doc();
    ed->history = UndoHistory();
    for (const std::string& line : std::vector<std::string>{"ROTATE ;", "ROTATE " + ids({l}) + " ; ;"}) {
        run(line);
        EXPECT_TRUE(ed->doc() == before) << line;
    }
    EXPECT_EQ(cancelAfter("ROTATE " + ids({l}) + " ; 0,0 R").back(), "*Cancel*");
    EXPECT_TRUE(ed->doc() == before);
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(TransformsTest, ScaleFactorsAndReferences) {
    const auto l = line({10, 0}, {20, 0});
    struct Case {
        std::string answer;
        double factor;
    };
    const std::vector<Case> cases = {{"2", 2},         {"0.5", 0.5},   {";", 1},       {"250,0", 250},
                                     {"R 100 300", 3}, {"R 0,0 50,0 25,0", 0.5}, {"R ; 4", 4}, {"R 4 ;", 1},
                                     {"1e-11", 1e-11}};
    for (const Case& c : cases) {
        ed->editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(l)).geometry = LineGeom{{10, 0}, {20, 0}}; });
        run("SCALE " + ids({l}) + " ; 0,0 " + c.answer);
        EXPECT_NEAR(as<LineGeom>(l).b.x, 20 * c.factor, 1e-9 * std::max(1.0, c.factor)) << c.answer;
    }
    // Refused factors change nothing; the reference prompt asks again.
    ed->editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(l)).geometry = LineGeom{{10, 0}, {20, 0}}; });
    const ZorvaDocument before = ed->doc();
    for (std::string factor : {"0", "-2", "1e-13", "R 1 1e-13"}) {
        EXPECT_EQ(run("SCALE " + ids({l}) + " ; 0,0 " + factor).back(), "Scale factor must be positive.") << factor;
        EXPECT_TRUE(ed->doc() == before);
    }
    const auto out = run("SCALE " + ids({l}) + " ; 0,0 R -5 10 20");
    EXPECT_NE(std::find(out.begin(), out.end(), "Value must be positive."), out.end());
    EXPECT_EQ(as<LineGeom>(l).b, (Vec2{40, 0}));
}

TEST_F(TransformsTest, ScaleKeepsElementSizesAndScalesText) {
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) { wall = d.addElement(WallGeom{{0, 0}, {10, 0}, 0.2, 3}); });
    TextGeom t;
    t.position = {5, 5};
    t.height = 2.5;
    t.content = "A";
    const auto text = add(t);
    run("SCALE " + ids({wall, text}) + " ; 0,0 2");
    const WallGeom w = std::get<WallGeom>(ed->doc().element(wall)->geometry.value);
    EXPECT_EQ(w.end, (Vec2{20, 0}));
    EXPECT_EQ(w.thickness, 0.2);
    EXPECT_EQ(w.height, 3);
    EXPECT_EQ(as<TextGeom>(text).height, 5);
    EXPECT_EQ(as<TextGeom>(text).position, (Vec2{10, 10}));
}

TEST_F(TransformsTest, MirrorCopiesOrMovesAndKeepsTextReadable) {
    const auto l = line({100, 0}, {200, 0});
    run("MIRROR " + ids({l}) + " ; 0,0 0,1000 ;");
    ASSERT_EQ(ed->doc().entities.size(), 2u);
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{100, 0}, {200, 0}}));
    expectNear(ed->doc().entities[1].geometry.as<LineGeom>()->a, {-100, 0});
    EXPECT_TRUE(ed->selection().empty());

    run("MIRROR " + ids({l}) + " ; 0,0 0,1000 Y");
    expectNear(as<LineGeom>(l).b, {-200, 0});
    EXPECT_EQ(ed->doc().entities.size(), 2u);

    EXPECT_EQ(run("MIRROR " + ids({l}) + " ; 5,5 5,5").back(), "Mirror line points coincide.");
    EXPECT_EQ(cancelAfter("MIRROR " + ids({l}) + " ; ;").back(), "*Cancel*");

    TextGeom t;
    t.position = {10, 0};
    t.height = 1;
    t.content = "T";
    const auto text = add(t);
    PolylineGeom p = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    p.vertices[0].bulge = 0.5;
    const auto poly = add(p);
    run("MIRROR " + ids({text, poly}) + " ; 0,0 0,1 Yes");
    EXPECT_NEAR(as<TextGeom>(text).rotation, 0, 1e-12);
    expectNear(as<TextGeom>(text).position, {-10, 0});
    EXPECT_EQ(as<PolylineGeom>(poly).vertices[0].bulge, -0.5);
}

TEST_F(TransformsTest, AlignByOneTwoAndThreePairs) {
    const auto l = line({0, 10}, {10, 0});
    auto reset = [&] { ed->editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(l)).geometry = LineGeom{{0, 10}, {10, 0}}; }); };
    run("ALIGN " + ids({l}) + " ; 0,0 10,5 ;");
    expectNear(as<LineGeom>(l).a, {10, 15});

    struct Case {
        std::string pairs;
        Vec2 a, b;  // where (0, 10) and (10, 0) land
    };
    const std::vector<Case> cases = {
        {"0,0 100,100 10,0 100,120 ; N", {90, 100}, {100, 110}},
        {"0,0 100,100 10,0 100,120 ; Y", {80, 100}, {100, 120}},
        {"0,0 100,100 10,0 100,120 ; ;", {90, 100}, {100, 110}},
        {"0,0 100,100 10,0 100,120 0,10 110,100 N", {110, 100}, {100, 110}},
        {"0,0 100,100 10,0 100,120 20,0 100,140 N", {90, 100}, {100, 110}},  // a third pair on one line
    };
    for (const Case& c : cases) {
        reset();
        run("ALIGN " + ids({l}) + " ; " + c.pairs);
        expectNear(as<LineGeom>(l).a, c.a);
        expectNear(as<LineGeom>(l).b, c.b);
    }
    reset();
    run("ALIGN " + ids({l}) + " ; 0,0 5,0 0,0 5,5 ; Y");  // coincident sources: no scale, no error
    expectNear(as<LineGeom>(l).a, {-5, 0});
    EXPECT_EQ(cancelAfter("ALIGN " + ids({l}) + " ; ;").back(), "*Cancel*");
}

TEST_F(TransformsTest, StretchMovesWhatTheWindowHolds) {
    const auto l = line({0, 0}, {10, 0});
    const auto inside = line({20, 20}, {21, 21});
    PolylineGeom p = PolylineGeom::fromPoints({{0, 5}, {10, 5}, {10, 8}, {0, 8}}, false);
    p.vertices[0].bulge = 0.3;
    const auto poly = add(p);
    const auto arc = add(ArcGeom{{5, 30}, 5, 0, kPi});  // (10,30) to (0,30)
    const auto near = add(CircleGeom{{9, 40}, 3});
    const auto far = add(CircleGeom{{0, 40}, 3});
    std::int64_t wall = 0, slab = 0, column = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        wall = d.addElement(WallGeom{{0, 50}, {10, 50}, 0.2, 3});
        SlabGeom s;
        s.boundary = {{0, 60}, {10, 60}, {10, 70}, {0, 70}};
        s.holes = {{{9, 65}, {9.5, 65}, {9.5, 66}}};
        s.slopeOrigin = Vec2{10, 60};
        slab = d.addElement(s);
        column = d.addElement(ColumnGeom{{12, 80}, 1, 1, 3});
    });
    // The window from (8, -1) to (30, 80), picked from its upper right.
    run("STRETCH 30,80 8,-1 0,0 5,1");
    EXPECT_TRUE(logged("8 found"));
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, 0}, {15, 1}}));
    EXPECT_EQ(as<LineGeom>(inside), (LineGeom{{25, 21}, {26, 22}}));
    const PolylineGeom& q = as<PolylineGeom>(poly);
    EXPECT_EQ(q.vertices[1].p, (Vec2{15, 6}));
    EXPECT_EQ(q.vertices[3].p, (Vec2{0, 8}));
    EXPECT_EQ(q.vertices[0].bulge, 0.3);
    const ArcGeom& a = as<ArcGeom>(arc);  // the start moved, the included angle kept
    expectNear(a.startPoint(), {15, 31});
    expectNear(a.endPoint(), {0, 30});
    EXPECT_NEAR(normAngle(a.end - a.start), kPi, 1e-9);
    EXPECT_EQ(as<CircleGeom>(near).center, (Vec2{14, 41}));
    EXPECT_EQ(as<CircleGeom>(far).center, (Vec2{0, 40}));
    const WallGeom w = std::get<WallGeom>(ed->doc().element(wall)->geometry.value);
    EXPECT_EQ(w.start, (Vec2{0, 50}));
    EXPECT_EQ(w.end, (Vec2{15, 51}));
    const SlabGeom s = std::get<SlabGeom>(ed->doc().element(slab)->geometry.value);
    EXPECT_EQ(s.boundary[1], (Vec2{15, 61}));
    EXPECT_EQ(s.boundary[0], (Vec2{0, 60}));
    EXPECT_EQ(s.holes[0][2], (Vec2{14.5, 67}));
    EXPECT_EQ(s.slopeOrigin, (Vec2{10, 60}));
    EXPECT_EQ(std::get<ColumnGeom>(ed->doc().element(column)->geometry.value).position, (Vec2{17, 81}));
    EXPECT_TRUE(ed->selection().empty());

    // Enter at the second point: the base point is the displacement.
    run("STRETCH 8,-1 30,2 100,50 ;");
    EXPECT_EQ(as<LineGeom>(l).b, (Vec2{115, 51}));
    EXPECT_EQ(run("STRETCH 500,500 600,600").back(), "0 found");
}

// numpy builds the expected matrices from the same answers on its own.
TEST_F(TransformsTest, PlacedPointsAgreeWithNumpy) {
    const auto python = debianPython({"numpy"});
    if (!python) GTEST_SKIP() << "python3-numpy not installed";
    const std::vector<Vec2> shape = {{3, 1}, {7, 2}, {6, 5}, {-2, 4}, {0.5, -3}};
    struct Case {
        std::string command;
        boost::json::object spec;
    };
    const std::vector<Case> cases = {
        {"ROTATE # ; 2,3 37.5", {{"op", "rotate"}, {"center", {2, 3}}, {"deg", 37.5}}},
        {"ROTATE # ; 2,3 R 10 -100", {{"op", "rotate"}, {"center", {2, 3}}, {"deg", -110}}},
        {"SCALE # ; -1,4 2.75", {{"op", "scale"}, {"center", {-1, 4}}, {"factor", 2.75}}},
        {"MIRROR # ; 1,1 4,6 Y", {{"op", "mirror"}, {"p", {1, 1}}, {"q", {4, 6}}}},
        {"ALIGN # ; 0,0 5,5 4,0 5,9 ; Y",
         {{"op", "align"}, {"s1", {0, 0}}, {"d1", {5, 5}}, {"s2", {4, 0}}, {"d2", {5, 9}}, {"scale", true}}},
        {"ALIGN # ; 1,1 -3,2 6,2 -3,-5 ; N",
         {{"op", "align"}, {"s1", {1, 1}}, {"d1", {-3, 2}}, {"s2", {6, 2}}, {"d2", {-3, -5}}, {"scale", false}}},
    };
    boost::json::array specs;
    std::vector<std::vector<Vec2>> got;
    for (const Case& c : cases) {
        const auto id = add(PolylineGeom::fromPoints(shape, false));
        std::string command = c.command;
        command.replace(command.find('#'), 1, ids({id}));
        run(command);
        std::vector<Vec2> points;
        for (const PolyVertex& v : as<PolylineGeom>(id).vertices) points.push_back(v.p);
        got.push_back(points);
        boost::json::object spec = c.spec;
        spec["points"] = pointsJson(shape);
        specs.push_back(spec);
    }
    const std::string script = R"(
import json, sys
import numpy as np
out = []
for c in json.loads(sys.argv[1]):
    P = np.array(c["points"], dtype=float)
    if c["op"] == "rotate":
        a = np.radians(c["deg"]); R = np.array([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])
        o = np.array(c["center"]); Q = (P - o) @ R.T + o
    elif c["op"] == "scale":
        o = np.array(c["center"]); Q = (P - o) * c["factor"] + o
    elif c["op"] == "mirror":
        p, q = np.array(c["p"]), np.array(c["q"]); u = (q - p) / np.linalg.norm(q - p)
        H = 2 * np.outer(u, u) - np.eye(2); Q = (P - p) @ H.T + p
    else:
        s1, d1, s2, d2 = (np.array(c[k], dtype=float) for k in ("s1", "d1", "s2", "d2"))
        zs, zd = complex(*(s2 - s1)), complex(*(d2 - d1))
        k = zd / zs if c["scale"] else zd / abs(zd) * abs(zs) / zs
        Z = (P[:, 0] + 1j * P[:, 1] - complex(*s1)) * k + complex(*d1)
        Q = np.stack([Z.real, Z.imag], axis=1)
    out.append(Q.tolist())
print(json.dumps(out))
)";
    const boost::json::value want = runOracle(*python, script, specs);
    for (std::size_t c = 0; c < cases.size(); ++c)
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const auto& w = want.as_array()[c].as_array()[i].as_array();
            EXPECT_NEAR(got[c][i].x, w[0].to_number<double>(), 1e-9) << cases[c].command;
            EXPECT_NEAR(got[c][i].y, w[1].to_number<double>(), 1e-9) << cases[c].command;
        }
}

}  // namespace
}  // namespace zorva::testing
