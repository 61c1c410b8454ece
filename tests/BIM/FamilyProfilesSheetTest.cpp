// docs/family-profiles.png: the 23 built-in profiles, each 600 × 400 with
// its name, and the plans of the door and window templates placed as family
// components, exported as SVG. The SVG is compared with the checked-in
// tests/data/family-profiles.svg and rendered by rsvg-convert; run with
// ZORVA_FAMILY_PROFILES_REFRESH=<repository> to write both files afresh.

#include "engine/BIM/FamilyEngine.h"
#include "engine/BIM/FamilyTemplates.h"
#include "engine/BIM/ProfileLibrary.h"
#include "engine/IO/SvgExport.h"
#include "engine/Model/Document.h"
#include "engine/Render/RenderHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva {
namespace {

ZorvaDocument familyProfilesSheet() {
    ZorvaDocument doc;
    int k = 0;
    for (const auto& [name, use] : ProfileLibrary::builtins()) {
        const Vec2 at{double(k % 6) * 1000, -double(k / 6) * 900};
        std::vector<Vec2> outline = *ProfileLibrary::builtin(name, 600, 400);
        for (Vec2& p : outline) p = p + at;
        doc.add(Geometry(PolylineGeom::fromPoints(outline, true)), "0", ColorRef::byLayer());
        TextGeom label;
        label.position = at + Vec2{0, -150};
        label.height = 70;
        label.content = std::string(name);
        label.style = "Standard";
        doc.add(Geometry(label), "0", ColorRef::byLayer());
        ++k;
    }
    doc.families.mut() = {FamilyTemplates::door("Door", "Double", 1800, 2100),
                          FamilyTemplates::window("Window", "Grid", 1500, 1200, 3, 1)};
    for (const auto& [family, x] : {std::pair<std::string, double>{"Door", 1500}, {"Window", 4000}}) {
        ComponentGeom g;
        g.family = family;
        g.position = {x, -4200};
        g.size = {1, 1, 1};
        doc.addElement(g);
    }
    return doc;
}

bool familySheetHasTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(FamilyProfilesSheetTest, ExportMatchesTheCheckedInSheet) {
    const RenderHooks saved = RenderServices::hooks();
    RenderServices::hooks().familyPlanLines = [](const BIMElement& e, const ZorvaDocument& doc) {
        std::optional<std::vector<FamilyPlanLine>> out;
        if (auto lines = FamilyInstances::planLines(e, doc)) {
            out.emplace();
            for (auto& line : *lines) out->push_back({std::move(line.points), line.closed, line.dashed});
        }
        return out;
    };
    SVGExporter::PlanOptions options;
    options.background = RGBA::white;
    options.forPaper = true;
    options.width = 1600;
    const std::string svg = SVGExporter::plan(familyProfilesSheet(), options);
    RenderServices::hooks() = saved;
    const std::filesystem::path expected = std::filesystem::path(ZORVA_TEST_DATA) / "family-profiles.svg";
    if (const char* repo = std::getenv("ZORVA_FAMILY_PROFILES_REFRESH")) {
        std::ofstream(expected) << svg;
        const auto png = std::filesystem::path(repo) / "docs" / "family-profiles.png";
        EXPECT_EQ(std::system(("rsvg-convert " + expected.string() + " -o " + png.string()).c_str()), 0);
    }
    std::stringstream text;
    text << std::ifstream(expected).rdbuf();
    EXPECT_EQ(svg, text.str());
    if (!familySheetHasTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert not installed";
    const auto scratch = std::filesystem::temp_directory_path() / "zorva-family-profiles.png";
    EXPECT_EQ(std::system(("rsvg-convert " + expected.string() + " -o " + scratch.string()).c_str()), 0);
    std::filesystem::remove(scratch);
}

}  // namespace
}  // namespace zorva
