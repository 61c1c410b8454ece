#include "engine/Geometry/ModifyCurves.h"

#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::arc;
using GeometryTesting::circle;
using GeometryTesting::expectLine;
using GeometryTesting::kNaN;
using GeometryTesting::line;
using GeometryTesting::polyline;

bool near(Vec2 a, Vec2 b, double tol = 1e-9) { return a.isClose(b, tol); }

void expectArcAngles(const Geometry& g, double start, double end) {
    const auto* a = g.as<ArcGeom>();
    ASSERT_TRUE(a) << g.typeName();
    EXPECT_NEAR(normAngle(a->start), normAngle(start), 1e-9);
    EXPECT_NEAR(normAngle(a->end), normAngle(end), 1e-9);
}

// The end points of a line, arc or open polyline.
std::vector<Vec2> endsOf(const Geometry& g) {
    if (const auto* l = g.as<LineGeom>()) return {l->a, l->b};
    if (const auto* a = g.as<ArcGeom>()) return {a->startPoint(), a->endPoint()};
    if (const auto* p = g.as<PolylineGeom>()) return {p->vertices.front().p, p->vertices.back().p};
    if (const auto* s = g.as<SplineGeom>()) return {s->fitPoints.front(), s->fitPoints.back()};
    return {};
}

bool hasEnd(const Geometry& g, Vec2 p, double tol = 1e-9) {
    for (Vec2 e : endsOf(g))
        if (near(e, p, tol)) return true;
    return false;
}

// The fillet arc is a short arc of the radius whose two ends are ends of
// the two replaced geometries.
void expectJoiningArc(const FilletResult& r, double radius, double tol = 1e-9) {
    ASSERT_TRUE(r.arc);
    const auto* a = r.arc->as<ArcGeom>();
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->radius, radius, tol);
    EXPECT_LE(a->sweep(), kPi + 1e-9);
    const Vec2 s = a->startPoint(), e = a->endPoint();
    EXPECT_TRUE((hasEnd(r.first, s, tol) && hasEnd(r.second, e, tol)) ||
                (hasEnd(r.first, e, tol) && hasEnd(r.second, s, tol)));
}

// ---- corner trim ------------------------------------------------------------------

