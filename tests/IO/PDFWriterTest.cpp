// The PDF writer: numbers, strings and operators as written, the file's
// object table, and plans and sheets laid out on paper. Exported files are
// checked by qpdf and read back by pdftotext where those are installed.

#include "IO/ArchiveTestSupport.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/PDFReader.h"
#include "engine/IO/PDFWriter.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

std::size_t pdfCount(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(PDFWriterTest, WritesNumbersStringsAndWidths) {
    const std::vector<std::pair<double, std::string>> numbers{
        {0.0004, "0"}, {-0.0004, "0"}, {1.25, "1.25"}, {2, "2"}, {1234.5678, "1234.568"},
        {std::nan(""), "0"}, {INFINITY, "0"}, {100, "100"}, {-3.5, "-3.5"}, {1e20, "100000000000000000000"},
    };
    for (const auto& [v, text] : numbers) EXPECT_EQ(PDFWriter::n(v), text) << v;
    const std::vector<std::pair<std::string, std::string>> literals{
        {"a(b)\\", "(a\\(b\\)\\\\)"}, {"50 \u20ac", "(50 \\200)"}, {"\u00e9", "(\\351)"},
        {"\u4e2d", "(?)"},            {"\t", "(?)"},             {"a\u2014b", "(a\\227b)"},
    };
    for (const auto& [text, literal] : literals) EXPECT_EQ(PDFWriter::literal(text), literal) << text;
    EXPECT_DOUBLE_EQ(PDFWriter::textWidth("Hi"), 0.944);
    EXPECT_EQ(PDFWriter::rgb({2, -1, 0.5, 0.3}), "1 0 0.5");
}

TEST(PDFWriterTest, DrawsStrokesDashesAndFills) {
    struct Case {
        std::vector<double> dash;
        double weight;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{10, -5}, 0.25, "[0.283 0.142] 0 d "},
        {{-5, 10}, 0.25, "[0.283 0.142] 0 d "},
        {{0, -5}, 0.25, "[0.1 0.142] 0 d "},
        {{0, 0}, 0.25, "[] 0 d "},
        {{}, 0, "0.1 w "},
    };
    const PDFWriter::Frame frame{{0, 0}, 100, {0, 0}};
    for (const auto& c : cases) {
        PDFWriter::Page page(100, 100);
        PDFWriter::draw({DrawEntry(1, {DrawItem::stroke({{0, 0}, {100, 0}}, false, {RGBA{0, 0, 0, 1}, c.weight, c.dash})})},
                        frame, page);
        EXPECT_NE(page.ops.find(c.expected), std::string::npos) << page.ops;
    }
    PDFWriter::Page page(100, 100);
    PDFWriter::draw({DrawEntry(1, {DrawItem::stroke({{100, 100}}, true, {}), DrawItem::fill({{{0, 0}, {1, 1}}}, {}),
                                   DrawItem::fill({{{0, 0}, {100, 0}, {100, 100}}}, {1, 0, 0, 1})})},
                    frame, page);
    EXPECT_EQ(page.ops, "0 0 0 RG 0.709 w [] 0 d 2.835 2.835 m 2.845 2.835 l s\n"
                        "1 0 0 rg 0 0 m 2.835 0 l 2.835 2.835 l h f*\n");
    // Entries wholly outside the clip box are left out; touching ones are drawn.
    PDFWriter::Page clipped(100, 100);
    PDFWriter::draw({DrawEntry(1, {DrawItem::stroke({{0, 0}, {10, 0}}, false, {})}),
                     DrawEntry(2, {DrawItem::stroke({{20, 0}, {30, 0}}, false, {})})},
                    frame, clipped, 1, BBox2{{10, -1}, {15, 1}});
    EXPECT_EQ(pdfCount(clipped.ops, " S\n"), 1u);
}

TEST(PDFWriterTest, PlacesTextLinesByAlignment) {
    TextGeom t;
    t.content = "One\nTwo\nThree";
    t.height = 10;
    t.valign = VAlign::top;
    const std::string ops = PDFWriter::text(t, {0, 0, 0, 1}, PDFWriter::Frame{}, false);
    const double e = 10 * PDFWriter::k;
    EXPECT_NE(ops.find("1 0 0 1 0 " + PDFWriter::n(-e) + " Tm (One) Tj"), std::string::npos) << ops;
    EXPECT_NE(ops.find(PDFWriter::n(-2.5 * e) + " Tm (Two) Tj"), std::string::npos) << ops;
    t.height = 0.01;  // cap height 0.028 points: too small to print
    EXPECT_EQ(PDFWriter::text(t, {}, PDFWriter::Frame{}, true), "");
}

