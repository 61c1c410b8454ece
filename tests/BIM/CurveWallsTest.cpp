#include "engine/BIM/CurveWalls.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

TEST(CurveWallsTest, BulgeOfThreePoints) {
    EXPECT_NEAR(CurveWalls::bulge({0, 0}, {1, 1}, {2, 0}), -1, 1e-12);
    EXPECT_NEAR(CurveWalls::bulge({0, 0}, {1, -1}, {2, 0}), 1, 1e-12);
    EXPECT_EQ(CurveWalls::bulge({0, 0}, {1, 0}, {2, 0}), 0);
}

TEST(CurveWallsTest, FittingPoints) {
    const auto two = CurveWalls::fitArcs({{0, 0}, {5, 0}}, 1, kPi / 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].bulge, 0);
    EXPECT_EQ(CurveWalls::fitArcs({{1, 1}, {1, 1}, {1, 1}}, 1, kPi / 2).size(), 1u);
    std::vector<Vec2> line;
    for (int i = 0; i <= 20; ++i) line.push_back({i * 10.0, 0});
    const auto straight = CurveWalls::fitArcs(line, 0.1, kPi / 2);
    ASSERT_EQ(straight.size(), 2u);
    EXPECT_EQ(straight[1].p, (Vec2{200, 0}));

    std::vector<Vec2> half;
    for (int i = 0; i <= 64; ++i) half.push_back(Vec2::polar(1000, kPi * i / 64));
    const auto arcs = CurveWalls::fitArcs(half, 0.5, kPi / 2);
    ASSERT_GE(arcs.size(), 3u);
    for (std::size_t k = 0; k + 1 < arcs.size(); ++k) {
        EXPECT_LE(4 * std::atan(std::fabs(arcs[k].bulge)), kPi / 2 + 1e-9);
        const BulgeArc arc = GeometryOps::bulgeArc(arcs[k].p, arcs[k + 1].p, arcs[k].bulge);
        EXPECT_NEAR(arc.radius, 1000, 1);
    }
}

TEST(CurveWallsTest, ChainsOfCurves) {
    ZorvaDocument doc;
    EllipseGeom e;
    e.center = {0, 0};
    e.majorAxis = {2000, 0};
    e.ratio = 0.5;
    e.end = kTwoPi;
    const auto chain = CurveWalls::chain(e, doc, 1);
    ASSERT_TRUE(chain);
    EXPECT_GE(chain->size(), 5u);
    for (const auto& v : *chain) EXPECT_LE(4 * std::atan(std::fabs(v.bulge)), kPi / 2 + 1e-9);
    EXPECT_FALSE(CurveWalls::chain(LineGeom{{0, 0}, {1, 0}}, doc, 1));
    EXPECT_FALSE(CurveWalls::chain(CircleGeom{{0, 0}, 5}, doc, 1));
}

}  // namespace
}  // namespace zorva