TEST(FilletTest, CornerTrimKeepsThePickedSide) {
    const Geometry l = line({0, 0}, {10, 0});
    const Geometry quarter = arc({0, 0}, 10, 0, kPi / 2);
    const Vec2 at45 = Vec2::polar(10, -kPi / 4);
    const struct {
        const char* name;
        Geometry g;
        Vec2 pick, at;
        std::optional<Geometry> want;
    } cases[] = {
        {"line cut, far side", l, {8, 0}, {5, 0}, line({5, 0}, {10, 0})},
        {"line cut, near side", l, {2, 0}, {5, 0}, line({0, 0}, {5, 0})},
        {"line extended", l, {3, 0}, {15, 0}, line({0, 0}, {15, 0})},
        {"line extended backwards", l, {3, 0}, {-5, 0}, line({-5, 0}, {10, 0})},
        {"nothing left", l, {12, 0}, {10, 0}, std::nullopt},
        {"arc grows before its start", quarter, {5, 5}, at45, arc({0, 0}, 10, -kPi / 4, kPi / 2)},
        {"arc grows past its end", quarter, {5, 5}, {-10, 0}, arc({0, 0}, 10, 0, kPi)},
        {"arc cut, end side picked", quarter, Vec2::polar(10, kPi / 3), Vec2::polar(10, kPi / 4),
         arc({0, 0}, 10, kPi / 4, kPi / 2)},
        {"arc cut, start side picked", quarter, Vec2::polar(10, 0.1), Vec2::polar(10, kPi / 4),
         arc({0, 0}, 10, 0, kPi / 4)},
        {"arc cut at its end, end side picked", quarter, Vec2::polar(10, kPi / 2), Vec2::polar(10, kPi / 2),
         std::nullopt},
        {"circle unchanged", circle({1, 1}, 3), {0, 0}, {9, 9}, circle({1, 1}, 3)},
        {"ellipse refused", Geometry(EllipseGeom{{0, 0}, {5, 0}, 0.5, 0, kTwoPi}), {5, 0}, {0, 2}, std::nullopt},
        {"polyline refused", polyline({{{0, 0}, 0}, {{5, 0}, 0}}), {1, 0}, {3, 0}, std::nullopt},
        {"NaN corner", l, {2, 0}, {kNaN, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = Modify::cornerTrim(c.g, c.pick, c.at);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        if (const auto* a = c.want->as<ArcGeom>()) {
            EXPECT_TRUE(near(got->as<ArcGeom>()->center, a->center));
            expectArcAngles(*got, a->start, a->end);
        } else if (c.want->as<LineGeom>()) {
            expectLine(*got, c.want->as<LineGeom>()->a, c.want->as<LineGeom>()->b);
        } else {
            EXPECT_EQ(*got, *c.want);
        }
    }
}

// ---- lines, arcs and circles ------------------------------------------------------

TEST(FilletTest, PerpendicularLines) {
    const Geometry x = line({0, 0}, {20, 0}), y = line({0, 0}, {0, 20});
    const auto r = Modify::fillet(x, {15, 0}, y, {0, 15}, 10);
    ASSERT_TRUE(r);
    expectLine(r->first, {10, 0}, {20, 0});
    expectLine(r->second, {0, 10}, {0, 20});
    ASSERT_TRUE(r->arc);
    EXPECT_TRUE(near(r->arc->as<ArcGeom>()->center, {10, 10}));
    expectArcAngles(*r->arc, kPi, 3 * kPi / 2);
    expectJoiningArc(*r, 10);

    // Radius 0 and negative radii meet at a sharp corner without an arc.
    for (double radius : {0.0, -4.0}) {
        const auto sharp = Modify::fillet(x, {15, 0}, y, {0, 15}, radius);
        ASSERT_TRUE(sharp);
        expectLine(sharp->first, {0, 0}, {20, 0});
        expectLine(sharp->second, {0, 0}, {0, 20});
        EXPECT_FALSE(sharp->arc);
    }
}

TEST(FilletTest, LinesAreExtendedOrTrimmedByThePicks) {
    const struct {
        const char* name;
        Geometry a;
        Vec2 pickA;
        Geometry b;
        Vec2 pickB;
        double radius;
        Vec2 a0, a1, b0, b1;  // the expected lines
    } cases[] = {
        {"short of each other, sharp", line({5, 0}, {20, 0}), {15, 0}, line({0, 5}, {0, 20}), {0, 15}, 0,
         {0, 0}, {20, 0}, {0, 0}, {0, 20}},
        {"short of each other, round", line({5, 0}, {20, 0}), {15, 0}, line({0, 5}, {0, 20}), {0, 15}, 2,
         {2, 0}, {20, 0}, {0, 2}, {0, 20}},
        {"crossing, upper right kept", line({-20, 0}, {20, 0}), {15, 0}, line({0, -20}, {0, 20}), {0, 15}, 3,
         {3, 0}, {20, 0}, {0, 3}, {0, 20}},
        {"crossing, lower left kept", line({-20, 0}, {20, 0}), {-15, 0}, line({0, -20}, {0, 20}), {0, -15}, 3,
         {-20, 0}, {-3, 0}, {0, -20}, {0, -3}},
        {"crossing, sharp, left and up kept", line({-20, 0}, {20, 0}), {-15, 0}, line({0, -20}, {0, 20}), {0, 15}, 0,
         {-20, 0}, {0, 0}, {0, 0}, {0, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Modify::fillet(c.a, c.pickA, c.b, c.pickB, c.radius);
        ASSERT_TRUE(r);
        expectLine(r->first, c.a0, c.a1);
        expectLine(r->second, c.b0, c.b1);
        if (c.radius > 0) expectJoiningArc(*r, c.radius);
        else EXPECT_FALSE(r->arc);
    }
}

TEST(FilletTest, ArcsAndCircles) {
    // A line filleted to a circle it does not reach: the circle stays whole.
    const Geometry c = circle({0, 6}, 5);
    const auto lc = Modify::fillet(line({-20, 0}, {20, 0}), {8, 0}, c, {4, 3}, 2);
    ASSERT_TRUE(lc);
    EXPECT_EQ(lc->second, c);
    ASSERT_TRUE(lc->arc);
    const auto* fa = lc->arc->as<ArcGeom>();
    EXPECT_NEAR(fa->center.y, 2, 1e-9);                     // 2 above the line
    EXPECT_NEAR(fa->center.distance({0, 6}), 7, 1e-9);   // touching the circle from outside
    EXPECT_GT(fa->center.x, 0);                           // on the picked side
    EXPECT_TRUE(hasEnd(lc->first, fa->startPoint()) || hasEnd(lc->first, fa->endPoint()));

    // A line and an arc it stops short of: the arc is trimmed on its circle.
    const Geometry bow = arc({0, 0}, 10, 0, kPi);
    const auto la = Modify::fillet(line({20, 5}, {12, 5}), {18, 5}, bow, Vec2::polar(10, 1.2), 1);
    ASSERT_TRUE(la);
    expectJoiningArc(*la, 1);
    const auto* trimmed = la->second.as<ArcGeom>();
    ASSERT_TRUE(trimmed);
    EXPECT_NEAR(normAngle(trimmed->end), kPi, 1e-9);  // the far end stays
    EXPECT_NEAR(la->arc->as<ArcGeom>()->center.distance({0, 0}), 11, 1e-9);

    // Two arcs meeting at a sharp corner.
    const auto aa = Modify::fillet(arc({0, 0}, 10, 0, kPi), {0, 10}, arc({12, 0}, 10, 0, kPi), {12, 10}, 0);
    ASSERT_TRUE(aa);
    EXPECT_FALSE(aa->arc);
    const Vec2 x{6, std::sqrt(64.0)};
    EXPECT_TRUE(hasEnd(aa->first, x) && hasEnd(aa->second, x));
}

TEST(FilletTest, RefusedCorners) {
    const Geometry x = line({0, 0}, {20, 0});
    const struct {
        const char* name;
        Geometry a;
        Vec2 pickA;
        Geometry b;
        Vec2 pickB;
        double radius;
    } cases[] = {
        {"parallel lines", x, {5, 0}, line({0, 5}, {20, 5}), {5, 5}, 2},
        {"parallel lines, sharp", x, {5, 0}, line({0, 5}, {20, 5}), {5, 5}, 0},
        {"concentric circles", circle({0, 0}, 5), {5, 0}, circle({0, 0}, 8), {8, 0}, 1},
        {"a line with itself", x, {5, 0}, x, {15, 0}, 1},
        {"radius too large for the lines", line({0, 0}, {2, 0}), {1, 0}, line({0, 0}, {0, 2}), {0, 1}, 50},
        {"NaN radius", x, {5, 0}, line({0, 0}, {0, 5}), {0, 3}, kNaN},
        {"infinite radius", x, {5, 0}, line({0, 0}, {0, 5}), {0, 3}, kInfinity},
        {"NaN pick", x, {kNaN, 0}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"zero-length line", line({3, 3}, {3, 3}), {3, 3}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"NaN line", line({kNaN, 0}, {1, 1}), {1, 1}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"infinite line", line({-kInfinity, 0}, {1, 0}), {0, 0}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"infinite circle", circle({0, 0}, kInfinity), {0, 0}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"NaN polyline", polyline({{{kNaN, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}), {1, 0}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"a point", Geometry(Vec2{1, 1}), {1, 1}, line({0, 0}, {0, 5}), {0, 3}, 1},
        {"a text", Geometry(TextGeom{}), {0, 0}, line({0, 0}, {0, 5}), {0, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Modify::fillet(c.a, c.pickA, c.b, c.pickB, c.radius));
    }
}

TEST(FilletTest, CarriersAndOffsets) {
    ASSERT_TRUE(Modify::carrier(line({0, 0}, {1, 0})));
    EXPECT_FALSE(Modify::carrier(line({0, 0}, {0, 5e-13})));
    EXPECT_FALSE(Modify::carrier(circle({0, 0}, 1e-10)));
    EXPECT_FALSE(Modify::carrier(Geometry(EllipseGeom{{0, 0}, {5, 0}, 0.5, 0, kTwoPi})));
    const auto full = Modify::carrier(arc({1, 1}, 2, 1, 1));
    ASSERT_TRUE(full);
    EXPECT_NEAR(full->sweep, kTwoPi, 1e-15);

    const auto circ = *Modify::carrier(circle({0, 0}, 5));
    const auto rings = Modify::offsetCarriers(circ, 2);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].radius, 7);
    EXPECT_EQ(rings[1].radius, 3);
    EXPECT_EQ(Modify::offsetCarriers(circ, 5).size(), 1u);  // no circle of radius 0

    const auto lines = Modify::offsetCarriers(*Modify::carrier(line({0, 0}, {10, 0})), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(near(lines[0].p0, {0, 2}));  // left first
    EXPECT_TRUE(near(lines[1].p1, {10, -2}));
}

TEST(FilletTest, TangentTrim) {
    const Geometry l = line({0, 0}, {10, 0});
    expectLine(*Modify::tangentTrim(l, {4, 0}, {1, 0}), {0, 0}, {4, 0});
    expectLine(*Modify::tangentTrim(l, {4, 0}, {-1, 0}), {4, 0}, {10, 0});
    expectLine(*Modify::tangentTrim(l, {14, 0}, {1, 0}), {0, 0}, {14, 0});
    EXPECT_FALSE(Modify::tangentTrim(l, {0, 0}, {1, 0}));  // nothing behind the tangent point
    const Geometry bow = arc({0, 0}, 10, 0, kPi);
    expectArcAngles(*Modify::tangentTrim(bow, Vec2::polar(10, 1), Vec2{-std::sin(1.0), std::cos(1.0)}), 0, 1);
    expectArcAngles(*Modify::tangentTrim(bow, Vec2::polar(10, 1), Vec2{std::sin(1.0), -std::cos(1.0)}), 1, kPi);
    EXPECT_EQ(*Modify::tangentTrim(circle({0, 0}, 3), {3, 0}, {0, 1}), circle({0, 0}, 3));
    EXPECT_FALSE(Modify::tangentTrim(polyline({{{0, 0}, 0}, {{1, 0}, 0}}), {0, 0}, {1, 0}));
}

// ---- corners inside one polyline -----------------------------------------------

TEST(FilletTest, PolylineCorners) {
    const Geometry leftTurn = polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}});
    const Geometry rightTurn = polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, -10}, 0}});
    const double b = std::tan(kPi / 8);
    const struct {
        const char* name;
        Geometry poly;
        Vec2 pickA, pickB;
        double radius;
        std::optional<std::vector<PolyVertex>> want;
    } cases[] = {
        {"left turn", leftTurn, {5, 0}, {10, 5}, 5, {{{{0, 0}, 0}, {{5, 0}, b}, {{10, 5}, 0}, {{10, 10}, 0}}}},
        {"picks swapped", leftTurn, {10, 5}, {5, 0}, 5, {{{{0, 0}, 0}, {{5, 0}, b}, {{10, 5}, 0}, {{10, 10}, 0}}}},
        {"right turn", rightTurn, {5, 0}, {10, -5}, 5, {{{{0, 0}, 0}, {{5, 0}, -b}, {{10, -5}, 0}, {{10, -10}, 0}}}},
        {"radius 0 keeps the corner", leftTurn, {5, 0}, {10, 5}, 0, {{{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}}},
        {"setback longer than a segment", leftTurn, {5, 0}, {10, 5}, 11, std::nullopt},
        {"same segment", leftTurn, {2, 0}, {8, 0}, 1, std::nullopt},
        {"ends of an open polyline", polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}, {{0, 10}, 0}}), {5, 0},
         {5, 10}, 1, std::nullopt},
        {"segments two apart", polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}, {{20, 10}, 0}}), {5, 0},
         {15, 10}, 1, std::nullopt},
        {"arc segment", polyline({{{0, 0}, 0.4}, {{10, 0}, 0}, {{10, 10}, 0}}), {5, -2}, {10, 5}, 1, std::nullopt},
        {"straight through", polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{20, 0}, 0}}), {5, 0}, {15, 0}, 1, std::nullopt},
        {"closed: first and last meet at vertex 0",
         polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}, {{0, 10}, 0}}, true), {5, 0}, {0, 5}, 2,
         {{{{0, 2}, b}, {{2, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}, {{0, 10}, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Modify::fillet(c.poly, c.pickA, c.poly, c.pickB, c.radius);
        ASSERT_EQ(r.has_value(), c.want.has_value());
        if (!r) continue;
        EXPECT_EQ(r->first, r->second);
        EXPECT_FALSE(r->arc);
        const auto& got = r->first.as<PolylineGeom>()->vertices;
        ASSERT_EQ(got.size(), c.want->size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(near(got[i].p, (*c.want)[i].p)) << i << ": " << got[i].p.description();
            EXPECT_NEAR(got[i].bulge, (*c.want)[i].bulge, 1e-12) << i;
        }
    }
}

TEST(FilletTest, PolylineCornerKeepsTheOldCornerBulgeAndWidth) {
    PolylineGeom p{{{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0.3}, {{0, 10}, 0}}, false, 0.5};
    const auto r = Modify::fillet(Geometry(p), {5, 0}, Geometry(p), {10, 5}, 2);
    ASSERT_TRUE(r);
    const auto* q = r->first.as<PolylineGeom>();
    EXPECT_EQ(q->width, 0.5);
    ASSERT_EQ(q->vertices.size(), 5u);
    EXPECT_EQ(q->vertices[3].bulge, 0.3);
    // A corner builder that refuses refuses the corner.
    EXPECT_FALSE(Modify::polylineCorner(p, {5, 0}, {10, 5}, [](Vec2, Vec2, Vec2, bool) {
        return std::optional<std::vector<PolyVertex>>{};
    }));
}

// ---- general curves ----------------------------------------------------------------

TEST(FilletTest, GeneralCurvesAgreeWithTheExactFillet) {
    // A polyline whose middle segment is the y axis, against the x axis: the
    // sampled search must find the same corner as two lines would give.
    const Geometry poly = polyline({{{0, 20}, 0}, {{0, -20}, 0}, {{-10, -30}, 0}});
    const Geometry x = line({5, 0}, {20, 0});
    const auto r = Modify::fillet(x, {15, 0}, poly, {0, 10}, 2);
    ASSERT_TRUE(r);
    expectLine(r->first, {2, 0}, {20, 0}, 1e-7);
    const auto* kept = r->second.as<PolylineGeom>();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->vertices.size(), 2u);
    EXPECT_TRUE(near(kept->vertices[0].p, {0, 20}));
    EXPECT_TRUE(near(kept->vertices[1].p, {0, 2}, 1e-7));
    ASSERT_TRUE(r->arc);
    EXPECT_TRUE(near(r->arc->as<ArcGeom>()->center, {2, 2}, 1e-7));
    expectJoiningArc(*r, 2, 1e-7);

    // Radius 0: the line meets the polyline at the crossing nearest the picks
    // and the polyline keeps its picked side.
    const auto sharp = Modify::fillet(x, {15, 0}, poly, {0, -10}, 0);
    ASSERT_TRUE(sharp);
    EXPECT_FALSE(sharp->arc);
    expectLine(sharp->first, {0, 0}, {20, 0}, 1e-9);
    const auto* lower = sharp->second.as<PolylineGeom>();
    ASSERT_TRUE(lower);
    EXPECT_TRUE(near(lower->vertices.front().p, {0, 0}));
    EXPECT_TRUE(near(lower->vertices.back().p, {-10, -30}));
}

TEST(FilletTest, LineToSpline) {
    SplineGeom s;
    s.fitPoints = {{10, -10}, {12, -2}, {11, 6}, {13, 14}};
    const Geometry spline(s);
    const Geometry l = line({-20, 0}, {0, 0});
    const auto r = Modify::fillet(l, {-10, 0}, spline, {11, 10}, 3);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->arc);
    const auto* a = r->arc->as<ArcGeom>();
    EXPECT_NEAR(a->radius, 3, 1e-12);
    EXPECT_NEAR(std::fabs(a->center.y), 3, 1e-9);  // tangent to the line
    // Tangent to the spline: the centre lies at the radius from the curve.
    const auto path = CurvePath::make(spline);
    ASSERT_TRUE(path);
    EXPECT_NEAR(path->closest(a->center).dist, 3, 1e-5);
    // The line was extended to its tangent point; the spline keeps its upper part.
    const auto* kept = r->first.as<LineGeom>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->a, Vec2(-20, 0));
    EXPECT_GT(kept->b.x, 0);
    EXPECT_TRUE(hasEnd(r->second, {13, 14}, 1e-9));
    expectJoiningArc(*r, 3, 1e-6);
}

