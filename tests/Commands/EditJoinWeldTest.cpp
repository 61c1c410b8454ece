// JOIN and WELD as a user types them, what they leave alone (curves that
// merged with nothing keep their ids and links), and JOIN checked against
// shapely's line merging.

#include "ModifyTesting.h"

#include "engine/Geometry/GeometryOps.h"

#include <cmath>
#include <random>

namespace zorva::testing {
namespace {

class JoinWeldTest : public ModifyFixture {
protected:
    std::size_t count() const { return ed->doc().entities.size(); }
    const Entity& last() const { return ed->doc().entities.back(); }
};

TEST_F(JoinWeldTest, JoinMakesTheSimplestCurve) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({20, 0}, {10, 0});
    EXPECT_EQ(run("JOIN " + ids({a, b}) + " ;").back(), "2 objects joined into 1.");
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(*last().geometry.as<LineGeom>(), (LineGeom{{0, 0}, {20, 0}}));
    EXPECT_EQ(last().props, (std::map<std::string, std::string>{{"tag", "t" + std::to_string(a)}}));
    EXPECT_TRUE(ed->selection().empty());

    const auto r1 = line({0, 10}, {10, 10}), r2 = line({10, 20}, {10, 10}), r3 = line({0, 20}, {10, 20}),
               r4 = line({0, 10}, {0, 20});
    EXPECT_EQ(run("JOIN " + ids({r3, r1, r4, r2}) + " ;").back(), "4 objects joined into 1.");
    const PolylineGeom* box = last().geometry.as<PolylineGeom>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->closed);
    EXPECT_EQ(box->vertices.size(), 4u);

    const auto arc1 = add(ArcGeom{{0, 100}, 10, 0, kPi / 2});
    const auto arc2 = add(ArcGeom{{0, 100}, 10, kPi / 2, kPi});
    run("JOIN " + ids({arc1, arc2}) + " ;");
    const ArcGeom* joined = last().geometry.as<ArcGeom>();
    ASSERT_TRUE(joined);
    EXPECT_NEAR(joined->start, 0, 1e-12);
    EXPECT_NEAR(joined->end, kPi, 1e-12);
    const auto arc3 = last().id;
    const auto arc4 = add(ArcGeom{{0, 100}, 10, kPi, 2 * kPi});
    run("JOIN " + ids({arc3, arc4}) + " ;");
    EXPECT_EQ(*last().geometry.as<CircleGeom>(), (CircleGeom{{0, 100}, 10}));

    PolylineGeom w2 = PolylineGeom::fromPoints({{0, 200}, {5, 200}}, false);
    w2.width = 2;
    PolylineGeom w5 = PolylineGeom::fromPoints({{5, 200}, {5, 205}}, false);
    w5.width = 5;
    const auto p2 = add(w2), p5 = add(w5);
    run("JOIN " + ids({p2, p5}) + " ;");
    EXPECT_EQ(last().geometry.as<PolylineGeom>()->width, 5);
}

TEST_F(JoinWeldTest, JoinLeavesWhatJoinedNothing) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({10, 0}, {10, 10});
    const auto circle = add(CircleGeom{{50, 50}, 5}, "Circles");
    const auto lone = line({100, 100}, {110, 100}, "Lone");
    EXPECT_EQ(run("JOIN " + ids({a, b, circle, lone}) + " ;").back(), "4 objects joined into 3.");
    EXPECT_FALSE(has(a));
    EXPECT_FALSE(has(b));
    ASSERT_TRUE(has(circle));
    EXPECT_EQ(entity(circle).layer, "Circles");
    EXPECT_EQ(entity(circle).props.at("tag"), "t" + std::to_string(circle));
    ASSERT_TRUE(has(lone));
    EXPECT_EQ(entity(lone).layer, "Lone");
    EXPECT_EQ(last().geometry.as<PolylineGeom>()->vertices.size(), 3u);

    EXPECT_EQ(run("JOIN " + ids({circle, lone}) + " ;").back(), "0 objects joined.");
    EXPECT_EQ(run("JOIN " + ids({lone}) + " ;").back(), "Select at least two objects to join.");
    EXPECT_EQ(run("JOIN ;").back(), "Select at least two objects to join.");
}

TEST_F(JoinWeldTest, JoinToleranceFollowsTheExtent) {
    const auto far = line({10000, 10000}, {10000, 10001});
    const auto a = line({0, 0}, {5000, 0});
    const auto near = line({5000.009, 0.009}, {6000, 0});
    EXPECT_EQ(run("JOIN " + ids({far, a, near}) + " ;").back(), "3 objects joined into 2.");
    const auto b = line({0, 50}, {5000, 50});
    const auto apart = line({5000.011, 50}, {6000, 50});
    EXPECT_EQ(run("JOIN " + ids({far, b, apart}) + " ;").back(), "0 objects joined.");
}

