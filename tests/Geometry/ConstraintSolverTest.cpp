#include "engine/Geometry/GeometricConstraints.h"

#include "engine/Model/Document.h"
#include "tests/Geometry/ConstraintTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using K = ConstraintKind;

struct ConstraintFixture : ::testing::Test {
    ZorvaDocument doc;
    ConstraintSet set;

    std::int64_t add(Geometry g) { return testing::addEntity(doc, std::move(g)); }
    void constrain(K kind, std::vector<CRef> refs, std::optional<double> value = std::nullopt,
                   std::optional<Vec2> anchor = std::nullopt) {
        testing::appendConstraint(set, kind, std::move(refs), value, anchor);
        set.save(doc);
    }
    Geometry geometry(std::int64_t id) { return doc.entity(id)->geometry; }
};

TEST(ConstraintStorage, RoundTripAndStoredForm) {
    ConstraintSet set;
    set.constraints.push_back({1, K::fixed, {{12, 0}}, std::nullopt, std::nullopt, std::nullopt, false, Vec2{0, 0}});
    set.constraints.push_back({2, K::distance, {{12, 0}, {12, 1}}, 500, "w/2", "d1", false, std::nullopt});
    set.nextID = 3;
    set.parameters["w"] = "1000";
    set.snapshot["12"] = {0, 0, 500, 0};
    ZorvaDocument doc;
    set.save(doc);
    const std::string text = *doc.variable("GEOMCONSTRAINTS");
    EXPECT_EQ(text,
              "{\"constraints\":[{\"anchor\":{\"x\":0,\"y\":0},\"id\":1,\"kind\":\"fixed\",\"reference\":false,"
              "\"refs\":[{\"entity\":12,\"part\":0}]},{\"expression\":\"w\\/2\",\"id\":2,\"kind\":\"distance\","
              "\"name\":\"d1\",\"reference\":false,\"refs\":[{\"entity\":12,\"part\":0},{\"entity\":12,\"part\":1}],"
              "\"value\":500}],\"nextID\":3,\"parameters\":{\"w\":\"1000\"},\"snapshot\":{\"12\":[0,0,500,0]}}");
    EXPECT_EQ(ConstraintSet::load(doc), set);

    // Missing keys take their defaults; nextID follows the largest id.
    doc.setVariable("GEOMCONSTRAINTS", R"({"constraints":[{"id":7,"kind":"radius","refs":[{"entity":3,"part":0}]}]})");
    const auto loaded = ConstraintSet::load(doc);
    ASSERT_EQ(loaded.constraints.size(), 1u);
    EXPECT_EQ(loaded.nextID, 8);
    EXPECT_FALSE(loaded.constraints[0].reference);

    // One bad constraint: the message says why, and load gives the empty set.
    EXPECT_THROW(ConstraintSet::parse(R"({"constraints":[{"id":1,"kind":"Distance"}]})"), std::runtime_error);
    doc.setVariable("GEOMCONSTRAINTS", R"({"constraints":[{"id":1,"kind":"Distance"}]})");
    EXPECT_EQ(ConstraintSet::load(doc), ConstraintSet{});

    // Nothing but a snapshot removes the variable.
    ConstraintSet onlySnapshot;
    onlySnapshot.snapshot["1"] = {1};
    onlySnapshot.save(doc);
    EXPECT_FALSE(doc.variable("GEOMCONSTRAINTS"));
}

