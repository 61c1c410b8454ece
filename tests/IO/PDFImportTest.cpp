// PDF pages into drawing objects: the content interpreter, text through
// ToUnicode maps, comments as markups, underlays, and the two commands as a
// user meets them.

#include "Commands/EditorTesting.h"
#include "IO/ArchiveTestSupport.h"
#include "IO/PDFTestSupport.h"

#include "engine/Commands/InputParser.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/PDFImport.h"
#include "engine/IO/PDFUnderlay.h"
#include "engine/IO/PDFWriter.h"
#include "engine/Model/Document.h"

#include <fstream>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

std::vector<Entity> pdfImportOf(const std::string& file, PDFImportOptions options = {}) {
    PDFFile pdf(file);
    return PDFImport::entities(pdf, 1, options);
}

std::vector<Entity> pdfContent(const std::string& content, const std::string& resources = "<< >>",
                               const std::vector<std::string>& extra = {}) {
    return pdfImportOf(pdfPage(content, resources, extra));
}

std::string pdfKinds(const std::vector<Entity>& entities) {
    std::string out;
    for (const Entity& e : entities) out += (out.empty() ? "" : " ") + e.geometry.typeName() + "@" + e.layer;
    return out;
}

TEST(PDFImportTest, PaintsPathsAsLinesPolylinesAndHatches) {
    struct Case {
        std::string content;
        std::string kinds;
    };
    const std::vector<Case> cases{
        {"0 0 m 72 0 l S", "line@PDF"},
        {"0 0 10 10 re f", "polyline@PDF-FILL hatch@PDF-FILL"},
        {"0 0 10 10 re B", "polyline@PDF"},
        {"0 0 m 10 0 l f", "line@PDF-FILL"},
        {"0 0 m 10 0 l 10 10 l 0 0 l h S", "polyline@PDF"},
        {"0 0 m 10 0 l h 20 20 l S", "polyline@PDF"},
        {"10 10 20 20 30 30 c S", ""},
        {"0 0 10 10 re W n 0 0 m 5 5 l S", "line@PDF"},
        {"/OC /L1 BDC 0 0 m 1 1 l S 0 0 5 5 re f EMC 0 0 m 2 2 l S", "line@WALLS polyline@WALLS-FILL hatch@WALLS-FILL line@PDF"},
        {"/Span << /ActualText (x) >> BDC 0 0 m 1 1 l S EMC", "line@PDF"},
        {"/OC << /Name (Floor plan 1) >> BDC 0 0 m 1 1 l S EMC", "line@FLOOR_PLAN_1"},
        {"BI /W 1 /H 1 ID xEI1 EI 0 0 m 1 1 l S", "line@PDF"},
        {"/Im1 Do 0 0 m 1 1 l S", "line@PDF"},
        {"0 0 m 1 1 l S unknownop 1 2 3 m", "line@PDF"},
    };
    const std::string resources = "<< /Properties << /L1 << /Name (Walls) >> >> /XObject << /Im1 5 0 R >> >>";
    for (const auto& c : cases)
        EXPECT_EQ(pdfKinds(pdfContent(c.content, resources, {pdfStream("xx", "/Subtype /Image")})), c.kinds) << c.content;

    const auto line = pdfContent("0 0 m 72 0 l S");
    ASSERT_EQ(line.size(), 1u);
    const auto* g = line[0].geometry.as<LineGeom>();
    EXPECT_EQ(g->a, (Vec2{0, 0}));
    EXPECT_DOUBLE_EQ(g->b.x, 25.4);
    EXPECT_EQ(*line[0].lineweight, 0.35277777777777775);
    EXPECT_EQ(line[0].color, ColorRef::rgb(0, 0, 0));
    EXPECT_EQ(line[0].id, 0);
    EXPECT_TRUE(line[0].props.empty());

    const auto fill = pdfContent("1 0 0 rg 0 0 10 10 re f");
    EXPECT_FALSE(fill[0].lineweight);
    EXPECT_EQ(fill[1].color, ColorRef::rgb(255, 0, 0));
    EXPECT_EQ(fill[1].geometry.as<HatchGeom>()->loops[0].size(), 4u);
    PDFImportOptions noFills;
    noFills.importFills = false;
    EXPECT_TRUE(pdfImportOf(pdfPage("0 0 10 10 re f"), noFills).empty());
    EXPECT_EQ(pdfImportOf(pdfPage("0 0 10 10 re S"), noFills).size(), 1u);
}

