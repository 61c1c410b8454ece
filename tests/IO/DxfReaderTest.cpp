// The DXF reading entry: tokenizing, recognising DXF, the section loop,
// header variables, the symbol tables, blocks, and the limits on bad input.

#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfRecords.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Styles.h"
#include "tests/IO/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using testing::dxfLines;
using testing::dxfSection;
using testing::DxfPairs;
using testing::readEntities;

std::string dxfErrorOf(std::string_view text) {
    try {
        DXFReader::read(text);
    } catch (const DXFError& e) {
        return e.what();
    }
    return "";
}

const DxfPairs kWallLine = {{0, "LINE"}, {8, "Walls"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "5"}};

// ---- tokenizing and recognising ----------------------------------------------------

TEST(DxfReader, RefusesBinaryAndTextThatIsNotDxf) {
    const std::string binary = "The file is not an ASCII DXF drawing.";
    EXPECT_EQ(dxfErrorOf("AutoCAD Binary DXF\r\n\x1a" + dxfLines({{0, "SECTION"}})),
              "Binary DXF files are not supported; save the drawing as ASCII DXF.");
    for (std::string_view text : {"", "a few words of prose", "0\nLINES\n", "0\nsection\n2\nENTITIES\n"})
        EXPECT_EQ(dxfErrorOf(text), binary) << text;
}

TEST(DxfReader, EmptyDrawingHasOnlyLayerZero) {
    const ZorvaDocument doc = DXFReader::read("0\nEOF\n");
    ASSERT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.layers[0].name, "0");
    EXPECT_EQ(doc.layers[0].color, RGBA(1, 1, 1, 1));
    EXPECT_EQ(doc.layers[0].linetype, "Continuous");
    EXPECT_TRUE(doc.layers[0].visible && doc.layers[0].plot);
    EXPECT_TRUE(doc.entities.empty());
    EXPECT_TRUE(doc.blocks->empty());
    EXPECT_EQ(doc.currentLayer, "0");
}

TEST(DxfReader, BareEntitiesWithoutSections) {
    DxfPairs pairs = kWallLine;
    pairs.push_back({0, "EOF"});
    const ZorvaDocument doc = DXFReader::read(dxfLines(pairs));
    ASSERT_EQ(doc.entities.size(), 1u);
    EXPECT_EQ(doc.entities[0].layer, "Walls");
    EXPECT_EQ(doc.entities[0].color, ColorRef::byLayer());
    EXPECT_TRUE(doc.entities[0].props.empty());
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.layers[1].name, "Walls");
    EXPECT_DOUBLE_EQ(doc.layers[1].lineweight, 0.25);
}

TEST(DxfReader, LineBreaksBomAndStrayLines) {
    const std::string lf = dxfSection("ENTITIES", kWallLine);
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const auto line = [](const ZorvaDocument& doc) { return *doc.entities[0].geometry.as<LineGeom>(); };
    const LineGeom want{{0, 0}, {10, 5}};
    EXPECT_EQ(line(DXFReader::read(lf)), want);
    EXPECT_EQ(line(DXFReader::read(crlf)), want);
    EXPECT_EQ(line(DXFReader::read(cr)), want);
    EXPECT_EQ(line(DXFReader::read("\xEF\xBB\xBF" + lf)), want);

    // A word where a code belongs is skipped alone; a BOM inside a code line is dropped.
    const std::string stray = "0\nSECTION\n2\nENTITIES\n0\nLINE\nstray\n\xEF\xBB\xBF" "10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n";
    EXPECT_EQ(line(DXFReader::read(stray)), (LineGeom{{1, 2}, {3, 4}}));
}

