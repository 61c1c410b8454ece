#include "engine/BIM/BIMContext.h"
#include "engine/BIM/MeshBuilder.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

struct OpeningFixture {
    ZorvaDocument doc;
    std::int64_t wall = 0;

    explicit OpeningFixture(Units units = Units::millimeters, double thickness = 200) {
        doc.units = units;
        const double u = 1 / mm(units);
        WallGeom g;
        g.end = {6000 * u, 0};
        g.thickness = thickness;
        g.height = 2800 * u;
        wall = doc.addElement(g);
    }

    std::vector<MeshGroup> mesh(OpeningGeom g, std::optional<std::string> material = std::nullopt,
                                std::map<std::string, std::string> props = {}) {
        g.hostWall = g.hostWall ? g.hostWall : wall;
        const auto id = doc.addElement(g, std::nullopt, std::nullopt, material);
        doc.elements.mut(*doc.elementIndex(id)).props = props;
        auto out = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
        doc.remove({id});
        return out;
    }
};

OpeningGeom opening(OpeningKind kind, double width, double height, double frame = 0) {
    OpeningGeom g;
    g.kind = kind;
    g.offset = 3000;
    g.width = width;
    g.height = height;
    g.frameWidth = frame;
    return g;
}


TEST(DoorMeshTest, LeavesFramesAndHardware) {
    OpeningFixture f;
    auto plain = f.mesh(opening(OpeningKind::door, 900, 2100));
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].kind, "door");
    EXPECT_EQ(plain[0].material, "Wood");
    EXPECT_EQ(plain[1].material, "Aluminium");
    EXPECT_EQ(MeshChecks::blocks(plain[0]), 1u);  // no frame: the leaf alone, the full opening
    EXPECT_NEAR(MeshChecks::signedVolume(plain[0].mesh), 900.0 * 40 * 2100, 1e-3);

    auto framed = opening(OpeningKind::door, 900, 2100, 400);  // limited to a quarter of the width
    framed.transoms = 1;
    const auto withFrame = f.mesh(framed, std::string("Oak"));
    ASSERT_EQ(withFrame.size(), 3u);
    EXPECT_EQ(withFrame[0].material, "Oak");
    EXPECT_EQ(withFrame[2].material, "Glass");
    EXPECT_NEAR(withFrame[0].mesh.bounds().min.x, 2550, 1e-9);

    auto noFrameTransom = opening(OpeningKind::door, 900, 2100);
    noFrameTransom.transoms = 1;
    EXPECT_EQ(f.mesh(noFrameTransom).size(), 2u);

    for (auto [width, panels] : {std::pair{900.0, 2u}, std::pair{1600.0, 4u}, std::pair{2000.0, 4u}, std::pair{2500.0, 6u},
                                 std::pair{5000.0, 8u}}) {
        auto fold = opening(OpeningKind::door, width, 2100);
        fold.variant = OpeningVariant::biFold;
        EXPECT_EQ(MeshChecks::blocks(f.mesh(fold)[0]), panels) << width;
    }
}

TEST(WindowMeshTest, SashesMullionsAndMaterials) {
    OpeningFixture f;
    auto sliding = opening(OpeningKind::window, 1200, 1200, 50);
    sliding.sill = 900;
    sliding.windowStyle = WindowStyle::sliding;
    const auto slid = f.mesh(sliding);
    ASSERT_EQ(slid.size(), 2u);
    EXPECT_EQ(MeshChecks::blocks(slid[0]), 4u + 8u + 1u);  // frame, two sashes, sill board; no handle
    EXPECT_EQ(MeshChecks::blocks(slid[1]), 2u);

    auto fixed = opening(OpeningKind::window, 1200, 1200, 50);
    fixed.windowStyle = WindowStyle::fixed;
    fixed.mullions = 1;
    const auto one = f.mesh(fixed);
    EXPECT_EQ(MeshChecks::blocks(one[0]), 4u + 1u + 1u);
    EXPECT_EQ(MeshChecks::blocks(one[1]), 1u);

    auto casement = opening(OpeningKind::window, 1200, 1200, 50);
    const auto facing = f.mesh(casement);
    casement.flipFacing = true;
    const auto flipped = f.mesh(casement);
    // The sill board reaches 40 beyond the face on the outer side, the handle
    // stands on the other.
    EXPECT_NEAR(facing[0].mesh.bounds().min.y, -140, 1e-9);
    EXPECT_NEAR(facing[0].mesh.bounds().max.y, 75, 1e-9);
    EXPECT_NEAR(flipped[0].mesh.bounds().max.y, 140, 1e-9);
    EXPECT_NEAR(flipped[0].mesh.bounds().min.y, -75, 1e-9);

    EXPECT_EQ(f.mesh(casement, std::string("glass"))[0].material, "Aluminium");
    EXPECT_EQ(f.mesh(casement, std::string("Oak"))[0].material, "Oak");
    EXPECT_EQ(f.mesh(casement, std::string("Oak"), {{"frameMaterial", "Bronze"}})[0].material, "Bronze");

    auto crazy = casement;
    crazy.mullions = std::int64_t(1) << 40;
    EXPECT_TRUE(f.mesh(crazy).empty());
    crazy.mullions = -3;
    EXPECT_FALSE(f.mesh(crazy).empty());
}

TEST(WindowMeshTest, FrameDepthInMetres) {
    OpeningFixture f(Units::meters, 0.3);
    auto g = opening(OpeningKind::window, 1.2, 1.2, 0.05);
    g.offset = 3;
    g.windowStyle = WindowStyle::fixed;
    const auto groups = f.mesh(g);
    BBox3 jamb;
    for (std::size_t i = 0; i < 32; ++i) jamb.add(groups[0].mesh.positions[i]);
    EXPECT_NEAR(jamb.max.y - jamb.min.y, 0.07, 1e-12);
}

TEST(OpeningMeshTest, HostsThatAreNoWalls) {
    OpeningFixture f;
    SlabGeom slab;
    slab.boundary = {{0, 0}, {10, 0}, {10, 10}};
    const auto slabId = f.doc.addElement(slab);
    auto g = opening(OpeningKind::door, 900, 2100);
    g.hostWall = slabId;
    EXPECT_TRUE(f.mesh(g).empty());
    g.hostWall = 987654;
    EXPECT_TRUE(f.mesh(g).empty());
    EXPECT_TRUE(f.mesh(opening(OpeningKind::door, 0, 2100)).empty());
}

}  // namespace
}  // namespace zorva