// Texts are decoded and written from pieces kept between calls; what comes
// out must follow the content every time.
TEST(ConstraintStorage, ReusedPiecesFollowTheContent) {
    ConstraintSet a;
    a.constraints.push_back({1, K::fixed, {{12, 0}}, std::nullopt, std::nullopt, std::nullopt, false, Vec2{0, 0}});
    a.constraints.push_back({2, K::distance, {{12, 0}, {13, 1}}, 5, "w/2", "d1", false, std::nullopt});
    a.nextID = 3;
    a.parameters["w"] = "10";
    a.snapshot["12"] = {0, 0, 5, 0};
    a.snapshot["13"] = {1, 2, 3, 4};
    ConstraintSet b = a;
    b.snapshot["13"] = {1, 2, 3, 4.5};
    b.constraints[1].value = 6;
    ConstraintSet c = b;
    c.parameters["w"] = "12";
    c.snapshot.erase("12");

    const auto ta = *a.encode(), tb = *b.encode(), tc = *c.encode();
    EXPECT_NE(ta, tb);
    EXPECT_NE(tb, tc);
    EXPECT_EQ(*a.encode(), ta);
    EXPECT_EQ(*c.encode(), tc);
    for (const ConstraintSet* set : {&a, &b, &c, &a}) {
        EXPECT_EQ(ConstraintSet::parse(*set->encode()), *set);
        ZorvaDocument doc;
        set->save(doc);
        EXPECT_EQ(ConstraintSet::load(doc), *set);
    }
    // A text changed in place is read again.
    ZorvaDocument doc;
    a.save(doc);
    EXPECT_EQ(ConstraintSet::load(doc), a);
    doc.variables.mut()["GEOMCONSTRAINTS"] = tb;
    EXPECT_EQ(ConstraintSet::load(doc), b);
    doc.variables.mut()["GEOMCONSTRAINTS"] = "{\"constraints\":[]}";
    EXPECT_EQ(ConstraintSet::load(doc), ConstraintSet{});
}

TEST(ConstraintStorage, NamesAndLookups) {
    ConstraintSet set;
    set.constraints.push_back({1, K::distance, {}, 1, std::nullopt, "d1", false, std::nullopt});
    set.constraints.push_back({2, K::distance, {}, 1, std::nullopt, "D2", false, std::nullopt});
    EXPECT_EQ(set.freshName("d"), "d3");
    EXPECT_EQ(set.named("D1")->id, 1);
    ConstraintSet params;
    params.parameters["d1"] = "5";
    EXPECT_EQ(params.freshName("d"), "d2");
}

TEST_F(ConstraintFixture, GeometricKindsSolve) {
    const auto a = add(LineGeom{{0, 0}, {10, 1}});
    const auto b = add(LineGeom{{10, 1}, {12, 8}});
    constrain(K::fixed, {{a, 0}}, std::nullopt, Vec2{0, 0});
    constrain(K::horizontal, {{a, 0}});
    constrain(K::coincident, {{a, 1}, {b, 0}});
    constrain(K::perpendicular, {{a, 0}, {b, 0}});
    const auto report = Constraints::solve(doc, std::nullopt, 100);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->converged);
    const auto la = *geometry(a).as<LineGeom>(), lb = *geometry(b).as<LineGeom>();
    EXPECT_NEAR(la.a.distance({0, 0}), 0, 1e-6);
    EXPECT_NEAR(la.b.y, 0, 1e-6);
    EXPECT_NEAR(la.b.distance(lb.a), 0, 1e-6);
    EXPECT_NEAR((lb.b - lb.a).normalized().dot((la.b - la.a).normalized()), 0, 1e-6);
    EXPECT_EQ(report->parameters, 8);
    EXPECT_EQ(report->dof, 2);  // the first line's length and the second's
    // A refreshed snapshot: nothing left to do.
    EXPECT_FALSE(Constraints::updateAll(doc));
}

TEST_F(ConstraintFixture, DimensionalKindsAndExpressions) {
    const auto line = add(LineGeom{{0, 0}, {7, 0}});
    const auto circle = add(CircleGeom{{20, 2}, 3});
    set.parameters["w"] = "10";
    constrain(K::fixed, {{line, 0}}, std::nullopt, Vec2{0, 0});
    constrain(K::horizontal, {{line, 0}});
    GeoConstraint length{set.nextID++, K::length, {{line, 0}}, 1, "w*2", "d1", false, std::nullopt};
    set.constraints.push_back(length);
    constrain(K::radius, {{circle, 0}}, 5);
    constrain(K::tangent, {{line, 0}, {circle, 0}});
    set.save(doc);
    const auto report = Constraints::solve(doc, std::nullopt, 100);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->converged) << report->residual << " " << report->iterations << " " << report->equations;
    const auto l = *geometry(line).as<LineGeom>();
    const auto c = *geometry(circle).as<CircleGeom>();
    EXPECT_NEAR(l.b.x, 20, 1e-6);
    EXPECT_NEAR(c.radius, 5, 1e-6);
    EXPECT_NEAR(std::fabs(c.center.y), 5, 1e-6);
    const auto stored = ConstraintSet::load(doc);
    EXPECT_NEAR(*Constraints::evaluate("d1+w", stored, doc), 30, 1e-9);
}

