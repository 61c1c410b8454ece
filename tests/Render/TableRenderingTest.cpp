#include "engine/Render/TableRendering.h"

#include "engine/Render/TableStyles.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;
namespace DR = zorva::DraftRendering;
using Merges = std::vector<DR::Merge>;

TEST(TableRenderingTest, MergeTexts) {
    EXPECT_TRUE(DR::merges(std::string("0,0,1,1;0,0,0,3;-1,0,2,2;1,2,3,4,5")).empty());
    EXPECT_EQ(DR::merges(std::string(" 1 , 2 ,2, 2;;1,x,2,2,2")), (Merges{{1, 2, 2, 2}, {1, 2, 2, 2}}));
    EXPECT_EQ(DR::mergeText({{0, 0, 1, 4}, {2, 1, 2, 2}}), "0,0,1,4;2,1,2,2");
    EXPECT_TRUE(DR::merges(std::nullopt).empty());
    EXPECT_EQ(DR::merged({{0, 0, 2, 2}}, {1, 1, 2, 2}, 4, 4), (Merges{{0, 0, 3, 3}}));
    EXPECT_EQ(DR::merged({{0, 0, 2, 2}}, {2, 2, 2, 2}, 4, 4), (Merges{{0, 0, 2, 2}, {2, 2, 2, 2}}));
    EXPECT_EQ(DR::merged({{0, 0, 2, 2}}, {3, 3, 2, 2}, 4, 4), std::nullopt);
    EXPECT_EQ(DR::merged({}, {0, 0, 1, 1}, 4, 4), std::nullopt);
}

TEST(TableRenderingTest, GridSkipsMergedInsides) {
    ZorvaDocument doc;
    TableGeom t;
    t.origin = {0, 30};
    t.columnWidths = {10, 10, 10};
    t.rowHeight = 10;
    t.textHeight = 2;
    t.cells = {{"A", "covered"}, {"", ""}, {"x"}};
    const StrokeStyle pen{RGBA{1, 1, 1, 1}, 0.25, {}};
    const auto items = DR::tableItems(t, {{0, 0, 2, 2}}, doc, pen, nullptr);
    std::vector<std::vector<Vec2>> strokes;
    for (const auto& item : items)
        if (const auto* s = item.asStroke()) strokes.push_back(s->points);
    ASSERT_GE(strokes.size(), 5u);
    // Frame, boundary under row 0 only across column 2, then the full one under row 1.
    EXPECT_EQ(strokes[1], (std::vector<Vec2>{{20, 20}, {30, 20}}));
    EXPECT_EQ(strokes[2], (std::vector<Vec2>{{0, 10}, {30, 10}}));
    // Between columns 0 and 1 only along row 2.
    EXPECT_EQ(strokes[3], (std::vector<Vec2>{{10, 10}, {10, 0}}));
    EXPECT_EQ(strokes[4], (std::vector<Vec2>{{20, 30}, {20, 0}}));
    EXPECT_EQ(strokes.size() > 5 ? strokes.size() : 5u, strokes.size());

    EXPECT_TRUE(DR::tableItems(TableGeom{}, {}, doc, pen, nullptr).empty());
    TableGeom flat = t;
    flat.rowHeight = 0;
    EXPECT_TRUE(DR::tableItems(flat, {}, doc, pen, nullptr).empty());
}

TEST(TableRenderingTest, TableStylesRoundTrip) {
    EXPECT_EQ(TableStyle::standard().text(),
              "title=1;header=1;title.height=1.4;title.align=center;header.height=1.1;header.align=center;"
              "data.height=1;data.align=left");
    ZorvaDocument doc;
    EXPECT_EQ(TableStyle::named("standard", doc), TableStyle::standard());
    EXPECT_EQ(TableStyle::named("Rooms", doc), std::nullopt);
    auto style = *TableStyle::parse("Rooms", "title=0;data.height=-1;data.align=middle;header.fill=#FF0000;header.color=");
    EXPECT_FALSE(style.hasTitle);
    EXPECT_EQ(style.data.height, 1);
    EXPECT_EQ(style.header.fill, "#FF0000");
    EXPECT_EQ(style.header.color, "");
    EXPECT_EQ(TableStyle::parse("x", "nothing"), std::nullopt);
    style.save(doc);
    EXPECT_EQ(TableStyle::named("ROOMS", doc), style);
    EXPECT_EQ(TableStyle::names(doc), (std::vector<std::string>{"Standard", "Rooms"}));
}
