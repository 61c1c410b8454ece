// The PDF lexer and the tolerant file reader: objects found by scanning,
// stream lengths checked against "endstream", object streams, predictors,
// page trees, and damaged files that must still open (or fail clearly).

#include "IO/PDFTestSupport.h"

#include "engine/IO/PDFReader.h"

#include <gtest/gtest.h>

namespace zorva::testing {
namespace {

PDFObj pdfNum(double v) { return PDFObj::makeNum(v); }
PDFObj pdfStr(std::string s) { return PDFObj::makeStr(std::move(s)); }

struct LexCase {
    std::string text;
    PDFObj expected;
    std::size_t pos;  // where the lexer stands afterwards
};

TEST(PDFLexerTest, ReadsOneObjectPerCall) {
    const std::vector<LexCase> cases{
        {"12 0 R", PDFObj::makeRef(12, 0), 6},
        {"12 0 Rx", pdfNum(12), 2},
        {"12 0 R/Type", PDFObj::makeRef(12, 0), 6},
        {"-3 0 R", pdfNum(-3), 2},
        {"2.5 0 R", pdfNum(2.5), 3},
        {"5. 0 R", PDFObj::makeRef(5, 0), 6},
        {"99999999999999999999 0 R", pdfNum(1e20), 20},
        {".5", pdfNum(0.5), 2},
        {"(a(b)c)", pdfStr("a(b)c"), 7},
        {"(a\\)b)", pdfStr("a)b"), 6},
        {"(\\101\\60\\0)", pdfStr(std::string("A0\0", 3)), 11},
        {"(\\777)", pdfStr("\xFF"), 6},
        {"(\\q)", pdfStr("q"), 4},
        {"(ab", pdfStr("ab"), 3},
        {"(a\\\r\nb)", pdfStr("ab"), 7},
        {"<48 65 6C6>", pdfStr("He\x6C\x60"), 11},
        {"<zz>", pdfStr(std::string(1, '\0')), 4},
        {"<>", pdfStr(""), 2},
        {"/A#20B", PDFObj::makeName("A B"), 6},
        {"/A#2", PDFObj::makeName("A#2"), 4},
        {"/A#zzB", PDFObj::makeName("A#zzB"), 6},
        {"<< /A 1 /A 2 >>", PDFObj::makeDict({{"A", pdfNum(2)}}), 15},
        {"<< 5 /B 1 >>", PDFObj::makeDict({{"B", pdfNum(1)}}), 12},
        {"<< /A", PDFObj::makeDict({{"A", PDFObj::makeNull()}}), 5},
        {"[1 [2] /x (y)]",
         PDFObj::makeArray({pdfNum(1), PDFObj::makeArray({pdfNum(2)}), PDFObj::makeName("x"), pdfStr("y")}), 14},
        {"[1 2", PDFObj::makeArray({pdfNum(1), pdfNum(2)}), 4},
        {"% note\ntrue", PDFObj::makeBool(true), 11},
        {")", PDFObj::makeOp(")"), 1},
        {"BT", PDFObj::makeOp("BT"), 2},
        {"{", PDFObj::makeOp("{"), 1},
        {"null", PDFObj::makeNull(), 4},
    };
    for (const auto& c : cases) {
        PDFLexer lexer(c.text);
        auto obj = lexer.object();
        ASSERT_TRUE(obj) << c.text;
        EXPECT_EQ(*obj, c.expected) << c.text;
        EXPECT_EQ(lexer.pos, c.pos) << c.text;
    }
    PDFLexer blank("  % only a comment");
    EXPECT_FALSE(blank.object());
    // A dictionary holding only a key reads its value from past its end.
    PDFLexer lone("<< /A >> 7");
    EXPECT_EQ(lone.object()->find("A")->text, ">");
    // Hostile nesting reads on as bare words instead of exhausting the stack.
    const std::string deep(100'000, '[');
    PDFLexer nested(deep);
    auto outer = nested.object();
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->kind, PDFObj::Kind::array);
    // Numbers never depend on the process locale.
    PDFLexer hex("0x10");
    EXPECT_EQ(hex.object()->number, 16);
}

TEST(PDFFileTest, RefusesWhatIsNoPDF) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"%PDF-1", "Not a PDF file."},
        {"hello, this is plain text and no PDF at all", "Not a PDF file."},
        {std::string(1020, ' ') + "%PDF-1.7\n1 0 obj 5 endobj", "Not a PDF file."},
        {"%PDF-1.7\nnothing here but words", "No objects found (damaged PDF?)."},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            PDFFile pdf(bytes);
            ADD_FAILURE() << "opened " << bytes.substr(0, 20);
        } catch (const PDFFile::PDFError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    PDFFile garbageFirst(std::string(300, 'x') + "%PDF-1.7\n1 0 obj 5 endobj");
    EXPECT_EQ(garbageFirst.objects.at(1).number, 5);
}

TEST(PDFFileTest, FindsObjectsByScanningAndTheLastDefinitionWins) {
    PDFFile pdf("%PDF-1.4\n1 0obj 10 endobj <</A 1>>7 0 obj 70 endobj 1/0 obj 5 endobj x1 0 obj 6 endobj\n"
                "4 0 obj (first) endobj 4 0 obj (second) endobj\nxref garbage\ntrailer << /Size 99 >>");
    EXPECT_EQ(pdf.objects.at(1).number, 10);
    EXPECT_EQ(pdf.objects.at(7).number, 70);
    EXPECT_EQ(pdf.objects.at(4).text, "second");
    EXPECT_EQ(pdf.objects.size(), 3u);
}

TEST(PDFFileTest, TakesStreamDataByConfirmedLengthOrByEndstream) {
    struct Case {
        std::string object;
        std::string data;
    };
    const std::vector<Case> cases{
        {"<< /Length 5 >>\nstream\r\nhello\r\nendstream", "hello"},
        {"<< /Length 2 >>\nstream\nhello\nendstream", "he"},          // 3 short: endstream still in the window
        {"<< /Length 9 0 R >>\nstream\nhello\r\nendstream", "hello"},  // a later object: not known yet
        {"<< /Length 500 >>\nstream\nhello\nendstream", "hello"},
        {"<< /Length -1 >>\nstream\rhello\nendstream", "hello"},
        {"<< /Length 1e300 >>\nstream hello\nendstream", " hello"},
    };
    for (const auto& c : cases) {
        PDFFile pdf("%PDF-1.4\n1 0 obj " + c.object + "\nendobj\n9 0 obj 5 endobj\n");
        const PDFObj& s = pdf.objects.at(1);
        ASSERT_EQ(s.kind, PDFObj::Kind::stream) << c.object;
        EXPECT_EQ(s.data, c.data) << c.object;
    }
    PDFFile open("%PDF-1.4\n1 0 obj << >>\nstream\nabcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(open.objects.at(1).data, "abcdefghijklmnopqr");
}

TEST(PDFFileTest, DecodesFlateChainsAndRefusesOtherFilters) {
    const std::string text = "0 0 m 72 0 l S";
    const std::string z = pdfZlib(text);
    struct Case {
        std::string extra;
        std::string data;
        std::optional<std::string> decoded;
    };
    const std::vector<Case> cases{
        {"", "raw bytes", "raw bytes"},
        {"/Filter /FlateDecode", z, text},
        {"/Filter [/Fl]", z, text},
        {"/Filter [/FlateDecode /DCTDecode]", z, std::nullopt},
        {"/Filter /ASCIIHexDecode", "414243>", std::nullopt},
        {"/Filter /FlateDecode", "xx", std::nullopt},
        {"/Filter /FlateDecode", "\x78\x9c\xff\xff\xff\xff\xff\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        PDFFile pdf(pdfFile({pdfStream(c.data, c.extra)}));
        EXPECT_EQ(pdf.decode(pdf.objects.at(1)), c.decoded) << c.extra;
    }
    // Inflated data is bounded per stream: past the bound there is no data.
    const std::string big(1 << 16, 'a');
    PDFFile bomb(pdfFile({pdfStream(pdfZlib(big), "/Filter /FlateDecode")}));
    bomb.streamLimit = 1000;
    EXPECT_FALSE(bomb.decode(bomb.objects.at(1)));
    bomb.streamLimit = PDFFile::kStreamLimit;
    bomb.inflateBudget = 1000;
    EXPECT_FALSE(bomb.decode(bomb.objects.at(1)));
}

TEST(PDFFileTest, UndoesPngPredictorsRowByRow) {
    // Rows of filter type 2 (Up), 5 columns: each decoded row adds the one above.
    std::string encoded;
    for (int row = 0; row < 3; ++row) {
        encoded += '\x02';
        for (int i = 0; i < 5; ++i) encoded += char(row == 0 ? i + 1 : 1);
    }
    PDFFile pdf(pdfFile({pdfStream(pdfZlib(encoded), "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5 >>"),
                         pdfStream(pdfZlib(encoded), "/Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 5 >>"),
                         pdfStream(pdfZlib(encoded),
                                   "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 1e300 >>")}));
    EXPECT_EQ(pdf.decode(pdf.objects.at(1)), std::string("\1\2\3\4\5\2\3\4\5\6\3\4\5\6\7"));
    EXPECT_EQ(pdf.decode(pdf.objects.at(2)), encoded);
    // Columns out of range read as missing (1 column): no huge row is allocated.
    EXPECT_EQ(pdf.decode(pdf.objects.at(3))->size(), 9u);
    // Sub, Average and Paeth against hand-worked rows.
    EXPECT_EQ(PDFFile::unpredict(std::string("\x01\x01\x01\x01", 4), 3, 1), "\x01\x02\x03");
    EXPECT_EQ(PDFFile::unpredict(std::string("\x03\x04\x04\x03\x02\x02\x02", 7), 3, 1), std::string("\x04\x06\x06\x06\x08\x06", 6));
    EXPECT_EQ(PDFFile::unpredict(std::string("\x04\x01\x01", 3), 2, 1), "\x01\x02");
}

TEST(PDFFileTest, ExpandsObjectStreamsWithoutOverridingDirectObjects) {
    const std::string members = "4 0 5 2 2 4 1 2 (packed)";
    PDFFile pdf(pdfFile({pdfStream(pdfZlib(members), "/Type /ObjStm /N 3 /First 12 /Filter /FlateDecode"),
                         "(direct)",
                         pdfStream("4 0", "/Type /ObjStm /N -5 /First 1e300")}));
    EXPECT_EQ(pdf.objects.at(4).number, 1);
    EXPECT_EQ(pdf.objects.at(5).number, 2);
    EXPECT_EQ(pdf.objects.at(2).text, "direct");
}

TEST(PDFFileTest, ResolvesReferencesAndStopsCycles) {
    PDFFile pdf("%PDF-1.4\n1 0 obj 2 0 R endobj 2 0 obj 1 0 R endobj 3 0 obj 1 0 R endobj 4 0 obj 42 endobj");
    const PDFObj ref = PDFObj::makeRef(1, 0);
    const PDFObj* end = pdf.resolve(&ref);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, PDFObj::Kind::ref);
    const PDFObj four = PDFObj::makeRef(4, 7), missing = PDFObj::makeRef(99, 0);
    EXPECT_EQ(pdf.resolve(&four)->number, 42);
    EXPECT_EQ(pdf.resolve(&missing), nullptr);
    EXPECT_EQ(PDFFile::text(std::string("\xFE\xFF\x00\x41", 4)), "A");
    EXPECT_EQ(PDFFile::text("\xEF\xBB\xBF\x41"), "A");
    EXPECT_EQ(PDFFile::text("\xE9"), "\u00e9");
}

TEST(PDFFileTest, WalksPageTreesWithInheritanceAndFallsBack) {
    PDFFile tree(pdfFile({"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 100 200] /Resources << /X 1 >> >>",
                          "<< /Parent 2 0 R >>",
                          "<< /Type /Page /MediaBox [612 792 0 0] >>",
                          "<< /Type /Page /MediaBox [0 0 612] /Resources 6 0 R >>",
                          "<< /Font << >> >>"}));
    const auto& pages = tree.pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].mediaBox, (BBox2{{0, 0}, {100, 200}}));
    EXPECT_TRUE(pages[0].resources.count("X"));
    EXPECT_EQ(pages[1].mediaBox, (BBox2{{0, 0}, {612, 792}}));
    EXPECT_EQ(pages[2].mediaBox, (BBox2{{0, 0}, {100, 200}}));
    EXPECT_TRUE(pages[2].resources.count("Font"));

