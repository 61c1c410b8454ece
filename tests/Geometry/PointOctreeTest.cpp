// The point octree: its build rules, query orders and agreement with brute
// force on random clouds; plane fitting and seeded plane detection.

#include "engine/Geometry/PlaneFit.h"
#include "engine/Geometry/PointOctree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace zorva {
namespace {

std::vector<Vec3> octreeRandomCloud(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-50, 50);
    std::vector<Vec3> points;
    for (std::size_t i = 0; i < n; ++i) points.emplace_back(std::round(d(rng)), std::round(d(rng)), std::round(d(rng) / 5));
    return points;
}

TEST(PointOctreeTest, BuildRules) {
    EXPECT_EQ(PointOctree({}, 3, 12).capacity(), 8);
    EXPECT_EQ(PointOctree({}, 256, 12).capacity(), 256);
    const PointOctree single(std::vector<Vec3>(256, Vec3(1, 2, 3)), 256, 12);
    EXPECT_EQ(single.depth(), 1);
    std::vector<Vec3> more = octreeRandomCloud(257, 1);
    EXPECT_GE(PointOctree(more, 256, 12).depth(), 2);

    const PointOctree same(std::vector<Vec3>(1000, Vec3(5, 5, 5)), 256, 12);
    EXPECT_EQ(same.depth(), 13);
    const PointOctree::Node* node = &same.root();
    while (!node->children.empty()) {
        ASSERT_EQ(node->children.size(), 1u);
        node = &node->children[0];
    }
    EXPECT_EQ(node->indices.size(), 1000u);
    ASSERT_EQ(same.root().sample.size(), 256u);
    for (std::size_t k = 0; k < 256; ++k) EXPECT_EQ(same.root().sample[k], std::int64_t(3 * k));

    const PointOctree line({Vec3(0, 0, 0), Vec3(10, 0, 0)}, 8, 12);
    EXPECT_EQ(line.root().box, BBox3(Vec3(0, -5, -5), Vec3(10, 5, 5)));
}

TEST(PointOctreeTest, NonFinitePointsStayOut) {
    std::vector<Vec3> points = octreeRandomCloud(600, 2);
    points[7] = Vec3(std::nan(""), 0, 0);
    points[9] = Vec3(0, INFINITY, 0);
    const PointOctree tree(points, 8, 12);
    EXPECT_EQ(tree.root().count, 598);
    const auto all = tree.lod(std::nullopt, 10000);
    EXPECT_EQ(all.size(), 598u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 7), 0);
    EXPECT_FALSE(tree.nearest(Vec3(0, 0, 0), false, INFINITY)->index == 7);
}

TEST(PointOctreeTest, QueriesAgreeWithBruteForce) {
    for (std::uint32_t seed : {3u, 4u, 5u}) {
        const std::vector<Vec3> points = octreeRandomCloud(3000, seed);
        const PointOctree tree(points, 8, 12);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> d(-60, 60);
        for (int q = 0; q < 40; ++q) {
            const Vec3 at(d(rng), d(rng), d(rng) / 5);
            const bool plan = q % 2 == 1;
            std::optional<PointOctree::Nearest> brute;
            std::vector<std::int64_t> within;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Vec3 v = points[i] - at;
                const double dist = std::sqrt(v.x * v.x + v.y * v.y + (plan ? 0 : v.z * v.z));
                if (dist <= 30 && (!brute || dist < brute->distance)) brute = PointOctree::Nearest{std::int64_t(i), dist};
                if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= 8) within.push_back(std::int64_t(i));
            }
            const auto found = tree.nearest(at, plan, 30);
            ASSERT_EQ(found.has_value(), brute.has_value());
            if (found) EXPECT_DOUBLE_EQ(found->distance, brute->distance);
            auto near = tree.neighbours(at, 8);
            std::sort(near.begin(), near.end());
            EXPECT_EQ(near, within);
        }
        auto all = tree.lod(std::nullopt, 100000);
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), points.size());
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], std::int64_t(i));
        EXPECT_TRUE(tree.lod(std::nullopt, 0).empty());
        EXPECT_LE(tree.lod(std::nullopt, 500).size(), 500u);
        const BBox3 clip(Vec3(0, 0, -100), Vec3(20, 20, 100));
        for (std::int64_t i : tree.lod(clip, 200)) {
            const Vec3& p = points[std::size_t(i)];
            EXPECT_TRUE(p.x >= 0 && p.x <= 20 && p.y >= 0 && p.y <= 20);
        }
        EXPECT_TRUE(tree.lod(BBox3(Vec3(500, 500, 500), Vec3(600, 600, 600)), 100).empty());
    }
}

