#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/RoofShapes.h"
#include "engine/BIM/StraightSkeleton.h"
#include "engine/Geometry/GeometryOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zorva {
namespace {

double skeletonTestArea(const std::vector<StraightSkeleton::Face>& faces, std::int64_t edge) {
    double a = 0;
    for (const auto& f : faces)
        if (f.edge == edge) a += GeometryOps::signedArea(f.poly);
    return a;
}

TEST(StraightSkeletonTest, RegionsOfTriangleRectangleAndL) {
    struct Case {
        std::vector<Vec2> outline;
        std::vector<double> areas;  // by edge
    };
    const Case cases[] = {
        {{{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}}, {21e6, 9e6, 21e6, 9e6}},
        {{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, {16, 4, 12, 12, 4, 16}},
        {{{0, 0}, {4, 0}, {0, 3}}, {4 * 1.0 / 2, 5 * 1.0 / 2, 3 * 1.0 / 2}},  // inradius 1
    };
    for (const Case& c : cases) {
        const auto faces = StraightSkeleton::faces(c.outline);
        ASSERT_EQ(faces.size(), c.areas.size());
        for (std::size_t e = 0; e < c.areas.size(); ++e) {
            EXPECT_EQ(faces[e].edge, std::int64_t(e));
            EXPECT_NEAR(GeometryOps::signedArea(faces[e].poly), c.areas[e], 1e-6 * c.areas[e]) << e;
        }
        // Clockwise: the same regions, edges numbered along the reversed order.
        const std::vector<Vec2> reversed(c.outline.rbegin(), c.outline.rend());
        const auto back = StraightSkeleton::faces(reversed);
        ASSERT_EQ(back.size(), faces.size());
        const std::size_t n = c.areas.size();
        for (std::size_t e = 0; e < n; ++e) EXPECT_NEAR(skeletonTestArea(back, std::int64_t(e)), c.areas[e], 1e-6 * c.areas[e]);
    }
    // The rectangle's ridge: both trapezoids end on the 4,000 long line y = 3000.
    const auto rect = StraightSkeleton::faces({{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}});
    std::vector<Vec2> ridge;
    for (Vec2 p : rect[0].poly)
        if (std::fabs(p.y - 3000) < 1e-6) ridge.push_back(p);
    ASSERT_EQ(ridge.size(), 2u);
    EXPECT_NEAR(ridge[0].distance(ridge[1]), 4000, 1e-6);
    EXPECT_EQ(rect[1].poly.size(), 3u);
    // The L's faces meet on the ridges y = 2 and x = 2, all reached at t = 2.
    for (const auto& f : StraightSkeleton::faces({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}))
        for (Vec2 p : f.poly) {
            const bool onOutline = p.x == 0 || p.y == 0 || p.x == 10 || p.y == 10 || p.x == 4 || p.y == 4;
            const bool onRidge = std::fabs(p.y - 2) < 1e-9 || std::fabs(p.x - 2) < 1e-9;
            EXPECT_TRUE(onOutline || onRidge) << p.description();
        }
}

TEST(StraightSkeletonTest, DegenerateInputGivesNothing) {
    const std::vector<std::vector<Vec2>> bad{
        {},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 0}, {2, 0}},
        {{0, 0}, {0, 0}, {0, 0}, {1, 0}},
        {{0, 0}, {std::nan(""), 0}, {1, 1}},
        {{0, 0}, {kInfinity, 0}, {1, 1}},
    };
    for (const auto& outline : bad) EXPECT_TRUE(StraightSkeleton::faces(outline).empty());
}

TEST(StraightSkeletonTest, MergeAndRemoveCollinear) {
    const std::vector<Vec2> a{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, b{{1, 0}, {2, 0}, {2, 1}, {1, 1}};
    const auto merged = StraightSkeleton::merge({a, b}, 1e-9);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), 4u);
    EXPECT_NEAR(GeometryOps::signedArea(*merged), 2, 1e-12);
    const std::vector<Vec2> single{{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    EXPECT_EQ(StraightSkeleton::merge({single}, 1e-9), single);
    EXPECT_FALSE(StraightSkeleton::merge({a, {{5, 5}, {6, 5}, {6, 6}}}, 1e-9));  // two regions
    EXPECT_EQ(StraightSkeleton::removeCollinear({{0, 0}, {1, 0}, {2, 0}}, 1e-9).size(), 3u);
    EXPECT_EQ(StraightSkeleton::removeCollinear({{0, 0}, {1, 0}, {2, 0}, {2, 2}}, 1e-9).size(), 3u);
}

// Random star-shaped outlines: the regions tile the outline exactly.
TEST(StraightSkeletonTest, RegionsTileRandomOutlines) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> radius(3, 10);
    for (int round = 0; round < 30; ++round) {
        const int n = 5 + round % 16;
        std::vector<Vec2> outline;
        for (int i = 0; i < n; ++i) outline.push_back(Vec2::polar(radius(rng), kTwoPi * i / n));
        const auto faces = StraightSkeleton::faces(outline);
        double total = 0;
        for (const auto& f : faces) total += std::fabs(GeometryOps::signedArea(f.poly));
        EXPECT_NEAR(total, GeometryOps::signedArea(outline), 1e-6 * GeometryOps::signedArea(outline)) << round;
        std::set<std::int64_t> edges;
        for (const auto& f : faces) edges.insert(f.edge);
        EXPECT_EQ(edges.size(), std::size_t(n)) << round;
    }
}

// Self-intersecting and degenerate outlines: no crash or hang, finite faces.
TEST(StraightSkeletonTest, AnyOutlineEndsWithFiniteFaces) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-20, 20);
    for (int round = 0; round < 150; ++round) {
        std::vector<Vec2> outline(std::size_t(3 + round % 10));
        for (Vec2& p : outline) p = {double(coord(rng)), double(coord(rng))};
        for (const auto& f : StraightSkeleton::faces(outline))
            for (Vec2 p : f.poly) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << round;
    }
}

TEST(StraightSkeletonTest, HipRoofsOnConcaveOutlinesTakeOnePlanePerEdge) {
    const MeshHooks saved = MeshServices::hooks();
    ElementShapes::install();
    RoofGeom roof;
    roof.boundary = {{0, 0}, {10000, 0}, {10000, 4000}, {4000, 4000}, {4000, 10000}, {0, 10000}};
    roof.kind = RoofKind::hip;
    roof.pitch = 45;
    roof.thickness = 200;
    const RoofShape shape = RoofShapes::faces(roof);
    ASSERT_EQ(shape.faces.size(), 6u);
    // At 45° every plane is 2,000 high on the ridge line y = 2000.
    int onRidge = 0;
    for (const RoofFace& f : shape.faces)
        for (Vec2 p : f.poly)
            if (std::fabs(p.y - 2000) < 1e-6 && p.x > 2000 - 1e-6 && p.x < 8000 + 1e-6) {
                EXPECT_NEAR(f.grad.dot(p) + f.c, 2000, 1e-6);
                ++onRidge;
            }
    EXPECT_GE(onRidge, 6);
    MeshServices::hooks() = saved;
}

}  // namespace
}  // namespace zorva
