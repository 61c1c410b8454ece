#include "engine/IO/SvgExport.h"
#include "engine/IO/TextDirection.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include "Render/SamplePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace zorva {
namespace {

using SVGExporter::exportList;

DrawItem strokeLine(std::vector<Vec2> points, double lineweight = 0.25, std::vector<double> dash = {}, RGBA c = RGBA::black) {
    return DrawItem::stroke(std::move(points), false, {c, lineweight, std::move(dash)});
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string svgOf(std::vector<DrawItem> items, BBox2 bounds = BBox2({0, 0}, {10, 10}), double ppu = 1) {
    return exportList({DrawEntry(7, std::move(items))}, bounds, std::nullopt, ppu);
}

// ---- the writer ------------------------------------------------------------------

TEST(SvgExportTest, EmptyListIsAOneByOneDocument) {
    EXPECT_EQ(exportList({}, BBox2::empty, std::nullopt, 1),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
              "width=\"1\" height=\"1\" viewBox=\"0 0 1 1\">\n"
              "<!-- Velquara Zorva Tool -->\n"
              "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
              "</g>\n</svg>\n");
}

TEST(SvgExportTest, CanvasSizeAndPixelsPerUnit) {
    struct Case {
        BBox2 bounds;
        double ppu;
        const char* size;
    };
    const Case cases[] = {
        {BBox2({0, 0}, {0.4, 0.4}), 1, "width=\"1\" height=\"1\""},
        {BBox2({0, 0}, {100, 50}), 0, "width=\"100\" height=\"50\""},
        {BBox2({0, 0}, {100, 50}), -2, "width=\"100\" height=\"50\""},
        {BBox2({0, 0}, {100, 50}), kInfinity, "width=\"100\" height=\"50\""},
        {BBox2({0, 0}, {100, 50}), std::nan(""), "width=\"100\" height=\"50\""},
        {BBox2({0, 0}, {100, 50}), 2.5, "width=\"250\" height=\"125\""},
    };
    for (const auto& c : cases)
        EXPECT_NE(exportList({}, c.bounds, std::nullopt, c.ppu).find(c.size), std::string::npos) << c.size;
}

TEST(SvgExportTest, PointsMapWithYDownFromTheTopLeft) {
    const auto svg = svgOf({strokeLine({{1, 2}, {3.25, 9.9996}})}, BBox2({1, 1}, {11, 11}), 2);
    EXPECT_NE(svg.find("d=\"M0 18L4.5 2.001\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("<g data-id=\"7\">"), std::string::npos);
}

TEST(SvgExportTest, Strokes) {
    struct Case {
        DrawItem item;
        const char* expected;
    };
    const Case cases[] = {
        {strokeLine({{5, 5}}), "<path d=\"M5 5h0.01\" stroke=\"#000000\" stroke-width=\"0.945\"/>"},
        {strokeLine({{0, 0}, {1, 0}}, 0), "stroke-width=\"0.25\"/>"},
        {strokeLine({{0, 0}, {1, 0}}, 0.35), "stroke-width=\"1.323\"/>"},
        {DrawItem::stroke({{0, 0}, {1, 0}, {1, 1}}, true, {RGBA(1, 0.5, 0, 0.5), 0.25, {}}),
         "d=\"M0 10L1 10L1 9Z\" stroke=\"#FF7F00\" stroke-width=\"0.945\" stroke-opacity=\"0.5\"/>"},
        {strokeLine({{0, 0}, {1, 0}}, 0.25, {-5, 10}), "stroke-dasharray=\"10 5\"/>"},
    };
    for (const auto& c : cases) EXPECT_NE(svgOf({c.item}).find(c.expected), std::string::npos) << c.expected;
    // No points: nothing, while the entry's group is still written.
    const auto empty = svgOf({strokeLine({})});
    EXPECT_EQ(count(empty, "<path"), 0);
    EXPECT_EQ(count(empty, "<g data-id=\"7\">"), 1);
}

TEST(SvgExportTest, DashArrays) {
    EXPECT_FALSE(SVGExporter::dashArray({}, 1, 1));
    EXPECT_FALSE(SVGExporter::dashArray({0, 0}, 1, 1));
    EXPECT_EQ(SVGExporter::dashArray({-5, 10}, 2, 1), "20 10");
    EXPECT_EQ(SVGExporter::dashArray({0, 3}, 1, 0.25), "0.01 3");
    EXPECT_EQ(SVGExporter::dashArray({0, -3}, 1, 4), "0.04 3");
    EXPECT_EQ(SVGExporter::dashArray({12.7, -6.35, 0, -6.35}, 1, 1), "12.7 6.35 0.01 6.35");
}

TEST(SvgExportTest, FillsSkipShortLoops) {
    const auto svg = svgOf({DrawItem::fill({{{0, 0}, {4, 0}, {4, 4}}, {{1, 1}, {2, 2}}}, RGBA(0, 0, 1, 0.25))});
    EXPECT_NE(svg.find("<path d=\"M0 10L4 10L4 6Z\" fill=\"#0000FF\" fill-opacity=\"0.25\" fill-rule=\"evenodd\" "
                       "stroke=\"none\"/>"),
              std::string::npos)
        << svg;
    EXPECT_EQ(count(svgOf({DrawItem::fill({{{0, 0}, {1, 1}}}, RGBA::black)}), "<path"), 0);
}

TEST(SvgExportTest, Images) {
    ImageGeom image{"a&b.png", {2, 3}, {4, 2}, kPi / 2};
    const auto svg = svgOf({DrawItem::image(image)});
    // Top-left corner: the origin moved by (-h sin r, h cos r) = (0, 3+... ) turned a quarter.
    EXPECT_NE(svg.find("<image x=\"0\" y=\"0\" width=\"4\" height=\"2\" preserveAspectRatio=\"none\" "
                       "transform=\"translate(0 7) rotate(-90)\" xlink:href=\"a&amp;b.png\" href=\"a&amp;b.png\"/>"),
              std::string::npos)
        << svg;
}

TEST(SvgExportTest, EntriesOutsideTheViewAreLeftOut) {
    std::vector<DrawEntry> entries{DrawEntry(1, {strokeLine({{20, 20}, {30, 30}})}),
                                   DrawEntry(2, {strokeLine({{10, 10}, {12, 12}})}),  // touches the corner
                                   DrawEntry(3, {})};
    const auto svg = exportList(entries, BBox2({0, 0}, {10, 10}), std::nullopt, 1);
    EXPECT_EQ(count(svg, "data-id=\"1\""), 0);
    EXPECT_EQ(count(svg, "data-id=\"2\""), 1);
    EXPECT_EQ(count(svg, "data-id=\"3\""), 0);
}

TEST(SvgExportTest, BackgroundRectangle) {
    const auto svg = exportList({}, BBox2({0, 0}, {10, 20}), RGBA(1, 1, 1, 0.5), 1);
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"10\" height=\"20\" fill=\"#FFFFFF\" fill-opacity=\"0.5\"/>"),
              std::string::npos);
}

