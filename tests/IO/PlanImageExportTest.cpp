#include "engine/IO/PlanImageExport.h"

#include "engine/Commands/EngineStartup.h"
#include "engine/IO/DocumentIO.h"
#include "engine/Model/Document.h"
#include "tests/IO/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace zorva;
namespace PT = zorva::PictureTest;

namespace {

ZorvaDocument planOfLines(Vec2 size, Units units) {
    ZorvaDocument doc;
    doc.units = units;
    Entity a, b;
    a.geometry = LineGeom{{0, 0}, size};
    b.geometry = LineGeom{{0, size.y}, {size.x, 0}};
    doc.add(a);
    doc.add(b);
    return doc;
}

std::string pipeText(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

TEST(PlanImageExport, SizesFromUnitsAndResolution) {
    // 10,000 × 4,000 mm: framed 10,600 × 4,600; 1:100 at 300 dpi is about
    // 1252 pixels, raised to 1600.
    const RGBAImage mm = PlanImageExport::render(planOfLines({10000, 4000}, Units::millimeters), std::nullopt, 300);
    EXPECT_EQ(mm.width, 1600);
    EXPECT_EQ(mm.height, 695);
    EXPECT_EQ(mm.dpi, 300);
    const RGBAImage m = PlanImageExport::render(planOfLines({10, 4}, Units::meters), std::nullopt, 300);
    EXPECT_EQ(m.width, 1600);
    EXPECT_EQ(m.height, 695);
    // The diagonals cross in the middle: dark there, white in the margin.
    EXPECT_LT(mm.pixel(800, 347).r, 0.5);
    EXPECT_EQ(mm.pixel(5, 5), RGBA(1, 1, 1, 1));
}

TEST(PlanImageExport, EmptyPlansAndPreviews) {
    const ZorvaDocument empty;
    try {
        PlanImageExport::render(empty, std::nullopt, 300);
        ADD_FAILURE() << "an empty plan rendered";
    } catch (const PlanImageExport::Empty& e) {
        EXPECT_STREQ(e.what(), "The drawing is empty.");
    }
    EXPECT_FALSE(PlanImageExport::thumbnail(empty, std::nullopt, 64));
    const ZorvaDocument doc = planOfLines({100, 50}, Units::millimeters);
    EXPECT_FALSE(PlanImageExport::thumbnail(doc, std::nullopt, 15));
    EXPECT_FALSE(PlanImageExport::thumbnail(doc, std::nullopt, 4097));
    const auto sixteen = PlanImageExport::thumbnail(doc, std::nullopt, 16);
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->width, 16);
    EXPECT_EQ(sixteen->height, 16);
    EXPECT_EQ(PlanImageExport::thumbnail(doc, std::nullopt, 300)->width, 300);
}

TEST(PlanImageExport, TextFormatsFromProps) {
    using Props = std::map<std::string, std::string>;
    EXPECT_FALSE(PlanImageExport::format(Props{{"bold", "true"}}));
    EXPECT_EQ(PlanImageExport::format(Props{{"bold", "1"}}), (RasterTextFormat{true, false, false, false}));
    EXPECT_EQ(PlanImageExport::format(Props{{"mtext", "\\Kstruck"}}), (RasterTextFormat{false, false, false, true}));
    EXPECT_FALSE(PlanImageExport::format(Props{{"mtext", "\\Lunderlined"}}));
}

// The "png" row of the document writer: no alpha, pHYs at 300 dpi, accepted
// by pngcheck and PIL.
TEST(PlanImageExport, DocumentWriterRowMakesACheckedPNG) {
    EngineStartup::install();
    const auto file = PT::scratchFile("plan.png");
    DocumentIO::write(planOfLines({10000, 4000}, Units::millimeters), file);
    const auto bytes = PT::readBytes(file);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[25], 2);  // colour type: RGB
    EXPECT_THROW(DocumentIO::write(ZorvaDocument(), PT::scratchFile("empty.png")), PlanImageExport::Empty);
    if (!PT::toolInstalled("pngcheck")) GTEST_SKIP() << "pngcheck not installed";
    EXPECT_EQ(std::system(("pngcheck -v " + file.string() + " >/dev/null").c_str()), 0);
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3 PIL not installed";
    EXPECT_EQ(pipeText("/usr/bin/python3 -c 'import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                       "print(i.size, i.mode, [round(v) for v in i.info[\"dpi\"]])' " + file.string()),
              "(1600, 695) RGB [300, 300]\n");
}
