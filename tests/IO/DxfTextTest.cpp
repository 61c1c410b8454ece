// DXF text decoding, the colour palette and fonts, extended data and the
// MText formatting settings.

#include "engine/IO/DxfExtras.h"
#include "engine/IO/DxfText.h"
#include "engine/IO/DxfWriterText.h"
#include "engine/Model/Document.h"
#include "tests/IO/DxfTestSupport.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using DXFReader::decodeSpecial;

TEST(DxfText, DecodingTable) {
    struct Case {
        std::string (*op)(std::string_view);
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {decodeSpecial, "%%c50", "\u230050"},
        {decodeSpecial, "45%%D", "45\u00B0"},
        {decodeSpecial, "%%p0.5", "\u00B10.5"},
        {decodeSpecial, "%%uTitle%%u", "Title"},
        {decodeSpecial, "100%%%", "100%"},
        {decodeSpecial, "%%176", "\u00B0"},
        {decodeSpecial, "%%x", "%%x"},
        {decodeSpecial, "end%%", "end%%"},
        {decodeSpecial, "\\U+00E9t\\U+00E9", "\u00E9t\u00E9"},
        {decodeSpecial, "x\\U+00E", "x\\U+00E"},
        {decodeSpecial, "\\u+00E9", "\\u+00E9"},
        {decodeSpecial, "\\U+D83D\\U+DE00", "\U0001F600"},
        {DXFReader::combineSurrogates, "\\U+D83D\\U+DE00", "\U0001F600"},
        {DXFReader::combineSurrogates, "\\U+D83Dx", "\\U+D83Dx"},
        {DXFReader::stripMText, "{\\fArial;Hello}\\PWorld", "Hello\nWorld"},
        {DXFReader::stripMText, "\\S1^2;", "1/2"},
        {DXFReader::stripMText, "A\\~B", "A B"},
        {DXFReader::stripMText, "\\{x\\}", "{x}"},
        {DXFReader::stripMText, "\\M+18140", ""},
        {DXFReader::stripMText, "%%d\\U+00B1", "\u00B0\u00B1"},
        {DXFReader::mtextContent, "{\\H2.5x;Big}\\Pnext", "Big\nnext"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(c.in), c.out) << c.in;
}

TEST(DxfText, ArrowsPointsAndGroups) {
    EXPECT_EQ(DXFReader::arrow("  _dot "), ArrowKind::dot);
    EXPECT_EQ(DXFReader::arrow("_ArchTick"), ArrowKind::architecturalTick);
    EXPECT_EQ(DXFReader::arrow(""), ArrowKind::closedFilled);
    EXPECT_EQ(DXFReader::arrow("MyArrow"), std::nullopt);
    EXPECT_EQ(DXFReader::parseVec("12.5,-3"), (Vec2{12.5, -3}));
    EXPECT_EQ(DXFReader::parseVec("1,2,3"), std::nullopt);
    EXPECT_EQ(DXFReader::parseVec("1, 2"), std::nullopt);
    EXPECT_EQ(DXFReader::parseVec(",,4,5"), (Vec2{4, 5}));
    testing::DxfRecordFixture f("X", {{1001, "ACAD"}, {1000, "Arial"}, {1071, "5"}, {1001, "OTHER"}, {1000, "x"}});
    const auto groups = DXFReader::xdataGroups(f.record.pairs, "acad");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].value(), "Arial");
    EXPECT_EQ(groups[1].code, 1071);
}

