#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/Grips.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectNear;

constexpr double kEntityGripTol = 1e-9;

void expectPointNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kEntityGripTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kEntityGripTol) << what;
}

void expectGrips(const Geometry& g, const std::vector<Grip>& expected) {
    const auto actual = Grips::grips(g);
    ASSERT_EQ(actual.size(), expected.size()) << g.typeName();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        expectPointNear(actual[i].point, expected[i].point, g.typeName().c_str());
        EXPECT_EQ(actual[i].kind, expected[i].kind) << g.typeName() << " " << i;
        EXPECT_EQ(actual[i].index, expected[i].index) << g.typeName() << " " << i;
    }
}

// The grip of the given kind and index, from the geometry's own list.
Grip gripOf(const Geometry& g, GripKind kind, int index) {
    for (const Grip& grip : Grips::grips(g))
        if (grip.kind == kind && grip.index == index) return grip;
    ADD_FAILURE() << "no grip " << enumName(kind) << " " << index;
    return {};
}

using GK = GripKind;

TEST(EntityGripsTest, ListsPerKindInFixedOrder) {
    const double h = std::sqrt(0.5);
    expectGrips(Vec2{1, 2}, {{{1, 2}, GK::insertion, 0}});
    expectGrips(LineGeom{{0, 0}, {4, 2}}, {{{0, 0}, GK::vertex, 0}, {{2, 1}, GK::midpoint, 1}, {{4, 2}, GK::vertex, 2}});
    expectGrips(CircleGeom{{0, 0}, 2}, {{{0, 0}, GK::center, 0},
                                        {{2, 0}, GK::quadrant, 1},
                                        {{0, 2}, GK::quadrant, 2},
                                        {{-2, 0}, GK::quadrant, 3},
                                        {{0, -2}, GK::quadrant, 4}});
    expectGrips(ArcGeom{{0, 0}, 1, 0, kPi / 2},
                {{{1, 0}, GK::vertex, 0}, {{h, h}, GK::midpoint, 1}, {{0, 1}, GK::vertex, 2}, {{0, 0}, GK::center, 3}});
    // Equal angles: the middle grip sits opposite the start.
    expectGrips(ArcGeom{{0, 0}, 1, 0, 0},
                {{{1, 0}, GK::vertex, 0}, {{-1, 0}, GK::midpoint, 1}, {{1, 0}, GK::vertex, 2}, {{0, 0}, GK::center, 3}});
    expectGrips(EllipseGeom{{1, 1}, {4, 0}, 0.5, 0, 1}, {{{1, 1}, GK::center, 0},
                                                         {{5, 1}, GK::quadrant, 1},
                                                         {{-3, 1}, GK::quadrant, 2},
                                                         {{1, 3}, GK::quadrant, 3},
                                                         {{1, -1}, GK::quadrant, 4}});

    // Closed: three vertices, then three segment midpoints; the bulged first
    // segment (a half circle below the chord) gives its arc's middle.
    PolylineGeom poly{{{{0, 0}, 1}, {{2, 0}, 0}, {{2, 2}, 0}}, true, 0};
    expectGrips(poly, {{{0, 0}, GK::vertex, 0},
                       {{2, 0}, GK::vertex, 1},
                       {{2, 2}, GK::vertex, 2},
                       {{1, -1}, GK::midpoint, 0},
                       {{2, 1}, GK::midpoint, 1},
                       {{1, 1}, GK::midpoint, 2}});
    poly.closed = false;
    EXPECT_EQ(Grips::grips(poly).size(), 5u);
    EXPECT_EQ(Grips::grips(PolylineGeom{{{{3, 3}, 0}}, false, 0}).size(), 1u);

    SplineGeom spline;
    spline.controlPoints = {{0, 0}, {1, 1}};
    expectGrips(spline, {{{0, 0}, GK::vertex, 0}, {{1, 1}, GK::vertex, 1}});
    spline.fitPoints = {{5, 5}};
    expectGrips(spline, {{{5, 5}, GK::vertex, 0}});

    expectGrips(InsertGeom{"B", {3, 4}, {1, 1}, 0, {}}, {{{3, 4}, GK::insertion, 0}});
    expectGrips(TableGeom{{1, 2}, {}, 0, {}, 0, {}}, {{{1, 2}, GK::insertion, 0}});
    expectGrips(LeaderGeom{{{0, 0}, {1, 1}}, "", 0}, {{{0, 0}, GK::vertex, 0}, {{1, 1}, GK::vertex, 1}});
    SolidGeom solid;
    solid.origin = {7, 8, 9};
    expectGrips(solid, {{{7, 8}, GK::insertion, 0}});
    expectGrips(ImageGeom{"a.png", {1, 1}, {4, 2}, kPi / 2}, {{{1, 1}, GK::insertion, 0},
                                                              {{1, 5}, GK::vertex, 1},
                                                              {{-1, 5}, GK::vertex, 2},
                                                              {{-1, 1}, GK::vertex, 3}});
}

