#include "engine/Render/StrokeFont.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/StrokeFontStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace zorva {
namespace {

using StrokeFont::glyph;
using StrokeFont::lineWidth;

BBox2 boxOf(const std::vector<std::vector<Vec2>>& strokes) {
    BBox2 box;
    for (const auto& s : strokes)
        for (Vec2 p : s) box.add(p);
    return box;
}

bool hasStroke(const StrokeFont::Glyph& g, std::vector<Vec2> want) {
    for (const auto& s : g.strokes) {
        if (s.size() != want.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < s.size() && same; ++i) same = (s[i] - want[i]).length() < 1e-9;
        if (same) return true;
    }
    return false;
}

TextGeom textOf(std::string content, double height, HAlign h = HAlign::left, VAlign v = VAlign::baseline) {
    TextGeom t;
    t.content = std::move(content);
    t.height = height;
    t.halign = h;
    t.valign = v;
    return t;
}

// Every row of the table parses whole (no point or stroke dropped), the
// characters are unique, and the ink stays on the grid the layout assumes.
TEST(StrokeFontTable, EveryRowParsesOntoTheGrid) {
    const auto& rows = StrokeFont::table();
    ASSERT_EQ(rows.size(), 110u);
    std::set<std::string_view> seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.character));
        EXPECT_TRUE(seen.insert(row.character).second);
        const auto g = glyph(row.character);
        EXPECT_EQ(g.width, row.width);
        const auto strokeCount = row.strokes.empty() ? 0 : std::count(row.strokes.begin(), row.strokes.end(), '|') + 1;
        const auto pointCount = std::count(row.strokes.begin(), row.strokes.end(), ',');
        std::size_t points = 0;
        for (const auto& s : g.strokes) points += s.size();
        EXPECT_EQ(std::ptrdiff_t(g.strokes.size()), strokeCount);
        EXPECT_EQ(std::ptrdiff_t(points), pointCount);
        if (g.strokes.empty()) continue;
        const auto box = boxOf(g.strokes);
        EXPECT_GE(box.min.x, -0.5);
        EXPECT_LE(box.max.x, row.width + 0.5);
        EXPECT_GE(box.min.y, -3);
        EXPECT_LE(box.max.y, 10);
    }
}