TEST(PDFImportTest, KeepsGraphicsStateColoursAndTransforms) {
    const auto scaled = pdfContent("2 0 0 2 0 0 cm 0 0 m 10 0 l S");
    EXPECT_NEAR(scaled[0].geometry.as<LineGeom>()->b.x, 20 * 25.4 / 72, 1e-12);
    EXPECT_NEAR(*scaled[0].lineweight, 2 * 25.4 / 72, 1e-12);
    const auto restored = pdfContent("q 1 0 0 rg Q Q 0 0 5 5 re f");
    EXPECT_EQ(restored[0].color, ColorRef::rgb(0, 0, 0));
    struct ColourCase {
        std::string op;
        ColorRef color;
    };
    const std::vector<ColourCase> colours{
        {"0.5 G", ColorRef::rgb(128, 128, 128)},
        {"0 0 0 1 K", ColorRef::rgb(0, 0, 0)},
        {"1 0 0 0 K", ColorRef::rgb(0, 255, 255)},
        {"/P1 SCN", ColorRef::rgb(0, 0, 0)},
        {"0 0.5 1 RG", ColorRef::rgb(0, 128, 255)},
    };
    for (const auto& c : colours) EXPECT_EQ(pdfContent(c.op + " 0 0 m 1 1 l S")[0].color, c.color) << c.op;
    // Curves: segments below 3 mean 2.
    for (const auto& [segments, points] : std::vector<std::pair<int, std::size_t>>{{0, 3}, {2, 3}, {3, 4}, {8, 9}}) {
        PDFImportOptions options;
        options.curveSegments = segments;
        const auto curve = pdfImportOf(pdfPage("0 0 m 10 10 20 10 30 0 c S"), options);
        EXPECT_EQ(curve[0].geometry.as<PolylineGeom>()->vertices.size(), points) << segments;
    }
    // The media box's lower-left corner lands on the origin.
    PDFImportOptions moved;
    moved.origin = {5, 7};
    const auto placed = pdfImportOf(pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
                                             "<< /Type /Page /MediaBox [100 100 700 900] /Contents 4 0 R >>",
                                             pdfStream("100 100 m 172 100 l S")}),
                                    moved);
    EXPECT_EQ(placed[0].geometry.as<LineGeom>()->a, (Vec2{5, 7}));
}

TEST(PDFImportTest, RunsFormsToElevenLevelsWithinOneBudget) {
    const std::string form = pdfStream("0 0 m 1 1 l S /F1 Do", "/Type /XObject /Subtype /Form /Resources << /XObject << /F1 5 0 R >> >>");
    EXPECT_EQ(pdfContent("0 0 m 1 1 l S /F1 Do", "<< /XObject << /F1 5 0 R >> >>", {form}).size(), 12u);
    // Three self-invocations per level would draw 3^11 paths: the budget ends it.
    const std::string triple =
        pdfStream("0 0 m 1 1 l S /F1 Do /F1 Do /F1 Do", "/Subtype /Form /Resources << /XObject << /F1 5 0 R >> >>");
    PDFFile pdf(pdfPage("/F1 Do", "<< /XObject << /F1 5 0 R >> >>", {triple}));
    PDFImport::Budget budget;
    budget.entities = 1000;
    std::vector<Entity> out;
    const auto& page = pdf.pages()[0];
    PDFImport::run("/F1 Do", page.resources, pdf, {}, page.mediaBox, {}, out, 0, budget);
    EXPECT_EQ(out.size(), 1000u);
    budget = {};
    budget.operators = 500;
    out.clear();
    PDFImport::run("/F1 Do", page.resources, pdf, {}, page.mediaBox, {}, out, 0, budget);
    EXPECT_LT(out.size(), 200u);
    // A contents array whose middle stream does not decode: the others run as one.
    const auto joined = pdfImportOf(pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
                                             "<< /Type /Page /Contents [4 0 R 5 0 R 6 0 R] >>", pdfStream("0 0 m"),
                                             pdfStream("xx", "/Filter /FlateDecode"), pdfStream("1 1 l S")}));
    EXPECT_EQ(pdfKinds(joined), "line@PDF");
}

