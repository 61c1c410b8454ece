// CHAMFER, BREAK, BREAKATPOINT, LENGTHEN, EXTENDBY, DIVIDE, MEASURE and
// REVERSE as a user types them.

#include "ModifyTesting.h"

#include "engine/Commands/EditCommands.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"

#include <cmath>

namespace zorva::testing {
namespace {

class EditCurvesTest : public ModifyFixture {
protected:
    void reset(std::int64_t id, Geometry g) {
        ed->editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(id)).geometry = std::move(g); });
    }
    std::vector<Vec2> pointsMade() const {
        std::vector<Vec2> out;
        for (const Entity& e : ed->doc().entities)
            if (auto* p = e.geometry.as<Vec2>()) out.push_back(*p);
        return out;
    }
};

TEST_F(EditCurvesTest, ChamferHeadersAndStoredValues) {
    EXPECT_EQ(run("CHAMFER ;").at(1), "(TRIM mode) Current chamfer Dist1 = 0, Dist2 = 0");
    ed->settings.chamferDistance = 5;
    EXPECT_EQ(run("CHAMFER ;").at(1), "(TRIM mode) Current chamfer Dist1 = 5, Dist2 = 5");
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("CHAMMODE", "1"); });
    EXPECT_EQ(run("CHAMFER ;").at(1), "(TRIM mode) Current chamfer Length = 5, Angle = 45");
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("CHAMFERD", "nan"); });  // unreadable: the default
    EXPECT_EQ(run("CHAMFER ;").at(1), "(TRIM mode) Current chamfer Length = 5, Angle = 45");
    run("CHAMFER D 10 ; ;");
    EXPECT_EQ(var("CHAMFERA"), "10");
    EXPECT_EQ(var("CHAMFERB"), "10");
    EXPECT_EQ(var("CHAMMODE"), "0");
    EXPECT_EQ(ed->settings.chamferDistance, 10);
    run("CHAMFER A 7 30 ;");
    EXPECT_EQ(var("CHAMFERC"), "7");
    EXPECT_EQ(var("CHAMFERD"), "30");
    EXPECT_EQ(var("CHAMMODE"), "1");
    EXPECT_EQ(ed->settings.chamferDistance, 10);
}

TEST_F(EditCurvesTest, ChamferCorners) {
    const auto a = line({0, 0}, {20, 0});
    const auto b = line({20, 0}, {20, 20});
    run("CHAMFER D 5 3 5,0 20,15");
    EXPECT_EQ(as<LineGeom>(a), (LineGeom{{0, 0}, {15, 0}}));
    EXPECT_EQ(as<LineGeom>(b), (LineGeom{{20, 3}, {20, 20}}));
    const Entity& bevel = ed->doc().entities.back();
    EXPECT_EQ(*bevel.geometry.as<LineGeom>(), (LineGeom{{15, 0}, {20, 3}}));
    EXPECT_EQ(bevel.props, entity(a).props);

    // Length and angle: perpendicular lines at 45° give equal distances.
    reset(a, LineGeom{{0, 0}, {20, 0}});
    reset(b, LineGeom{{20, 0}, {20, 20}});
    run("CHAMFER A 10 45 5,0 20,15");
    expectNear(as<LineGeom>(b).a, {20, 10});
    // Lines meeting at 60°, length 10 and angle 30: the second distance is 5.
    const auto c = line({0, 100}, {20, 100});
    const auto d = line({20, 100}, Vec2{20, 100} + Vec2::polar(20, rad(120)));
    run("CHAMFER A 10 30 5,100 " + std::to_string(20 + 15 * std::cos(rad(120))) + "," +
        std::to_string(100 + 15 * std::sin(rad(120))));
    EXPECT_NEAR(as<LineGeom>(d).a.distance({20, 100}), 5, 1e-6);
    (void)c;

    run("CHAMFER 5,0 5,0");
    EXPECT_TRUE(logged("Select two different objects."));
    const auto p1 = line({0, 50}, {10, 50});
    const auto p2 = line({0, 60}, {10, 60});
    EXPECT_EQ(run("CHAMFER 5,50 5,60").back(), "Cannot chamfer these objects (distances may be too large).");
    (void)p1, (void)p2;
}