TEST(EntityGripsTest, TextDimensionAndHatchGrips) {
    TextGeom text;
    text.position = {10, 0};
    text.rotation = kPi / 2;
    expectGrips(text, {{{10, 0}, GK::insertion, 0}});  // width 0: one grip
    text.width = 8;
    expectGrips(text, {{{10, 0}, GK::insertion, 0}, {{10, 8}, GK::textWidth, 1}});
    text.halign = HAlign::center;
    expectGrips(text, {{{10, 0}, GK::insertion, 0}, {{10, 4}, GK::textWidth, 1}});
    text.halign = HAlign::right;
    expectGrips(text, {{{10, 0}, GK::insertion, 0}, {{10, 0}, GK::textWidth, 1}});

    const std::vector<Vec2> pts{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    expectGrips(DimensionGeom{DimKind::linear, pts, {}, {}, ""},
                {{{0, 0}, GK::dimOrigin, 0}, {{1, 0}, GK::dimOrigin, 1}, {{2, 0}, GK::dimText, 2}});
    expectGrips(DimensionGeom{DimKind::angular, pts, {}, {}, ""},
                {{{0, 0}, GK::dimOrigin, 0}, {{1, 0}, GK::dimOrigin, 1}, {{2, 0}, GK::dimOrigin, 2}, {{3, 0}, GK::dimText, 3}});
    expectGrips(DimensionGeom{DimKind::ordinate, {{0, 0}, {5, 5}}, {}, {}, ""},
                {{{0, 0}, GK::dimOrigin, 0}, {{5, 5}, GK::dimText, 1}});

    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{4, 0}, 0}, {{4, 2}, 0}, {{0, 2}, 0}}};
    expectGrips(hatch, {{{2, 1}, GK::center, 0}});
    hatch.loops = {{{{0, 0}, 0}, {{4, 0}, 0}}};
    EXPECT_TRUE(Grips::grips(hatch).empty());
    EXPECT_TRUE(Grips::grips(HatchGeom{}).empty());
}