TEST(DxfReader, PairValuesKeepWhatTheFormatKeeps) {
    const std::string text = "  8\nWalls  \n1\ntext  \n  5\n  1A\n";
    const DXFText t = DXFTokenizer::pairs(text);
    ASSERT_EQ(t.pairs.size(), 3u);
    EXPECT_EQ(t.pairs[0].value(), "Walls");
    EXPECT_EQ(t.pairs[1].value(), "text  ");
    EXPECT_EQ(t.pairs[2].value(), "  1A");
    // A code beyond 32 bits still takes its value line (and is no code a reader uses).
    const DXFText far = DXFTokenizer::pairs("99999999999\nx\n-99999999999\ny\n8\nA\n");
    ASSERT_EQ(far.pairs.size(), 3u);
    EXPECT_EQ(far.pairs[0].code, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(far.pairs[1].code, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(far.pairs[2].value(), "A");
    // Invalid UTF-8 is read as U+FFFD; the rest of the line stays.
    const DXFText bad = DXFTokenizer::pairs("1\nA\xFF" "B\n");
    EXPECT_EQ(bad.pairs[0].value(), "A\xEF\xBF\xBD" "B");
}

TEST(DxfReader, ValueReadings) {
    struct Case {
        std::string_view text;
        std::int64_t integer;
        std::optional<double> real;
    };
    const Case cases[] = {
        {" 42 ", 42, 42},
        {"3.99", 3, 3.99},
        {"-2.9", -2, -2.9},
        {"word", 0, std::nullopt},
        {"1e3", 1000, 1000},
        {"+7", 7, 7},
        {"1e999", 0, std::nullopt},  // not finite: read as not a number
        {"nan", 0, std::nullopt},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0},
        {"1e30", 0, 1e30},  // a real beyond 64 bits has no integer reading
        {"\xC2\xA0" "5\t", 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dxfInt(c.text), c.integer) << c.text;
        EXPECT_EQ(dxfReal(c.text), c.real) << c.text;
    }
    EXPECT_EQ(dxfNarrow(std::int64_t{1} << 40, 3), 3);
}

TEST(DxfReader, RecordAccessors) {
    testing::DxfRecordFixture f("LINE", {{10, "1.5"}, {20, "x"}, {10, "9"}, {40, ""}});
    EXPECT_EQ(f.record.d(10), 1.5);
    EXPECT_EQ(f.record.d(40), 0.0);
    EXPECT_EQ(f.record.d(11), std::nullopt);
    EXPECT_EQ(f.record.v2(10), (Vec2{1.5, 0}));
    EXPECT_EQ(f.record.all(10).size(), 2u);
    const auto records = dxfRecords(DXFTokenizer::pairs(" 0\n line\n8\nA\n").pairs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, "LINE");
}

// ---- sections ----------------------------------------------------------------------

TEST(DxfReader, SectionsInFileOrderAndMissingEnds) {
    // Entities before the table that defines their layer: the default layer
    // is made first and the table row replaces it in place.
    const std::string text = dxfLines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "Walls"}, {10, "0"},
                                       {11, "1"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "LAYER"},
                                       {2, "walls"}, {62, "1"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "entities"},
                                       {0, "LINE"}, {10, "0"}, {11, "1"}});
    const ZorvaDocument doc = DXFReader::read(text);
    EXPECT_EQ(doc.entities.size(), 1u);  // the lower-case section is skipped
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.layers[1].name, "walls");
    EXPECT_EQ(doc.layers[1].color, RGBA(1, 0, 0, 1));

    // A section without ENDSEC runs to the end of the text.
    const ZorvaDocument open = DXFReader::read(dxfLines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "0"},
                                                         {11, "1"}, {0, "LINE"}, {10, "0"}, {11, "2"}}));
    EXPECT_EQ(open.entities.size(), 2u);
}

TEST(DxfReader, LayerZeroFirstWhenTheTableLacksIt) {
    const ZorvaDocument doc = DXFReader::read(dxfSection("TABLES", {{0, "LAYER"}, {2, "A"}, {0, "LAYER"}, {2, "0"},
                                                                     {62, "3"}}));
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.layers[0].name, "0");
    EXPECT_EQ(doc.layers[0].color, RGBA(0, 1, 0, 1));  // the file's layer 0 replaced the default in place
}

TEST(DxfReader, HeaderVariables) {
    const ZorvaDocument doc = DXFReader::read(dxfSection(
        "HEADER", {{9, "$ACADVER"}, {1, "AC1015  "}, {9, "$INSUNITS"}, {70, "6"}, {9, "$LTSCALE"}, {40, "2.500000"},
                   {9, "$TEXTSIZE"}, {40, "word"}, {9, "$PDMODE"}, {70, "35"}, {9, "$EMPTY"}, {9, "$DIMSCALE"},
                   {40, "100"}}));
    EXPECT_EQ(doc.units, Units::meters);
    EXPECT_EQ(doc.variable("DXFVERSION"), "AC1015");
    EXPECT_EQ(doc.variable("LTSCALE"), "2.5");
    EXPECT_EQ(doc.variable("TEXTSIZE"), "0");
    EXPECT_EQ(doc.variable("PDMODE"), "35");
    EXPECT_EQ(doc.variable("DIMSCALE"), "100");
    for (const char* units : {"3", "0", "-1", "99"})
        EXPECT_EQ(DXFReader::read(dxfSection("HEADER", {{9, "$INSUNITS"}, {70, units}})).units, Units::millimeters);
}

