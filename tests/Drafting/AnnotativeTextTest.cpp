#include "engine/Drafting/AnnotativeText.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;

TEST(AnnotativeTextTest, ScaleFactorsAndLists) {
    for (const char* text : {"1:50", "1=50", "1 : 50", "50"}) EXPECT_EQ(Annotative::factor(text), 50.0) << text;
    EXPECT_EQ(Annotative::factor("2:1"), 0.5);
    for (const char* text : {"1:0", "0:1", "abc", "-50", ""}) EXPECT_EQ(Annotative::factor(text), std::nullopt) << text;
    ZorvaDocument doc;
    EXPECT_EQ(Annotative::scaleList(doc).size(), 15u);
    doc.setVariable("SCALELIST", ";1:5;;1:7;");
    EXPECT_EQ(Annotative::scaleList(doc), (std::vector<std::string>{"1:5", "1:7"}));
    doc.setVariable("CANNOSCALE", "1:100");
    EXPECT_DOUBLE_EQ(Annotative::modelHeight(2.5, doc), 250);
    doc.units = Units::meters;
    EXPECT_DOUBLE_EQ(Annotative::modelHeight(2.5, doc), 0.25);
}

TEST(AnnotativeTextTest, ObjectsFollowTheScale) {
    ZorvaDocument doc;
    doc.setVariable("CANNOSCALE", "1:100");
    Entity text;
    text.geometry = Geometry(TextGeom{{0, 0}, 250, 0, "A"});
    ASSERT_TRUE(Annotative::makeAnnotative(text, doc));
    EXPECT_EQ(text.props.at("paperHeight"), "2.5");
    TableGeom t;
    t.textHeight = 250;
    t.columnWidths = {1000, 2000};
    t.rowHeight = 400;
    Entity table;
    table.geometry = Geometry(t);
    ASSERT_TRUE(Annotative::makeAnnotative(table, doc));
    TableGeom flat = t;
    flat.textHeight = 0;
    Entity zero;
    zero.geometry = Geometry(flat);
    zero.props = {{"annotative", "1"}, {"paperHeight", "2.5"}};
    Entity line;
    line.geometry = Geometry(LineGeom{});
    EXPECT_FALSE(Annotative::makeAnnotative(line, doc));
    const auto textID = doc.add(text);
    const auto tableID = doc.add(table);
    const auto zeroID = doc.add(zero);
    EXPECT_FALSE(Annotative::updateAll(doc));

    doc.setVariable("CANNOSCALE", "1:50");
    EXPECT_TRUE(Annotative::updateAll(doc));
    EXPECT_DOUBLE_EQ(doc.entity(textID)->geometry.as<TextGeom>()->height, 125);
    const auto scaled = *doc.entity(tableID)->geometry.as<TableGeom>();
    EXPECT_DOUBLE_EQ(scaled.textHeight, 125);
    EXPECT_EQ(scaled.columnWidths, (std::vector<double>{500, 1000}));
    EXPECT_DOUBLE_EQ(scaled.rowHeight, 200);
    // A table of text height 0 is not blown up to infinity.
    EXPECT_EQ(*doc.entity(zeroID)->geometry.as<TableGeom>(), flat);
}

TEST(AnnotativeTextTest, NewTextsOfAnnotativeStyles) {
    ZorvaDocument doc;
    doc.setVariable("CANNOSCALE", "1:100");
    EXPECT_FALSE(AnnotativeText::anyStyle(doc));
    AnnotativeText::set("Notes", true, doc);
    EXPECT_EQ(doc.variable("TEXTSTYLEANNO:NOTES"), "1");
    EXPECT_TRUE(AnnotativeText::isAnnotative("notes", doc));
    EXPECT_TRUE(AnnotativeText::anyStyle(doc));
    TextGeom g{{0, 0}, 2.5, 0, "A"};
    g.style = "NOTES";
    const auto fresh = doc.add(Geometry(g), "0", ColorRef());
    Entity marked;
    marked.geometry = Geometry(g);
    marked.props["annotative"] = "0";
    const auto kept = doc.add(marked);
    EXPECT_EQ(AnnotativeText::applyToNew(doc, {}), 1);
    EXPECT_EQ(doc.entity(fresh)->props.at("paperHeight"), "2.5");
    EXPECT_DOUBLE_EQ(doc.entity(fresh)->geometry.as<TextGeom>()->height, 250);
    EXPECT_DOUBLE_EQ(doc.entity(kept)->geometry.as<TextGeom>()->height, 2.5);
    AnnotativeText::set("NOTES", false, doc);
    EXPECT_FALSE(AnnotativeText::anyStyle(doc));
}