TEST(EntityGripsTest, StretchLinesCirclesEllipses) {
    const Geometry line = LineGeom{{0, 0}, {4, 0}};
    EXPECT_EQ(Grips::stretched(line, gripOf(line, GK::vertex, 0), {1, 1}), Geometry(LineGeom{{1, 1}, {4, 0}}));
    EXPECT_EQ(Grips::stretched(line, gripOf(line, GK::vertex, 2), {5, 5}), Geometry(LineGeom{{0, 0}, {5, 5}}));
    EXPECT_EQ(Grips::stretched(line, gripOf(line, GK::midpoint, 1), {2, 3}), Geometry(LineGeom{{0, 3}, {4, 3}}));

    const Geometry circle = CircleGeom{{0, 0}, 2};
    EXPECT_EQ(Grips::stretched(circle, gripOf(circle, GK::center, 0), {5, 5}), Geometry(CircleGeom{{5, 5}, 2}));
    EXPECT_EQ(Grips::stretched(circle, gripOf(circle, GK::quadrant, 2), {0, 7}), Geometry(CircleGeom{{0, 0}, 7}));
    EXPECT_EQ(Grips::stretched(circle, gripOf(circle, GK::quadrant, 1), {0, 0}), Geometry(CircleGeom{{0, 0}, 1e-9}));
    // A target that is no point leaves the geometry alone.
    EXPECT_EQ(Grips::stretched(circle, gripOf(circle, GK::quadrant, 1), {NAN, 0}), circle);
    EXPECT_FALSE(Grips::apply(GripAction::lengthen, line, gripOf(line, GK::vertex, 2), {INFINITY, 0}));

    const Geometry ellipse = EllipseGeom{{0, 0}, {4, 0}, 0.5, 0, 0};
    // A longer major axis keeps the minor radius of 2.
    auto e = *Grips::stretched(ellipse, gripOf(ellipse, GK::quadrant, 2), {-8, 0}).as<EllipseGeom>();
    expectNear(e.majorAxis, {8, 0});
    EXPECT_NEAR(e.ratio, 0.25, kEntityGripTol);
    e = *Grips::stretched(ellipse, gripOf(ellipse, GK::quadrant, 3), {0, 3}).as<EllipseGeom>();
    EXPECT_NEAR(e.ratio, 0.75, kEntityGripTol);
    EXPECT_EQ(Grips::stretched(ellipse, gripOf(ellipse, GK::quadrant, 1), {0, 0}), ellipse);
    EXPECT_EQ(Grips::stretched(ellipse, gripOf(ellipse, GK::center, 0), {1, 1}).as<EllipseGeom>()->center, Vec2(1, 1));
}

TEST(EntityGripsTest, StretchArcs) {
    const Geometry arc = ArcGeom{{0, 0}, 1, 0, kPi / 2};
    // Moving the centre keeps radius and angles.
    EXPECT_EQ(Grips::stretched(arc, gripOf(arc, GK::center, 3), {3, 3}), Geometry(ArcGeom{{3, 3}, 1, 0, kPi / 2}));

    // The end dragged round to (0,-1): the old middle still lies between, on
    // a circle through all three.
    auto a = *Grips::stretched(arc, gripOf(arc, GK::vertex, 2), {-1, 0}).as<ArcGeom>();
    expectNear(a.center, {0, 0});
    EXPECT_NEAR(a.radius, 1, kEntityGripTol);
    expectNear(a.startPoint(), {1, 0});
    expectNear(a.endPoint(), {-1, 0});

    // The end dragged back between the start and the old middle: the middle
    // no longer lies on the counter-clockwise way from start to target, so
    // the arc runs from the target round to the old start, through the middle.
    const Vec2 target = Vec2::polar(1, 0.3);
    a = *Grips::stretched(arc, gripOf(arc, GK::vertex, 2), target).as<ArcGeom>();
    expectNear(a.center, {0, 0});
    expectNear(a.startPoint(), target);
    expectNear(a.endPoint(), {1, 0});
    EXPECT_NEAR(a.sweep(), kTwoPi - 0.3, kEntityGripTol);

    // Onto the line through the other two: unchanged.
    EXPECT_EQ(Grips::stretched(arc, gripOf(arc, GK::midpoint, 1), {0.5, 0.5}), arc);
}

