#include "engine/Geometry/AffineGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectNear;

using GeometryTransform::apply;

Transform2D stretch(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

TEST(AffineGeometryTest, SimilaritiesAreRecognised) {
    struct Case {
        Transform2D t;
        bool similar;
    } cases[] = {
        {Transform2D::identity, true},
        {Transform2D::rotation(rad(30), {4, 5}) * stretch(2, 2), true},
        {Transform2D::mirror({0, 0}, {1, 2}), true},
        {stretch(-3, 3), true},
        {stretch(2, 1), false},
        {{1, 0, 0.5, 1, 0, 0}, false},  // shear
        {{0, 0, 0, 0, 0, 0}, true},      // everything to a point keeps no shape to break
        {{1e-100, 0, 0, 2e-100, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(GeometryTransform::isSimilarity(c.t), c.similar);
}

TEST(AffineGeometryTest, SimilaritiesGoToTheExactTransform) {
    const Transform2D t = Transform2D::rotation(rad(30), {1, 2}) * stretch(2, 2);
    for (const Geometry& g : {Geometry(CircleGeom{{1, 1}, 3}), Geometry(ArcGeom{{0, 0}, 2, 0.5, 2}),
                              Geometry(TextGeom{.position = {1, 1}, .height = 2, .content = "A"})}) {
        EXPECT_EQ(apply(g, t), GeometryOps::transform(g, t)) << g.typeName();
    }
}

TEST(AffineGeometryTest, CirclesAndArcsBecomeEllipsesRunningCounterClockwise) {
    struct Case {
        const char* name;
        Geometry in;
        Transform2D t;
        EllipseGeom out;
    } cases[] = {
        {"circle stretched along x", CircleGeom{{0, 0}, 1}, stretch(2, 1), {{0, 0}, {2, 0}, 0.5, 0, kTwoPi}},
        {"circle stretched along y", CircleGeom{{1, 0}, 1}, {1, 0, 0, 3, 5, 0}, {{6, 0}, {0, 3}, 1.0 / 3, 0, kTwoPi}},
        {"arc with y major", ArcGeom{{0, 0}, 1, 0, kPi / 2}, stretch(1, 3), {{0, 0}, {0, 3}, 1.0 / 3, 1.5 * kPi, 0}},
        {"mirrored arc", ArcGeom{{0, 0}, 1, 0, kPi / 2}, stretch(-2, 1), {{0, 0}, {-2, 0}, 0.5, 1.5 * kPi, 0}},
        {"full arc", ArcGeom{{0, 0}, 1, 1, 1}, stretch(2, 1), {{0, 0}, {2, 0}, 0.5, 1, 1}},
        {"ellipse stays full", EllipseGeom{{0, 0}, {2, 0}, 0.5, 0.7, 0.7 + kTwoPi}, stretch(1, 4),
         {{0, 0}, {0, 4}, 0.5, 0, kTwoPi}},
        {"partial ellipse", EllipseGeom{{0, 0}, {1, 0}, 0.5, 0, kPi / 2}, stretch(3, 1),
         {{0, 0}, {3, 0}, 0.5 / 3, 0, kPi / 2}},
    };
    for (const Case& c : cases) {
        const Geometry mapped = apply(c.in, c.t);
        const auto* e = mapped.as<EllipseGeom>();
        ASSERT_TRUE(e) << c.name;
        expectNear(e->center, c.out.center);
        expectNear(e->majorAxis, c.out.majorAxis);
        EXPECT_NEAR(e->ratio, c.out.ratio, 1e-12) << c.name;
        EXPECT_NEAR(e->start, c.out.start, 1e-12) << c.name;
        EXPECT_NEAR(e->end, c.out.end, 1e-12) << c.name;
    }
}

// Whatever the map, the image ellipse passes through the images of the
// arc's points, from the image of its start to the image of its end.
TEST(AffineGeometryTest, ArcEndsLandOnTheImagesOfTheOldEnds) {
    const ArcGeom arc{{1, 2}, 3, 0.4, 2.2};
    for (const Transform2D& t : {stretch(2, 1), stretch(1, 3), stretch(-2, 1), stretch(2, -0.5)}) {
        const EllipseGeom e = *apply(arc, t).as<EllipseGeom>();
        // A mirror reverses the direction of travel, so the ends swap.
        const bool mirrored = t.determinant() < 0;
        expectNear(e.point(e.start), t.apply(mirrored ? arc.endPoint() : arc.startPoint()));
        expectNear(e.point(e.end), t.apply(mirrored ? arc.startPoint() : arc.endPoint()));
        expectNear(e.point(e.start + normAngle(e.end - e.start) / 2), t.apply(arc.midPoint()));
    }
}

TEST(AffineGeometryTest, PolylinesTextsAndHatches) {
    PolylineGeom bulged = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    bulged.vertices[0].bulge = 0.5;
    bulged.width = 1;
    const auto mapped = *apply(bulged, stretch(4, 1)).as<PolylineGeom>();
    EXPECT_EQ(mapped.width, 2);
    EXPECT_FALSE(mapped.closed);
    const auto chords = GeometryOps::polylinePoints(bulged);
    ASSERT_EQ(mapped.vertices.size(), chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i) {
        EXPECT_EQ(mapped.vertices[i].p, stretch(4, 1).apply(chords[i]));
        EXPECT_EQ(mapped.vertices[i].bulge, 0);
    }
    const PolylineGeom plain = PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, true);
    EXPECT_EQ(apply(plain, stretch(4, 1)).as<PolylineGeom>()->vertices.size(), 3u);
    PolylineGeom round = plain;
    round.vertices[2].bulge = 1;  // the closing segment is an arc; no repeated start point
    const auto closedOut = *apply(round, stretch(4, 1)).as<PolylineGeom>();
    EXPECT_NE(closedOut.vertices.back().p, closedOut.vertices.front().p);

    TextGeom text{.position = {1, 1}, .height = 2, .rotation = 0, .content = "A", .width = 10};
    const auto stretched = *apply(text, stretch(3, 0.5)).as<TextGeom>();
    expectNear(stretched.position, {3, 0.5});
    EXPECT_NEAR(stretched.height, 1, 1e-12);
    EXPECT_NEAR(stretched.rotation, 0, 1e-12);
    EXPECT_NEAR(stretched.width, 30, 1e-12);
    text.rotation = kPi / 2;
    const auto upright = *apply(text, stretch(3, 0.5)).as<TextGeom>();
    EXPECT_NEAR(upright.height, 6, 1e-12);
    EXPECT_NEAR(upright.rotation, kPi / 2, 1e-12);
    EXPECT_NEAR(upright.width, 5, 1e-12);  // along the new baseline, which is y

    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{2, 0}, 1}, {{2, 2}, 0}}};
    hatch.pattern = "ANSI31";
    hatch.angle = 0.1;
    const Transform2D shear{2, 1, 0, 1, 0, 0};
    const auto out = *apply(hatch, shear).as<HatchGeom>();
    EXPECT_EQ(out.pattern, "ANSI31");
    EXPECT_NEAR(out.angle, 0.1 + std::atan2(1, 2), 1e-12);
    EXPECT_NEAR(out.scale, std::sqrt(2.0), 1e-12);
    EXPECT_GT(out.loops[0].size(), 3u);
    EXPECT_NE(out.loops[0].back().p, out.loops[0].front().p);

    // Kinds with no special rule go to the exact transform.
    const LineGeom line{{1, 2}, {3, 4}};
    EXPECT_EQ(apply(line, stretch(2, 1)), Geometry(LineGeom{{2, 2}, {6, 4}}));
}

}  // namespace
}  // namespace zorva