TEST(DxfText, Palette) {
    EXPECT_EQ(DXFColors::rgba(1), RGBA(1, 0, 0, 1));
    EXPECT_EQ(DXFColors::rgba(-5), RGBA(0, 0, 1, 1));
    EXPECT_EQ(DXFColors::rgba(0), RGBA(0, 0, 0, 1));
    EXPECT_EQ(DXFColors::rgba(300), RGBA(1, 1, 1, 1));
    EXPECT_EQ(DXFColors::rgba(8), RGBA(128 / 255.0, 128 / 255.0, 128 / 255.0, 1));
    EXPECT_EQ(DXFColors::rgba(std::numeric_limits<std::int64_t>::min()), RGBA(1, 1, 1, 1));
    EXPECT_EQ(DXFColors::nearest(RGBA(1, 0, 0, 1)), 1);
    EXPECT_EQ(DXFColors::nearest(RGBA(1, 1, 1, 1)), 7);
    EXPECT_EQ(DXFColors::nearest(RGBA(0, 0, 0, 1)), 250);
    EXPECT_EQ(DXFColors::nearest(RGBA(1.2, 0, 0, 1)), 1);
    EXPECT_TRUE(DXFColors::isExact(RGBA(1 - 0.5 / 255, 0, 0, 1)));
    EXPECT_FALSE(DXFColors::isExact(RGBA(1 - 2.0 / 255, 0, 0, 1)));
    EXPECT_EQ(DXFColors::transparencyCode(0), 0x20000FF);
    EXPECT_EQ(DXFColors::transparencyCode(50), 0x2000080);
    EXPECT_EQ(DXFColors::transparencyCode(90), 0x2000019);
    EXPECT_EQ(DXFColors::transparencyCode(100), 0x2000019);
    EXPECT_EQ(DXFColors::transparencyCode(-10), 0x20000FF);
    EXPECT_EQ(DXFColors::transparencyPercent(0x2000080), 50);
    EXPECT_EQ(DXFColors::transparencyPercent(0x20000FF), 0);
    EXPECT_EQ(DXFColors::transparencyPercent(0x80), std::nullopt);
}

TEST(DxfText, Fonts) {
    EXPECT_EQ(DXFFonts::family("romans.shx"), "Helvetica");
    EXPECT_EQ(DXFFonts::family("C:/Fonts/ARIALBD.TTF"), "Arial Bold");
    EXPECT_EQ(DXFFonts::family("myfont.shx"), "myfont");
    EXPECT_EQ(DXFFonts::family(""), "Helvetica");
    EXPECT_EQ(DXFFonts::family("romans.shx", std::string("Segoe UI")), "Segoe UI");
    EXPECT_EQ(DXFFonts::family("C:\\Fonts\\arial.ttf"), "C:\\Fonts\\arial");
    EXPECT_EQ(DXFFonts::file("Helvetica Neue"), "arial.ttf");
    EXPECT_EQ(DXFFonts::file("Courier"), "cour.ttf");
    EXPECT_EQ(DXFFonts::file("Futura Medium"), "futuramedium.ttf");
    EXPECT_EQ(DXFFonts::file("arial.ttf"), "arial.ttf");
    EXPECT_EQ(DXFFonts::file(""), "arial.ttf");
    EXPECT_EQ(DXFFonts::file("Arial", std::string("romans.shx")), "romans.shx");
}

TEST(DxfText, ExtendedDataBothWays) {
    const auto enc = [](std::string_view s) { return DXFWriter::enc(s); };
    using G = DXFXData::Group;
    EXPECT_TRUE(DXFXData::groups({{"dxfHandle", "1"}, {"elevation", "2"}, {"_paper", "1"}}, enc).empty());
    EXPECT_EQ(DXFXData::groups({{"b", "2"}, {"a", "1"}}, enc),
              (std::vector<G>{{1001, "VELQUARA_ZORVA"}, {1000, "a=1"}, {1000, "b=2"}}));
    const auto long600 = DXFXData::groups({{"k", std::string(598, 'x')}}, enc);
    ASSERT_EQ(long600.size(), 4u);
    EXPECT_EQ(long600[1].value.size(), 240u);
    EXPECT_EQ(long600[2].value, "+" + std::string(240, 'x'));
    EXPECT_EQ(long600[3].value.size(), 121u);
    EXPECT_EQ(DXFXData::groups({{"xdata:APP", "1000=abc\x1E" "1001=x\x1E" "999=y\x1E" "1071=5\x1E" "abc\x1E=7"}}, enc),
              (std::vector<G>{{1001, "APP"}, {1000, "abc"}, {1071, "5"}}));
    EXPECT_TRUE(DXFXData::groups({{"xdata:", "1000=a"}}, enc).empty());

    // Non-ASCII values survive the chunked, escaped form.
    const std::string value = std::string(100, 'a') + "\u00E9\u00E9\u00E9\U0001F600" + std::string(200, 'b');
    const auto written = DXFXData::groups({{"note", value}}, enc);
    for (const auto& g : written) EXPECT_LE(g.value.size(), 241u);
    std::vector<std::string> storage;
    for (const auto& g : written) storage.push_back(g.value);
    std::vector<DXFPair> pairs;
    for (std::size_t i = 0; i < written.size(); ++i) pairs.push_back({written[i].code, storage[i]});
    EXPECT_EQ(DXFXData::read(pairs).at("note"), value);

    testing::DxfRecordFixture f("X", {{8, "0"}, {1001, " velquara_zorva "}, {1000, "k=v"}, {1000, "+nothing"},
                                      {1001, "ACAD"}, {1000, "x=y"}, {1001, "OTHERAPP"}, {1000, "a"}, {1070, "3"}});
    const auto read = DXFXData::read(f.record.pairs);
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"k", "vnothing"}, {"xdata:OTHERAPP", "1000=a\x1E" "1070=3"}}));
    EXPECT_EQ(DXFXData::groups({{"xdata:OTHERAPP", read.at("xdata:OTHERAPP")}}, enc),
              (std::vector<G>{{1001, "OTHERAPP"}, {1000, "a"}, {1070, "3"}}));

    ZorvaDocument doc;
    Entity e;
    e.props = {{"xdata:", "1000=a"}, {"phase", "New"}, {"dxfHandle", "1"}};
    doc.add(e);
    EXPECT_EQ(DXFXData::appNames(doc), (std::vector<std::string>{"", "VELQUARA_ZORVA"}));
}

