#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/BIM/WallPlies.h"
#include "engine/Model/BuildingTypes.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

class WallPliesTest : public ::testing::Test {
protected:
    void SetUp() override { ElementShapes::install(); }
    void TearDown() override { MeshServices::hooks() = saved_; }

    // A 4000 × 200 × 3000 wall of type "T" with the given plies.
    static std::int64_t typedWall(ZorvaDocument& doc, const std::vector<double>& plies) {
        WallType type;
        type.name = "T";
        for (std::size_t i = 0; i < plies.size(); ++i) type.plies.push_back({"M" + std::to_string(i), plies[i], "Finish"});
        doc.wallTypes.mut().push_back(type);
        WallGeom g;
        g.start = {0, 0};
        g.end = {4000, 0};
        g.thickness = 200;
        g.height = 3000;
        g.wallType = "T";
        return doc.addElement(g, std::nullopt, std::nullopt, std::string("Brick"));
    }

private:
    MeshHooks saved_ = MeshServices::hooks();
};

TEST_F(WallPliesTest, BandsFollowTheTypeAndTheDetailLevel) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> plies;
        std::optional<std::string> level;
        std::vector<WallBand> bands;
    };
    const std::vector<WallBand> whole{{std::nullopt, 100, -100}};
    const Case cases[] = {
        {{10, 0, 30}, std::nullopt, {{"M0", 200, 50}, {"M2", 50, -200}}},
        {{10, 0, 30}, "FINE", {{"M0", 200, 50}, {"M2", 50, -200}}},
        {{10, 0, 30}, "sketchy", {{"M0", 200, 50}, {"M2", 50, -200}}},
        {{10, 0, 30}, "Coarse", whole},
        {{30}, std::nullopt, whole},                      // one ply: not the ply's material
        {{0, 0}, std::nullopt, whole},                    // nothing to scale
        {{0, 40}, std::nullopt, {{"M1", 100, -100}}},     // one usable ply keeps its material
        {{inf, 20, 20}, std::nullopt, {{"M1", 200, 0}, {"M2", 0, -200}}},  // "inf" is no thickness
    };
    for (const Case& c : cases) {
        ZorvaDocument doc;
        const auto id = typedWall(doc, c.plies);
        if (c.level) doc.variables.mut()["DETAILLEVEL"] = *c.level;
        const WallGeom g = std::get<WallGeom>(doc.element(id)->geometry.value);
        EXPECT_EQ(WallPlies::bands(g, doc, 100), c.bands) << c.plies.size() << " " << c.level.value_or("-");
    }
}

TEST_F(WallPliesTest, LayeredWallsMeshPlyByPly) {
    ZorvaDocument doc;
    const auto id = typedWall(doc, {20, 160, 20});
    doc.variables.mut()["DETAILLEVEL"] = "fine";
    const auto groups = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
    std::vector<std::pair<std::string, double>> layers;
    for (const auto& g : groups)
        if (g.kind == "wall") layers.push_back({g.material, MeshChecks::signedVolume(g.mesh)});
    ASSERT_EQ(layers.size(), 3u);
    const double face = 4000.0 * 3000;
    EXPECT_EQ(layers[0].first, "M0");
    EXPECT_NEAR(layers[0].second, 20 * face, 1e-3 * face);
    EXPECT_NEAR(layers[1].second, 160 * face, 1e-3 * face);
    EXPECT_NEAR(layers[2].second, 20 * face, 1e-3 * face);
    for (const auto& poly : {std::vector<Vec2>{{5000, 5000}, {6000, 5000}, {6000, 6000}}})
        EXPECT_TRUE(WallPlies::clip(poly, *BIMContext(doc).frame(id), -100, 100).empty());
}