TEST(EntityGripsTest, StretchPolylines) {
    const Geometry poly = PolylineGeom::fromPoints({{0, 0}, {4, 0}, {4, 4}}, false);
    // Vertex 0 and segment 0's midpoint share index 0.
    auto p = *Grips::stretched(poly, gripOf(poly, GK::vertex, 0), {0, -1}).as<PolylineGeom>();
    EXPECT_EQ(p.vertices[0].p, Vec2(0, -1));
    EXPECT_EQ(p.vertices[1].p, Vec2(4, 0));
    p = *Grips::stretched(poly, gripOf(poly, GK::midpoint, 0), {2, -1}).as<PolylineGeom>();
    EXPECT_EQ(p.vertices[0].p, Vec2(0, -1));
    EXPECT_EQ(p.vertices[1].p, Vec2(4, -1));
    EXPECT_EQ(p.vertices[2].p, Vec2(4, 4));

    // Out of range and negative indexes change nothing.
    EXPECT_EQ(Grips::stretched(poly, Grip{{0, 0}, GK::vertex, 3}, {9, 9}), poly);
    EXPECT_EQ(Grips::stretched(poly, Grip{{0, 0}, GK::vertex, -1}, {9, 9}), poly);

    // A bulged segment's midpoint bends the arc through the target; onto the
    // chord it straightens.
    const Geometry bulged = PolylineGeom{{{{0, 0}, 1}, {{2, 0}, 0}}, false, 0};
    const Grip mid = gripOf(bulged, GK::midpoint, 0);
    expectNear(mid.point, {1, -1});
    p = *Grips::stretched(bulged, mid, {1, -0.5}).as<PolylineGeom>();
    EXPECT_NEAR(p.vertices[0].bulge, 0.5, kEntityGripTol);
    expectNear(CurvePiece::bulge(p.vertices[0].p, p.vertices[1].p, p.vertices[0].bulge).point(0.5), {1, -0.5});
    p = *Grips::stretched(bulged, mid, {1, 0}).as<PolylineGeom>();
    EXPECT_EQ(p.vertices[0].bulge, 0);
    EXPECT_EQ(p.vertices[0].p, Vec2(0, 0));
}

TEST(EntityGripsTest, StretchOtherKinds) {
    TextGeom text;
    text.rotation = kPi / 2;
    text.width = 8;
    text.halign = HAlign::center;
    const Geometry centred = text;
    EXPECT_NEAR(Grips::stretched(centred, gripOf(centred, GK::textWidth, 1), {3, 5}).as<TextGeom>()->width, 10, kEntityGripTol);
    EXPECT_EQ(Grips::stretched(centred, gripOf(centred, GK::textWidth, 1), {0, -5}), centred);  // would be negative
    EXPECT_EQ(Grips::stretched(centred, gripOf(centred, GK::insertion, 0), {1, 2}).as<TextGeom>()->position, Vec2(1, 2));
    text.halign = HAlign::right;
    const Geometry right = text;
    EXPECT_EQ(Grips::stretched(right, gripOf(right, GK::textWidth, 1), {0, 20}), right);

    const Geometry image = ImageGeom{"a.png", {0, 0}, {4, 2}, 0};
    EXPECT_EQ(Grips::stretched(image, gripOf(image, GK::vertex, 1), {8, 7}).as<ImageGeom>()->size, Vec2(8, 4));
    EXPECT_EQ(Grips::stretched(image, gripOf(image, GK::vertex, 2), {6, 5}).as<ImageGeom>()->size, Vec2(10, 5));
    EXPECT_EQ(Grips::stretched(image, gripOf(image, GK::vertex, 3), {0, 1}).as<ImageGeom>()->size, Vec2(2, 1));
    EXPECT_EQ(Grips::stretched(image, gripOf(image, GK::vertex, 2), {-1, -1}), image);
    const auto moved = *Grips::stretched(image, gripOf(image, GK::insertion, 0), {1, 1}).as<ImageGeom>();
    expectNear(moved.origin, {1, 1});
    expectNear(moved.size, {4, 2});

    const Geometry insert = InsertGeom{"B", {3, 4}, {2, 2}, 0.5, {}};
    const auto ins = *Grips::stretched(insert, gripOf(insert, GK::insertion, 0), {5, 5}).as<InsertGeom>();
    expectNear(ins.position, {5, 5});
    expectNear(ins.scale, {2, 2});
    EXPECT_NEAR(ins.rotation, 0.5, kEntityGripTol);
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{4, 0}, 0}, {{4, 2}, 0}}};
    const Geometry h = hatch;
    EXPECT_EQ(Grips::stretched(h, Grip{{0, 0}, GK::center, 0}, {1, 1}).as<HatchGeom>()->loops[0][1].p, Vec2(5, 1));

    const Geometry dim = DimensionGeom{DimKind::linear, {{0, 0}, {1, 0}, {2, 0}}, {}, {}, ""};
    EXPECT_EQ(Grips::stretched(dim, gripOf(dim, GK::dimText, 2), {2, 5}).as<DimensionGeom>()->points[2], Vec2(2, 5));
    EXPECT_EQ(Grips::stretched(dim, Grip{{}, GK::dimOrigin, 7}, {2, 5}), dim);

    SplineGeom spline;
    spline.controlPoints = {{0, 0}, {1, 1}};
    spline.fitPoints = {{5, 5}, {6, 6}};
    const auto s = *Grips::stretched(spline, Grip{{6, 6}, GK::vertex, 1}, {7, 7}).as<SplineGeom>();
    EXPECT_EQ(s.fitPoints[1], Vec2(7, 7));
    EXPECT_EQ(s.controlPoints, spline.controlPoints);
    EXPECT_EQ(Grips::stretched(Vec2{1, 1}, Grip{{1, 1}, GK::insertion, 0}, {2, 3}), Geometry(Vec2{2, 3}));
}