TEST(PDFImportTest, ImportsTextThroughCharacterMaps) {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
        "1 beginbfchar <01> <0041> endbfchar 2 beginbfrange <0000> <0002> <0041> <0010> <000F> <0042> "
        "<0020> <0021> [<0058> <0059>] endbfrange endcmap";
    const std::string resources = "<< /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 9 0 R >> >>";
    const std::vector<std::string> fonts{
        "<< /Type /Font /Subtype /Type1 /ToUnicode 8 0 R >>", "<< /Type /Font /Subtype /Type0 >>",
        "<< /Type /Font /Subtype /Type1 >>", pdfStream("1 beginbfchar <01> <0041> endbfchar"),
        "<< /Type /Font /Subtype /Type0 /ToUnicode 10 0 R >>", pdfStream(cmap)};
    struct Case {
        std::string content;
        std::string text;
    };
    const std::vector<Case> cases{
        {"BT /F1 10 Tf (\\001\\002) Tj ET", "A\u0002"},
        {"BT /F3 10 Tf <4142E9> Tj ET", "AB\u00e9"},
        {"BT /F4 10 Tf <000000010002> Tj ET", "ABC"},
        {"BT /F4 10 Tf <00200021> Tj ET", "XY"},
        {"BT /F3 10 Tf [(Hel) -250 (lo)] TJ ET", "Hello"},
        {"BT /F3 10 Tf ( lead) Tj ET", " lead"},
    };
    for (const auto& c : cases) {
        const auto texts = pdfContent(c.content, resources, fonts);
        ASSERT_EQ(texts.size(), 1u) << c.content;
        EXPECT_EQ(texts[0].geometry.as<TextGeom>()->content, c.text) << c.content;
        EXPECT_EQ(texts[0].layer, "PDF-TEXT");
    }
    EXPECT_TRUE(pdfContent("BT /F2 10 Tf (AB) Tj ET", resources, fonts).empty());
    EXPECT_TRUE(pdfContent("BT /F3 10 Tf (   ) Tj ET", resources, fonts).empty());

    const auto placed = pdfContent("BT /F3 10 Tf 1 0 0 1 100 200 Tm (Hello) Tj (x) Tj 0 1 -1 0 0 0 Tm (R) Tj ET", resources,
                                   fonts);
    ASSERT_EQ(placed.size(), 3u);
    const auto* first = placed[0].geometry.as<TextGeom>();
    EXPECT_NEAR(first->height, 0.7 * 10 * 25.4 / 72, 1e-12);
    EXPECT_EQ(first->rotation, 0);
    EXPECT_NEAR(placed[1].geometry.as<TextGeom>()->position.x, (100 + 25) * 25.4 / 72, 1e-9);
    EXPECT_NEAR(placed[2].geometry.as<TextGeom>()->rotation, kPi / 2, 1e-12);
    EXPECT_EQ(pdfContent("BT /F3 Tf (x) Tj ET", resources, fonts)[0].geometry.as<TextGeom>()->height, 1e-6);

    // Ranges stay ranges; one over more than 65,536 codes maps nothing.
    const auto wide = PDFImport::readCMap("1 beginbfrange <00000000> <00FFFFFF> <0041> endbfrange "
                                          "1 beginbfrange <0000> <00FF> <00FF> endbfrange",
                                          2);
    EXPECT_TRUE(wide.ranges.size() == 1 && wide.map.empty());
    EXPECT_EQ(wide.lookup(1), "\u0100");
    EXPECT_EQ(PDFImport::layerName("\u00c9tage 2"), "\u00c9TAGE_2");
}

