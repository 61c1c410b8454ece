// Walls and floor outlines fitted to scanned points, the convex hull and
// the gathering of a document's point-cloud points.

#include "engine/Analysis/ScanToBIM.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

// A vertical grid of points on the plane y = 0: `length` along x, `height` in z.
std::vector<Vec3> scanWallPoints(double length, double height) {
    std::vector<Vec3> points;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) points.emplace_back(length * i / 10, 0, height * j / 10);
    return points;
}

TEST(ScanToBIMTest, StrictSizeLimits) {
    const double tol = 0.5;
    struct Case {
        double length, height;
        std::size_t walls;
    } cases[] = {{2.0, 5.0, 0}, {5.0, 2.0, 0}, {2.01, 2.01, 1}};
    for (const auto& c : cases) {
        const auto r = ScanToBIM::fit(scanWallPoints(c.length, c.height), tol, 20, 200);
        EXPECT_EQ(r.planes, 1);
        ASSERT_EQ(r.walls.size(), c.walls) << c.length << " x " << c.height;
        if (c.walls == 0) continue;
        const WallGeom& w = r.walls[0];
        EXPECT_NEAR(std::abs(w.end.x - w.start.x), 2.01, 1e-9);
        EXPECT_NEAR(w.height, 2.01, 1e-9);
        EXPECT_EQ(w.thickness, 200);
        EXPECT_NEAR(w.baseOffset, 0, 1e-12);
    }
    // Floors: area 5 × 5 = 25 against 100 × 0.5² = 25 (not more), then larger.
    for (double side : {5.0, 5.1}) {
        std::vector<Vec3> floor;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) floor.emplace_back(side * i / 10, side * j / 10, 3);
        const auto r = ScanToBIM::fit(floor, tol, 20, 200);
        ASSERT_EQ(r.slabs.size(), side > 5 ? 1u : 0u);
        if (side > 5) {
            EXPECT_EQ(r.slabs[0].boundary.size(), 4u);
            EXPECT_EQ(r.slabs[0].elevation, 3);
        }
    }
    // A 45° slope is counted and makes nothing.
    std::vector<Vec3> slope;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) slope.emplace_back(i, j, i);
    const auto r = ScanToBIM::fit(slope, 0.1, 20, 200);
    EXPECT_EQ(r.planes, 1);
    EXPECT_TRUE(r.walls.empty());
    EXPECT_TRUE(r.slabs.empty());
}

TEST(ScanToBIMTest, ConvexHull) {
    const std::vector<Vec2> square = {Vec2(1, 1), Vec2(0, 1), Vec2(0.5, 0.5), Vec2(1, 0), Vec2(0, 0), Vec2(0.5, 0),
                                      Vec2(NAN, 3), Vec2(INFINITY, 0)};
    EXPECT_EQ(ScanToBIM::convexHull(square), (std::vector<Vec2>{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}));
    EXPECT_EQ(ScanToBIM::convexHull({Vec2(3, 0), Vec2(1, 0)}), (std::vector<Vec2>{Vec2(1, 0), Vec2(3, 0)}));
    EXPECT_EQ(ScanToBIM::convexHull({Vec2(0, 0), Vec2(2, 2), Vec2(1, 1)}), (std::vector<Vec2>{Vec2(0, 0), Vec2(2, 2)}));
}

TEST(ScanToBIMTest, GatheringCloudPoints) {
    ZorvaDocument doc;
    auto add = [&](std::int64_t id, std::string layer, Geometry g, std::optional<std::string> z) {
        Entity e;
        e.id = id;
        e.layer = std::move(layer);
        e.geometry = std::move(g);
        if (z) e.props["z"] = *z;
        doc.entities.push_back(e);
    };
    add(11, "SCAN", Vec2(1, 2), "3.5");
    add(12, "scan", Vec2(4, 5), std::nullopt);
    add(13, "OTHER", Vec2(6, 7), " 1");
    add(14, "SCAN", LineGeom{Vec2(), Vec2(1, 1)}, "2");
    add(15, "OTHER", Vec2(8, 9), "-0x1p1");

    const auto scan = ScanToBIM::cloudPoints(doc, std::string("scan"));
    EXPECT_EQ(scan.ids, (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(scan.points, (std::vector<Vec3>{Vec3(1, 2, 3.5), Vec3(4, 5, 0)}));
    EXPECT_EQ(ScanToBIM::cloudPoints(doc, std::nullopt).ids.size(), 4u);
    const auto cloud = PointCloudCommands::cloud(doc);
    EXPECT_EQ(cloud, (std::vector<PointCloudCommands::CloudEntry>{{0, Vec3(1, 2, 3.5)}, {4, Vec3(8, 9, -2)}}));
}

}  // namespace
}  // namespace zorva