TEST(DxfReader, LayerRows) {
    const ZorvaDocument doc = DXFReader::read(dxfSection(
        "TABLES",
        {{0, "LAYER"}, {2, "Off"}, {62, "-1"}, {0, "LAYER"}, {2, "Orange"}, {62, "3"}, {420, "16744448"},
         {0, "LAYER"}, {2, "Heavy"}, {370, "50"}, {70, "5"}, {6, "dashed"}, {290, "0"},
         {0, "LAYER"}, {2, "Glass"}, {370, "-3"}, {6, "CONTINUOUS"}, {1001, "AcCmTransparency"}, {1071, "33554559"},
         {0, "LAYER"}, {2, "Min"}, {62, "-9223372036854775808"}, {0, "LAYER"}, {2, "%%c\\U+00E9"}}));
    const Layer off = *doc.layer("Off");
    EXPECT_FALSE(off.visible);
    EXPECT_EQ(off.color, RGBA(1, 0, 0, 1));
    EXPECT_EQ(doc.layer("Orange")->color, RGBA(1, 128 / 255.0, 0, 1));
    const Layer heavy = *doc.layer("Heavy");
    EXPECT_DOUBLE_EQ(heavy.lineweight, 0.5);
    EXPECT_TRUE(heavy.frozen && heavy.locked);
    EXPECT_EQ(heavy.linetype, "dashed");
    EXPECT_FALSE(heavy.plot);
    const Layer glass = *doc.layer("Glass");
    EXPECT_DOUBLE_EQ(glass.lineweight, 0.25);
    EXPECT_EQ(glass.linetype, "Continuous");
    EXPECT_DOUBLE_EQ(glass.transparency, 0.5);
    EXPECT_FALSE(doc.layer("Min")->visible);
    EXPECT_EQ(doc.layer("Min")->color, RGBA(1, 1, 1, 1));
    EXPECT_TRUE(doc.layer("\u2300\u00E9"));
}

TEST(DxfReader, LinetypeTextAndDimensionStyleRows) {
    const ZorvaDocument doc = DXFReader::read(dxfSection(
        "TABLES",
        {{0, "LTYPE"}, {2, "continuous"}, {0, "LTYPE"}, {2, "Dash"}, {3, "Dashes"}, {49, "5"}, {49, "-2.5"}, {49, "0"},
         {0, "STYLE"}, {2, "Shapes"}, {70, "1"}, {0, "STYLE"}, {2, "Notes"}, {3, "romans.shx"}, {50, "15"},
         {0, "STYLE"}, {2, "Titles"}, {3, "arial.ttf"}, {1001, "ACAD"}, {1000, "Arial"}, {1071, "50331648"},
         {0, "DIMSTYLE"}, {2, "Arch"}, {142, "2.5"}, {3, "<> mm"}, {147, "-1.5"}, {40, "0"}, {144, "0"},
         {0, "DIMSTYLE"}, {2, "Dots"}, {342, "1F"}, {3, "a<>b<>c"},
         {0, "DIMSTYLE"}, {2, "Own"}, {342, "20"}, {1001, "VELQUARA_ZORVA"}, {1000, "arrow=none"},
         {0, "BLOCK_RECORD"}, {5, "1f"}, {2, "_DOT"}, {0, "BLOCK_RECORD"}, {5, "20"}, {2, "_OPEN"}}));
    EXPECT_TRUE(std::none_of(doc.linetypes->begin(), doc.linetypes->end(),
                             [](const Linetype& l) { return l.name == "continuous"; }));
    const auto dash = doc.linetype("Dash");
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->pattern, (std::vector<double>{5, -2.5, 0}));
    EXPECT_EQ(dash->description, "Dashes");

    auto style = [&](std::string_view name) {
        return *std::find_if(doc.textStyles->begin(), doc.textStyles->end(), [&](const TextStyle& s) { return s.name == name; });
    };
    EXPECT_TRUE(std::none_of(doc.textStyles->begin(), doc.textStyles->end(), [](const TextStyle& s) { return s.name == "Shapes"; }));
    EXPECT_EQ(style("Notes").font, "Helvetica");
    EXPECT_NEAR(style("Notes").oblique, 0.2618, 1e-4);
    EXPECT_DOUBLE_EQ(style("Notes").widthFactor, 1);
    EXPECT_EQ(doc.variable("DXFFONT:NOTES"), "romans.shx");
    EXPECT_EQ(style("Titles").font, "Arial Bold Italic");

    const DimStyle arch = doc.dimStyle("Arch");
    EXPECT_EQ(arch.arrow, ArrowKind::architecturalTick);
    EXPECT_EQ(arch.prefix, "");
    EXPECT_EQ(arch.suffix, " mm");
    EXPECT_DOUBLE_EQ(arch.textGap, 1.5);
    EXPECT_DOUBLE_EQ(arch.scale, 1);
    EXPECT_DOUBLE_EQ(arch.linearScale, 1);
    EXPECT_EQ(doc.dimStyle("Dots").arrow, ArrowKind::dot);  // resolved by a block record read later
    EXPECT_EQ(doc.dimStyle("Dots").suffix, "a<>b<>c");
    EXPECT_EQ(doc.dimStyle("Own").arrow, ArrowKind::none);
}

