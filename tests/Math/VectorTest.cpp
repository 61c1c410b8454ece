#include "engine/Math/Vector.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(BBox2Test, EmptyAndSinglePoint) {
    BBox2 none(std::vector<Vec2>{});
    EXPECT_EQ(none, BBox2::empty);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.width(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(none.center().x));

    BBox2 one(std::vector<Vec2>{{3, 4}});
    EXPECT_EQ(one.min, Vec2(3, 4));
    EXPECT_EQ(one.max, Vec2(3, 4));
    EXPECT_FALSE(one.isEmpty());
}

TEST(BBox2Test, UnionAddAndTouching) {
    BBox2 b({0, 0}, {1, 1});
    EXPECT_EQ(b.unionWith(BBox2::empty), b);
    EXPECT_EQ(BBox2::empty.unionWith(b), b);
    BBox2 e = BBox2::empty;
    e.add(BBox2::empty);
    EXPECT_EQ(e, BBox2::empty);

    EXPECT_TRUE(b.intersects(BBox2({1, 1}, {2, 2})));  // corner only
    EXPECT_TRUE(b.contains(Vec2(1, 0.5)));
    EXPECT_FALSE(b.intersects(BBox2::empty));
    EXPECT_FALSE(BBox2::empty.intersects(b));
    EXPECT_FALSE(b.contains(BBox2::empty));
    EXPECT_FALSE(BBox2::empty.contains(Vec2(0, 0)));

    BBox2 nan = BBox2::empty;
    nan.add(Vec2(std::nan(""), 2));
    EXPECT_EQ(nan.min.y, 2);
    EXPECT_TRUE(std::isinf(nan.min.x));
}

TEST(BBox3Test, OnlyXDecidesEmptiness) {
    EXPECT_FALSE(BBox3({0, 5, 0}, {1, 0, 1}).isEmpty());
    EXPECT_TRUE(BBox3::empty.isEmpty());
}

TEST(Vec2Test, Basics) {
    EXPECT_EQ(Vec2(1e-10, 0).normalized(), Vec2(0, 0));
    EXPECT_EQ(Vec2(3, 4).normalized(), Vec2(0.6, 0.8));
    EXPECT_EQ(Vec2(1, 0).perp(), Vec2(0, 1));
    EXPECT_EQ(Vec2(1, 0).cross(Vec2(0, 1)), 1);
    EXPECT_TRUE(Vec2(2, 1).rotated(kPi / 2, Vec2(1, 1)).isClose(Vec2(1, 2), 1e-12));
    EXPECT_EQ(Vec2(0, 0).lerp(Vec2(10, 0), 2), Vec2(20, 0));
    EXPECT_TRUE(Vec2(0, 0).isClose(Vec2(0.1, -0.1), 0.1));
    EXPECT_EQ(Vec2(1.5, -2).description(), "1.5,-2");
    EXPECT_EQ(Vec2(0.123456, 10).description(), "0.1235,10");
    EXPECT_EQ(Vec2(0.5, -0.00001).description(), "0.5,0");
}

TEST(EqualityTest, ZeroSignAndNaN) {
    EXPECT_EQ(Vec2(0.0, 1), Vec2(-0.0, 1));
    EXPECT_EQ(hashOf(Vec2(0.0, 1)), hashOf(Vec2(-0.0, 1)));
    Vec2 n(std::nan(""), 0);
    EXPECT_NE(n, n);
}

TEST(Transform2DTest, CompositionMirrorInverse) {
    auto t = Transform2D::translation({10, 0}) * Transform2D::rotation(kPi / 2, Vec2::zero);
    EXPECT_TRUE(t.apply({1, 0}).isClose({10, 1}, 1e-12));

    auto m = Transform2D::mirror({0, 0}, {1, 1});
    EXPECT_TRUE(m.apply({1, 0}).isClose({0, 1}, 1e-12));
    EXPECT_TRUE(m.isMirroring());
    EXPECT_NEAR(m.determinant(), -1, 1e-12);

    EXPECT_EQ(Transform2D::scale(0, 1, Vec2::zero).inverted(), Transform2D::identity);
    auto s = Transform2D::scale(2, 4, {1, 1}) * Transform2D::rotation(0.3, {5, -2});
    EXPECT_TRUE((s * s.inverted()).apply({7, 9}).isClose({7, 9}, 1e-9));
}

TEST(AngleTest, NormAngleAndConversions) {
    EXPECT_DOUBLE_EQ(normAngle(-kPi / 2), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(normAngle(5 * kPi), kPi);
    EXPECT_EQ(normAngle(kTwoPi), 0);
    EXPECT_EQ(normAngle(-1e-20), kTwoPi);
    EXPECT_TRUE(std::isnan(normAngle(std::numeric_limits<double>::infinity())));
    EXPECT_EQ(rad(180), kPi);
    EXPECT_EQ(deg(kPi), 180);
}

TEST(VectorJsonTest, RoundTripAndErrors) {
    BBox2 b({1.5, -2}, {1e20, 3});
    EXPECT_EQ(Json::decode<BBox2>(Json::parse(Json::write(toJson(b)))), b);
    // The empty box survives through the non-finite texts.
    EXPECT_EQ(Json::decode<BBox2>(Json::parse(Json::write(toJson(BBox2::empty)))), BBox2::empty);
    Transform2D t{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Json::decode<Transform2D>(Json::parse(Json::write(toJson(t)))), t);

    try {
        Json::decode<Vec2>(Json::parse(R"({"x":1})"));
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
        EXPECT_NE(std::string(e.what()).find("\"y\""), std::string::npos);
    }
    EXPECT_THROW(Json::decode<Vec2>(Json::parse("[1,2]")), JsonError);
    try {
        Json::decode<BBox2>(Json::parse(R"({"min":{"x":1,"y":"a"},"max":{"x":1,"y":2}})"));
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "min.y");
    }
}

}  // namespace
}  // namespace zorva