    // A cyclic tree ends; no catalog: every Page by number, letter size.
    PDFFile cyclic(pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] >>"}));
    EXPECT_TRUE(cyclic.pages().empty());
    // A node listing itself twice would double the walk at every level: each
    // Pages node is expanded once.
    PDFFile fanout(pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R] >>",
                            "<< /Type /Page >>"}));
    EXPECT_EQ(fanout.pages().size(), 1u);
    PDFFile loose(pdfFile({"<< /Type /Page /MediaBox [0 0 10 10] >>", "(x)", "<< /Type /Page >>"}));
    ASSERT_EQ(loose.pages().size(), 2u);
    EXPECT_EQ(loose.pages()[0].mediaBox, (BBox2{{0, 0}, {612, 792}}));

    // 70 levels deep: nothing below depth 64.
    std::vector<std::string> deep{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int i = 2; i < 72; ++i) deep.push_back("<< /Type /Pages /Kids [" + std::to_string(i + 1) + " 0 R] >>");
    deep.push_back("<< /Type /Page >>");
    PDFFile tooDeep(pdfFile(deep));
    EXPECT_EQ(tooDeep.pages().size(), 1u);  // the fallback finds the page by its type
    EXPECT_EQ(tooDeep.pages()[0].mediaBox, (BBox2{{0, 0}, {612, 792}}));
}

}  // namespace
}  // namespace zorva::testing
