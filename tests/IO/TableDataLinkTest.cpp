#include "engine/IO/TableDataLink.h"
#include "engine/IO/Xlsx.h"

#include "IO/ArchiveTestSupport.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorva::testing {
namespace {

namespace TDL = TableDataLink;
using Rows = TDL::Rows;

Entity linkedTable(const std::string& link, std::optional<std::string> sheet = std::nullopt) {
    Entity e;
    e.geometry = Geometry(TDL::table({{"a", "b"}}, {0, 0}, 2.5));
    e.props[std::string(TDL::prop)] = link;
    if (sheet) e.props[std::string(TDL::sheetProp)] = *sheet;
    return e;
}

}  // namespace

TEST(TableDataLinkTest, ParsesCsv) {
    struct Case {
        std::string text;
        Rows rows;
    } cases[] = {
        {"a;b;c\n1;2;3", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a,b;c", {{"a", "b;c"}}},
        {"\n\na\tb\n", {{"", ""}, {"", ""}, {"a", "b"}}},
        {"\"x, \"\"y\"\"\",2", {{"x, \"y\"", "2"}}},
        {"\"two\nlines\"tail,x", {{"two\nlinestail", "x"}}},
        {"ab\"c\",d", {{"ab\"c\"", "d"}}},
        {"\xEF\xBB\xBFh1,h2\r\n1,2\r3", {{"h1", "h2"}, {"1", "2"}, {"3", ""}}},
        {"1,2,3\n1\n1,2\n", {{"1", "2", "3"}, {"1", "", ""}, {"1", "2", ""}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TDL::parseCSV(c.text), c.rows) << c.text;
}

TEST(TableDataLinkTest, SplitsSheetsAndSizesTables) {
    using Split = std::pair<std::string, std::optional<std::string>>;
    EXPECT_EQ(TDL::splitSheet("data.XLSX!Costs"), (Split{"data.XLSX", "Costs"}));
    EXPECT_EQ(TDL::splitSheet("data.csv!Costs"), (Split{"data.csv!Costs", std::nullopt}));
    EXPECT_EQ(TDL::splitSheet("book.xlsx!"), (Split{"book.xlsx!", std::nullopt}));
    EXPECT_EQ(TDL::url("x.csv", std::filesystem::path("/d/e")), std::filesystem::path("/d/e/x.csv"));
    EXPECT_EQ(TDL::url("/abs/x.csv", std::filesystem::path("/d")), std::filesystem::path("/abs/x.csv"));

    const TableGeom t = TDL::table({{"Name", "Qty"}, {"Door", "12"}}, {1, 2}, 2.5);
    EXPECT_EQ(t.columnWidths, (std::vector<double>{12.5, 10.625}));
    EXPECT_DOUBLE_EQ(t.rowHeight, 5.5);
    EXPECT_EQ(t.origin, (Vec2{1, 2}));
}

TEST(TableDataLinkTest, CsvRefreshStaleAndWriteBack) {
    ScratchDir dir;
    writeText(dir / "data.csv", "a,b\n1,2\n");
    Entity e = linkedTable("data.csv");
    EXPECT_TRUE(TDL::update(e, dir.path()));
    EXPECT_EQ(e.geometry.as<TableGeom>()->cells, (Rows{{"a", "b"}, {"1", "2"}}));
    ASSERT_TRUE(e.props.count(std::string(TDL::modifiedProp)));

    ZorvaDocument doc;
    const auto id = doc.add(e);
    EXPECT_TRUE(TDL::stale(doc, dir.path()).empty());
    doc.entities.mut(0).props[std::string(TDL::modifiedProp)] = "1";
    EXPECT_EQ(TDL::stale(doc, dir.path()), std::vector<std::int64_t>{id});

    // Only cells changed: the widths stay; a new column recomputes them.
    auto* t = e.geometry.mut<TableGeom>();
    t->columnWidths = {99, 99};
    writeText(dir / "data.csv", "a,b\n3,4\n");
    EXPECT_TRUE(TDL::update(e, dir.path()));
    EXPECT_EQ(e.geometry.as<TableGeom>()->columnWidths, (std::vector<double>{99, 99}));
    writeText(dir / "data.csv", "a,b,c\n");
    EXPECT_TRUE(TDL::update(e, dir.path()));
    EXPECT_EQ(e.geometry.as<TableGeom>()->columnWidths.size(), 3u);

    e.geometry.mut<TableGeom>()->cells = {{"x,y", "q\"r"}};
    TDL::writeBack(e, dir.path());
    EXPECT_EQ(text(readFile(dir / "data.csv")), "\"x,y\",\"q\"\"r\"\n");

    // Missing files leave the table as it was.
    Entity missing = linkedTable("gone.csv");
    const Geometry before = missing.geometry;
    try {
        TDL::update(missing, dir.path());
        ADD_FAILURE() << "no error";
    } catch (const TDL::LinkError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read " + (dir / "gone.csv").string() + ".");
    }
    EXPECT_EQ(missing.geometry, before);
}

TEST(TableDataLinkTest, WorkbooksRoundTripAndRefuseUnreadableFiles) {
    ScratchDir dir;
    const std::vector<XLSX::Sheet> sheets = {
        {"Costs", {{"Item", "Price"}, {"Door & frame <oak>", "1200"}, {"", "x"}}},
        {"Notes", {{"\xC3\xA9t\xC3\xA9", "tab\there"}}},
    };
    const auto data = XLSX::write(sheets);
    EXPECT_EQ(XLSX::read(data), sheets);

    // A missing workbook is created with one sheet "Sheet1"; a named sheet
    // is added after the others, case ignored when it exists.
    Entity e = linkedTable("book.xlsx");
    e.geometry.mut<TableGeom>()->cells = {{"1", "2"}};
    TDL::writeBack(e, dir.path());
    Entity named = linkedTable("book.xlsx", "costs");
    named.geometry.mut<TableGeom>()->cells = {{"c"}};
    TDL::writeBack(named, dir.path());
    named.props[std::string(TDL::sheetProp)] = "SHEET1";
    named.geometry.mut<TableGeom>()->cells = {{"d", "e"}};
    TDL::writeBack(named, dir.path());
    const auto back = XLSX::read(readFile(dir / "book.xlsx"));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], (XLSX::Sheet{"Sheet1", {{"d", "e"}}}));
    EXPECT_EQ(back[1], (XLSX::Sheet{"costs", {{"c"}}}));
    EXPECT_EQ(TDL::rows(dir / "book.xlsx", "COSTS"), (Rows{{"c"}}));
    EXPECT_EQ(TDL::rows(dir / "book.xlsx", "unknown"), (Rows{{"d", "e"}}));

    // An existing file that is no workbook is neither read nor replaced.
    writeText(dir / "bad.xlsx", "not a zip");
    Entity bad = linkedTable("bad.xlsx");
    EXPECT_THROW(TDL::writeBack(bad, dir.path()), TDL::LinkError);
    EXPECT_EQ(text(readFile(dir / "bad.xlsx")), "not a zip");
    EXPECT_THROW(TDL::rows(dir / "bad.xlsx", std::nullopt), TDL::LinkError);
}

TEST(TableDataLinkTest, WorkbooksOpenInOpenpyxl) {
    if (!run("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1")) GTEST_SKIP() << "python3-openpyxl missing";
    ScratchDir dir;
    writeFile(dir / "w.xlsx", XLSX::write({{"A[1]", {{"x", "", "3"}, {}, {"a\"b"}}}, {"A_1_", {{"y"}}}}));
    writeText(dir / "check.py",
              "import sys, openpyxl\n"
              "wb = openpyxl.load_workbook(sys.argv[1])\n"
              "assert wb.sheetnames == ['A_1_', 'A_1_ (2)'], wb.sheetnames\n"
              "ws = wb['A_1_']\n"
              "assert ws['A1'].value == 'x' and ws['C1'].value == '3' and ws['A3'].value == 'a\"b'\n"
              "assert wb['A_1_ (2)']['A1'].value == 'y'\n");
    EXPECT_TRUE(run("/usr/bin/python3 " + (dir / "check.py").string() + " " + (dir / "w.xlsx").string()));

    // And what openpyxl writes (shared strings, numbers) reads here.
    writeText(dir / "make.py",
              "import sys, openpyxl\n"
              "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
              "ws['A1'] = 'Name'; ws['B1'] = 12; ws['B3'] = 'last'\n"
              "wb.create_sheet('Other')\n"
              "wb.save(sys.argv[1])\n");
    ASSERT_TRUE(run("/usr/bin/python3 " + (dir / "make.py").string() + " " + (dir / "o.xlsx").string()));
    EXPECT_EQ(TDL::rows(dir / "o.xlsx", std::nullopt), (Rows{{"Name", "12"}, {"", ""}, {"", "last"}}));
}

}  // namespace zorva::testing