TEST(PDFImportTest, ReadsComments) {
    const std::string annots =
        "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]";
    const std::vector<std::string> extra{
        "<< /Subtype /Square /Rect [100 200 50 80] /M (D:20240501123456+02'00') /T (Ann) >>",
        "<< /Subtype /Popup /Rect [0 0 1 1] >>",
        "<< /Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [0 0 1 0 0 1 1 1 5 5 6 5 5 6 6 6 9 9 9 9] >>",
        "<< /Subtype /Ink /Rect [0 0 10 10] /InkList [[0 0 1 1] [2 2 3 3] [7]] /CreationDate (D:2024) >>",
        "<< /Subtype /Line /Rect [0 0 10 10] >>",
        "<< /Subtype /Square /Rect [0 0 10] >>",
        "<< /Subtype /Text /Rect [0 0 (x) 10 10] /Contents <FEFF00480069> /T /Name >>",
        "<< /Subtype /popup /Rect 13 0 R >>",
        "[0 0 4 4]",
    };
    PDFFile pdf(pdfPage("", "<< >>", extra, " " + annots));
    const auto comments = PDFImport::annotations(pdf, 1);
    ASSERT_EQ(comments.size(), 6u);
    EXPECT_EQ(comments[0].rect, (BBox2{{50, 80}, {100, 200}}));
    EXPECT_EQ(comments[0].date, "2024-05-01T12:34:56Z");
    EXPECT_EQ(comments[0].author, "Ann");
    EXPECT_EQ(comments[1].shapes.size(), 2u);
    EXPECT_EQ(comments[1].shapes[1].front(), comments[1].shapes[1].back());
    EXPECT_EQ(comments[2].shapes.size(), 3u);
    EXPECT_EQ(comments[2].date, "D:2024");
    EXPECT_EQ(comments[3].shapes.size(), 1u);
    EXPECT_TRUE(comments[3].shapes[0].empty());
    EXPECT_EQ(comments[4].contents, "Hi");
    EXPECT_EQ(comments[4].author, "");
    EXPECT_EQ(comments[5].subtype, "popup");
    for (int page : {0, -1, 2}) EXPECT_TRUE(PDFImport::annotations(pdf, page).empty());
}

TEST(PDFImportTest, ImportsCommentsAsLinkedMarkups) {
    PDFFile pdf(pdfPage("", "<< >>", {"<< /Subtype /Square /Rect [0 0 72 36] >>", "<< /Subtype /Text /Rect [0 0 0.001 0.001] /Contents (Check) >>",
                                      "<< /Subtype /Ink /Rect [0 0 1 1] /InkList [[0 0 1 1] [3 3] [2 2 4 4]] >>"},
                        " /Annots [5 0 R 6 0 R 7 0 R]"));
    ZorvaDocument doc;
    doc.setVariable("USERNAME", "rev");
    const auto inside = doc.add(Geometry(CircleGeom{{2000, 2500}, 10}), "0", ColorRef::byLayer());
    doc.add(Geometry(LineGeom{{0, 0}, {1500, 3000}}), "0", ColorRef::byLayer());  // crosses, centre outside
    doc.add(Geometry(CircleGeom{{2000, 2500}, 10}), "MARKUP", ColorRef::byLayer());
    PDFImportOptions options;
    options.unitsPerPoint = 100 * (25.4 / 72);
    options.origin = {1000, 2000};
    const std::size_t before = doc.entities.size();
    const auto ids = PDFImport::importMarkups(pdf, 1, doc, options);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(ids[0].size(), 36u);
    const Entity cloud = doc.entities[before];
    EXPECT_EQ(cloud.props.at("title"), "PDF square");
    EXPECT_EQ(cloud.props.at("comment"), "(Square)");
    EXPECT_EQ(cloud.props.at("view"), "2270,2635,2222.5");
    EXPECT_EQ(cloud.props.at("elements"), std::to_string(inside));
    EXPECT_EQ(cloud.props.at("author"), "rev");
    const auto* ring = cloud.geometry.as<PolylineGeom>();
    EXPECT_EQ(ring->vertices.front().p, (Vec2{1000, 2000}));
    EXPECT_EQ(ring->vertices.size(), 8u + 8u + 4u + 4u);  // 2540 / 317.5 = 8, 1270 / 317.5 = 4
    const Entity note = doc.entities[before + 1];
    const auto* text = note.geometry.as<TextGeom>();
    EXPECT_NEAR(text->position.x, 3641.6, 1e-9);
    EXPECT_NEAR(text->height, 101.6, 1e-9);
    EXPECT_NEAR(text->width, 3810, 1e-9);
    EXPECT_EQ(text->content.rfind("PDF square: (Square)\n\u2014 rev ", 0), 0u);
    const Entity tiny = doc.entities[before + 2];
    EXPECT_EQ(tiny.props.at("title"), "PDF note");
    EXPECT_NEAR(doc.entities[before + 3].geometry.as<TextGeom>()->height, 0.04, 1e-12);
    EXPECT_EQ(doc.entities.size(), before + 2 + 2 + 2 + 2);  // the ink's single-point stroke draws nothing
    EXPECT_EQ(std::count_if(doc.layers.begin(), doc.layers.end(), [](const Layer& l) { return l.name == "MARKUP"; }), 1);

    ZorvaDocument untouched;
    EXPECT_TRUE(PDFImport::importMarkups(pdf, 5, untouched, options).empty());
    EXPECT_FALSE(untouched.layerIndex("MARKUP"));
}

class PDFFilesTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        for (const CommandDef& def : PDFImport::commands()) registry.registerCommand(def);
        PDFImport::registerImport();
    }
    fs::path save(const std::string& name, const std::string& bytes) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    ScratchDir dir;
};

TEST_F(PDFFilesTest, AttachesListsFadesReloadsAndDetachesUnderlays) {
    const fs::path file = save("Ground floor.pdf", pdfFile({"<< /Type /Catalog /Pages 2 0 R >>",
                                                            "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
                                                            "<< /Type /Page /Contents 5 0 R >>",
                                                            "<< /Type /Page /Contents 5 0 R >>",
                                                            pdfStream("0 0 m 72 0 l S")}));
    ZorvaDocument doc;
    const auto id = PDFUnderlay::attach(file, 2, doc, {10, 20}, 100, 1.5);
    const Block& block = doc.blocks->at("PDF_Ground_floor_p2");
    EXPECT_EQ(block.description, "PDF underlay: " + file.string() + "#2");
    EXPECT_NEAR(block.entities[0].geometry.as<LineGeom>()->b.x, 2540, 1e-9);
    EXPECT_EQ(block.entities[0].props.at("pdfLayer"), "PDF");
    EXPECT_EQ(doc.layer("PDF-UNDERLAY")->transparency, 0.9);
    EXPECT_TRUE(doc.layer("PDF-UNDERLAY")->locked);
    const auto second = PDFUnderlay::attach(file, 2, doc, {0, 0}, 100, 0.2);
    EXPECT_EQ(doc.layer("PDF-UNDERLAY")->transparency, 0.9);
    PDFUnderlay::setFade(-1, doc);
    EXPECT_EQ(doc.layer("PDF-UNDERLAY")->transparency, 0);
    const auto listed = PDFUnderlay::list(doc);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], (PDFUnderlay::Info{id, file.string(), 2, "PDF_Ground_floor_p2", 100, 1}));

    ZorvaDocument metres;
    metres.units = Units::meters;
    metres.blocks.mut()["PDF_Ground_floor_p2"] = Block{"PDF_Ground_floor_p2", {}, {}, "mine"};
    PDFUnderlay::attach(file, 2, metres, {}, 100, 0.5);
    EXPECT_NEAR(metres.blocks->at("PDF_Ground_floor_p2_u").entities[0].geometry.as<LineGeom>()->b.x, 2.54, 1e-12);

    save("Ground floor.pdf", pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] >>",
                                      "<< /Type /Page >>"}));
    EXPECT_THROW(PDFUnderlay::reload(id + 100, doc), DocumentIO::IOError);
    EXPECT_EQ(PDFUnderlay::reload(id, doc), 0u);
    PDFUnderlay::detach(id, doc);
    EXPECT_TRUE(doc.blocks->count("PDF_Ground_floor_p2"));
    PDFUnderlay::detach(second, doc);
    EXPECT_FALSE(doc.blocks->count("PDF_Ground_floor_p2"));

    const std::vector<std::pair<std::pair<std::string, int>, std::string>> errors{
        {{"", 1}, "Page 1 has no vector content"},
        {{"", 3}, "Ground floor.pdf has 1 page(s)"},
        {{"not a pdf file at all", 1}, "Cannot read Ground floor.pdf: Not a PDF file."},
    };
    for (const auto& [input, message] : errors) {
        save("Ground floor.pdf", input.first.empty() ? pdfPage("") : input.first);
        ZorvaDocument fresh;
        try {
            PDFUnderlay::attach(file, input.second, fresh, {}, 1, 0.5);
            ADD_FAILURE() << message;
        } catch (const DocumentIO::IOError& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_TRUE(fresh.entities.empty());
    }
}

