#include "engine/Drafting/TableFormulas.h"

#include "engine/Math/Format.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;

namespace {

std::string formulaResult(std::string_view formula, const std::vector<std::vector<std::string>>& cells = {}) {
    const auto v = TableFormulas::evaluate(formula, cells);
    return v ? fmt(*v, 6) : "#ERR";
}

}  // namespace

TEST(TableFormulasTest, Grammar) {
    const std::vector<std::vector<std::string>> cells = {{"1,200"}, {"300"}, {""}, {"#ERR"}};
    struct Case {
        const char* formula;
        const char* result;
    } cases[] = {
        {"=1+2*3", "7"},           {"=(1+2)*3", "9"},          {"=2^3^2", "512"},
        {"=-2^2", "4"},            {"=10/4", "2.5"},           {"=1/3", "0.333333"},
        {"=1/0", "#ERR"},          {"= sum( a1 : a3 )", "1500"}, {"=AVERAGE(A1:A3)", "750"},
        {"=AVERAGE(A1,A2,A3)", "500"}, {"=COUNT(A1:A3)", "2"}, {"=ROUND(2.5)", "3"},
        {"=ROUND(-2.5)", "-3"},    {"=ROUND(1234.567,-2)", "1200"}, {"=ROUND(3.14159;2)", "3.14"},
        {"=MAX()", "0"},           {"=SQRT()", "#ERR"},        {"=FOO(1)", "#ERR"},
        {"=SUM(1,2", "#ERR"},      {"=1E5", "#ERR"},           {"=A4", "0"},
        {"=Z99", "0"},             {"=PI", "3.141593"},        {"=1.2.3", "#ERR"},
        {"=NAME", "#ERR"},         {"=SUM(A1:B)", "#ERR"},     {"=1\t+1", "#ERR"},
    };
    for (const auto& c : cases) EXPECT_EQ(formulaResult(c.formula, cells), c.result) << c.formula;

    // Hostile nesting fails instead of exhausting the stack.
    EXPECT_EQ(formulaResult(std::string(100000, '(') + "1" + std::string(100000, ')')), "#ERR");
    EXPECT_EQ(formulaResult(std::string(100000, '-') + "1"), "#ERR");
    EXPECT_EQ(formulaResult(std::string(50, '(') + "1" + std::string(50, ')')), "1");
}

TEST(TableFormulasTest, CellNames) {
    EXPECT_EQ(TableFormulas::cellIndex("aa10"), (std::pair{9, 26}));
    EXPECT_EQ(TableFormulas::cellIndex(" A+5 "), (std::pair{4, 0}));
    for (const char* bad : {"AAAA1", "A0", "1A", "\xC3\x89" "1", "A", "A1x", "A99999999999"})
        EXPECT_EQ(TableFormulas::cellIndex(bad), std::nullopt) << bad;
    EXPECT_EQ(TableFormulas::cellName(0, 27), "AB1");
    EXPECT_EQ(TableFormulas::cellName(4, 18277), "ZZZ5");
    for (int col : {0, 25, 26, 51, 52, 701, 702, 18277})
        EXPECT_EQ(TableFormulas::cellIndex(TableFormulas::cellName(3, col)), (std::pair{3, col}));
}

TEST(TableFormulasTest, PropRoundTrip) {
    Entity e;
    TableFormulas::setFormulas(e, {{"B1", "A1*2"}, {"A3", "=SUM(A1:A2)"}, {"A10", "1"}});
    EXPECT_EQ(e.props.at("formulas"), "A10=1\nA3==SUM(A1:A2)\nB1=A1*2");
    e.props["formulas"] += "\nb1=7\n\nnoequals";
    const auto read = TableFormulas::formulas(e);
    EXPECT_EQ(read.size(), 3u);
    EXPECT_EQ(read.at("B1"), "7");
    TableFormulas::setFormulas(e, {});
    EXPECT_EQ(e.props.count("formulas"), 0u);
}

TEST(TableFormulasTest, UpdateAllWritesCellsAndStopsCycles) {
    ZorvaDocument doc;
    TableGeom table;
    table.columnWidths = {10, 10, 10};
    table.cells = {{"1", "2"}, {"3"}, {""}};
    Entity e;
    e.geometry = Geometry(table);
    TableFormulas::setFormulas(e, {{"C1", "=A1+B1"}, {"A3", "=SUM(A1:A2)*C1"}, {"D1", "=1"}, {"A9", "=1"},
                                   {"B2", "=1/0"}});
    const auto id = doc.add(e);
    EXPECT_TRUE(TableFormulas::updateAll(doc));
    const auto cells = doc.entity(id)->geometry.as<TableGeom>()->cells;
    EXPECT_EQ(cells[0], (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{"3", "#ERR"}));
    EXPECT_EQ(cells[2][0], "12");
    EXPECT_FALSE(TableFormulas::updateAll(doc));

    // A cycle settles after as many passes as there are formulas.
    ZorvaDocument cyc;
    TableGeom t2;
    t2.columnWidths = {1, 1};
    t2.cells = {{"0", "0"}};
    Entity c;
    c.geometry = Geometry(t2);
    TableFormulas::setFormulas(c, {{"A1", "B1+1"}, {"B1", "A1+1"}});
    const auto cid = cyc.add(c);
    EXPECT_TRUE(TableFormulas::updateAll(cyc));
    EXPECT_EQ(cyc.entity(cid)->geometry.as<TableGeom>()->cells[0], (std::vector<std::string>{"3", "4"}));
}

TEST(TableFormulasTest, Csv) {
    TableGeom t;
    t.cells = {{"a", "b,c"}, {"say \"hi\"", ""}, {"x\ry"}};
    EXPECT_EQ(TableFormulas::csv(t), "a,\"b,c\"\n\"say \"\"hi\"\"\",\nx\ry\n");
}