TEST_F(EditCurvesTest, ChamferPolyline) {
    const auto square = add(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    EXPECT_EQ(run("CHAMFER P 5,0").back(), "0 line(s) were chamfered.");
    EXPECT_EQ(run("CHAMFER D 1 2 P 5,0").back(), "4 line(s) were chamfered.");
    EXPECT_EQ(as<PolylineGeom>(square).vertices.size(), 8u);
    run("CHAMFER P 500,500");
    EXPECT_TRUE(logged("Not a polyline."));
}

TEST_F(EditCurvesTest, ChamferUndoTakesBackTheLastCornerOfTheRun) {
    const auto a = line({0, 0}, {20, 0});
    const auto b = line({20, 0}, {20, 20});
    const auto square = add(PolylineGeom::fromPoints({{100, 0}, {110, 0}, {110, 10}, {100, 10}}, true));
    const auto entitiesBefore = ed->doc().entities.size();
    // Undo before any change does nothing; the corner, then the polyline, then two Undos.
    run("CHAMFER MU U D 5 3 5,0 20,15 P 105,0 U U ;");
    EXPECT_EQ(as<LineGeom>(a), (LineGeom{{0, 0}, {20, 0}}));
    EXPECT_EQ(as<LineGeom>(b), (LineGeom{{20, 0}, {20, 20}}));
    EXPECT_EQ(as<PolylineGeom>(square).vertices.size(), 4u);
    EXPECT_EQ(ed->doc().entities.size(), entitiesBefore);
    EXPECT_EQ(var("CHAMFERA"), "5");  // values typed during the run stay
    run("CHAMFER MU D 5 3 5,0 20,15 P 105,0 U ;");
    EXPECT_EQ(as<LineGeom>(a), (LineGeom{{0, 0}, {15, 0}}));
    EXPECT_EQ(as<PolylineGeom>(square).vertices.size(), 4u);
}

TEST_F(EditCurvesTest, BreakBetweenPointsAndAtAPoint) {
    const auto l = line({0, 0}, {100, 0});
    run("BREAK 20,0 60,0");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, 0}, {20, 0}}));
    const Entity& rest = ed->doc().entities.back();
    EXPECT_EQ(*rest.geometry.as<LineGeom>(), (LineGeom{{60, 0}, {100, 0}}));
    EXPECT_EQ(rest.props, entity(l).props);
    EXPECT_EQ(rest.layer, entity(l).layer);

    reset(l, LineGeom{{0, 0}, {100, 0}});
    run("BREAK 50,0 ;");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, 0}, {50, 0}}));
    reset(l, LineGeom{{0, 0}, {100, 0}});
    run("BREAK 80,0 F 30,0 ;");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, 0}, {30, 0}}));
    reset(l, LineGeom{{0, 0}, {100, 0}});
    EXPECT_EQ(run("BREAK 0,0 110,0").back(), "Specify second break point [First]: 110,0");
    EXPECT_FALSE(has(l));

    const auto circle = add(CircleGeom{{0, 200}, 10});
    run("BREAK 10,200 0,210");
    ASSERT_TRUE(geometry(circle).as<ArcGeom>());
    expectNear(as<ArcGeom>(circle).startPoint(), {0, 210});
    expectNear(as<ArcGeom>(circle).endPoint(), {10, 200});
    const auto whole = add(CircleGeom{{100, 200}, 10});
    EXPECT_EQ(run("BREAKATPOINT 100,190 90,200").back(), "Cannot break this object at that point.");
    EXPECT_TRUE(geometry(whole).as<CircleGeom>());

    const auto rect = add(PolylineGeom::fromPoints({{0, 300}, {20, 300}, {20, 310}, {0, 310}}, true));
    run("BREAKATPOINT 10,310 10,310");
    const PolylineGeom& opened = as<PolylineGeom>(rect);
    EXPECT_FALSE(opened.closed);
    ASSERT_EQ(opened.vertices.size(), 6u);
    expectNear(opened.vertices.front().p, {10, 310});
    expectNear(opened.vertices.back().p, {10, 310});

    const auto end = line({0, 400}, {10, 400});
    EXPECT_EQ(run("BREAKATPOINT 5,400 10,400").back(), "Cannot break this object at that point.");
    TextGeom t;
    t.content = "abc";
    t.height = 5;
    t.position = {0, 500};
    add(t);
    EXPECT_EQ(run("BREAK 1,502 ;").back(), "Cannot break this object at those points.");
    (void)end;
}