TEST(PDFWriterTest, AssemblesFilesWithImages) {
    const std::string empty = PDFWriter::write({}, "");
    EXPECT_EQ(pdfCount(empty, " 0 obj\n"), 5u);
    EXPECT_NE(empty.find("/Kids [] /Count 0"), std::string::npos);
    EXPECT_NE(empty.find("/Size 6 "), std::string::npos);
    EXPECT_EQ(empty.rfind("%PDF-1.4\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n", 0), 0u);

    ScratchDir dir;
    auto jpeg = [&](const char* name, char components) {
        std::string bytes("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x02\x00\x03", 11);
        bytes += components;
        bytes += std::string(10, '\0');
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    EXPECT_EQ(PDFWriter::jpegSize(std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x02\x00\x03\x03", 12) + std::string(10, '\0')),
              (std::pair{3, 2}));
    auto image = [](std::string path) { return DrawItem::image(ImageGeom{std::move(path), {0, 0}, {10, 10}, 0}); };
    PDFWriter::Page one(100, 100), two(100, 100);
    PDFWriter::draw({DrawEntry(1, {image(jpeg("rgb.jpg", 3)), image(jpeg("grey.jpg", 1)), image((dir / "x.png").string()),
                                   image(jpeg("rgb.jpg", 3))})},
                    PDFWriter::Frame{}, one);
    PDFWriter::draw({DrawEntry(1, {image(jpeg("rgb.jpg", 3))})}, PDFWriter::Frame{}, two);
    ASSERT_EQ(one.images.size(), 2u);
    EXPECT_EQ(one.images[1].name, "Im2");
    EXPECT_EQ(two.images[0].name, "Im1");
    EXPECT_EQ(pdfCount(one.ops, "0.6 0.6 0.6 RG"), 2u);
    const std::string file = PDFWriter::write({two}, "T");
    EXPECT_NE(file.find("6 0 obj\n<< /Type /Page"), std::string::npos);
    EXPECT_NE(file.find("8 0 obj\n<< /Type /XObject"), std::string::npos);
    EXPECT_NE(file.find("xref\n0 9\n"), std::string::npos);
    const std::string plain = PDFWriter::write({PDFWriter::Page(10, 10)}, "T");
    EXPECT_EQ(plain.find("/XObject"), std::string::npos);
    // The reader opens what the writer wrote.
    PDFFile back(file);
    ASSERT_EQ(back.pages().size(), 1u);
}

ZorvaDocument pdfPlanDocument(double width, double height, Units units = Units::millimeters) {
    ZorvaDocument doc;
    doc.info.name = "";
    doc.units = units;
    if (width > 0) doc.add(Geometry(LineGeom{{0, 0}, {width, height}}), "0", ColorRef::byLayer());
    return doc;
}

TEST(PDFDocumentTest, ChoosesTheScaleOfThePlanPage) {
    const std::string empty = PDFWriter::document(pdfPlanDocument(0, 0));
    EXPECT_NE(empty.find("/MediaBox [0 0 1190.551 841.89]"), std::string::npos);
    EXPECT_NE(empty.find("(Plan \\227 1:5) Tj"), std::string::npos);
    struct Case {
        double width, height;
        Units units;
        std::string caption;
    };
    const std::vector<Case> cases{
        {20000, 10000, Units::millimeters, "(Plan \\227 1:50) Tj"},
        {20, 10, Units::meters, "(Plan \\227 1:50) Tj"},
        {1e9, 1, Units::millimeters, "(Plan \\227 1:2500000) Tj"},
    };
    for (const auto& c : cases)
        EXPECT_NE(PDFWriter::document(pdfPlanDocument(c.width, c.height, c.units)).find(c.caption), std::string::npos)
            << c.width;
    EXPECT_EQ(PDFWriter::chooseScale(60000.4), 60001);
    EXPECT_EQ(PDFWriter::chooseScale(50), 50);
}

ZorvaDocument pdfSheetDocument() {
    ZorvaDocument doc = pdfPlanDocument(20, 10, Units::meters);
    doc.info.name = "House";
    Layout sheet;
    sheet.name = "A-101";
    sheet.paper = PaperSize{"A3", 420, 297};
    Viewport vp;
    vp.origin = {20, 40};
    vp.size = {200, 150};
    vp.viewCenter = {10, 5};
    vp.scale = 12.5;
    vp.title = "Ground floor";
    sheet.viewports = {vp, Viewport{{0, 0}, {0, 10}, {}, 1, ViewKind::plan, std::nullopt, "Hidden"}};
    Viewport huge = vp;
    huge.scale = 1e30;
    huge.title = "Far";
    huge.origin = {240, 40};
    huge.size = {150, 150};
    sheet.viewports.push_back(huge);
    Viewport plan = vp;
    plan.origin = {20, 120};
    plan.size = {150, 100};
    plan.scale = 0.2;
    plan.title = "Plan";
    sheet.viewports.push_back(plan);
    Entity border;
    border.layer = "0";
    border.geometry = PolylineGeom::fromPoints({{10, 10}, {410, 10}, {410, 287}, {10, 287}}, true);
    sheet.entities.push_back(border);
    sheet.titleBlock = {{"Drawn", "AB"}, {"notes", "x"}, {"Revision", ""}};
    doc.layouts.mut().push_back(sheet);
    Layout blank;
    blank.name = "Unused";
    doc.layouts.mut().push_back(blank);
    return doc;
}

TEST(PDFDocumentTest, WritesSheetsWithViewportsCaptionsAndTitleBlocks) {
    const ZorvaDocument doc = pdfSheetDocument();
    const std::string file = PDFWriter::document(doc);
    EXPECT_NE(file.find("/Count 1 "), std::string::npos);
    EXPECT_NE(file.find("(Ground floor \\227 1:12500) Tj"), std::string::npos);
    EXPECT_NE(file.find("(Far \\227 1:9200000000000000000) Tj"), std::string::npos);
    EXPECT_EQ(file.find("Hidden"), std::string::npos);
    EXPECT_NE(file.find("q 56.693 113.386 566.929 425.197 re W n\n"), std::string::npos);
    for (const char* row : {"(Project:) Tj", "(Sheet:) Tj", "(Drawn:) Tj", "(House) Tj", "(A-101) Tj", "(AB) Tj"})
        EXPECT_NE(file.find(row), std::string::npos) << row;
    EXPECT_EQ(file.find("Revision"), std::string::npos);
    EXPECT_EQ(file.find("(notes:)"), std::string::npos);
    EXPECT_NE(file.find(PDFWriter::n(19 * PDFWriter::k) + " re S\n"), std::string::npos);
    // A level given: the plan page, not the sheets.
    EXPECT_NE(PDFWriter::document(doc, doc.currentLevel).find("(House \\227 1:50) Tj"), std::string::npos);
}

TEST(PDFDocumentTest, WritesChosenObjectsOnAPageSizedToThem) {
    ZorvaDocument doc = pdfPlanDocument(0, 0);
    const auto id = doc.add(Geometry(LineGeom{{0, 0}, {1000, 0}}), "0", ColorRef::byLayer());
    EXPECT_FALSE(PDFWriter::objects(doc, {}));
    auto file = PDFWriter::objects(doc, {id});
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("/MediaBox [0 0 2862.992 31.181]"), std::string::npos);
}

// Other programs read the files: qpdf checks their structure, pdftotext
// finds the captions, and a rendered sample sheet matches the one in docs/.
TEST(PDFDocumentTest, ExportsPassQpdfAndPoppler) {
    if (!haveProgram("qpdf") || !haveProgram("pdftotext") || !haveProgram("pdftoppm"))
        GTEST_SKIP() << "qpdf and poppler-utils are not installed";
    ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> files{
        {"plan.pdf", PDFWriter::document(pdfPlanDocument(20000, 10000))},
        {"sheet.pdf", PDFWriter::document(pdfSheetDocument())},
        {"empty.pdf", PDFWriter::write({}, "")},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        EXPECT_TRUE(run("qpdf --check " + (dir / name).string() + " >/dev/null 2>&1")) << name;
    }
    ASSERT_TRUE(run("pdftotext -layout " + (dir / "sheet.pdf").string() + " " + (dir / "sheet.txt").string()));
    const std::string text = FileImport::readBytes(dir / "sheet.txt");
    for (const char* caption : {"Ground floor \u2014 1:12500", "Project:", "House", "Drawn:"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption << "\n" << text;
    ASSERT_TRUE(run("pdftoppm -png -r 30 -singlefile " + (dir / "sheet.pdf").string() + " " +
                    (dir / "sheet").string()));
    const fs::path sample = fs::path(ZORVA_TEST_DATA) / ".." / ".." / "docs" / "pdf-sample-sheet.png";
    EXPECT_EQ(FileImport::readBytes(dir / "sheet.png"), FileImport::readBytes(sample));
}

}  // namespace
}  // namespace zorva::testing