TEST_F(ConstraintFixture, PreferredEntitiesHoldStill) {
    const auto p = add(Geometry(Vec2{1, 2}));
    const auto q = add(Geometry(Vec2{5, 7}));
    constrain(K::coincident, {{p, 0}, {q, 0}});
    const auto report = Constraints::solve(doc, std::set<std::int64_t>{p}, 100);
    ASSERT_TRUE(report && report->converged);
    EXPECT_EQ(*geometry(p).as<Vec2>(), (Vec2{1, 2}));
    EXPECT_NEAR(geometry(q).as<Vec2>()->distance({1, 2}), 0, 1e-9);

    // A held entity that a fixed constraint pulls elsewhere moves in the second pass.
    constrain(K::fixed, {{p, 0}}, std::nullopt, Vec2{0, 0});
    const auto second = Constraints::solve(doc, std::set<std::int64_t>{p}, 100);
    ASSERT_TRUE(second && second->converged);
    EXPECT_NEAR(geometry(p).as<Vec2>()->length(), 0, 1e-6);
}

TEST_F(ConstraintFixture, RedundancyAndFreedom) {
    const auto line = add(LineGeom{{0, 0}, {10, 0}});
    constrain(K::horizontal, {{line, 0}});
    EXPECT_EQ(Constraints::freedom(doc), (Constraints::Freedom{3, 4}));
    GeoConstraint again{set.nextID, K::horizontal, {{line, 0}, {line, 1}}, std::nullopt, std::nullopt,
                        std::nullopt, false, std::nullopt};
    EXPECT_TRUE(Constraints::isRedundant(again, doc));
    constrain(K::fixed, {{line, 0}}, std::nullopt, Vec2{0, 0});
    constrain(K::fixed, {{line, 1}}, std::nullopt, Vec2{10, 0});
    EXPECT_EQ(Constraints::freedom(doc), (Constraints::Freedom{0, 4}));
    const auto report = Constraints::solve(doc, std::nullopt, 100);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->redundant.empty());
    EXPECT_EQ(Constraints::freedom(ZorvaDocument{}), (Constraints::Freedom{0, 0}));
}

TEST_F(ConstraintFixture, UnsatisfiableSolveLeavesGeometry) {
    const auto line = add(LineGeom{{0, 0}, {10, 0}});
    constrain(K::length, {{line, 0}}, 10);
    constrain(K::fixed, {{line, 0}}, std::nullopt, Vec2{0, 0});
    constrain(K::fixed, {{line, 1}}, std::nullopt, Vec2{30, 0});
    const Geometry before = geometry(line);
    const auto report = Constraints::solve(doc, std::nullopt, 100);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->converged);
    EXPECT_EQ(geometry(line), before);
}

TEST_F(ConstraintFixture, InfiniteCoordinateIsReportedUnsolved) {
    const auto circle = add(CircleGeom{{0, 0}, kInfinity});
    const auto other = add(CircleGeom{{3, 1}, 2});
    constrain(K::equal, {{circle, 0}, {other, 0}});
    const auto line = add(LineGeom{{10, 0}, {14, 1}});
    constrain(K::horizontal, {{line, 0}});
    const auto report = Constraints::solve(doc, std::nullopt, 100);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->converged);
    EXPECT_TRUE(std::isinf(report->residual));
    EXPECT_EQ(*geometry(line).as<LineGeom>(), (LineGeom{{10, 0}, {14, 1}}));
}