TEST(SvgExportTest, Texts) {
    TextGeom t;
    t.height = 2;
    t.content = "A\n\nB";
    const auto three = SVGExporter::text(t, "Helvetica", RGBA::black, 5, 6, 1);
    EXPECT_EQ(three,
              "<text transform=\"translate(5 6)\" font-family=\"Helvetica, Helvetica, Arial, sans-serif\" "
              "font-size=\"2.789\" fill=\"#000000\" stroke=\"none\" text-anchor=\"start\" xml:space=\"preserve\">"
              "<tspan x=\"0\" y=\"0\">A</tspan><tspan x=\"0\" y=\"3\"></tspan><tspan x=\"0\" y=\"6\">B</tspan>"
              "</text>\n");
    t.content = "\n";
    EXPECT_EQ(SVGExporter::text(t, "Helvetica", RGBA::black, 0, 0, 1), "");

    struct Case {
        std::string content;
        HAlign h;
        VAlign v;
        double rotation;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"x", HAlign::center, VAlign::middle, 0, {"text-anchor=\"middle\"", "y=\"1\""}},
        {"x\ny", HAlign::left, VAlign::bottom, 0, {"y=\"-3.4\"", "y=\"-0.4\""}},
        {"x", HAlign::right, VAlign::top, kPi / 6, {"rotate(-30)", "text-anchor=\"end\"", "y=\"2\""}},
        {"\u05E9\u05DC\u05D5\u05DD", HAlign::right, VAlign::baseline, 0,
         {"text-anchor=\"start\"", "direction=\"rtl\" unicode-bidi=\"embed\""}},
        {"a<b&\x01" "c", HAlign::left, VAlign::baseline, 0, {">a&lt;b&amp;c</tspan>"}},
    };
    for (const auto& c : cases) {
        TextGeom x;
        x.height = 2;
        x.content = c.content;
        x.halign = c.h;
        x.valign = c.v;
        x.rotation = c.rotation;
        const auto svg = SVGExporter::text(x, "F", RGBA(0, 0, 0, 0.5), 0, 0, 1);
        for (const auto& e : c.expected) EXPECT_NE(svg.find(e), std::string::npos) << e << " in " << svg;
        EXPECT_NE(svg.find("fill-opacity=\"0.5\""), std::string::npos);
    }
}

