// PEDIT and its vertex editing as a user types them.

#include "ModifyTesting.h"

#include "engine/Commands/EditCommands.h"

#include <cmath>

namespace zorva::testing {
namespace {

class PeditTest : public ModifyFixture {
protected:
    const PolylineGeom& poly(std::int64_t id) const { return as<PolylineGeom>(id); }
    std::vector<Vec2> points(std::int64_t id) const {
        std::vector<Vec2> out;
        for (const PolyVertex& v : poly(id).vertices) out.push_back(v.p);
        return out;
    }
};

TEST_F(PeditTest, PicksConvertsAndRefuses) {
    EXPECT_EQ(run("PEDIT ;").size(), 2u);  // Enter: nothing said
    add(CircleGeom{{0, 0}, 5});
    EXPECT_EQ(run("PEDIT 5,0").back(), "No polylines selected.");
    const auto l = line({0, 100}, {10, 100});
    EXPECT_EQ(run("PEDIT 5,100 N").back(), "No polylines selected.");
    run("PEDIT 5,100 ; X");
    EXPECT_EQ(points(l), (std::vector<Vec2>{{0, 100}, {10, 100}}));

    const auto a = line({0, 200}, {10, 200});
    const auto b = line({0, 210}, {10, 210});
    const auto full = add(ArcGeom{{0, 300}, 10, 1, 1});
    const auto p = add(PolylineGeom::fromPoints({{0, 400}, {10, 400}}, false));
    const auto out = run("PEDIT M " + ids({a, b, full, p}) + " ; Y W 2 X");
    EXPECT_EQ(std::count(out.begin(), out.end(),
                         "Object selected is not a polyline. Do you want to turn it into one? [Yes/No] <Yes>: Y"),
              1);
    for (auto id : {a, b, full, p}) EXPECT_EQ(poly(id).width, 2) << id;
    ASSERT_EQ(poly(full).vertices.size(), 3u);
    EXPECT_EQ(poly(full).vertices.front().p, poly(full).vertices.back().p);
    EXPECT_EQ(run("PEDIT M ;").back(), "No polylines selected.");
}

TEST_F(PeditTest, OptionsAndTheirUndo) {
    const auto p = add(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false));
    run("PEDIT 5,0 C W 3 U X");
    EXPECT_TRUE(poly(p).closed);
    EXPECT_EQ(poly(p).width, 0);
    EXPECT_TRUE(logged("Enter an option [Open/Join/Width/Edit/SEgment/APpend/Spline/Decurve/Reverse/Addvertex/"
                       "delVertex/Linearize/Undo/eXit] <eXit>: U"));
    run("PEDIT 5,0 U O U U X");  // Undo first does nothing; Open then Undo
    EXPECT_TRUE(poly(p).closed);

    // A straight segment offers Arc; Enter bends it into a half circle on
    // its left, which runs clockwise: bulge -1.
    run("PEDIT 5,0 SE 5,0 ; ; X");
    EXPECT_TRUE(logged("Segment type [Line/Arc] <Arc>: "));
    EXPECT_NEAR(poly(p).vertices[0].bulge, -1, 1e-12);
    run("PEDIT 5,5 SE 5,5 ; X");  // now offers Line
    EXPECT_EQ(poly(p).vertices[0].bulge, 0);
    run("PEDIT 5,0 SE 5,0 A 20,0 X");
    EXPECT_TRUE(logged("Cannot make that arc."));

    run("PEDIT 5,0 D R X");
    EXPECT_EQ(points(p), (std::vector<Vec2>{{0, 0}, {10, 10}, {10, 0}}));
}

TEST_F(PeditTest, AppendAddAndRemoveVertices) {
    const auto p = add(PolylineGeom::fromPoints({{0, 0}, {5, 0}}, false));
    run("PEDIT 2,0 AP 5,0 10,0 20,0 ; X");
    EXPECT_EQ(points(p), (std::vector<Vec2>{{0, 0}, {5, 0}, {10, 0}, {20, 0}}));
    run("PEDIT 2,0 AP 0,0 -10,0 -10,0 -20,0 ; X");  // a repeated point is ignored
    EXPECT_EQ(points(p), (std::vector<Vec2>{{-20, 0}, {-10, 0}, {0, 0}, {5, 0}, {10, 0}, {20, 0}}));
    run("PEDIT 2,0 A 0,0 X");
    EXPECT_TRUE(logged("No segment there."));
    run("PEDIT 2,0 A 2,1 X");
    EXPECT_EQ(poly(p).vertices.size(), 7u);
    const auto two = add(PolylineGeom::fromPoints({{0, 50}, {5, 50}}, false));
    run("PEDIT 2,50 V 0,50 X");
    EXPECT_TRUE(logged("Cannot remove that vertex."));
    EXPECT_EQ(cancelAfter("PEDIT 2,50 A ;").back(), "*Cancel*");
    (void)two;
}

TEST_F(PeditTest, LinearizeFollowsTheTolerance) {
    PolylineGeom half = PolylineGeom::fromPoints({{0, 0}, {200, 0}}, false);
    half.vertices[0].bulge = 1;
    const auto p = add(half);
    struct Case {
        std::optional<std::string> tol;
        std::size_t segments;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, 16}, {"1", 12}, {"0.1", 36}, {"100", 16}}) {
        ed->editDoc([&](ZorvaDocument& d) {
            if (c.tol) d.setVariable("LINEARIZETOL", *c.tol);
            d.entities.mut(*d.entityIndex(p)).geometry = half;
        });
        run("PEDIT 100,-100 L X");
        EXPECT_EQ(poly(p).vertices.size() - 1, c.segments) << c.tol.value_or("none");
    }
    const auto closed = add(PolylineGeom::fromPoints({{0, 500}, {10, 500}, {10, 510}, {0, 510}}, true));
    run("PEDIT 5,500 S");
    const SplineGeom& s = as<SplineGeom>(closed);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.fitPoints.size(), 4u);
    EXPECT_EQ(s.degree, 3);
}

