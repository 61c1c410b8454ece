#include "engine/IO/LaserExport.h"

#include "Commands/EditorTesting.h"
#include "engine/Model/Document.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

Entity laserEntity(Geometry g, const std::string& layer = "0", ColorRef color = ColorRef::rgb(255, 0, 0)) {
    Entity e;
    e.geometry = std::move(g);
    e.layer = layer;
    e.color = color;
    return e;
}

}  // namespace

TEST(LaserExport, SheetsScalesKerfAndGroups) {
    ZorvaDocument empty;
    auto result = LaserExporter::exportOutlines(empty, {});
    EXPECT_EQ(result.size, Vec2(5, 5));
    EXPECT_EQ(result.cutPaths + result.engravePaths, 0);

    // A 100 × 50 plate with a 20 mm hole, kerf 0.2: the plate grows by 0.1 on
    // every side, the hole's radius becomes 9.9.
    ZorvaDocument plate;
    plate.add(laserEntity(PolylineGeom::fromPoints({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true)));
    plate.add(laserEntity(CircleGeom{{50, 25}, 10}));
    result = LaserExporter::exportOutlines(plate, {1, 0.2, {}});
    EXPECT_NEAR(result.size.x, 104.2, 1e-9);
    EXPECT_NEAR(result.size.y, 54.2, 1e-9);
    EXPECT_NE(result.svg.find("r=\"9.9\""), std::string::npos);
    EXPECT_EQ(result.cutPaths, 2);

    // Metres at 1:100: 10 mm per unit. Two lines sharing an end join into one path.
    ZorvaDocument metres;
    metres.units = Units::meters;
    metres.add(laserEntity(LineGeom{{0, 0}, {1, 0}}));
    metres.add(laserEntity(LineGeom{{1, 0}, {1, 1}}));
    TextGeom text;
    text.height = 1;
    text.content = "x";
    metres.add(laserEntity(text));
    metres.add(laserEntity(HatchGeom{}));
    result = LaserExporter::exportOutlines(metres, {100, 0, {}});
    EXPECT_NEAR(result.size.x, 14, 1e-9);
    EXPECT_EQ(result.cutPaths, 1);
    EXPECT_EQ(result.skipped, 2);

    // Engraving: the layer name wins, then blue colours; cyan is cut.
    ZorvaDocument colours;
    EXPECT_TRUE(LaserExporter::isEngrave(laserEntity(LineGeom{}, "logo engraving"), colours));
    EXPECT_TRUE(LaserExporter::isEngrave(laserEntity(LineGeom{}, "0", ColorRef::rgb(0, 0, 255)), colours));
    EXPECT_FALSE(LaserExporter::isEngrave(laserEntity(LineGeom{}, "0", ColorRef::rgb(0, 255, 255)), colours));

    // The project name is mended for the XML comment.
    plate.info.name = "Shelf -- v2-";
    const std::string svg = LaserExporter::exportOutlines(plate, {}).svg;
    EXPECT_NE(svg.find("<!-- Shelf -  v2  \u2014"), std::string::npos);
    if (!PT::toolInstalled("xmllint") || !PT::toolInstalled("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert missing";
    const auto file = PT::scratchFile("laser.svg");
    std::ofstream(file) << svg;
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0);
    EXPECT_EQ(std::system(("rsvg-convert " + file.string() + " -o " + PT::scratchFile("laser.png").string()).c_str()), 0);
}

class LaserCommandTest : public zorva::testing::EditorFixture {};

TEST_F(LaserCommandTest, LogsTheFileAndItsCounts) {
    ZorvaDocument doc;
    doc.add(laserEntity(LineGeom{{0, 0}, {10, 0}}));
    TextGeom text;
    text.height = 1;
    text.content = "x";
    doc.add(laserEntity(text));
    ed->setDoc(doc);
    const auto target = PT::scratchFile("cut");
    const std::size_t before = ed->log.size();
    run("LASEREXPORT 2 0.1 " + target.string());
    const auto log = logSince(before);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Wrote laser SVG " + target.string() + ".svg.");
    EXPECT_EQ(log.back(), "1 cut path(s), 0 engrave path(s), sheet 9 \u00D7 4 mm; 1 text/hatch/other object(s) skipped.");
    EXPECT_EQ(ed->doc().variable("LASERSCALE"), "2");
    EXPECT_EQ(ed->doc().variable("LASERKERF"), "0.1");
    run("LASEREXPORT -1 0");
    EXPECT_EQ(ed->log.back(), "Scale must be positive and kerf zero or more.");
}