TEST_F(PDFFilesTest, PdfImportAndPdfMarkupsAsTheUserMeetsThem) {
    const std::string three = pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>",
                                       "<< /Type /Page /Contents 6 0 R /Resources << /Properties << /W << /Name (Walls) >> >> >> "
                                       "/Annots [7 0 R] >>",
                                       "<< /Type /Page >>", "<< /Type /Page >>",
                                       pdfStream("0 0 m 72 0 l S /OC /W BDC 0 0 10 10 re f EMC"),
                                       "<< /Subtype /Square /Rect [0 0 72 36] >>"});
    const fs::path file = save("plan.pdf", three);
    type("PDFIN " + file.string());
    EXPECT_EQ(ed->promptText(), "Page number (1\u20133) <1>:");
    type("");
    EXPECT_EQ(ed->promptText(), "Drawing scale 1: <1>:");
    type("");
    EXPECT_EQ(ed->promptText(), "Insertion point (page lower-left) <0,0>:");
    type("");
    EXPECT_EQ(ed->log.back(), "Imported 3 object(s) from page 1: PDF, WALLS-FILL.");
    EXPECT_EQ(ed->selection().size(), 3u);
    ASSERT_EQ(ed->doc().entities.size(), 3u);
    const Entity first = ed->doc().entities[0];
    EXPECT_NEAR(first.geometry.as<LineGeom>()->b.x, 25.4, 1e-12);

    const auto lines = run("IMPORTPDF " + file.string() + " 5");
    EXPECT_EQ(lines.back(), "The PDF has 3 page(s).");
    EXPECT_EQ(run("PDFIN " + file.string() + " 2").back(), "Page 2 has no vector content (a scanned page? use IMAGEATTACH).");
    EXPECT_EQ(run("PDFIN " + save("text.pdf", "just text").string()).back(), "Cannot read text.pdf: Not a PDF file.");
    EXPECT_EQ(run("PDFIN \"\"").back(), "A file name is required.");

    type("PDFCOMMENTS " + file.string());
    type("");
    EXPECT_EQ(ed->promptText(), "Plot scale 1: <100>:");
    type("");
    type("");
    EXPECT_EQ(ed->log.back(), "Imported 1 markup(s) (MARKUP List to review them).");
    EXPECT_EQ(run("MARKUPIMPORT " + file.string() + " 5").back(), "Page 5 has no comments.");
}

TEST_F(PDFFilesTest, OwnPlansReadBackWithTheSameLines) {
    ZorvaDocument plan;
    plan.info.name = "";
    plan.add(Geometry(LineGeom{{0, 0}, {20000, 0}}), "0", ColorRef::byLayer());
    plan.add(Geometry(LineGeom{{0, 0}, {0, 10000}}), "0", ColorRef::byLayer());
    const fs::path file = save("own.pdf", PDFWriter::document(plan));
    auto imported = FileImport::load(file, std::nullopt, ZorvaDocument());
    std::vector<double> lengths;
    for (const Entity& e : imported.document.entities)
        if (const auto* l = e.geometry.as<LineGeom>()) lengths.push_back(l->a.distance(l->b));
    ASSERT_EQ(lengths.size(), 2u);
    // At 1:50 on paper, in paper millimetres.
    EXPECT_NEAR(lengths[0], 400, 1e-2);
    EXPECT_NEAR(lengths[1], 200, 1e-2);
    EXPECT_EQ(imported.summary, "3 entities from 1 page(s)");
    if (haveProgram("pdftotext")) {
        ASSERT_TRUE(zorva::testing::run("pdftotext -bbox " + file.string() + " " + (dir / "own.html").string()));
        EXPECT_NE(FileImport::readBytes(dir / "own.html").find(">1:50</word>"), std::string::npos);
    }
}

}  // namespace
}  // namespace zorva::testing