TEST_F(PeditTest, VertexEditing) {
    const auto p = add(PolylineGeom::fromPoints({{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}, {4000, 0}}, false));
    run("PEDIT 500,0 E N X X");
    EXPECT_TRUE(logged("Current vertex 1 of 5 at 0,0"));
    EXPECT_TRUE(logged("Current vertex 2 of 5 at 1000,0"));
    run("PEDIT 500,0 E P X X");  // Previous stops at the first vertex
    EXPECT_EQ(std::count(ed->log.begin(), ed->log.end(), "Current vertex 1 of 5 at 0,0"), 3);

    run("PEDIT 500,0 E N I 1500,500 M 1500,700 X X");
    EXPECT_TRUE(logged("Current vertex 3 of 6 at 1500,500"));
    EXPECT_EQ(poly(p).vertices[2].p, (Vec2{1500, 700}));
    run("PEDIT 500,0 E N A 1250,-200 X X");  // an arc after vertex 2
    EXPECT_GT(std::fabs(poly(p).vertices[1].bulge), 0);
    run("PEDIT 500,0 E N A ; X X");  // Enter: straight again
    EXPECT_EQ(poly(p).vertices[1].bulge, 0);
    run("PEDIT 500,0 E N N N N S P P G X X");  // straighten from vertex 5 back to vertex 3
    EXPECT_EQ(points(p), (std::vector<Vec2>{{0, 0}, {1000, 0}, {1500, 700}, {3000, 0}, {4000, 0}}));
    EXPECT_TRUE(logged("Second vertex 4"));
    run("PEDIT 500,0 E S G X X");
    EXPECT_TRUE(logged("Select two different vertices."));
    run("PEDIT 500,0 E N N I ; X X");
    run("PEDIT 500,0 E N N N N I 5000,0 X X");
    EXPECT_TRUE(logged("Cannot insert after the last vertex of an open polyline."));
    run("PEDIT 500,0 E N N N N A X X");
    EXPECT_TRUE(logged("No segment after the last vertex."));

    // Break at an inner vertex: two entities sharing it, the first keeps the id.
    const std::size_t before = ed->doc().entities.size();
    run("PEDIT 500,0 E N N B G X");
    EXPECT_EQ(ed->doc().entities.size(), before + 1);
    EXPECT_EQ(points(p).back(), (Vec2{1500, 700}));
    EXPECT_EQ(ed->doc().entities.back().geometry.as<PolylineGeom>()->vertices.front().p, (Vec2{1500, 700}));

    // Break between the ends removes it; PEDIT's Undo brings it back.
    const auto q = add(PolylineGeom::fromPoints({{0, 100}, {10, 100}, {20, 100}}, false));
    run("PEDIT 5,100 E B N N G U X");
    ASSERT_TRUE(has(q));
    EXPECT_EQ(points(q).size(), 3u);

    const auto ring = add(PolylineGeom::fromPoints({{0, 200}, {10, 200}, {10, 210}, {0, 210}}, true));
    run("PEDIT 5,200 E P X X");
    EXPECT_TRUE(logged("Current vertex 4 of 4 at 0,210"));
    run("PEDIT 5,200 E B G X");
    EXPECT_FALSE(poly(ring).closed);
    EXPECT_EQ(poly(ring).vertices.front().p, poly(ring).vertices.back().p);
    EXPECT_EQ(cancelAfter("PEDIT 5,100 E B").back(), "*Cancel*");
}

}  // namespace
}  // namespace zorva::testing
