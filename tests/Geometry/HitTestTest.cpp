#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::straight;

TEST(SegmentDistanceTest, ClampsToTheEnds) {
    const struct {
        Vec2 p, a, b;
        double d;
        Vec2 closest;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3, {5, 0}},
        {{-3, 4}, {0, 0}, {10, 0}, 5, {0, 0}},
        {{13, 4}, {0, 0}, {10, 0}, 5, {10, 0}},
        {{3, 4}, {0, 0}, {1e-5, 0}, 5, {0, 0}},  // shorter than √1e-9: its first point
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GeometryOps::distance(c.p, c.a, c.b), c.d);
        EXPECT_EQ(GeometryOps::closestOnSegment(c.p, c.a, c.b), c.closest);
    }
    EXPECT_EQ(GeometryOps::distance(Vec2(0, 0), std::vector<Vec2>{}), kInfinity);
    EXPECT_EQ(GeometryOps::distance(Vec2(0, 0), std::vector<Vec2>{{3, 4}}), 5);
    EXPECT_EQ(GeometryOps::distance(Vec2(5, 1), std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}), 1);
}

TEST(PointInPolygonTest, StrictEvenOddRule) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{5, 5}, true}, {{0, 5}, true}, {{5, 0}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 5}, false},
        {{std::nan(""), 5}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(GeometryOps::pointInPolygon(c.p, square), c.inside) << c.p.description();
    EXPECT_FALSE(GeometryOps::pointInPolygon({0.5, 0.1}, {{0, 0}, {1, 0}}));
}

TEST(IntersectionTest, SegmentsAndLines) {
    auto hit = GeometryOps::segmentIntersection({0, 0}, {10, 0}, {10, -5}, {10, 5});
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, Vec2(10, 0));
    EXPECT_FALSE(GeometryOps::segmentIntersection({0, 0}, {10, 0}, {10.00001, -5}, {10.00001, 5}));
    EXPECT_FALSE(GeometryOps::segmentIntersection({0, 0}, {10, 0}, {5, 0}, {15, 0}));  // collinear overlap
    EXPECT_FALSE(GeometryOps::segmentIntersection({0, 0}, {0, 0}, {0, 0}, {1, 1}));   // degenerate

    auto cross = GeometryOps::lineIntersection({0, 0}, {1, 0}, {5, 1}, {5, 2});
    ASSERT_TRUE(cross);
    EXPECT_EQ(*cross, Vec2(5, 0));
    EXPECT_FALSE(GeometryOps::lineIntersection({0, 0}, {1, 1}, {0, 1}, {2, 3}));
    EXPECT_FALSE(GeometryOps::lineIntersection({0, 0}, {std::nan(""), 1}, {0, 1}, {2, 3}));
}

TEST(BoxTest, SegmentsAndCrossingWindows) {
    const BBox2 box({-1, -1}, {1, 1});
    EXPECT_TRUE(GeometryOps::segmentIntersectsBox({0, 0}, {5, 5}, box));     // an end inside
    EXPECT_TRUE(GeometryOps::segmentIntersectsBox({-5, 0}, {5, 0}, box));    // straight through
    EXPECT_TRUE(GeometryOps::segmentIntersectsBox({1, -5}, {1, 5}, box));    // along an edge
    EXPECT_FALSE(GeometryOps::segmentIntersectsBox({2, -5}, {2, 5}, box));
    EXPECT_FALSE(GeometryOps::segmentIntersectsBox({0, 0}, {1, 1}, BBox2::empty));

    EXPECT_FALSE(GeometryOps::crosses(CircleGeom{{0, 0}, 100}, box));  // surrounds without touching
    EXPECT_TRUE(GeometryOps::crosses(CircleGeom{{100, 0}, 99.5}, box));
    EXPECT_TRUE(GeometryOps::crosses(LineGeom{{-10, 10}, {10, -10}}, box));
    EXPECT_TRUE(GeometryOps::crosses(Vec2{1, 1}, box));
    EXPECT_FALSE(GeometryOps::crosses(HatchGeom{}, box));
    EXPECT_FALSE(GeometryOps::crosses(LineGeom{{std::nan(""), 0}, {0, std::nan("")}}, box));
}