TEST(SvgExportTest, XmlEscaping) {
    EXPECT_EQ(SVGExporter::xml("\"&'<>"), "&quot;&amp;&apos;&lt;&gt;");
    EXPECT_EQ(SVGExporter::xml("a\tb\nc\rd\x01\x1f"), "a\tb\nc\rd");
    EXPECT_EQ(SVGExporter::xml("Stra\xC3\x9F" "e \xE2\x82\xAC"), "Stra\xC3\x9F" "e \xE2\x82\xAC");
    // Malformed UTF-8 becomes the replacement character, so the output parses.
    EXPECT_EQ(SVGExporter::xml("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(SvgExportTest, NumbersMatchTheFormatter) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> wide(-1e7, 1e7), narrow(-2, 2);
    std::vector<double> values{0, -0.0, 0.0005, -0.0005, 0.0004999, 1.2345, -1.2355, 1e14, -3e15, 1e300, 2.5e-7};
    for (int i = 0; i < 2000; ++i) values.push_back(i % 2 ? wide(random) : narrow(random));
    for (double v : values) {
        // An entry without a box is written whatever the view.
        DrawEntry entry;
        entry.items = {strokeLine({{v, 0}})};
        const auto svg = exportList({entry}, BBox2({0, 0}, {1, 1}), std::nullopt, 1);
        const std::string expected = "M" + fmt(v, 3) + " ";
        EXPECT_NE(svg.find(expected), std::string::npos) << v;
    }
}

TEST(SvgExportTest, LayerGroups) {
    SVGExporter::Layers layers;
    layers.of = {{1, "Walls"}, {2, "a b"}, {3, "a_b"}, {4, "R&D <x>"}, {5, "Küche-1"}};
    layers.order = {"Walls", "Unused", "a_b"};
    std::vector<DrawEntry> entries;
    for (std::int64_t id : {5, 4, 3, 2, 1}) entries.push_back(DrawEntry(id, {strokeLine({{1, 1}, {2, 2}})}));
    entries.push_back(DrawEntry(std::nullopt, {strokeLine({{1, 1}, {2, 2}})}));
    const auto svg = exportList(entries, BBox2({0, 0}, {10, 10}), std::nullopt, 1, 1, layers);
    EXPECT_NE(svg.find("xmlns:inkscape="), std::string::npos);
    const auto walls = svg.find("id=\"layer-Walls\""), ab = svg.find("id=\"layer-a_b\""),
               kuche = svg.find("id=\"layer-Küche-1\""), rd = svg.find("inkscape:label=\"R&amp;D &lt;x&gt;\""),
               ab2 = svg.find("id=\"layer-a_b_\""), plan = svg.find("id=\"layer-Plan\"");
    ASSERT_NE(walls, std::string::npos);
    ASSERT_NE(ab, std::string::npos);
    ASSERT_NE(kuche, std::string::npos);
    ASSERT_NE(rd, std::string::npos);
    ASSERT_NE(ab2, std::string::npos);
    ASSERT_NE(plan, std::string::npos);
    // Listed layers first, in list order; then the others as entries show them.
    EXPECT_LT(walls, ab);
    EXPECT_LT(ab, kuche);
    EXPECT_LT(kuche, rd);
    EXPECT_LT(rd, ab2);
    EXPECT_LT(ab2, plan);
    EXPECT_EQ(count(svg, "Unused"), 0);
    EXPECT_NE(svg.find("id=\"layer-Plan\" inkscape:groupmode=\"layer\" inkscape:label=\"Plan\">\n<g>\n"),
              std::string::npos);
}

TEST(SvgExportTest, LayeredByDocument) {
    ZorvaDocument doc;
    const auto id = doc.add(Geometry(LineGeom{{0, 0}, {5, 5}}), "A-WALL", ColorRef::byLayer());
    Layout& sheet = doc.layouts.mut().front();
    Entity paper;
    paper.id = 99;
    paper.layer = "Title";
    sheet.entities.push_back(paper);
    const auto svg = SVGExporter::exportLayered(doc, {DrawEntry(id, {strokeLine({{0, 0}, {5, 5}})}), DrawEntry(99, {strokeLine({{1, 1}})})},
                                                BBox2({0, 0}, {10, 10}), std::nullopt, 1);
    EXPECT_LT(svg.find("layer-A-WALL"), svg.find("layer-Title"));
}

// ---- whole plans, checked by the programs that read them ---------------------------

bool haveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("zorva-svg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// Renders the sample plan through rsvg-convert; run with
// ZORVA_SAMPLE_PLAN_PNG=<repository>/docs/sample-plan.png to refresh the
// picture in the documentation.
TEST(SvgExportTest, SamplePlanIsValidSvgThatRenders) {
    const auto sample = testing::samplePlan();
    SVGExporter::PlanOptions options;
    options.background = RGBA::white;
    options.forPaper = true;
    options.width = 1600;
    const auto svgPath = scratch("sample-plan.svg");
    SVGExporter::writePlan(sample.doc, svgPath.string(), options);
    std::stringstream text;
    text << std::ifstream(svgPath).rdbuf();
    const std::string svg = text.str();
    // Every kind of the plan made it into the file.
    for (auto id : {sample.north, sample.door, sample.window, sample.slab, sample.room, sample.line, sample.circle,
                    sample.arc, sample.polyline, sample.text, sample.hatch})
        EXPECT_NE(svg.find("data-id=\"" + std::to_string(id) + "\""), std::string::npos) << id;
    EXPECT_NE(svg.find(">SAMPLE HOUSE 1:100</tspan>"), std::string::npos);
    EXPECT_NE(svg.find(">Kitchen</tspan>"), std::string::npos);

    if (!haveTool("xmllint") || !haveTool("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert not installed";
    EXPECT_EQ(std::system(("xmllint --noout " + svgPath.string()).c_str()), 0);
    const char* out = std::getenv("ZORVA_SAMPLE_PLAN_PNG");
    const auto png = out ? std::filesystem::path(out) : scratch("sample-plan.png");
    EXPECT_EQ(std::system(("rsvg-convert " + svgPath.string() + " -o " + png.string()).c_str()), 0);
    std::ifstream image(png, std::ios::binary);
    char signature[8] = {};
    image.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(png), 10000u);
    std::filesystem::remove_all(svgPath.parent_path());
}

TEST(SvgExportTest, PlanOfAnEmptyDocumentAndWriteErrors) {
    ZorvaDocument doc;
    const auto svg = SVGExporter::plan(doc);
    EXPECT_NE(svg.find("width=\"1040\" height=\"1040\""), std::string::npos);
    try {
        SVGExporter::writePlan(doc, "/nonexistent-dir/x.svg");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write /nonexistent-dir/x.svg: ", 0), 0u) << e.what();
    }
}

// ---- text direction ---------------------------------------------------------------------

TEST(TextDirectionTest, BaseDirection) {
    struct Case {
        const char* text;
        TextDirection expected;
    };
    const Case cases[] = {
        {"", TextDirection::neutral},
        {"12 - 3.5 !", TextDirection::neutral},
        {"Room 12", TextDirection::leftToRight},
        {"12 Room", TextDirection::leftToRight},
        {"\u05E9\u05DC\u05D5\u05DD abc", TextDirection::rightToLeft},
        {"abc \u05E9\u05DC\u05D5\u05DD", TextDirection::leftToRight},
        {"\u0661\u0662\u0663", TextDirection::neutral},
        {"\u05B7a", TextDirection::leftToRight},
        {"\u0640", TextDirection::rightToLeft},
        {"\u0301\u0915\u093E", TextDirection::leftToRight},  // acute passed over; Devanagari letter
        {"\u093E", TextDirection::leftToRight},               // a spacing mark (Mc)
    };
    for (const auto& c : cases) EXPECT_EQ(TextDirections::base(c.text), c.expected) << c.text;
    EXPECT_TRUE(TextDirections::containsRTL("\u0661\u0662"));
    EXPECT_FALSE(TextDirections::containsRTL(""));
    EXPECT_FALSE(TextDirections::containsRTL("abc"));
    EXPECT_EQ(TextDirections::strong(U'\u05B7'), std::nullopt);
    EXPECT_EQ(parseEnum<TextDirection>("neutral"), TextDirection::neutral);
    EXPECT_EQ(parseEnum<TextDirection>("Neutral"), std::nullopt);
    EXPECT_EQ(enumName(TextDirection::rightToLeft), "rightToLeft");
}

}  // namespace
}  // namespace zorva