TEST(DxfText, MTextLeadingFormat) {
    using MTextFormatting::leading;
    EXPECT_EQ(leading(""), MTextFormat{});
    EXPECT_EQ(leading("plain"), MTextFormat{});
    const MTextFormat arial = leading("{\\fArial|b1|i0;Text}");
    EXPECT_EQ(arial.font, "Arial");
    EXPECT_TRUE(arial.bold && !arial.italic && arial.hasFormatting);
    const MTextFormat big = leading("\\H2.5x;\\LText");
    EXPECT_EQ(big.height, 2.5);
    EXPECT_TRUE(big.heightRelative && big.underline);
    const MTextFormat late = leading("Text\\L more");
    EXPECT_FALSE(late.underline);
    EXPECT_TRUE(late.hasFormatting);
    EXPECT_EQ(leading("\\C256;x").color, ColorRef::byLayer());
    EXPECT_EQ(leading("\\C0;x").color, ColorRef::byBlock());
    EXPECT_EQ(leading("\\C3;x").color, ColorRef::aci(3));
    EXPECT_EQ(leading("\\c255;x").color, ColorRef::rgb(255, 0, 0));
    EXPECT_FALSE(leading("\\U+00E9\\H3;x").height);
    EXPECT_EQ(leading("\\A1;\\H3;x").height, 3);
    EXPECT_FALSE(leading("\\S1/2;\\H3;x").height);
    const MTextFormat word = leading("\\Hbig;x");
    EXPECT_FALSE(word.height);
    EXPECT_TRUE(word.hasFormatting);
    EXPECT_FALSE(leading("end\\").hasFormatting);
    EXPECT_EQ(leading("\\H4").height, 4);
    EXPECT_EQ(leading("\\Fromans.shx|b1;x").font, "Helvetica");
}

TEST(DxfText, MTextEncodeReadsBack) {
    using MTextFormatting::encode;
    EXPECT_EQ(encode("{a}", std::nullopt, false, false, false, std::nullopt, false), "\\{a\\}");
    EXPECT_EQ(encode("x", std::nullopt, true, false, false, std::nullopt, false), "{\\fArial|b1|i0|c0|p34;x}");
    EXPECT_EQ(encode("x", std::nullopt, false, false, false, ColorRef::rgb(255, 0, 0), false), "{\\c255;x}");
    const MTextFormat back =
        MTextFormatting::leading(encode("a\nb", std::string("Times"), true, true, true, ColorRef::aci(5), true));
    EXPECT_EQ(back.font, "Times");
    EXPECT_TRUE(back.bold && back.italic && back.underline && back.strike);
    EXPECT_EQ(back.color, ColorRef::aci(5));
}

}  // namespace
}  // namespace zorva