TEST(EntityGripsTest, ActionsOffered) {
    using A = GripAction;
    const Geometry line = LineGeom{{0, 0}, {4, 0}};
    const Geometry arc = ArcGeom{{0, 0}, 1, 0, 1};
    const Geometry bulged = PolylineGeom{{{{0, 0}, 0.5}, {{2, 0}, 0}, {{2, 2}, 0}}, false, 0};
    const Geometry two = PolylineGeom::fromPoints({{0, 0}, {2, 0}}, false);
    const struct {
        Geometry geometry;
        Grip grip;
        std::vector<A> expected;
    } cases[] = {
        {line, {{}, GK::vertex, 0}, {A::stretch, A::lengthen}},
        {line, {{}, GK::midpoint, 1}, {A::stretch}},
        {arc, {{}, GK::vertex, 2}, {A::stretch, A::lengthen}},
        {arc, {{}, GK::midpoint, 1}, {A::stretch, A::radius}},
        {arc, {{}, GK::center, 3}, {A::stretch}},
        {bulged, {{}, GK::midpoint, 0}, {A::stretch, A::addVertex, A::convertToLine}},
        {bulged, {{}, GK::midpoint, 1}, {A::stretch, A::addVertex, A::convertToArc}},
        {bulged, {{}, GK::midpoint, 9}, {A::stretch, A::addVertex, A::convertToArc}},
        {bulged, {{}, GK::vertex, 1}, {A::stretch, A::addVertex, A::removeVertex}},
        {two, {{}, GK::vertex, 1}, {A::stretch, A::addVertex}},
        {CircleGeom{{0, 0}, 1}, {{}, GK::center, 0}, {A::stretch}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Grips::actions(c.geometry, c.grip), c.expected) << c.geometry.typeName() << " " << c.grip.index;
}

TEST(EntityGripsTest, LengthenAndRadius) {
    const Geometry line = LineGeom{{0, 0}, {4, 0}};
    EXPECT_EQ(*Grips::apply(GripAction::lengthen, line, {{4, 0}, GK::vertex, 2}, {6, 3}), Geometry(LineGeom{{0, 0}, {6, 0}}));
    EXPECT_EQ(*Grips::apply(GripAction::lengthen, line, {{0, 0}, GK::vertex, 0}, {-1, 9}), Geometry(LineGeom{{-1, 0}, {4, 0}}));
    // Behind the fixed end, or a degenerate line: nothing.
    EXPECT_FALSE(Grips::apply(GripAction::lengthen, line, {{4, 0}, GK::vertex, 2}, {-1, 0}));
    EXPECT_FALSE(Grips::apply(GripAction::lengthen, LineGeom{{1, 1}, {1, 1}}, {{1, 1}, GK::vertex, 2}, {5, 5}));

    const Geometry arc = ArcGeom{{0, 0}, 2, 0, kPi / 2};
    const auto longer = *Grips::apply(GripAction::lengthen, arc, {{0, 2}, GK::vertex, 2}, {-3, 0})->as<ArcGeom>();
    EXPECT_NEAR(longer.end, kPi, kEntityGripTol);
    EXPECT_EQ(longer.radius, 2);
    EXPECT_FALSE(Grips::apply(GripAction::lengthen, arc, {{0, 2}, GK::vertex, 2}, {5, 0}));

    EXPECT_EQ(*Grips::apply(GripAction::radius, arc, {{}, GK::midpoint, 1}, {0, 5}), Geometry(ArcGeom{{0, 0}, 5, 0, kPi / 2}));
    EXPECT_FALSE(Grips::apply(GripAction::radius, arc, {{}, GK::midpoint, 1}, {0, 0}));
    // Actions meant for other kinds give nothing.
    EXPECT_FALSE(Grips::apply(GripAction::radius, line, {{}, GK::midpoint, 1}, {0, 5}));
    EXPECT_FALSE(Grips::apply(GripAction::addVertex, arc, {{}, GK::vertex, 0}, {0, 5}));
    EXPECT_EQ(*Grips::apply(GripAction::stretch, line, {{4, 0}, GK::vertex, 2}, {5, 5}), Geometry(LineGeom{{0, 0}, {5, 5}}));
}

TEST(EntityGripsTest, PolylineVertexActions) {
    const Geometry two = PolylineGeom::fromPoints({{0, 0}, {2, 0}}, false);
    // At the last vertex of an open polyline: appended.
    auto p = *Grips::apply(GripAction::addVertex, two, {{2, 0}, GK::vertex, 1}, {3, 1})->as<PolylineGeom>();
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[2].p, Vec2(3, 1));
    // At the first: inserted between the two.
    p = *Grips::apply(GripAction::addVertex, two, {{0, 0}, GK::vertex, 0}, {1, 1})->as<PolylineGeom>();
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[1].p, Vec2(1, 1));
    EXPECT_FALSE(Grips::apply(GripAction::addVertex, two, {{}, GK::vertex, 2}, {1, 1}));
    EXPECT_FALSE(Grips::apply(GripAction::addVertex, two, {{}, GK::insertion, 0}, {1, 1}));

    // Splitting a half circle: the new vertex lies at the target and both
    // halves stay on the old circle.
    const Geometry half = PolylineGeom{{{{-1, 0}, -1}, {{1, 0}, 0}}, false, 0};
    const Vec2 target{std::sqrt(0.5), std::sqrt(0.5)};
    p = *Grips::apply(GripAction::addVertex, half, {{0, 1}, GK::midpoint, 0}, target)->as<PolylineGeom>();
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[1].p, target);
    for (int i = 0; i < 2; ++i) {
        const auto piece = CurvePiece::bulge(p.vertices[i].p, p.vertices[i + 1].p, p.vertices[i].bulge);
        ASSERT_TRUE(piece.isArc);
        expectNear(piece.center, {0, 0});
        EXPECT_NEAR(piece.radius, 1, kEntityGripTol);
        EXPECT_LT(piece.sweep, 0);
    }

    const Geometry triangle = PolylineGeom::fromPoints({{0, 0}, {2, 0}, {2, 2}}, true);
    p = *Grips::apply(GripAction::removeVertex, triangle, {{2, 0}, GK::vertex, 1}, {})->as<PolylineGeom>();
    EXPECT_EQ(p, PolylineGeom::fromPoints({{0, 0}, {2, 2}}, false));
    EXPECT_FALSE(Grips::apply(GripAction::removeVertex, two, {{}, GK::vertex, 0}, {}));
    EXPECT_FALSE(Grips::apply(GripAction::removeVertex, triangle, {{}, GK::midpoint, 0}, {}));

    p = *Grips::apply(GripAction::convertToArc, triangle, {{}, GK::midpoint, 2}, {0, 2})->as<PolylineGeom>();
    EXPECT_NEAR(p.vertices[2].bulge, 1, kEntityGripTol);  // a counter-clockwise half circle
    p = *Grips::apply(GripAction::convertToLine, p, {{}, GK::midpoint, 2}, {})->as<PolylineGeom>();
    EXPECT_EQ(p, *triangle.as<PolylineGeom>());
    EXPECT_FALSE(Grips::apply(GripAction::convertToArc, triangle, {{}, GK::vertex, 2}, {0, 2}));
    EXPECT_FALSE(Grips::apply(GripAction::convertToLine, triangle, {{}, GK::midpoint, 3}, {}));
}

