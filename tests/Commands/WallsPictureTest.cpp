// docs/walls.png: a closed chain of walls with an arc wall, a curtain wall
// embedded in one of them, a niche and cornices, all made by the wall
// commands and exported as SVG. The SVG is compared with the checked-in
// tests/data/walls.svg; run with ZORVA_WALLS_REFRESH=<repository> to write
// both files afresh.

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/WallCommands.h"
#include "engine/IO/SvgExport.h"

#include "EditorTesting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva::testing {
namespace {

class WallsPictureTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        WallCommands::install();
    }
};

TEST_F(WallsPictureTest, ExportMatchesTheCheckedInPicture) {
    EXPECT_EQ(run("WALL 0,0 8000,0 A 9800,3000 8000,6000 0,6000 C").back(), "4 wall(s) created.");
    EXPECT_EQ(run("CURTAINWALL E 4000,0 1500,0 6500,0").back().rfind("Curtain wall embedded in wall #", 0), 0u);
    EXPECT_EQ(run("NICHE 0,3000 ").back(), "1 niche(s) created.");
    EXPECT_EQ(run("WALLSWEEP ; ; ; ; ; ; ALL ;").back(), "8 sweep(s) added.");
    SVGExporter::PlanOptions options;
    options.background = RGBA::white;
    options.forPaper = true;
    options.width = 1200;
    const std::string svg = SVGExporter::plan(ed->doc(), options);
    const std::filesystem::path expected = std::filesystem::path(ZORVA_TEST_DATA) / "walls.svg";
    if (const char* repo = std::getenv("ZORVA_WALLS_REFRESH")) {
        std::ofstream(expected) << svg;
        const auto png = std::filesystem::path(repo) / "docs" / "walls.png";
        EXPECT_EQ(std::system(("rsvg-convert " + expected.string() + " -o " + png.string()).c_str()), 0);
    }
    std::stringstream text;
    text << std::ifstream(expected).rdbuf();
    EXPECT_EQ(svg, text.str());
}

}  // namespace
}  // namespace zorva::testing
