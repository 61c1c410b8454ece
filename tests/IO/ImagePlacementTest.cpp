#include "engine/IO/ImageHeader.h"

#include "engine/Commands/EngineStartup.h"
#include "engine/IO/GISImportError.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/RasterImage.h"
#include "engine/Model/Document.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

// A 4 × 2 grey PNG beside a world file of 0.5 m pixels whose top-left pixel
// centre is at (100, 200).
std::filesystem::path placedPicture(const std::string& name, const std::string& world, const std::string& worldExt) {
    const auto file = PT::scratchFile(name + ".png");
    PT::writeBytes(file, RasterImage{4, 2, std::vector<std::uint8_t>(8, 90)}.pngData());
    std::filesystem::path side = file;
    side.replace_extension(worldExt);
    std::ofstream(side) << world;
    return file;
}

}  // namespace

TEST(WorldFile, ParseCandidatesAndCorners) {
    const auto world = WorldFile::parse("0.5\n0\r\n0\u2028-0.5 100\t200 extra 7");
    ASSERT_TRUE(world);
    EXPECT_EQ(*world, (WorldFile{0.5, 0, 0, -0.5, 100, 200}));
    EXPECT_FALSE(WorldFile::parse("0.5 0 0 -0.5 100"));
    EXPECT_FALSE(WorldFile::parse("0 1 0 -0.5 100 200"));
    EXPECT_TRUE(WorldFile::parse("0.5 x 0 0 -0.5 100 200"));

    const auto names = WorldFile::candidates("/maps/site.JPEG");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "/maps/site.jgw");
    EXPECT_EQ(names[1], "/maps/site.jpegw");
    EXPECT_EQ(names[2], "/maps/site.wld");
    EXPECT_EQ(WorldFile::candidates("/maps/site").size(), 2u);

    const auto corners = world->placement(4, 2);
    expectNear(corners.origin, {99.75, 199.25});
    expectNear(corners.size, {2, 1});
    EXPECT_EQ(corners.rotation, 0);
}

TEST(ImagePlacement, LoadByWorldFileOrAtTenMillimetresPerPixel) {
    ZorvaDocument doc;  // millimetres
    const auto georef = placedPicture("georef", "0.5\n0\n0\n-0.5\n100\n200\n", ".pgw");
    auto placed = ImagePlacement::load(georef, doc, {0, 0}, std::nullopt, true);
    EXPECT_TRUE(placed.georeferenced);
    expectNear(placed.geom.origin, {99750, 199250});
    expectNear(placed.geom.size, {2000, 1000});
    doc.setVariable("GEOORIGIN", "100, 199");
    placed = ImagePlacement::load(georef, doc, {0, 0}, std::nullopt, true);
    expectNear(placed.geom.origin, {-250, 250});

    // A bad first candidate is passed over for the next one.
    const auto second = placedPicture("second", "0.5 0 0 -0.5 100", ".pgw");
    std::ofstream(PT::scratchFile("second.wld")) << "1 0 0 -1 0 0";
    EXPECT_TRUE(ImagePlacement::load(second, doc, {0, 0}, std::nullopt, true).georeferenced);

    ZorvaDocument metres;
    metres.units = Units::meters;
    const auto plain = ImagePlacement::load(georef, metres, {3, 4}, std::nullopt, false);
    EXPECT_FALSE(plain.georeferenced);
    expectNear(plain.geom.origin, {3, 4});
    expectNear(plain.geom.size, {0.04, 0.02});

    const auto notPicture = PT::scratchFile("notes.png");
    std::ofstream(notPicture) << "just some words, long enough to be looked at";
    try {
        ImagePlacement::load(notPicture, doc, {0, 0}, std::nullopt, true);
        ADD_FAILURE() << "a text file was placed";
    } catch (const GISImportError& e) {
        EXPECT_EQ(e.message(), "notes.png is not a PNG, JPEG, GIF, BMP, TIFF or WebP image");
    }
    EXPECT_THROW(ImagePlacement::load(PT::scratchFile("missing.png"), doc, {0, 0}, std::nullopt, true),
                 std::system_error);

    // The "image" row of the import dispatch makes one image entity.
    EngineStartup::install();
    const auto imported = FileImport::load(georef, std::nullopt, ZorvaDocument());
    ASSERT_EQ(imported.document.entities.size(), 1u);
    EXPECT_EQ(imported.document.entities[0].geometry.kind(), Geometry::Kind::image);
}

TEST(ImagePlacement, PlainRotatedAndRescaled) {
    const ImageGeom a = ImagePlacement::placed("p.png", std::pair<std::int64_t, std::int64_t>{1000, 500}, {1, 2}, 10, 0);
    expectNear(a.size, {10, 5});
    expectNear(ImagePlacement::placed("p.png", std::nullopt, {0, 0}, 8, 0).size, {8, 6});
    // A world file turned a quarter clockwise gives 3π/2.
    const WorldFile turned{0, -1, -1, 0, 0, 0};
    const auto geom = ImagePlacement::georeferenced("t.png", {2, 2}, turned, 1, 1, {0, 0});
    EXPECT_NEAR(geom.rotation, 1.5 * std::numbers::pi, 1e-12);

    const auto doubled = ImagePlacement::scaled(a, {0, 0}, {10, 0}, 20);
    ASSERT_TRUE(doubled);
    expectNear(doubled->size, {20, 10});
    expectNear(doubled->origin, {2, 4});
    EXPECT_FALSE(ImagePlacement::scaled(a, {1, 1}, {1, 1}, 20));
    EXPECT_FALSE(ImagePlacement::scaled(a, {0, 0}, {1, 0}, std::numeric_limits<double>::infinity()));
}