TEST(EntityGripsTest, ModeTransforms) {
    const Vec2 base{1, 1};
    EXPECT_EQ(*Grips::modeTransform(GripMode::move, base, {4, 5}, 0), Transform2D::translation({3, 4}));
    EXPECT_EQ(*Grips::modeTransform(GripMode::move, base, base, 0), Transform2D::identity);
    // The drag's direction is the absolute angle.
    expectNear(Grips::modeTransform(GripMode::rotate, base, {1, 3}, 0)->apply({2, 1}), {1, 2});
    expectNear(Grips::modeTransform(GripMode::scale, base, {1, 5}, 2)->apply({2, 1}), {3, 1});
    const auto mirror = *Grips::modeTransform(GripMode::mirror, base, {2, 2}, 0);
    expectNear(mirror.apply({2, 1}), {1, 2});
    expectNear(mirror.apply({3, 3}), {3, 3});

    EXPECT_FALSE(Grips::modeTransform(GripMode::stretch, base, {4, 5}, 1));
    EXPECT_FALSE(Grips::modeTransform(GripMode::scale, base, {4, 5}, 0));
    for (GripMode mode : {GripMode::rotate, GripMode::scale, GripMode::mirror})
        EXPECT_FALSE(Grips::modeTransform(mode, base, base, 1)) << enumName(mode);
}

