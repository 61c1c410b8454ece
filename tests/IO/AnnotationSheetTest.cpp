// A sheet of self-updating annotation written as SVG and checked by the
// programs that read it. Run with
// ZORVA_ANNOTATION_SHEET_PNG=<repository>/docs/annotation-sheet.png to
// refresh the picture in the documentation.

#include "engine/Drafting/Fields.h"
#include "engine/Drafting/TableFormulas.h"
#include "engine/Render/TableStyles.h"
#include "engine/IO/SvgExport.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/RenderHooks.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zorva {
namespace {

bool sheetTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(AnnotationSheetTest, TablesFieldsAndHatchesRenderAsSvg) {
    // Only the drafting renderer is connected, and put back afterwards: the
    // other suites of this program expect the bare dispatch and hooks.
    const RenderHooks savedHooks = RenderServices::hooks();
    const DraftRendering::Renderers savedRenderers = DraftRendering::renderers();
    DraftRendering::install();
    ZorvaDocument doc;
    const auto room = doc.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, true)),
                              "0", ColorRef::aci(7));
    HatchGeom floor;
    floor.pattern = "ANSI31";
    floor.scale = 20;
    floor.loops = {PolylineGeom::fromPoints({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, true).vertices};
    doc.add(Geometry(floor), "0", ColorRef::aci(8));
    Entity label;
    label.geometry = Geometry(TextGeom{{200, 3300}, 200, 0, ""});
    label.props["field"] = "Area %<area(#" + std::to_string(room) + "):m2:2>% m\xC2\xB2";
    doc.add(label);

    TableStyle style = TableStyle::standard();
    style.name = "Rooms";
    style.header.fill = "#D0E0F0";
    style.title.color = "1";
    style.save(doc);
    TableGeom table;
    table.origin = {4500, 3000};
    table.columnWidths = {1600, 900, 900};
    table.rowHeight = 400;
    table.textHeight = 150;
    table.cells = {{"Rooms <m2> & areas"}, {"Room", "W", "L"}, {"Hall", "4", "3"}, {"Store", "2", "1.5"},
                   {"Total", "", ""}};
    Entity t;
    t.geometry = Geometry(table);
    t.props["tablestyle"] = "Rooms";
    t.props["tableMerge"] = "4,1,1,2";
    TableFormulas::setFormulas(t, {{"B5", "=B3*C3+B4*C4"}});
    doc.add(t);
    Fields::updateAll(doc, std::nullopt, false);
    TableFormulas::updateAll(doc);

    SVGExporter::PlanOptions options;
    options.background = RGBA::white;
    options.forPaper = true;
    options.width = 1200;
    const auto dir = std::filesystem::temp_directory_path() / ("zorva-sheet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto svgPath = dir / "sheet.svg";
    SVGExporter::writePlan(doc, svgPath.string(), options);
    std::stringstream text;
    text << std::ifstream(svgPath).rdbuf();
    const std::string svg = text.str();
    RenderServices::hooks() = savedHooks;
    DraftRendering::renderers() = savedRenderers;
    EXPECT_NE(svg.find("Area 12.00 m"), std::string::npos);
    EXPECT_NE(svg.find(">15</tspan>"), std::string::npos);  // the formula's result
    EXPECT_NE(svg.find("&lt;m2&gt; &amp;"), std::string::npos);

    if (!sheetTool("xmllint") || !sheetTool("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert not installed";
    EXPECT_EQ(std::system(("xmllint --noout " + svgPath.string()).c_str()), 0);
    const char* out = std::getenv("ZORVA_ANNOTATION_SHEET_PNG");
    const auto png = out ? std::filesystem::path(out) : dir / "sheet.png";
    EXPECT_EQ(std::system(("rsvg-convert " + svgPath.string() + " -o " + png.string()).c_str()), 0);
    EXPECT_GT(std::filesystem::file_size(png), 5000u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorva
