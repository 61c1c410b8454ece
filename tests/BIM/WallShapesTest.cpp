#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/WallShapes.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

class WallShapesTest : public ::testing::Test {
protected:
    void SetUp() override { ElementShapes::install(); }
    void TearDown() override { MeshServices::hooks() = saved_; }

    static std::int64_t addShapedWall(ZorvaDocument& doc, Vec2 a, Vec2 b, std::optional<double> slant,
                                      std::optional<double> top = std::nullopt) {
        WallGeom g;
        g.start = a;
        g.end = b;
        g.thickness = 200;
        g.height = 3000;
        g.slant = slant;
        g.topThickness = top;
        return doc.addElement(g, std::nullopt, std::nullopt, std::string("Brick"));
    }

    static Mesh wallMesh(const ZorvaDocument& doc, std::int64_t id) {
        Mesh all;
        for (const auto& g : MeshBuilder::groups(*doc.element(id), BIMContext(doc)))
            if (g.kind == "wall") all.append(g.mesh);
        return all;
    }

private:
    MeshHooks saved_ = MeshServices::hooks();
};

TEST_F(WallShapesTest, SlantedAndTaperedTopsMoveByTheirMaps) {
    struct Case {
        std::optional<double> slant, top;
        double topLeft, topRight;  // the faces' offsets at the top
    };
    const double lean = 3000 * std::tan(10 * kPi / 180);
    const Case cases[] = {
        {10, std::nullopt, 100 + lean, -100 + lean},
        {std::nullopt, 100, 50, -50},
        {-10, 100, 50 - lean, -50 - lean},
    };
    for (const Case& c : cases) {
        ZorvaDocument doc;
        const auto id = addShapedWall(doc, {0, 0}, {4000, 0}, c.slant, c.top);
        const Mesh m = wallMesh(doc, id);
        ASSERT_FALSE(m.isEmpty());
        double hi = -1e300, lo = 1e300;
        for (const Vec3& p : m.positions) {
            if (std::fabs(p.z - 3000) > 1e-9) continue;
            hi = std::max(hi, p.y);
            lo = std::min(lo, p.y);
        }
        EXPECT_NEAR(hi, c.topLeft, 1e-6);
        EXPECT_NEAR(lo, c.topRight, 1e-6);
        EXPECT_TRUE(MeshChecks::isClosed(m));
        EXPECT_GT(MeshChecks::signedVolume(m), 0);
    }
    EXPECT_NEAR(lean, 528.98, 0.005);
}

TEST_F(WallShapesTest, PlainWallJoinedToSlantedOneMovesOnlyAtTheJoint) {
    ZorvaDocument doc;
    addShapedWall(doc, {0, 0}, {4000, 0}, 10);
    const auto plain = addShapedWall(doc, {4000, 0}, {4000, 3000}, std::nullopt);
    ZorvaDocument unshaped;
    addShapedWall(unshaped, {0, 0}, {4000, 0}, std::nullopt);
    addShapedWall(unshaped, {4000, 0}, {4000, 3000}, std::nullopt);
    const Mesh moved = wallMesh(doc, plain), still = wallMesh(unshaped, plain);
    ASSERT_FALSE(moved.isEmpty());
    // Far from the joint every corner is where the unshaped wall has one.
    std::set<std::string> before;
    for (const Vec3& p : still.positions) before.insert(MeshChecks::pointKey(p));
    bool jointMoved = false;
    for (const Vec3& p : moved.positions) {
        if (p.y > 1000) {
            EXPECT_TRUE(before.count(MeshChecks::pointKey(p))) << p.description();
        }
        if (p.y > 400 && p.z > 2999) jointMoved = true;  // the joint follows the slanted face up
    }
    EXPECT_TRUE(jointMoved);
    // The plain wall's mapper exists only because of its slanted neighbour.
    const BIMContext ctx(doc);
    EXPECT_TRUE(WallShapes::jointMapper(*ctx.frame(plain), *doc.element(plain), ctx));
    const BIMContext flat(unshaped);
    EXPECT_FALSE(WallShapes::jointMapper(*flat.frame(plain), *unshaped.element(plain), flat));
}

TEST_F(WallShapesTest, ProfilesTrimTheWallWhicheverWayTheyRun) {
    ZorvaDocument doc;
    const auto id = addShapedWall(doc, {0, 0}, {4000, 0}, std::nullopt);
    const std::vector<Vec2> gable{{0, 0}, {4000, 0}, {4000, 2000}, {2000, 3000}, {0, 2000}};
    auto& g = std::get<WallGeom>(doc.elements.mut(*doc.elementIndex(id)).geometry.value);
    g.profile = gable;
    const Mesh anticlockwise = wallMesh(doc, id);
    g.profile = std::vector<Vec2>(gable.rbegin(), gable.rend());
    const Mesh clockwise = wallMesh(doc, id);
    const double expected = 200 * (4000 * 2000 + 4000 * 1000 / 2.0);
    EXPECT_NEAR(MeshChecks::signedVolume(anticlockwise), expected, 1e-3 * expected);
    EXPECT_NEAR(MeshChecks::signedVolume(clockwise), MeshChecks::signedVolume(anticlockwise), 1e-6 * expected);
    const BIMContext ctx(doc);
    const auto* f = ctx.frame(id);
    EXPECT_EQ(WallShapes::profileEdges(g, *f, 0).size(), 2 + gable.size());
    for (const std::vector<Vec2>& bad : {std::vector<Vec2>{{0, 0}, {10, 0}}, std::vector<Vec2>{{0, 0}, {10, 0}, {20, 0}}}) {
        WallGeom h = g;
        h.profile = bad;
        EXPECT_FALSE(WallShapes::profileSolid(h, *f, 0));
    }
}

TEST_F(WallShapesTest, BadNumbersKeepThePlainWall) {
    for (double slant : {std::nan(""), 89.9999999, kInfinity}) {
        ZorvaDocument doc;
        const auto id = addShapedWall(doc, {0, 0}, {4000, 0}, slant, -5);
        const auto groups = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
        for (const auto& grp : groups)
            for (const Vec3& p : grp.mesh.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

}  // namespace
}  // namespace zorva
