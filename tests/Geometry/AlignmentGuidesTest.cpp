#include "engine/Geometry/AlignmentGuides.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using AlignmentGuides::Guide;
using AlignmentGuides::infer;
using AlignmentGuides::Kind;
using AlignmentGuides::Result;

void expectResult(const std::optional<Result>& actual, const Result& expected) {
    ASSERT_TRUE(actual);
    EXPECT_NEAR(actual->point.x, expected.point.x, 1e-9);
    EXPECT_NEAR(actual->point.y, expected.point.y, 1e-9);
    ASSERT_EQ(actual->guides.size(), expected.guides.size());
    for (std::size_t i = 0; i < expected.guides.size(); ++i) {
        EXPECT_EQ(actual->guides[i].kind, expected.guides[i].kind) << i;
        EXPECT_EQ(actual->guides[i].from, expected.guides[i].from) << i;
        EXPECT_NEAR(actual->guides[i].to.x, expected.guides[i].to.x, 1e-9) << i;
        EXPECT_NEAR(actual->guides[i].to.y, expected.guides[i].to.y, 1e-9) << i;
    }
}

TEST(AlignmentGuidesTest, AxesThroughTheBase) {
    EXPECT_FALSE(infer({50, 3}, std::nullopt, 0, std::nullopt, {}, 5));
    expectResult(infer({50, 3}, Vec2{0, 0}, 0, std::nullopt, {}, 5), {{50, 0}, {{Kind::onAxisX, {0, 0}, {50, 0}}}});
    expectResult(infer({-2, 40}, Vec2{0, 0}, 0, std::nullopt, {}, 5), {{0, 40}, {{Kind::onAxisY, {0, 0}, {0, 40}}}});
    EXPECT_FALSE(infer({50, 6}, Vec2{0, 0}, 0, std::nullopt, {}, 5));
    // A turned frame: its X axis runs at 45°.
    expectResult(infer({10, 11}, Vec2{0, 0}, kPi / 4, std::nullopt, {}, 5),
                 {{10.5, 10.5}, {{Kind::onAxisX, {0, 0}, {10.5, 10.5}}}});
}

TEST(AlignmentGuidesTest, CrossingOfTheTwoNearestGuides) {
    // The vertical through (100,100) passes 1 away, the X axis through the
    // base 2 away: their crossing wins.
    expectResult(infer({101, 2}, Vec2{0, 0}, 0, std::nullopt, {{100, 100}}, 5),
                 {{100, 0}, {{Kind::fromPoint, {100, 100}, {100, 0}}, {Kind::onAxisX, {0, 0}, {100, 0}}}});
    // Guides at a shallow angle cross far from the cursor, beyond 1.5
    // tolerances: the nearest foot alone.
    const Vec2 d = Vec2{1, 0.1}.normalized();
    const Vec2 foot = d * Vec2{100, 5}.dot(d);
    expectResult(infer({100, 5}, Vec2{0, 0}, 0, Vec2{1, 0.1}, {}, 5), {foot, {{Kind::parallel, {0, 0}, foot}}});
    // Parallel guides never cross.
    expectResult(infer({50, 1}, Vec2{0, 0}, 0, std::nullopt, {{200, 3}}, 5),
                 {{50, 0}, {{Kind::onAxisX, {0, 0}, {50, 0}}}});
    // No base: guides through the points only.
    expectResult(infer({52, 48}, std::nullopt, 0, std::nullopt, {{50, 0}, {0, 50}}, 5),
                 {{50, 50}, {{Kind::fromPoint, {50, 0}, {50, 50}}, {Kind::fromPoint, {0, 50}, {50, 50}}}});
}

TEST(AlignmentGuidesTest, ReferenceDirection) {
    // Parallel to a 45° reference, through the base.
    expectResult(infer({30, 31}, Vec2{0, 0}, 0, Vec2{2, 2}, {}, 5),
                 {{30.5, 30.5}, {{Kind::parallel, {0, 0}, {30.5, 30.5}}}});
    expectResult(infer({-30, 31}, Vec2{0, 0}, 0, Vec2{2, 2}, {}, 5),
                 {{-30.5, 30.5}, {{Kind::perpendicular, {0, 0}, {-30.5, 30.5}}}});
    // A reference along a frame axis, or of zero length, adds nothing.
    for (Vec2 reference : {Vec2{3, 0}, Vec2{0, -3}, Vec2{0, 0}})
        EXPECT_FALSE(infer({30, 31}, Vec2{0, 0}, 0, reference, {}, 5)) << reference.description();
}

TEST(AlignmentGuidesTest, KindNames) {
    EXPECT_EQ(parseEnum<Kind>("perpendicular"), Kind::perpendicular);
    EXPECT_EQ(enumName(Kind::fromPoint), "fromPoint");
    EXPECT_EQ(parseEnum<Kind>("axisX"), std::nullopt);
}

}  // namespace
}  // namespace zorva