TEST(FilletTest, LineToEllipticalArc) {
    // The upper half of an ellipse with semi-axes 10 and 5; the line y = 2
    // stops short of it on the left.
    const Geometry halfEllipse(EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, kPi});
    const Geometry l = line({-20, 2}, {-12, 2});
    const Vec2 crossing{-10 * std::sqrt(1 - 0.16), 2};

    const auto sharp = Modify::fillet(l, {-15, 2}, halfEllipse, {-8, 3}, 0);
    ASSERT_TRUE(sharp);
    EXPECT_FALSE(sharp->arc);
    expectLine(sharp->first, {-20, 2}, crossing, 1e-7);
    const auto* kept = sharp->second.as<EllipseGeom>();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(near(kept->point(kept->start), {10, 0}, 1e-9));
    EXPECT_TRUE(near(kept->point(kept->end), crossing, 1e-7));

    const auto round = Modify::fillet(l, {-15, 2}, halfEllipse, {-8, 3}, 1);
    ASSERT_TRUE(round);
    ASSERT_TRUE(round->arc);
    const auto* a = round->arc->as<ArcGeom>();
    EXPECT_NEAR(a->center.y, 3, 1e-9);  // on the ellipse's side of the line
    const auto* trimmed = round->second.as<EllipseGeom>();
    ASSERT_TRUE(trimmed);
    // The search runs on the ellipse's chords, so the arc meets the true
    // ellipse only to within a chord's sag.
    const Vec2 touch = trimmed->point(trimmed->end);
    EXPECT_NEAR(touch.distance(a->center), 1, 1e-2);
    EXPECT_TRUE(near(a->startPoint(), touch, 1e-2) || near(a->endPoint(), touch, 1e-2));
    EXPECT_TRUE(hasEnd(round->first, a->startPoint()) || hasEnd(round->first, a->endPoint()));
}