TEST(EntityGripsTest, ArcAndBulgeThroughPoints) {
    auto arc = *Grips::arc3({1, 0}, {0, 1}, {-1, 0});
    expectNear(arc.center, {0, 0});
    EXPECT_NEAR(arc.radius, 1, kEntityGripTol);
    expectNear(arc.startPoint(), {1, 0});
    expectNear(arc.endPoint(), {-1, 0});
    // Clockwise order: the arc runs from the last point to the first.
    arc = *Grips::arc3({-1, 0}, {0, 1}, {1, 0});
    expectNear(arc.startPoint(), {1, 0});
    expectNear(arc.endPoint(), {-1, 0});
    expectNear(arc.midPoint(), {0, 1});
    EXPECT_FALSE(Grips::arc3({0, 0}, {1, 1}, {2, 2}));
    EXPECT_FALSE(Grips::arc3({0, 0}, {1e6, 1e6}, {2e6, 2e6 + 1e-9}));

    EXPECT_NEAR(Grips::bulgeThrough({-1, 0}, {0, -1}, {1, 0}), 1, kEntityGripTol);
    EXPECT_NEAR(Grips::bulgeThrough({-1, 0}, {0, 1}, {1, 0}), -1, kEntityGripTol);
    EXPECT_NEAR(Grips::bulgeThrough({1, 0}, {0, 1}, {-1, 0}), 1, kEntityGripTol);
    EXPECT_EQ(Grips::bulgeThrough({0, 0}, {1, 0}, {2, 0}), 0);
    EXPECT_EQ(Grips::bulgeThrough({0, 0}, {1, 1}, {0, 0}), 0);
}

TEST(EntityGripsTest, NamesModesAndTitles) {
    EXPECT_EQ(parseEnum<GripKind>("textWidth"), GripKind::textWidth);
    EXPECT_EQ(parseEnum<GripKind>("TextWidth"), std::nullopt);
    EXPECT_EQ(parseEnum<GripAction>("convertToArc"), GripAction::convertToArc);
    EXPECT_EQ(enumName(GripMode::mirror), "mirror");
    EXPECT_EQ(Grips::next(GripMode::stretch), GripMode::move);
    EXPECT_EQ(Grips::next(GripMode::mirror), GripMode::stretch);
    EXPECT_EQ(Grips::title(GripAction::addVertex), "Add Vertex");
    EXPECT_EQ(Grips::title(GripAction::convertToLine), "Convert to Line");
    EXPECT_EQ(Grips::dimTextSlot(DimKind::ordinate), 1);
    EXPECT_EQ(Grips::dimTextSlot(DimKind::arcLength), 3);
}

}  // namespace
}  // namespace zorva
