// docs/element-details-plan.png: shafts (a rectangle and an L, with their
// crosses), a slab with an upstand and a fascia on its edges, and a skylight
// on a roof, drawn in plan and exported as SVG. The SVG is compared with the
// checked-in tests/data/element-details-plan.svg; run with
// ZORVA_ELEMENT_DETAILS_REFRESH=<repository> to write both files afresh.

#include "engine/BIM/Shafts.h"
#include "engine/IO/SvgExport.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanDetails.h"
#include "engine/Render/RenderHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva {
namespace {

ZorvaDocument elementDetailsPlan() {
    ZorvaDocument doc;
    SlabGeom slab;
    slab.boundary = {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}};
    slab.thickness = 250;
    slab.edges = std::vector<SlabEdge>{{0, "fascia", 200, 300, std::nullopt}, {2, "upstand", 150, 900, std::nullopt}};
    doc.addElement(slab);
    Shafts::add({{1000, 1000}, {2500, 1000}, {2500, 2200}, {1000, 2200}}, std::nullopt, std::nullopt, std::nullopt, doc);
    Shafts::add({{4000, 1000}, {6500, 1000}, {6500, 2000}, {5000, 2000}, {5000, 4500}, {4000, 4500}}, std::nullopt,
                std::nullopt, std::nullopt, doc);
    RoofGeom roof;
    roof.boundary = {{9000, 0}, {15000, 0}, {15000, 6000}, {9000, 6000}};
    roof.kind = RoofKind::hip;
    roof.pitch = 30;
    roof.thickness = 250;
    const auto host = doc.addElement(roof);
    ComponentGeom sky;
    sky.position = {12000, 1800};
    sky.size = {1000, 600, 100};
    const auto skyId = doc.addElement(sky);
    doc.elements.mut(*doc.elementIndex(skyId)).props = {{"kind", "skylight"}, {"host", std::to_string(host)}};
    return doc;
}

std::string elementDetailsText(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST(ElementDetailsPlanTest, ExportMatchesTheCheckedInPlan) {
    const RenderHooks saved = RenderServices::hooks();
    PlanDetails::install();
    SVGExporter::PlanOptions options;
    options.background = RGBA::white;
    options.forPaper = true;
    options.width = 1600;
    const std::string svg = SVGExporter::plan(elementDetailsPlan(), options);
    RenderServices::hooks() = saved;
    const std::filesystem::path expected = std::filesystem::path(ZORVA_TEST_DATA) / "element-details-plan.svg";
    if (const char* repo = std::getenv("ZORVA_ELEMENT_DETAILS_REFRESH")) {
        std::ofstream(expected) << svg;
        const auto png = std::filesystem::path(repo) / "docs" / "element-details-plan.png";
        EXPECT_EQ(std::system(("rsvg-convert " + expected.string() + " -o " + png.string()).c_str()), 0);
    }
    EXPECT_EQ(svg, elementDetailsText(expected));
}

}  // namespace
}  // namespace zorva