TEST_F(EditCurvesTest, LengthenMeasuresAndChanges) {
    const auto arc = add(ArcGeom{{0, 0}, 1000, 0, kPi / 2});
    const auto full = add(ArcGeom{{0, 5000}, 10, 1, 1});
    EXPECT_TRUE(run("LENGTHEN 1000,0 ;")[2] == "Current length: 1570.7963, included angle: 90");
    run("LENGTHEN 10,5000 ;");
    EXPECT_TRUE(logged("Current length: " + fmt(2 * kPi * 10, 4) + ", included angle: 360"));
    (void)arc, (void)full;

    const auto l = line({0, -100}, {1000, -100});
    run("LENGTHEN DE ;");
    EXPECT_TRUE(logged("Enter delta length <0>: "));
    run("LENGTHEN DE -200 900,-100 ;");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, -100}, {800, -100}}));
    EXPECT_EQ(var("LENGTHENMODE"), "DElta");
    EXPECT_EQ(var("LENGTHENVALUE"), "-200");
    EXPECT_EQ(run("LENGTHEN DE -1000 700,-100 ;").at(4), "This object cannot be lengthened by that amount.");

    run("LENGTHEN P ;");  // the last stored delta, -1000, is offered; Enter refuses it quietly
    EXPECT_TRUE(logged("Enter percentage length <-1000>: "));
    reset(l, LineGeom{{0, -100}, {1000, -100}});
    run("LENGTHEN P 50 900,-100 ;");
    EXPECT_EQ(as<LineGeom>(l).b, (Vec2{500, -100}));
    run("LENGTHEN T 500 ;");
    EXPECT_EQ(var("LENGTHENMODE"), "Total");
    EXPECT_EQ(var("LENGTHENVALUE"), "500");

    reset(l, LineGeom{{0, -100}, {1000, -100}});
    run("LENGTHEN DE 100 900,-100 900,-100 U U U ;");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, -100}, {1000, -100}}));
    reset(l, LineGeom{{0, -100}, {1000, -100}});
    run("LENGTHEN DE 100 900,-100 900,-100 U ;");
    EXPECT_EQ(as<LineGeom>(l).b, (Vec2{1100, -100}));

    // Dragging: beyond the start lengthens there, over the line shortens.
    reset(l, LineGeom{{0, -100}, {1000, -100}});
    run("LENGTHEN DY 100,-100 -50,-100 ;");
    EXPECT_EQ(as<LineGeom>(l).a, (Vec2{-50, -100}));
    run("LENGTHEN DY 100,-100 2000,-100 ;");
    EXPECT_TRUE(logged("This object cannot be lengthened to that point."));
    EXPECT_EQ(cancelAfter("LENGTHEN DE 0,0 ;").back(), "*Cancel*");
}

TEST_F(EditCurvesTest, ExtendByAmount) {
    const auto l = line({0, 0}, {1000, 0});
    run("EXTENDBY 100 900,0 ;");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, 0}, {1100, 0}}));
    EXPECT_EQ(var("EXTENDBYAMOUNT"), "100");
    run("EXTENDBY -100 550,0 ;");  // the exact middle counts for the second end
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{0, 0}, {1000, 0}}));
    EXPECT_EQ(run("EXTENDBY -1000 900,0 ;").at(3), "This object cannot be changed by that amount.");
    run("EXTENDBY 0 900,0 ;");
    EXPECT_EQ(var("EXTENDBYAMOUNT"), "-1000");

    EllipseGeom e{{0, 100}, {50, 0}, 0.5, 0, kPi / 2};
    const auto ellipse = add(e);
    const double before = GeometryOps::ellipseLength(e);
    run("EXTENDBY 10 0,125 ;");
    const EllipseGeom& grown = as<EllipseGeom>(ellipse);
    EXPECT_EQ(grown.center, e.center);
    EXPECT_EQ(grown.start, 0);
    EXPECT_NEAR(GeometryOps::ellipseLength(grown), before + 10, 1e-6);

    SplineGeom s;
    s.degree = 3;
    s.controlPoints = {{0, 300}, {30, 330}, {60, 300}, {90, 330}};
    const auto spline = add(s);
    const double length = GeometryOps::length(s);
    run("EXTENDBY 20 90,330 ;");
    const SplineGeom& longer = as<SplineGeom>(spline);
    EXPECT_TRUE(longer.controlPoints.empty());
    EXPECT_EQ(longer.degree, 3);
    EXPECT_NEAR(GeometryOps::length(longer), length + 20, 1e-3);
}

TEST_F(EditCurvesTest, DivideAndMeasureMarkers) {
    const auto l = line({0, 0}, {1000, 0});
    EXPECT_EQ(run("DIVIDE 100,0 4").back(), "3 marker(s) placed.");
    EXPECT_EQ(pointsMade(), (std::vector<Vec2>{{250, 0}, {500, 0}, {750, 0}}));
    for (std::string bad : {"1", "32768", ";", "1e300", "B Pt 2.5"})
        EXPECT_EQ(run("DIVIDE 100,0 " + bad).back(), bad == "B Pt 2.5" ? "Block not found."
                                                                    : "Requires an integer between 2 and 32767.")
            << bad;
    const std::size_t before = pointsMade().size();
    run("DIVIDE 100,0 2.5");
    EXPECT_EQ(pointsMade().size(), before + 2);

    ed->editDoc([](ZorvaDocument& d) { d.blocks.mut()["Pt"] = Block{"Pt", {0, 0}, {}, ""}; });
    const auto up = line({2000, 0}, {2000, 100});
    EXPECT_EQ(run("DIVIDE 2000,50 B Pt Y 2.5").back(), "1 marker(s) placed.");
    const InsertGeom* marker = ed->doc().entities.back().geometry.as<InsertGeom>();
    ASSERT_TRUE(marker);
    EXPECT_NEAR(marker->rotation, kPi / 2, 1e-12);
    EXPECT_EQ(marker->position, (Vec2{2000, 50}));
    run("DIVIDE 2000,50 B Pt N 2");
    EXPECT_EQ(ed->doc().entities.back().geometry.as<InsertGeom>()->rotation, 0);
    EXPECT_EQ(run("DIVIDE 2000,50 B pt").back(), "Block not found.");
    (void)up, (void)l;

    const auto circle = add(CircleGeom{{0, 5000}, 10});
    const std::size_t count = pointsMade().size();
    run("DIVIDE 10,5000 4");
    expectNear(pointsMade()[count], {10, 5000});
    (void)circle;

    ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
    run("MEASURE 100,0 300");
    EXPECT_EQ(pointsMade(), (std::vector<Vec2>{{300, 0}, {600, 0}, {900, 0}}));
    EXPECT_EQ(run("MEASURE 100,0 250").back(), "3 marker(s) placed.");
    EXPECT_EQ(run("MEASURE 100,0 1000").back(), "0 marker(s) placed.");
    for (std::string bad : {"-5", "0", ";"})
        EXPECT_EQ(run("MEASURE 100,0 " + bad).back(), "Segment length must be positive.") << bad;
}

TEST_F(EditCurvesTest, ReverseRunsCurvesTheOtherWay) {
    const auto l = line({0, 0}, {10, 0});
    PolylineGeom open = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    open.vertices[1].bulge = 1;
    const auto p = add(open);
    PolylineGeom closed = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    for (int i = 0; i < 4; ++i) closed.vertices[i].bulge = 0.1 * (i + 1);
    const auto q = add(closed);
    SplineGeom s;
    s.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    s.knots = {0, 0, 0, 0, 0.3, 1, 1, 1, 1};
    s.weights = std::vector<double>{1, 2, 3, 4, 5};
    const auto sp = add(s);
    const auto c = add(CircleGeom{{0, 0}, 3});
    EXPECT_EQ(run("REVERSE " + ids({l, p, q, sp, c}) + " ;").back(), "5 object(s) reversed.");
    EXPECT_EQ(as<LineGeom>(l), (LineGeom{{10, 0}, {0, 0}}));
    const auto& pv = as<PolylineGeom>(p).vertices;
    EXPECT_EQ(pv[0].p, (Vec2{10, 10}));
    EXPECT_EQ(pv[0].bulge, -1);
    EXPECT_EQ(pv[1].bulge, 0);
    const auto& qv = as<PolylineGeom>(q).vertices;
    EXPECT_EQ(qv[1].p, (Vec2{0, 10}));
    EXPECT_NEAR(qv[0].bulge, -0.4, 1e-15);
    EXPECT_NEAR(qv[3].bulge, -0.1, 1e-15);
    const SplineGeom& rs = as<SplineGeom>(sp);
    EXPECT_NEAR(rs.knots[4], 0.7, 1e-15);
    EXPECT_EQ(rs.weights->front(), 5);
    EXPECT_EQ(as<CircleGeom>(c), (CircleGeom{{0, 0}, 3}));
    EXPECT_TRUE(ed->selection().empty());
}

}  // namespace
}  // namespace zorva::testing