TEST_F(ConstraintFixture, DragSolve) {
    const auto free = add(LineGeom{{0, 0}, {10, 0}});
    auto report = Constraints::dragSolve(doc, {free, 1}, {3, 4});
    ASSERT_TRUE(report && report->converged);
    EXPECT_EQ(geometry(free).as<LineGeom>()->b, (Vec2{3, 4}));

    const auto line = add(LineGeom{{0, 0}, {10, 0}});
    constrain(K::fixed, {{line, 0}}, std::nullopt, Vec2{0, 0});
    constrain(K::length, {{line, 0}}, 10);
    // Straight outwards nothing is reachable: unchanged, infinite residual.
    const Geometry before = geometry(line);
    report = Constraints::dragSolve(doc, {line, 1}, {30, 0});
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->converged);
    EXPECT_TRUE(std::isinf(report->residual));
    EXPECT_EQ(geometry(line), before);
    // Sideways the free end swings round and the temporary constraint is gone.
    report = Constraints::dragSolve(doc, {line, 1}, {0, 10});
    ASSERT_TRUE(report && report->converged);
    EXPECT_NEAR(geometry(line).as<LineGeom>()->b.distance({0, 10}), 0, 1e-6);
    EXPECT_EQ(ConstraintSet::load(doc).constraints.size(), 2u);
}

TEST(ConstraintExpressions, DepthCyclesAndMemoisedNames) {
    ZorvaDocument doc;
    ConstraintSet set;
    EXPECT_EQ(Constraints::evaluate("12.5", set, doc, 20), 12.5);
    set.parameters["w"] = "1000";
    EXPECT_FALSE(Constraints::evaluate("w+2", set, doc, 16));
    set.constraints.push_back({1, K::distance, {}, 50, std::nullopt, "w2", false, std::nullopt});
    EXPECT_EQ(Constraints::evaluate("w2+w", set, doc), 1050);
    set.parameters["a"] = "b+1";
    set.parameters["b"] = "a+1";
    EXPECT_FALSE(Constraints::evaluate("a", set, doc));
    // Five parameters all naming each other: ends at once thanks to the memo.
    ConstraintSet chain;
    for (char c : std::string("pqrst")) chain.parameters[std::string(1, c)] = "p+q+r+s+t";
    chain.parameters["z"] = "2";
    EXPECT_FALSE(Constraints::evaluate("p", chain, doc));
    EXPECT_EQ(Constraints::evaluate("z*3", chain, doc), 6);
}

TEST(ConstraintEquations, ResidualCases) {
    ZorvaDocument doc;
    Entity l, c;
    l.id = 1;
    l.geometry = LineGeom{{0, 0}, {10, 0}};
    c.id = 2;
    c.geometry = CircleGeom{{5, 3}, 4};
    doc.entities.push_back(l);
    doc.entities.push_back(c);
    const auto u = *Constraints::vector(doc, {1, 2});
    auto res = [&](K kind, std::vector<CRef> refs, std::optional<double> t = std::nullopt) {
        GeoConstraint g;
        g.kind = kind;
        g.refs = std::move(refs);
        return Constraints::residuals(g, u.x, u.access, t);
    };
    EXPECT_EQ(*res(K::tangent, {{1, 0}, {2, 0}}), std::vector<double>{-1});
    EXPECT_FALSE(res(K::coincident, {{1, 0}}));
    EXPECT_FALSE(res(K::distance, {{1, 0}, {1, 1}}));
    EXPECT_EQ(*res(K::ratio, {{1, 0}, {2, 0}}, 2.5), std::vector<double>{0});
    Entity v;
    v.id = 3;
    v.geometry = LineGeom{{0, 0}, {0, 1}};
    doc.entities.push_back(v);
    const auto u2 = *Constraints::vector(doc, {1, 3});
    GeoConstraint angle;
    angle.kind = K::angle;
    angle.refs = {{1, 0}, {3, 0}};
    EXPECT_NEAR(Constraints::residuals(angle, u2.x, u2.access, -3 * kPi / 2)->at(0), 0, 1e-12);
}

}  // namespace
}  // namespace zorva