TEST_F(JoinWeldTest, WeldMergesWithinTheFuzz) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({10.005, 0}, {20, 0});
    EXPECT_EQ(run("WELD " + ids({a, b}) + " ; ;").back(), "2 object(s) welded into 1.");
    EXPECT_TRUE(logged("Specify fuzz distance <0.01>: "));
    EXPECT_EQ(var("WELDFUZZ"), "0.01");
    const PolylineGeom* welded = last().geometry.as<PolylineGeom>();
    ASSERT_TRUE(welded);
    EXPECT_EQ(welded->vertices.size(), 3u);
    EXPECT_EQ(welded->vertices[1].p, (Vec2{10, 0}));
    EXPECT_EQ(welded->width, 0);

    const auto c = line({0, 10}, {10, 10});
    const auto d = line({10.02, 10}, {20, 10});
    EXPECT_EQ(run("WELD " + ids({c, d}) + " ; ;").back(), "Nothing to weld.");
    run("WELD " + ids({c}) + " ; 0.00004");
    EXPECT_EQ(var("WELDFUZZ"), "0");
    run("WELD " + ids({c}) + " ; 0,0 2.5,0");
    EXPECT_EQ(var("WELDFUZZ"), "2.5");

    // A triangle closes; a spline that meets nothing keeps its id.
    const auto t1 = line({0, 100}, {10, 100}), t2 = line({10, 100}, {5, 110}), t3 = line({5, 110}, {0, 100});
    SplineGeom s;
    s.fitPoints = {{100, 100}, {110, 105}, {120, 100}};
    const auto spline = add(s);
    EXPECT_EQ(run("WELD " + ids({t1, t2, t3, spline}) + " ; 0.01").back(), "4 object(s) welded into 2.");
    EXPECT_TRUE(last().geometry.as<PolylineGeom>()->closed);
    EXPECT_EQ(last().geometry.as<PolylineGeom>()->vertices.size(), 3u);
    EXPECT_TRUE(has(spline));
    EXPECT_EQ(cancelAfter("WELD " + ids({c, d}) + " ; 0,0 ;").back(), "*Cancel*");
}

TEST_F(JoinWeldTest, PeditJoinLeavesWhatJoinedNothing) {
    const auto poly = add(PolylineGeom::fromPoints({{0, 0}, {10, 0}}, false));
    const auto touching = line({10, 0}, {10, 10});
    TextGeom t;
    t.content = "note";
    t.height = 1;
    t.position = {50, 50};
    const auto text = add(t, "Notes");
    run("PEDIT 5,0 J " + ids({touching, text}) + " ; X");
    EXPECT_TRUE(logged("1 segment(s) added to polyline"));
    EXPECT_EQ(as<PolylineGeom>(poly).vertices.size(), 3u);
    EXPECT_FALSE(has(touching));
    ASSERT_TRUE(has(text));
    EXPECT_EQ(entity(text).layer, "Notes");
}

// Chains of segments, shuffled and some reversed, merged by JOIN and by
// shapely's linemerge: the same curves come out.
TEST_F(JoinWeldTest, JoinAgreesWithShapelyLinemerge) {
    const auto python = debianPython({"shapely"});
    if (!python) GTEST_SKIP() << "python3-shapely not installed";
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(-40, 40);
    std::vector<std::pair<Vec2, Vec2>> segments;
    for (int chain = 0; chain < 4; ++chain) {
        Vec2 p{chain * 1000.0, 0};
        for (int k = 0; k < 6; ++k) {
            const Vec2 q = p + Vec2{30 + std::fabs(step(random)), step(random)};
            segments.emplace_back(p, q);
            p = q;
        }
    }
    const std::vector<Vec2> ring = {{0, 500}, {100, 500}, {100, 600}, {0, 600}};
    for (std::size_t i = 0; i < ring.size(); ++i) segments.emplace_back(ring[i], ring[(i + 1) % ring.size()]);
    std::shuffle(segments.begin(), segments.end(), random);
    std::vector<std::int64_t> made;
    boost::json::array input;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto [a, b] = segments[i];
        if (i % 3 == 0) std::swap(a, b);
        made.push_back(line(a, b));
        input.push_back(pointsJson({a, b}));
    }
    std::string selection = "#";
    for (auto id : made) selection += (selection.size() > 1 ? "," : "") + std::to_string(id);
    run("JOIN " + selection + " ;");
    std::vector<double> ours;
    for (const Entity& e : ed->doc().entities) ours.push_back(GeometryOps::length(e.geometry));
    std::sort(ours.begin(), ours.end());

    const std::string script = R"(
import json, sys
from shapely.geometry import MultiLineString
from shapely.ops import linemerge
merged = linemerge(MultiLineString(json.loads(sys.argv[1])))
parts = list(merged.geoms) if hasattr(merged, "geoms") else [merged]
print(json.dumps(sorted(p.length for p in parts)))
)";
    const boost::json::array theirs = runOracle(*python, script, input).as_array();
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i].to_number<double>(), 1e-6);
}

}  // namespace
}  // namespace zorva::testing
