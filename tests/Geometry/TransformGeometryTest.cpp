#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectNear;

using GeometryOps::transform;

const Transform2D kMirrorX{1, 0, 0, -1, 0, 0};  // about the x axis
const Transform2D kMirrorY{-1, 0, 0, 1, 0, 0};  // about the y axis

template <class T>
T mapped(const T& payload, const Transform2D& t) {
    return *transform(Geometry(payload), t).template as<T>();
}

TEST(TransformArcTest, RotationTurnsAnglesAndMirrorSwapsEnds) {
    const ArcGeom quarter{{0, 0}, 1, 0, kPi / 2};
    auto turned = mapped(quarter, Transform2D::rotation(kPi / 2, Vec2::zero));
    EXPECT_NEAR(turned.start, kPi / 2, 1e-12);
    EXPECT_NEAR(turned.end, kPi, 1e-12);

    auto mirrored = mapped(quarter, kMirrorX);
    EXPECT_NEAR(mirrored.start, -kPi / 2, 1e-12);
    EXPECT_NEAR(mirrored.end, 0, 1e-12);

    // Under any mirror the arc covers the image of the old arc's points.
    const ArcGeom arc{{3, 1}, 2, 0.3, 2.5};
    const Transform2D m = Transform2D::mirror({0, 0}, {1, 2});
    auto image = mapped(arc, m);
    expectNear(image.startPoint(), m.apply(arc.endPoint()));
    expectNear(image.endPoint(), m.apply(arc.startPoint()));
    expectNear(image.midPoint(), m.apply(arc.midPoint()));
}

TEST(TransformPolylineTest, MirrorNegatesBulgesAndScaleWidths) {
    PolylineGeom poly;
    poly.vertices = {{{0, 0}, 1}, {{10, 0}, 0}};
    poly.width = 2;
    auto mirrored = mapped(poly, kMirrorX);
    EXPECT_EQ(mirrored.vertices[0].bulge, -1);
    auto scaled = mapped(poly, Transform2D::scale(3, 3, Vec2::zero));
    EXPECT_EQ(scaled.vertices[0].bulge, 1);
    EXPECT_EQ(scaled.width, 6);
    EXPECT_EQ(scaled.vertices[1].p, Vec2(30, 0));

    // The mirrored run is the mirror image of the run.
    auto before = GeometryOps::polylinePoints(poly);
    auto after = GeometryOps::polylinePoints(mirrored);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) expectNear(after[i], kMirrorX.apply(before[i]));
}

TEST(TransformTextTest, MirroredTextStaysReadable) {
    TextGeom text;
    text.position = {3, 4};
    text.height = 2;
    text.width = 5;
    auto m = mapped(text, kMirrorY);
    EXPECT_EQ(m.position, Vec2(-3, 4));
    EXPECT_NEAR(m.rotation, 0, 1e-12);

    text.rotation = kPi / 2;
    EXPECT_NEAR(mapped(text, kMirrorY).rotation, kPi / 2, 1e-12);

    text.rotation = 0;
    auto scaled = mapped(text, Transform2D::scale(2, 2, Vec2::zero));
    EXPECT_EQ(scaled.height, 4);
    EXPECT_EQ(scaled.width, 10);

    // A turn is reduced into [0, 2π).
    EXPECT_NEAR(mapped(text, Transform2D::rotation(-kPi / 2, Vec2::zero)).rotation, 1.5 * kPi, 1e-12);
}

TEST(TransformScaleTest, NonUniformScaleKeepsCirclesCircles) {
    const Transform2D stretch = Transform2D::scale(2, 1, Vec2::zero);
    auto circle = mapped(CircleGeom{{1, 1}, 5}, stretch);
    EXPECT_EQ(circle.center, Vec2(2, 1));
    EXPECT_NEAR(circle.radius, 5 * std::sqrt(2.0), 1e-12);

    auto ellipse = mapped(EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, 1}, stretch);
    EXPECT_EQ(ellipse.majorAxis, Vec2(20, 0));
    EXPECT_EQ(ellipse.ratio, 0.5);

    const Transform2D twice = Transform2D::scale(2, 2, Vec2::zero);
    HatchGeom hatch;
    hatch.scale = 1.5;
    EXPECT_EQ(mapped(hatch, twice).scale, 3);
    TableGeom table{{1, 1}, {10, 20}, 5, {}, 2.5, {}};
    auto t = mapped(table, twice);
    EXPECT_EQ(t.columnWidths, (std::vector<double>{20, 40}));
    EXPECT_EQ(t.rowHeight, 10);
    EXPECT_EQ(t.textHeight, 5);
    EXPECT_EQ(t.origin, Vec2(2, 2));
}

