#include "engine/BIM/CurtainWallShapes.h"
#include "engine/BIM/Mesh.h"
#include "engine/BIM/WallFrame.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

void expectNear(Vec2 a, Vec2 b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
}

WallGeom straightWall(WallJustification j) {
    WallGeom g;
    g.start = {0, 0};
    g.end = {1000, 0};
    g.thickness = 200;
    g.justification = j;
    return g;
}

TEST(WallFrameTest, JustificationMovesTheAxis) {
    const auto left = WallFrame::make(1, 0, straightWall(WallJustification::left));
    ASSERT_TRUE(left);
    expectNear(left->cs, {0, -100});
    expectNear(left->ce, {1000, -100});
    expectNear(left->face(100, 0, 1000)[0], {0, 0});
    expectNear(left->face(-100, 0, 1000)[1], {1000, -200});
    expectNear(left->left(500), {0, 1});
    const auto right = WallFrame::make(1, 0, straightWall(WallJustification::right));
    expectNear(right->cs, {0, 100});
    EXPECT_EQ(right->face(5, 0, 300).size(), 2u);

    WallGeom thin = straightWall(WallJustification::center);
    thin.thickness = -5;
    EXPECT_EQ(WallFrame::make(1, 0, thin)->h, 0);
    thin.end = thin.start;
    EXPECT_FALSE(WallFrame::make(1, 0, thin));
    thin.end = {std::nan(""), 0};
    EXPECT_FALSE(WallFrame::make(1, 0, thin));
}

TEST(WallFrameTest, CurvedFrameStationsAndProjection) {
    WallGeom g = straightWall(WallJustification::center);
    g.end = {2000, 0};
    g.bulge = 1;
    const auto f = WallFrame::make(1, 0, g);
    ASSERT_TRUE(f && f->isCurved());
    expectNear(*f->arcC, {1000, 0});
    EXPECT_NEAR(f->arcR, 1000, 1e-9);
    EXPECT_NEAR(std::cos(f->arcA0), -1, 1e-12);  // π, or −π by the sign of a rounding zero
    EXPECT_NEAR(f->arcSweep, kPi, 1e-12);
    EXPECT_NEAR(f->L, 1000 * kPi, 1e-9);
    expectNear(f->pos(f->L / 2), {1000, -1000});
    expectNear(f->left(f->L / 2), {0, 1}, 1e-12);
    for (double s : {10.0, 700.0, 3000.0})
        for (double t : {-90.0, 0.0, 60.0}) {
            const auto p = f->project(f->pos(s) + f->left(s) * t);
            EXPECT_NEAR(p.s, s, 1e-6);
            EXPECT_NEAR(p.t, t, 1e-6);
        }
    EXPECT_GE(f->face(100, 0, f->L).size(), 5u);
    g.bulge = 1e-10;
    EXPECT_FALSE(WallFrame::make(1, 0, g)->isCurved());
}

TEST(WallFrameTest, StationsPastTheEndsOfAQuarterArc) {
    WallGeom g;
    g.start = {1000, 0};
    g.end = {0, 1000};
    g.bulge = std::tan(kPi / 8);
    g.thickness = 100;
    const auto f = WallFrame::make(1, 0, g);
    ASSERT_TRUE(f);
    const Vec2 centre = *f->arcC;
    EXPECT_GT(f->project(centre + Vec2::polar(f->arcR, f->arcA0 + rad(100))).s, f->L);
    EXPECT_LT(f->project(centre + Vec2::polar(f->arcR, f->arcA0 - rad(10))).s, 0);
}

TEST(CurtainMullionTest, ProfilesAndSections) {
    EXPECT_EQ(CurtainMullion::normalized(std::string("Pressurecap")), "capped");
    EXPECT_EQ(CurtainMullion::normalized(std::string("T")), "tee");
    EXPECT_EQ(CurtainMullion::normalized(std::string("zigzag")), "rect");
    EXPECT_EQ(CurtainMullion::normalized(std::nullopt), "rect");
    const auto round = CurtainMullion::section(std::string("round"), 50, 100);
    ASSERT_EQ(round.size(), 20u);
    expectNear(round[0], {25, 0});
    const auto tiny = CurtainMullion::section(std::nullopt, 0, 0);
    expectNear(tiny[2], {0.0005, 0.0005});

    CurtainWallGeom g;
    g.start = {0, 0};
    g.end = {3000, 0};
    g.mullionSize = 50;
    for (Vec2 p : CurtainMullion::planSection(g, 0, true)) EXPECT_GE(p.x, -1e-9);
    for (Vec2 p : CurtainMullion::planSection(g, 3000, true)) EXPECT_LE(p.x, 3000 + 1e-9);
    const auto inner = CurtainMullion::planSection(g, 1000, false);
    EXPECT_NEAR(inner[0].x, 975, 1e-9);
    EXPECT_TRUE(CurtainMullion::planSection(CurtainWallGeom{}, 0, true).empty());
}

TEST(CurtainMullionTest, LouvreBlades) {
    EXPECT_EQ(CurtainMullion::louvreBlades(0, 1000, 150), (std::vector<double>{75, 225, 375, 525, 675, 825}));
    EXPECT_TRUE(CurtainMullion::louvreBlades(0, 1000, 0).empty());
    EXPECT_TRUE(CurtainMullion::louvreBlades(0, 70, 150).empty());
    // A pitch far below the panel's scale stops one past the loop cap.
    EXPECT_EQ(CurtainMullion::louvreBlades(1e12, 1e12 + 1e6, 1e-6).size(), MeshLimits::loopCap + 1);
}

TEST(CurtainCornersTest, PostsAtCorners) {
    ZorvaDocument doc;
    auto addCurtain = [&](Vec2 a, Vec2 b, std::map<std::string, std::string> props = {}) {
        CurtainWallGeom g;
        g.start = a;
        g.end = b;
        g.height = 3000;
        g.mullionSize = 50;
        const auto id = doc.addElement(g);
        doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
        return id;
    };
    const auto a = addCurtain({0, 0}, {3000, 0});
    const auto b = addCurtain({3000, 0}, {3000, 2000});
    const auto c = addCurtain({3000, 0}, {5000, 0});
    const auto corners = CurtainCorners::compute(doc);
    ASSERT_TRUE(corners.count(a) && corners.count(b));
    EXPECT_TRUE(corners.at(a).end.joined);
    EXPECT_TRUE(corners.at(a).end.post.has_value());
    EXPECT_TRUE(corners.at(b).start.joined);
    EXPECT_FALSE(corners.at(b).start.post.has_value());
    EXPECT_FALSE(corners.count(c) && corners.at(c).start.joined);

    ZorvaDocument apart;
    std::swap(doc, apart);
    addCurtain({0, 0}, {3000, 0});
    addCurtain({3002, 0}, {3002, 2000});
    const auto skew = addCurtain({0, 0}, {-3000, 200}, {});
    (void)skew;
    EXPECT_TRUE(CurtainCorners::compute(doc).empty());
    ZorvaDocument hosted;
    std::swap(doc, hosted);
    addCurtain({0, 0}, {3000, 0}, {{"hostWall", "5"}});
    addCurtain({3000, 0}, {3000, 2000});
    EXPECT_TRUE(CurtainCorners::compute(doc).empty());
}

}  // namespace
}  // namespace zorva
