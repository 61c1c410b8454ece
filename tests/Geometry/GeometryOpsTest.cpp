#include "engine/Geometry/GeometryOps.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(BulgeArcTest, EndsOnBothPointsForMinorAndMajorArcs) {
    const struct {
        Vec2 a, b;
        double bulge;
    } cases[] = {
        {{0, 0}, {10, 0}, 1},       // half circle, counter-clockwise
        {{0, 0}, {10, 0}, -0.4},    // minor arc, clockwise
        {{0, 0}, {10, 0}, 3},       // major arc: the centre crosses the chord
        {{5, 5}, {-3, 8}, -2.5},
    };
    for (const auto& c : cases) {
        auto arc = GeometryOps::bulgeArc(c.a, c.b, c.bulge);
        EXPECT_NEAR(arc.sweep, 4 * std::atan(c.bulge), 1e-15);
        EXPECT_TRUE((arc.center + Vec2::polar(arc.radius, arc.start)).isClose(c.a, 1e-9));
        EXPECT_TRUE((arc.center + Vec2::polar(arc.radius, arc.start + arc.sweep)).isClose(c.b, 1e-9));
    }
    auto half = GeometryOps::bulgeArc({0, 0}, {10, 0}, 1);
    EXPECT_TRUE(half.center.isClose({5, 0}, 1e-12));
    EXPECT_NEAR(half.radius, 5, 1e-12);
    // Major counter-clockwise arc from (0,0) to (10,0): centre below the chord.
    EXPECT_LT(GeometryOps::bulgeArc({0, 0}, {10, 0}, 3).center.y, 0);
}

}  // namespace
}  // namespace zorva