TEST(PointOctreeTest, LevelOfDetailOrder) {
    // Twelve points near the origin, eight at (10, 10, 10): the root splits
    // into two children whose samples (8 + 8) overrun a budget of 10, so the
    // root's own sample (every second point) stands in.
    std::vector<Vec3> points;
    for (int i = 0; i < 12; ++i) points.emplace_back(0.01 * i, 0, 0);
    for (int i = 0; i < 8; ++i) points.emplace_back(10, 10, 10 - 0.01 * i);
    const PointOctree tree(points, 8, 12);
    EXPECT_EQ(tree.lod(std::nullopt, 10), (std::vector<std::int64_t>{0, 2, 4, 6, 8, 10, 12, 14}));
    // With room for everything, whole leaves in the order they were kept: the
    // far cluster is a leaf met at level 1, the near one splits deeper first.
    const auto all = tree.lod(std::nullopt, 20);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(std::vector<std::int64_t>(all.begin(), all.begin() + 8), (std::vector<std::int64_t>{12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(PointOctreeTest, NearestEdgeCases) {
    const PointOctree tree({Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 7)}, 8, 12);
    EXPECT_EQ(tree.nearest(Vec3(0, 0, 0), false, 5)->index, 0);  // a tie keeps the first met
    EXPECT_FALSE(tree.nearest(Vec3(0, 0, 0), false, 0));
    EXPECT_EQ(tree.nearest(Vec3(1, 0, 0), false, 0)->index, 0);
    const auto above = tree.nearest(Vec3(0, 0, 0), true, 0);
    ASSERT_TRUE(above);
    EXPECT_EQ(above->index, 2);
    EXPECT_EQ(tree.neighbours(Vec3(-1, 0, 0), 0), (std::vector<std::int64_t>{1}));
}

TEST(PlaneFitTest, LeastSquaresPlanes) {
    const auto flat = PlaneFit::fit({Vec3(0, 0, 5), Vec3(1, 0, 5), Vec3(0, 1, 5), Vec3(1, 1, 5)});
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->normal, Vec3(0, 0, 1));
    EXPECT_EQ(flat->d, -5);
    EXPECT_EQ(flat->centroid, Vec3(0.5, 0.5, 5));
    EXPECT_EQ(flat->rms, 0);
    EXPECT_EQ(flat->distance(Vec3(3, 3, 7)), 2);
    EXPECT_EQ(flat->distance(Vec3(3, 3, 3)), -2);

    const auto equal = PlaneFit::fit({Vec3(2, 2, 2), Vec3(2, 2, 2), Vec3(2, 2, 2)});
    ASSERT_TRUE(equal);
    EXPECT_EQ(equal->normal, Vec3(1, 0, 0));
    EXPECT_EQ(equal->rms, 0);
    EXPECT_FALSE(PlaneFit::fit({Vec3(), Vec3(1, 0, 0)}));

    // A tilted plane z = 0.5x + 0.25y + 1, listed in any order: normal up.
    std::vector<Vec3> tilted;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) tilted.emplace_back(i, j, 0.5 * i + 0.25 * j + 1);
    std::reverse(tilted.begin(), tilted.end());
    const auto t = PlaneFit::fit(tilted);
    ASSERT_TRUE(t);
    EXPECT_GT(t->normal.z, 0);
    EXPECT_NEAR(t->rms, 0, 1e-9);
    EXPECT_NEAR(t->normal.x / t->normal.z, -0.5, 1e-9);
    EXPECT_NEAR(t->distance(Vec3(2, 2, 2.5)), 0, 1e-9);

    FittedPlane p;
    p.normal = Vec3(0, std::sqrt(1 - 0.95 * 0.95), 0.95);
    EXPECT_FALSE(p.isHorizontal());
    p.normal = Vec3(0, std::sqrt(1 - 0.04), 0.2);
    EXPECT_FALSE(p.isVertical());
}

TEST(PlaneFitTest, DetectionIsSeededAndDisjoint) {
    std::vector<Vec3> points;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            points.emplace_back(i, j, 0);      // floor
            points.emplace_back(i, 0, j + 1);  // wall y = 0, meets the floor along a line
        }
    const auto a = PlaneFit::detect(points, 0.01, 50, 5, 100, 7);
    const auto b = PlaneFit::detect(points, 0.01, 50, 5, 100, 7);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 2u);
    std::vector<std::int64_t> seen;
    for (const auto& d : a) {
        EXPECT_TRUE(std::is_sorted(d.inliers.begin(), d.inliers.end()));
        seen.insert(seen.end(), d.inliers.begin(), d.inliers.end());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    for (std::int64_t iterations : {0, -5}) EXPECT_TRUE(PlaneFit::detect(points, 0.01, 50, 5, iterations, 7).empty());
    EXPECT_TRUE(PlaneFit::detect(points, 0.01, 50, 0, 100, 7).empty());
    EXPECT_TRUE(PlaneFit::detect({Vec3(), Vec3(1, 0, 0)}, 0.01, 0, 5, 100, 7).empty());
    EXPECT_TRUE(PlaneFit::detect(points, 0.01, 100000, 5, 100, 7).empty());
}

}  // namespace
}  // namespace zorva