TEST(GeometryDistanceTest, PerKind) {
    TextGeom text;
    text.height = 10;
    text.content = "AB";  // box (0,0)-(12.4,10)
    HatchGeom ring;
    ring.loops = {straight({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), straight({{2, 2}, {8, 2}, {8, 8}, {2, 8}})};

    const struct {
        Geometry g;
        Vec2 p;
        double d;
    } cases[] = {
        {CircleGeom{{0, 0}, 10}, {5, 5}, 10 - std::sqrt(50.0)},
        {CircleGeom{{0, 0}, 10}, {0, 0}, 10},
        {CircleGeom{{0, 0}, 10}, {20, 0}, 10},
        {text, {6, 5}, 0},
        {text, {20.4, 5}, 8},
        {ring, {1, 5}, 0},
        {ring, {5, 5}, 3},  // in the hole: distance to the inner loop
        {ring, {15, 5}, 5},
        {Vec2{3, 4}, {0, 0}, 5},
        {LineGeom{{0, 0}, {10, 0}}, {5, -2}, 2},
        {PolylineGeom{}, {0, 0}, kInfinity},
        {HatchGeom{}, {0, 0}, kInfinity},
    };
    for (const auto& c : cases) {
        const double d = GeometryOps::distance(c.p, c.g);
        if (std::isinf(c.d)) EXPECT_EQ(d, c.d) << c.g.typeName();
        else EXPECT_NEAR(d, c.d, 1e-9) << c.g.typeName() << " " << c.p.description();
    }
}

class DimensionDistanceTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GeometryServices::hooks(); }
    void TearDown() override { GeometryServices::hooks() = saved_; }

    DimensionGeom dim{DimKind::aligned, {{0, 0}, {10, 0}, {5, 5}}, {}, {}, "Custom"};

private:
    GeometryHooks saved_;
};

TEST_F(DimensionDistanceTest, FallsBackToTheDefinitionPoints) {
    GeometryServices::hooks().dimensionPrimitives = nullptr;
    EXPECT_NEAR(GeometryOps::distance({5, -1}, dim), 1, 1e-12);
}

TEST_F(DimensionDistanceTest, MeasuresTheRenderedLinesUnderTheStyle) {
    std::string styleSeen;
    GeometryServices::hooks().dimensionPrimitives = [&](const DimensionGeom& d, const DimStyle& style) {
        styleSeen = style.name;
        DimensionPrimitives prims;
        prims.lines = {{d.points[0] + Vec2(0, 5), d.points[1] + Vec2(0, 5)}};
        prims.arrows = {{{0, 0}, {1, 1}, {0, 1}}};  // arrows never count
        return prims;
    };
    EXPECT_NEAR(GeometryOps::distance({5, 0}, dim), 5, 1e-12);
    EXPECT_EQ(styleSeen, "Standard");

    ZorvaDocument doc;
    DimStyle custom = GeometryServices::standardDimStyle();
    custom.name = "Custom";
    doc.dimStyles.mut().push_back(custom);
    EXPECT_NEAR(GeometryOps::distance({5, 0}, dim, &doc), 5, 1e-12);
    EXPECT_EQ(styleSeen, "Custom");

    GeometryServices::hooks().dimensionPrimitives = [](const DimensionGeom&, const DimStyle&) {
        return DimensionPrimitives{};
    };
    EXPECT_EQ(GeometryOps::distance({5, 0}, dim), kInfinity);
}

TEST(TextDistanceTest, UsesTheDocumentsTextStyleWhenThereIsOne) {
    const GeometryHooks saved = GeometryServices::hooks();
    GeometryServices::hooks().textBoxCorners = [](const TextGeom& t, const ZorvaDocument&) {
        return GeometryOps::textBoxCorners(t, 2);  // a style that doubles the width
    };
    TextGeom text;
    text.height = 10;
    text.content = "AB";
    ZorvaDocument doc;
    EXPECT_NEAR(GeometryOps::distance({20, 5}, text), 20 - 12.4, 1e-9);
    EXPECT_EQ(GeometryOps::distance({20, 5}, text, &doc), 0);
    GeometryServices::hooks() = saved;
}

}  // namespace
}  // namespace zorva