TEST(DxfReader, Blocks) {
    const std::string text = dxfSection(
        "BLOCKS", {{0, "BLOCK"}, {2, "Door"}, {10, "100"}, {20, "50"}, {4, "A door"}, {0, "LINE"}, {10, "0"},
                   {11, "1"}, {0, "CIRCLE"}, {10, "0"}, {40, "5"}, {0, "ENDBLK"},
                   {0, "BLOCK"}, {3, "Named"}, {0, "ENDBLK"},
                   {0, "BLOCK"}, {2, "*Model_Space"}, {0, "LINE"}, {10, "0"}, {11, "1"}, {0, "ENDBLK"},
                   {0, "BLOCK"}, {2, "*D12"}, {0, "ENDBLK"},
                   {0, "BLOCK"}, {2, "*Paper_Space7"}, {0, "LINE"}, {10, "0"}, {11, "1"}, {0, "ENDBLK"},
                   {0, "BLOCK"}, {2, "Open"}, {0, "LINE"}, {10, "0"}, {11, "1"}, {0, "POINT"}, {10, "1"}});
    const ZorvaDocument doc = DXFReader::read(text);
    const Block& door = doc.blocks->at("Door");
    EXPECT_EQ(door.basePoint, (Vec2{100, 50}));
    EXPECT_EQ(door.description, "A door");
    ASSERT_EQ(door.entities.size(), 2u);
    EXPECT_EQ(door.entities[0].id + 1, door.entities[1].id);
    EXPECT_TRUE(doc.blocks->contains("Named"));
    EXPECT_EQ(doc.blocks->at("Named").basePoint, (Vec2{0, 0}));
    EXPECT_FALSE(doc.blocks->contains("*Model_Space"));
    EXPECT_TRUE(doc.blocks->contains("*D12"));
    EXPECT_EQ(doc.blocks->at("Open").entities.size(), 2u);  // no ENDBLK: the rest of the section
    ASSERT_EQ(doc.layouts.size(), 1u);
    EXPECT_EQ(doc.layouts[0].name, "*Paper_Space7");
    EXPECT_EQ(doc.layouts[0].entities.size(), 1u);
    EXPECT_EQ(doc.layers.size(), 1u);
}

// ---- bad input ---------------------------------------------------------------------

TEST(DxfReader, ObjectBudgetStopsMultipliedContent) {
    // A few bytes asking for a million copies, each with its attribute: two
    // million objects, past the budget before any is made.
    const DxfPairs body = {{0, "INSERT"}, {2, "B"}, {66, "1"}, {70, "1000"}, {71, "1000"},
                           {0, "ATTRIB"}, {2, "TAG"}, {1, "v"}, {0, "SEQEND"}};
    const std::size_t pairs = body.size() + 4;  // section name, ENDSEC, EOF
    EXPECT_EQ(dxfErrorOf(dxfSection("ENTITIES", body)),
              "The DXF file would make more than " + std::to_string(DXFReader::kObjectAllowance + pairs) +
                  " objects; it is too large to open.");
    // The budget counts over the whole file: arrays within it each pass.
    DXFReader::Reader reader(250);
    testing::DxfRecordFixture grid("INSERT", {{2, "B"}, {70, "10"}, {71, "10"}});
    EXPECT_EQ(reader.inserts(grid.record, {}).size(), 100u);
    EXPECT_EQ(reader.inserts(grid.record, {}).size(), 100u);
    EXPECT_THROW(reader.inserts(grid.record, {}), DXFError);
}

TEST(DxfReader, DamagedTextNeverStopsTheRead) {
    const std::string good = dxfSection("ENTITIES", kWallLine);
    for (std::size_t cut = 0; cut < good.size(); cut += 3) {
        const std::string part = good.substr(0, cut);
        try {
            DXFReader::read(part);
        } catch (const DXFError& e) {
            EXPECT_EQ(e.kind(), DXFError::Kind::notDXF) << cut;
        }
    }
    const ZorvaDocument huge = readEntities({{0, "CIRCLE"}, {10, "1e308"}, {20, "-1e308"}, {40, "1e308"},
                                             {62, "-9223372036854775808"}, {0, "INSERT"}, {2, "B"}, {70, "1e30"},
                                             {71, "-5"}, {0, "SPLINE"}, {71, "99999999999"}, {10, "0"}, {10, "1"}});
    EXPECT_EQ(huge.entities.size(), 3u);
    EXPECT_EQ(huge.entities[0].color, ColorRef::byLayer());
    EXPECT_EQ(huge.entities[2].geometry.as<SplineGeom>()->degree, 3);
}

}  // namespace
}  // namespace zorva