TEST(StrokeFontTable, WidthsAndMissingGlyphs) {
    EXPECT_EQ(lineWidth(""), 0);
    EXPECT_EQ(lineWidth("A"), 6);
    EXPECT_EQ(lineWidth("AB"), 14);
    EXPECT_EQ(StrokeFont::advance("i"), 4);
    EXPECT_EQ(StrokeFont::advance(" "), 6);
    // Characters the font cannot draw are the 5 x 9 box.
    for (const char* c : {"Ł", "中", "\xff"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(glyph(c), StrokeFont::missing());
        EXPECT_EQ(StrokeFont::advance(c), 7);
    }
    EXPECT_EQ(lineWidth("a中b"), 7 + 7 + 5);
}

TEST(StrokeFontAccents, ComposedFromBaseAndMark) {
    const auto e = glyph("é");
    EXPECT_EQ(e.width, 5);
    EXPECT_EQ(e.strokes.size(), glyph("e").strokes.size() + 1);
    EXPECT_TRUE(hasStroke(e, {{1.8, 7}, {3.4, 8.6}}));
    // The same letter typed as base plus combining mark.
    EXPECT_EQ(glyph("e\u0301"), e);
    EXPECT_EQ(lineWidth("e\u0301e"), 12);

    const auto a = glyph("Ä");
    EXPECT_TRUE(hasStroke(a, {{1.8, 10.4}, {1.8, 11.2}}));
    EXPECT_TRUE(hasStroke(a, {{4.2, 10.4}, {4.2, 11.2}}));

    // The dot of "i" gives way to the diaeresis at lower-case height.
    const auto i = glyph("ï");
    EXPECT_FALSE(hasStroke(i, {{1, 8}, {1, 8.8}}));
    EXPECT_TRUE(hasStroke(i, {{-0.2, 7.4}, {-0.2, 8.2}}));
    EXPECT_TRUE(hasStroke(i, {{1, 0}, {1, 6}}));

    EXPECT_LT(boxOf(glyph("ç").strokes).min.y, 0);
    // Capitals keep their top strokes under an accent.
    EXPECT_TRUE(hasStroke(glyph("Ť"), {{0, 9}, {6, 9}}));
    // A mark without a shape adds nothing; an undrawable base is the box.
    EXPECT_EQ(glyph("e\u0331"), glyph("e"));
    EXPECT_EQ(glyph("Ł\u0301"), StrokeFont::missing());
}

TEST(StrokeFontText, SpecialCodesAndFormattingAreStripped) {
    struct Case {
        const char* in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"%%d %%D", {"° °"}},
        {"%%p5 %%c20", {"±5 Ø20"}},
        {"100%%%", {"100%"}},
        {"a\\Pb", {"a", "b"}},
        {"{\\fArial|b1;Bold} \\H2.5x;big", {"Bold big"}},
        {"\\S1#2; and \\S3^4;", {"1/2 and 3/4"}},
        {"\\Hx", {"\\Hx"}},
        {"\\\\ \\{x\\} \\Lunder\\l", {"\\ {x} under"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(StrokeFont::lines(textOf(c.in, 0), 1), c.out);
    }
}

TEST(StrokeFontText, WrapsAtSpacesToTheBoxWidth) {
    auto t = textOf("AAAA AAAA", 9);
    t.width = 60;
    EXPECT_EQ(StrokeFont::lines(t, 1), (std::vector<std::string>{"AAAA", "AAAA"}));
    t.width = 70;
    EXPECT_EQ(StrokeFont::lines(t, 1).size(), 1u);
    // A width factor of 2 halves the room.
    t.width = 136;
    EXPECT_EQ(StrokeFont::lines(t, 2).size(), 1u);
    t.width = 135;
    EXPECT_EQ(StrokeFont::lines(t, 2).size(), 2u);

    t.width = 60;
    t.content = "  AAAA  A\n\nAAAAAAAAAA";
    // Leading spaces are lost; runs of spaces inside a line stay; an empty
    // paragraph is one empty line; a word wider than the box stays whole.
    EXPECT_EQ(StrokeFont::lines(t, 1), (std::vector<std::string>{"AAAA  A", "", "AAAAAAAAAA"}));
}

TEST(StrokeFontLayout, AlignmentPlacesTheInk) {
    struct Case {
        HAlign h;
        VAlign v;
        BBox2 box;
    };
    const Case cases[] = {
        {HAlign::center, VAlign::middle, {{-3, -4.5}, {3, 4.5}}},
        {HAlign::left, VAlign::top, {{0, -9}, {6, 0}}},
        {HAlign::right, VAlign::bottom, {{-6, 3}, {0, 12}}},
        {HAlign::left, VAlign::baseline, {{0, 0}, {6, 9}}},
    };
    for (const auto& c : cases) {
        const auto box = boxOf(StrokeFont::strokes(textOf("A", 9, c.h, c.v), 1, 0));
        EXPECT_NEAR(box.min.x, c.box.min.x, 1e-9);
        EXPECT_NEAR(box.min.y, c.box.min.y, 1e-9);
        EXPECT_NEAR(box.max.x, c.box.max.x, 1e-9);
        EXPECT_NEAR(box.max.y, c.box.max.y, 1e-9);
    }
    // Two lines 5/3 heights apart; the bottom line rests 3 units up.
    const auto two = boxOf(StrokeFont::strokes(textOf("A\\PA", 9, HAlign::left, VAlign::bottom), 1, 0));
    EXPECT_NEAR(two.min.y, 3, 1e-9);
    EXPECT_NEAR(two.max.y, 3 + 15 + 9, 1e-9);
}

TEST(StrokeFontLayout, WidthFactorSlantRotationAndPosition) {
    auto t = textOf("I", 9);
    const auto plain = StrokeFont::strokes(t, 1, 0);
    const auto wide = StrokeFont::strokes(t, 2, 0);
    const auto slanted = StrokeFont::strokes(t, 1, 0.5);
    ASSERT_EQ(plain.size(), wide.size());
    for (std::size_t s = 0; s < plain.size(); ++s)
        for (std::size_t k = 0; k < plain[s].size(); ++k) {
            EXPECT_NEAR(wide[s][k].x, 2 * plain[s][k].x, 1e-9);
            EXPECT_NEAR(wide[s][k].y, plain[s][k].y, 1e-9);
            EXPECT_NEAR(slanted[s][k].x, plain[s][k].x + std::tan(0.5) * plain[s][k].y, 1e-9);
        }
    // Advances follow the width factor too: "II" is 3 + 2 + 3 wide, doubled.
    EXPECT_NEAR(boxOf(StrokeFont::strokes(textOf("II", 9), 2, 0)).max.x, 16, 1e-9);

    t.position = {10, 20};
    t.rotation = kPi / 2;
    const auto turned = boxOf(StrokeFont::strokes(t, 1, 0));
    EXPECT_NEAR(turned.min.x, 1, 1e-9);  // 9 up the glyph is 9 to the left
    EXPECT_NEAR(turned.max.x, 10, 1e-9);
    EXPECT_NEAR(turned.min.y, 20, 1e-9);
    EXPECT_NEAR(turned.max.y, 23, 1e-9);

    EXPECT_TRUE(StrokeFont::strokes(textOf("A", 0), 1, 0).empty());
    EXPECT_TRUE(StrokeFont::strokes(textOf("A", -1), 1, 0).empty());
    EXPECT_TRUE(StrokeFont::strokes(textOf("A", std::nan("")), 1, 0).empty());
}

TEST(StrokeFontGeometry, LinesForTwoPointStrokesShapedByTheStyle) {
    const auto g = StrokeFont::geometry(textOf("A", 9), 1, 0);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[0].as<PolylineGeom>());
    EXPECT_TRUE(g[1].as<LineGeom>());

    ZorvaDocument doc;
    TextStyle slanted{"Slanted", "romans.shx", 0, 2, 15};
    doc.textStyles.mut().push_back(slanted);
    auto t = textOf("I", 9);
    t.style = "SLANTED";
    const auto styled = StrokeFont::geometry(t, doc);
    ASSERT_EQ(styled.size(), 3u);
    // The stem from (1.5, 0) to (1.5, 9): doubled in x, slanted 15 degrees.
    const auto* stem = styled[1].as<LineGeom>();
    ASSERT_TRUE(stem);
    EXPECT_NEAR(stem->a.x, 3, 1e-9);
    EXPECT_NEAR(stem->b.x, 3 + 9 * std::tan(rad(15)), 1e-9);
    t.style = "nothing";
    EXPECT_EQ(StrokeFont::geometry(t, doc), StrokeFont::geometry(t, 1, 0));
}

TEST(TextStyleFontsTest, StrokeFontsByNameAndByMappedFile) {
    for (const char* f : {"ROMANS.SHX", " Simplex ", "Zorva Stroke", "txt\t", "x.shx"}) EXPECT_TRUE(TextStyleFonts::isStrokeFont(f)) << f;
    for (const char* f : {"Arial", "Helvetica", "", "shx"}) EXPECT_FALSE(TextStyleFonts::isStrokeFont(f)) << f;

    ZorvaDocument doc;
    TextStyle mapped{"Notes", "romans", 0, 1, 0};
    mapped.font = "Romans Mapped";
    doc.textStyles.mut().push_back(mapped);
    EXPECT_FALSE(TextStyleFonts::usesStrokes(mapped, doc));
    doc.setVariable("DXFFONT:Notes", "fonts/Romans Mapped.shx");
    EXPECT_TRUE(TextStyleFonts::usesStrokes(mapped, doc));
    doc.setVariable("SHXFONTS", "TrueType");
    EXPECT_FALSE(TextStyleFonts::usesStrokes(mapped, doc));
}

TEST(TextStyleFontsTest, BoxCornersAndStrokeItemsFollowTheStyle) {
    ZorvaDocument doc;
    TextStyle wide{"Wide", "Helvetica", 0, 2, 0};
    doc.textStyles.mut().push_back(TextStyle{"Standard", "Helvetica", 0, 0, 0});
    doc.textStyles.mut().push_back(wide);
    doc.textStyles.mut().push_back(TextStyle{"Stroke", "simplex", 0, 0, 0});
    auto t = textOf("ABC", 2.5);
    t.position = {5, 5};
    t.style = "Standard";
    const auto plain = GeometryOps::textBoxCorners(t, 1);
    EXPECT_EQ(TextStyleFonts::boxCorners(t, doc), plain);
    t.style = "wide";
    const auto stretched = TextStyleFonts::boxCorners(t, doc);
    ASSERT_EQ(stretched.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(stretched[k].x - 5, 2 * (plain[k].x - 5), 1e-9);
        EXPECT_NEAR(stretched[k].y, plain[k].y, 1e-9);
    }
    t.width = 40;  // a wrapped text keeps its box width
    EXPECT_EQ(TextStyleFonts::boxCorners(t, doc), GeometryOps::textBoxCorners(t, 1));

    EXPECT_FALSE(TextStyleFonts::strokeItems(t, doc, RGBA::white, 0.25));
    auto s = textOf("I", 0);
    s.style = "Stroke";
    const auto items = TextStyleFonts::strokeItems(s, doc, RGBA(1, 0, 0, 1), 0.35);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    BBox2 box;
    for (const auto& i : *items) {
        ASSERT_TRUE(i.asStroke());
        EXPECT_EQ(i.asStroke()->style, (StrokeStyle{RGBA(1, 0, 0, 1), 0.35, {}}));
        for (Vec2 p : i.asStroke()->points) box.add(p);
    }
    EXPECT_NEAR(box.max.y, 2.5, 1e-9);  // no height anywhere: 2.5
}

}  // namespace
}  // namespace zorva