TEST(FilletTest, GeneralCurvesRefused) {
    SplineGeom closedSpline;
    closedSpline.fitPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    closedSpline.closed = true;
    const Geometry l = line({-20, 0}, {-15, 0});
    const struct {
        const char* name;
        Geometry a;
        Geometry b;
        double radius;
    } cases[] = {
        {"closed polyline", polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}, true), l, 1},
        {"full ellipse", Geometry(EllipseGeom{{0, 0}, {5, 0}, 0.5, 0, kTwoPi}), l, 1},
        {"closed spline", Geometry(closedSpline), l, 1},
        {"radius too large", polyline({{{0, 0}, 0}, {{1, 1}, 0}, {{2, 0}, 0}}), line({0, -1}, {2, -1}), 1e4},
        {"no crossing for a sharp corner", polyline({{{0, 5}, 0}, {{10, 5}, 0}, {{20, 6}, 0}}), line({0, 0}, {10, 0}), 0},
        {"text", Geometry(TextGeom{}), l, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Modify::fillet(c.a, {1, 1}, c.b, {-17, 0}, c.radius));
        EXPECT_FALSE(Modify::fillet(c.b, {-17, 0}, c.a, {1, 1}, c.radius));
    }
}

TEST(FilletTest, ReachAndFilletCurveParts) {
    EXPECT_EQ(Modify::reach(line({0, 0}, {10, 0}), line({0, 0}, {0, 5})), 4 * (10 + 5) + 1);
    EXPECT_EQ(Modify::reach(polyline({}), polyline({})), 1'000'000);

    const auto l = Modify::FilletCurve::make(line({0, 0}, {10, 0}), 100);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->isLine);
    EXPECT_NEAR(l->path.length(), 210, 1e-9);
    EXPECT_FALSE(Modify::FilletCurve::make(line({1, 1}, {1, 1}), 100));
    expectLine(*l->kept({8, 0}, {-5, 0}, 0), {-5, 0}, {10, 0});
    EXPECT_FALSE(l->kept({12, 0}, {10, 0}, 0));

    const auto p = Modify::FilletCurve::make(polyline({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}), 100);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isLine);
    const auto head = p->kept({2, 0}, {10, 5}, 1.5);  // the pick lies before the cut
    ASSERT_TRUE(head);
    EXPECT_TRUE(hasEnd(*head, {0, 0}) && hasEnd(*head, {10, 5}));
    const auto tail = p->kept({10, 8}, {5, 0}, 0.5);
    ASSERT_TRUE(tail);
    EXPECT_TRUE(hasEnd(*tail, {5, 0}) && hasEnd(*tail, {10, 10}));
}

}  // namespace
}  // namespace zorva
