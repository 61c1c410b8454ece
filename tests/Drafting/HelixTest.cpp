// Helix sampling, the stored props and the true length.

#include "engine/Drafting/Helix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zorva {
namespace {

TEST(Helix, SamplingCountsAndDirection) {
    struct Case {
        double turns;
        int segments;
        std::size_t points;
    };
    for (const Case& c : std::vector<Case>{{1, 72, 73},
                                           {0.01, 72, 3},
                                           {2.5, 4, 11},
                                           {std::numeric_limits<double>::quiet_NaN(), 72, 3},
                                           {std::numeric_limits<double>::infinity(), 72, 1'000'001}}) {
        const auto [plan, z] = Helix::points({0, 0}, 10, 10, c.turns, 5, 0, true, c.segments);
        EXPECT_EQ(plan.size(), c.points) << c.turns;
        EXPECT_EQ(z.size(), c.points) << c.turns;
    }
    const auto [plan, z] = Helix::points({0, 0}, 10, 10, 1, 50, 0, false, 72);
    EXPECT_NEAR(plan.front().x, plan.back().x, 1e-9);
    EXPECT_NEAR(plan.front().y, plan.back().y, 1e-9);
    EXPECT_NEAR(std::atan2(plan[1].y, plan[1].x), -5 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(z.back(), 50);
    const auto cone = Helix::points({3, 4}, 0, 10, 1, 0, 0, true, 72);
    EXPECT_EQ(cone.first.front(), (Vec2{3, 4}));
}

TEST(Helix, EntityProps) {
    const Entity e = Helix::entity({0, 0}, 100, 100, 2, 500, 0, true, "A");
    EXPECT_EQ(e.props.at("helix"), "0,0,100,100,2,500,0,ccw");
    EXPECT_EQ(e.layer, "A");
    EXPECT_TRUE(e.color.isByLayer());
    const auto* poly = e.geometry.as<PolylineGeom>();
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->vertices.size(), 145u);
    EXPECT_FALSE(poly->closed);
    const std::string& z = e.props.at("vertexZ");
    EXPECT_EQ(z.substr(0, 14), "0,3.472222,6.9");
    EXPECT_EQ(z.substr(z.size() - 4), ",500");
    EXPECT_EQ(Helix::entity({1.5, 0}, 1, 2, 0.5, 0, 0, false, "0").props.at("helix"), "1.5,0,1,2,0.5,0,0,cw");
}

TEST(Helix, Length) {
    EXPECT_EQ(Helix::length({{0, 0}, {3, 0}}, {0, 4}), 5);
    EXPECT_EQ(Helix::length({{0, 0}, {3, 0}}, {0}), 0);
    EXPECT_EQ(Helix::length({{0, 0}}, {0}), 0);
}

}  // namespace
}  // namespace zorva