TEST_F(WallPliesTest, RevealsOvercutByTheirDepthUpToFiveMillimetres) {
    struct Case {
        Units units;
        double thickness, depth, overcut;
    };
    const Case cases[] = {
        {Units::millimeters, 200, 2, 2},
        {Units::millimeters, 200, 20, 5},
        {Units::meters, 0.2, 0.02, 0.005},
    };
    for (const Case& c : cases) {
        ZorvaDocument doc;
        doc.units = c.units;
        WallGeom g;
        g.start = {0, 0};
        g.end = {10 * c.thickness, 0};
        g.thickness = c.thickness;
        g.height = 10 * c.thickness;
        WallSweep reveal;
        reveal.depth = c.depth;
        reveal.height = c.thickness;
        reveal.elevation = c.thickness;
        reveal.reveal = true;
        g.sweeps.push_back(reveal);
        const auto id = doc.addElement(g);
        const BIMContext ctx(doc);
        MeshAcc cutter;
        std::vector<std::vector<Vec3>> lines;
        WallPlies::revealCutter(reveal, *ctx.frame(id), 0, ctx, cutter, lines);
        const BBox3 box = cutter.mesh.bounds();
        EXPECT_NEAR(box.max.y, c.thickness / 2 + c.overcut, 1e-9 * c.thickness);
        EXPECT_NEAR(box.min.y, c.thickness / 2 - c.depth, 1e-9 * c.thickness);
        EXPECT_EQ(lines.size(), 2u);
        // The wall loses the reveal's volume and carries its two lines.
        const auto groups = MeshBuilder::groups(*doc.element(id), ctx);
        ASSERT_EQ(groups.size(), 1u);
        const double full = 10 * c.thickness * c.thickness * 10 * c.thickness;
        EXPECT_NEAR(MeshChecks::signedVolume(groups[0].mesh), full - 10 * c.thickness * c.depth * c.thickness,
                    1e-6 * full);
    }
    // Deeper than the wall: cut to 90 % of its thickness.
    ZorvaDocument doc;
    WallGeom g;
    g.start = {0, 0};
    g.end = {1000, 0};
    g.thickness = 100;
    g.height = 1000;
    const auto id = doc.addElement(g);
    const BIMContext ctx(doc);
    WallSweep deep;
    deep.depth = 500;
    deep.height = 100;
    deep.side = -1;
    deep.reveal = true;
    MeshAcc cutter;
    std::vector<std::vector<Vec3>> lines;
    WallPlies::revealCutter(deep, *ctx.frame(id), 0, ctx, cutter, lines);
    EXPECT_NEAR(cutter.mesh.bounds().max.y, -50 + 90, 1e-9);
    EXPECT_NEAR(cutter.mesh.bounds().min.y, -55, 1e-9);
}

TEST_F(WallPliesTest, SweepsMitreCornersAndNotUTurns) {
    const auto corner = SweepMesh::frames({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0, 0, 1}, false);
    ASSERT_EQ(corner.size(), 3u);
    EXPECT_NEAR(corner[1].x.length(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(corner[1].y.z, 1, 1e-12);
    const auto uturn = SweepMesh::frames({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, {0, 0, 1}, false);
    EXPECT_NEAR(uturn[1].x.y, -1, 1e-12);  // the outgoing left axis
    const auto up = SweepMesh::frames({{0, 0, 0}, {0, 0, 10}}, {0, 0, 1}, false);
    EXPECT_NEAR(up[0].y.x, 1, 1e-12);
    EXPECT_NEAR(up[0].x.y, -1, 1e-12);
    // A clockwise profile gives the same closed solid as the anticlockwise one.
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MeshAcc a, b;
    SweepMesh::sweep(square, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0, 0, 1}, false, a);
    SweepMesh::sweep({square.rbegin(), square.rend()}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0, 0, 1}, false, b);
    EXPECT_TRUE(MeshChecks::isClosed(a.mesh));
    EXPECT_GT(MeshChecks::signedVolume(a.mesh), 0);
    EXPECT_NEAR(MeshChecks::signedVolume(a.mesh), MeshChecks::signedVolume(b.mesh), 1e-9);
    EXPECT_EQ(SweepMesh::resample({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 8),
              (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}));
}

}  // namespace
}  // namespace zorva