TEST(TransformInsertTest, MirroredInsertsPlaceBlockPointsOnTheirImages) {
    const InsertGeom insert{"B", {0, 0}, {1, 1}, 0, {}};
    auto aboutY = mapped(insert, kMirrorY);
    EXPECT_EQ(aboutY.scale, Vec2(-1, 1));
    EXPECT_NEAR(aboutY.rotation, 0, 1e-12);
    expectNear(aboutY.transform().apply({1, 2}), {-1, 2});

    auto aboutX = mapped(insert, kMirrorX);
    EXPECT_EQ(aboutX.scale, Vec2(-1, 1));
    EXPECT_NEAR(std::fabs(aboutX.rotation), kPi, 1e-12);
    expectNear(aboutX.transform().apply({1, 2}), {1, -2});

    // Any insert under any mirror or rotation: every block point lands on the
    // image of its old place.
    const InsertGeom placed{"B", {4, -2}, {2, 3}, 0.7, {}};
    const Transform2D maps[] = {Transform2D::mirror({1, 1}, {3, -2}), Transform2D::rotation(1.2, {5, 5}),
                                Transform2D::scale(2, 2, {1, 0})};
    for (const auto& t : maps) {
        auto image = mapped(placed, t);
        for (Vec2 q : {Vec2(1, 0), Vec2(0, 1), Vec2(-2, 5)})
            expectNear(image.transform().apply(q), t.apply(placed.transform().apply(q)));
    }
}

TEST(TransformEllipseTest, FullKeepsParametersAndPartialRecomputesThem) {
    const EllipseGeom full{{1, 1}, {10, 0}, 0.5, 0.25, 0.25 + kTwoPi};
    auto f = mapped(full, kMirrorX);
    EXPECT_EQ(f.start, full.start);
    EXPECT_EQ(f.end, full.end);

    const EllipseGeom part{{1, 1}, {10, 5}, 0.5, 0.3, 2.0};
    const Transform2D m = Transform2D::mirror({0, 2}, {5, 3});
    auto p = mapped(part, m);
    expectNear(p.point(p.start), m.apply(part.point(part.end)));
    expectNear(p.point(p.end), m.apply(part.point(part.start)));
}

TEST(EllipseParamTest, InvertsEllipsePoints) {
    const EllipseGeom e{{2, 3}, {4, 3}, 0.5, 0, kTwoPi};
    EXPECT_NEAR(GeometryOps::ellipseParam(e, e.center + e.majorAxis), 0, 1e-12);
    EXPECT_NEAR(GeometryOps::ellipseParam(e, e.center - e.majorAxis), kPi, 1e-12);
    EXPECT_NEAR(GeometryOps::ellipseParam(e, e.center + e.majorAxis.perp() * e.ratio), kPi / 2, 1e-12);
    for (double t : {0.1, 1.0, 3.0, 5.5}) EXPECT_NEAR(GeometryOps::ellipseParam(e, e.point(t)), t, 1e-12);
}

TEST(TransformTest, EveryKindFollowsAMove) {
    SolidGeom solid;
    solid.kind = SolidGeom::Kind::extrusion;
    solid.origin = {1, 1, 2};
    solid.profile = {{0, 0}, {1, 0}, {0, 1}};
    solid.height = 3;
    solid.meshVertices = {{1, 1, 1}};
    SplineGeom spline;
    spline.controlPoints = {{0, 0}, {1, 1}};
    spline.fitPoints = {{2, 2}};
    const Geometry all[] = {
        Vec2{1, 1},
        LineGeom{{0, 0}, {1, 1}},
        CircleGeom{{1, 1}, 1},
        ArcGeom{{1, 1}, 1, 0, 1},
        EllipseGeom{{1, 1}, {2, 0}, 0.5, 0, 1},
        PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false),
        spline,
        TextGeom{{1, 1}, 1, 0, "t", "", HAlign::left, VAlign::baseline, 0},
        DimensionGeom{DimKind::linear, {{0, 0}, {1, 0}, {0, 1}}, 0.5, {}, ""},
        HatchGeom{{{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}}, "SOLID", 1, 0, {}},
        InsertGeom{"B", {1, 1}, {1, 1}, 0, {}},
        LeaderGeom{{{0, 0}, {1, 1}}, "n", 2},
        ImageGeom{"i.png", {1, 1}, {2, 2}, 0},
        TableGeom{{1, 1}, {1}, 1, {{"a"}}, 1, {}},
        solid,
    };
    const Vec2 move{10, -5};
    for (const auto& g : all) {
        const auto moved = transform(g, Transform2D::translation(move));
        EXPECT_EQ(moved.kind(), g.kind());
        // Grips follow the move exactly, and nothing but positions changes.
        const auto before = GeometryOps::grips(g), after = GeometryOps::grips(moved);
        ASSERT_EQ(before.size(), after.size()) << g.typeName();
        for (std::size_t i = 0; i < before.size(); ++i) expectNear(after[i], before[i] + move, 1e-12);
        EXPECT_EQ(transform(moved, Transform2D::translation(-move)), g) << g.typeName();
    }

    auto scaled = mapped(solid, Transform2D::scale(2, 2, Vec2::zero));
    EXPECT_EQ(scaled.origin, Vec3(2, 2, 4));
    EXPECT_EQ(scaled.profile[1], Vec2(2, 0));
    EXPECT_EQ(scaled.height, 6);
    EXPECT_EQ(scaled.meshVertices[0], Vec3(2, 2, 2));
}

}  // namespace
}  // namespace zorva
