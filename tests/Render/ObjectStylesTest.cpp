#include "engine/Math/Json.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawList.h"
#include "engine/Render/ObjectStyles.h"

#include <boost/json/value.hpp>
#include <gtest/gtest.h>

namespace zorva {
namespace {

const std::vector<Vec2> kSquareOutline{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

TEST(ObjectStylesTest, CodingMergingAndCategories) {
    ObjectStyle style;
    style.cutLineweight = 0.7;
    style.color = RGBA(1, 0, 0, 1);
    EXPECT_EQ(Json::write(toJson(style), {.sortKeys = true}), R"({"color":{"a":1,"b":0,"g":0,"r":1},"cutLineweight":0.7})");
    ObjectStyle back;
    fromJson(toJson(style), back);
    EXPECT_EQ(back, style);
    ObjectStyle other;
    other.color = RGBA(0, 0, 1, 1);
    other.cutPattern = "ANSI31";
    const auto merged = style.merged(other);
    EXPECT_EQ(merged.cutLineweight, 0.7);
    EXPECT_EQ(merged.color, RGBA(0, 0, 1, 1));
    EXPECT_EQ(merged.cutPattern, "ANSI31");
    EXPECT_TRUE(ObjectStyle{}.isEmpty());
    EXPECT_EQ(ObjectStyles::categories().size(), 17u);
    EXPECT_EQ(ObjectStyles::categories().front(), "wall");
    EXPECT_EQ(ObjectStyles::categories().back(), "part");
}

TEST(ObjectStylesTest, TableInTheDocument) {
    ZorvaDocument doc;
    EXPECT_TRUE(ObjectStyles::all(doc).empty());
    EXPECT_FALSE(ObjectStyles::style("wall", doc));
    doc.setVariable("OBJECTSTYLES", R"({"Walls":{"cutLineweight":0.7},"curtainWalls":{"color":{"r":0,"g":1,"b":0,"a":1}}})");
    const auto table = ObjectStyles::all(doc);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(ObjectStyles::style("wall", doc)->cutLineweight, 0.7);
    EXPECT_EQ(ObjectStyles::style(" WALLS ", doc)->cutLineweight, 0.7);
    EXPECT_TRUE(ObjectStyles::style("curtainWall", doc));
    doc.setVariable("OBJECTSTYLES", "{not json");
    EXPECT_TRUE(ObjectStyles::all(doc).empty());

    std::map<std::string, ObjectStyle> styles{{"wall", ObjectStyle{}}, {"door", ObjectStyle{}}};
    styles["wall"].projectionLineweight = 0.35;
    ObjectStyles::setAll(styles, doc);
    EXPECT_EQ(doc.variable("OBJECTSTYLES"), R"({"wall":{"projectionLineweight":0.35}})");
    ObjectStyles::setAll({{"door", {}}}, doc);
    EXPECT_FALSE(doc.variable("OBJECTSTYLES"));
}

TEST(ObjectStylesTest, ApplyTellsCutFromProjection) {
    ObjectStyle style;
    style.cutLineweight = 0.7;
    style.projectionLineweight = 0.13;
    style.color = RGBA(1, 0, 0, 1);
    style.cutFill = RGBA(0.3, 0.3, 0.3, 1);
    const StrokeStyle pen{RGBA(0, 0, 0, 0.5), 0.35, {}};
    const std::vector<DrawItem> items{
        DrawItem::fill({kSquareOutline}, RGBA(0, 0, 0, 0.3)),
        DrawItem::stroke({{0, 0}, {1000, 0}}, false, pen),        // on the cut outline
        DrawItem::stroke(kSquareOutline, true, pen),                     // the whole outline
        DrawItem::stroke({{0, 0}, {500, 500}}, false, pen),       // across it: seen
        DrawItem::stroke({{2000, 0}, {3000, 0}}, false, pen),     // elsewhere: seen
    };
    const auto out = ObjectStyles::apply(style, items);
    ASSERT_EQ(out.size(), items.size());
    EXPECT_EQ(out[0].asFill()->color, RGBA(0.3, 0.3, 0.3, 1));
    EXPECT_EQ(out[1].asStroke()->style.lineweight, 0.7);
    EXPECT_EQ(out[2].asStroke()->style.lineweight, 0.7);
    EXPECT_EQ(out[3].asStroke()->style.lineweight, 0.13);
    EXPECT_EQ(out[4].asStroke()->style.lineweight, 0.13);
    // The line colour keeps each item's own opacity.
    EXPECT_EQ(out[1].asStroke()->style.color, RGBA(1, 0, 0, 0.5));
    EXPECT_EQ(ObjectStyles::apply(ObjectStyle{}, items), items);
}

TEST(ObjectStylesTest, CutPatternAddsItsLinesAfterTheFill) {
    ObjectStyle style;
    style.cutPattern = "ANSI31";
    const std::vector<DrawItem> items{DrawItem::fill({kSquareOutline}, RGBA::black), DrawItem::stroke(kSquareOutline, true, {})};
    const auto out = ObjectStyles::apply(style, items);
    ASSERT_GT(out.size(), 3u);
    EXPECT_TRUE(out.front().asFill());
    EXPECT_EQ(out.back(), items.back());
    for (std::size_t i = 1; i + 1 < out.size(); ++i) ASSERT_TRUE(out[i].asStroke());
    style.cutPattern = "SOLID";
    EXPECT_EQ(ObjectStyles::apply(style, items).size(), 2u);
}

TEST(ObjectStylesTest, Describe) {
    EXPECT_EQ(ObjectStyles::describe({}), "(defaults)");
    ObjectStyle s;
    s.projectionLineweight = 0.35;
    s.cutLineweight = 0.7;
    s.color = RGBA(1, 0, 0, 1);
    s.cutFill = RGBA(0.3, 0.33333, 0.3, 1);
    s.cutPattern = "ANSI31";
    EXPECT_EQ(ObjectStyles::describe(s), "proj 0.35, cut 0.7, colour 1,0,0, fill 0.3,0.333,0.3, pattern ANSI31");
}

}  // namespace
}  // namespace zorva
