#include "engine/Drafting/DimExtras.h"
#include "engine/Drafting/DimStyleExtras.h"
#include "engine/Drafting/DimensionItems.h"

#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DimensionPrimitives.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using Unit = DimStyleExtras::UnitFormat;

DimStyle extrasStyle(std::int64_t decimals = 0) {
    DimStyle s{"Standard", 2.5, 2.5, ArrowKind::closedFilled, 1, 1.25, 0.8, decimals, "", "", 1, 1};
    return s;
}

DimensionGeom extrasDim(DimKind kind, std::vector<Vec2> points) {
    DimensionGeom d;
    d.kind = kind;
    d.points = std::move(points);
    d.style = "Standard";
    return d;
}

TEST(DimStyleExtrasTest, FormatsEveryUnitFormat) {
    struct Case {
        Unit units;
        double roundOff, value;
        int decimals;
        bool leading, trailing;
        const char* text;
    };
    const Case cases[] = {
        {Unit::decimal, 0, 1234.5, 2, false, false, "1234.50"},
        {Unit::decimal, 0, 1234.5, 2, false, true, "1234.5"},
        {Unit::decimal, 0, 0.5, 2, true, false, ".50"},
        {Unit::decimal, 5, 1234, 0, false, false, "1235"},
        {Unit::decimal, 0, -1234.5, 1, false, false, "-1234.5"},
        {Unit::architectural, 0, 1000, 4, false, false, "3'-3 3/8\""},
        {Unit::architectural, 0, 3048, 4, false, false, "10'-0\""},
        {Unit::architectural, 0, 3048, 4, false, true, "10'"},
        {Unit::architectural, 0, 152.4, 4, true, false, "6\""},
        {Unit::architectural, 0, 0, 4, false, false, "0'-0\""},
        {Unit::architectural, 0, 25.4 / 256, 12, false, false, "0'-1/256\""},  // 12 decimals act as 8
        {Unit::engineering, 0, 1000, 2, false, false, "3'-3.37\""},
        {Unit::engineering, 0, 914.37, 2, false, false, "3'-0.00\""},
        {Unit::engineering, 0, 152.4, 2, true, false, "6.00\""},
        {Unit::fractional, 0, 1000, 3, false, false, "39 3/8"},
        {Unit::fractional, 0, 12.7, 3, false, false, "1/2"},
        {Unit::scientific, 0, 1500, 2, false, false, "1.50E+03"},
    };
    for (const Case& c : cases) {
        DimStyleExtras x;
        x.units = c.units;
        x.roundOff = c.roundOff;
        x.suppressLeadingZeros = c.leading;
        x.suppressTrailingZeros = c.trailing;
        EXPECT_EQ(x.format(c.value, c.decimals, 1), c.text) << enumName(c.units) << " " << c.value;
    }
    // Beyond a 64-bit count of inches the feet-and-inch formats fall back to decimals.
    DimStyleExtras huge;
    huge.units = Unit::architectural;
    EXPECT_EQ(huge.format(1e300, 2, 1).find('\''), std::string::npos);
}

TEST(DimStyleExtrasTest, StoredTextRoundTripsAndParsesTolerantly) {
    DimStyleExtras x;
    x.units = Unit::architectural;
    x.fit = "text";
    x.textCentered = true;
    x.suppressLeadingZeros = x.suppressTrailingZeros = true;
    x.roundOff = 0.5;
    x.textStyle = "Notes";
    EXPECT_EQ(x.encoded(), "units=architectural;fit=text;tad=0;zin=12;rnd=0.5;txsty=Notes");
    EXPECT_EQ(DimStyleExtras(x.encoded()), x);
    EXPECT_EQ(DimStyleExtras().encoded(), "");

    auto parsed = [](const char* t) { return DimStyleExtras(t); };
    EXPECT_EQ(parsed("units=ARCHITECTURAL").units, Unit::architectural);
    EXPECT_EQ(parsed("units=feet").units, Unit::decimal);
    EXPECT_FALSE(parsed("tol=").tolerance);
    EXPECT_EQ(parsed("fit=BOTH").fit, "both");
    EXPECT_EQ(parsed("fit=left").fit, "best");
    for (const char* tad : {"tad=1", "tad=false", "tad="}) EXPECT_FALSE(parsed(tad).textCentered) << tad;
    EXPECT_TRUE(parsed("TAD=0").textCentered);
    EXPECT_TRUE(parsed("zin=12").suppressLeadingZeros && parsed("zin=12").suppressTrailingZeros);
    EXPECT_FALSE(parsed("zin=3").suppressLeadingZeros || parsed("zin=3").suppressTrailingZeros);
    EXPECT_FALSE(parsed("zin=x").suppressLeadingZeros);
    EXPECT_EQ(parsed("rnd=-2").roundOff, 0);
    EXPECT_EQ(parsed("rnd=abc").roundOff, 0);
    EXPECT_EQ(parsed("rnd=0.125").encoded(), "rnd=0.125");
    EXPECT_TRUE(parsed("units;;fit=arrows").fit == "arrows");
    EXPECT_EQ(parsed("alt=1,0,mm,A=").alternate, "1,0,mm,A=");
}

TEST(DimStyleExtrasTest, VariableKeyedByStyleNameInAnyCase) {
    ZorvaDocument doc;
    DimStyleExtras x;
    x.units = Unit::fractional;
    DimStyleExtras::set(x, "Arch", doc);
    EXPECT_EQ(doc.variable("DIMSTYLEX:ARCH"), "units=fractional");
    EXPECT_EQ(DimStyleExtras::get("ARCH", doc), x);
    DimStyleExtras::copy("arch", "Other", doc);
    EXPECT_EQ(DimStyleExtras::get("Other", doc), x);
    DimStyleExtras::set(DimStyleExtras(), "Arch", doc);
    EXPECT_FALSE(doc.variable("DIMSTYLEX:ARCH"));
}

TEST(DimStyleExtrasTest, DimensionTextComposesPrimaryToleranceAlternateAndInspection) {
    const DimStyle s = extrasStyle(0);
    const auto d1250 = extrasDim(DimKind::linear, {{0, 0}, {1250, 0}, {600, 100}});
    struct Case {
        std::map<std::string, std::string> props;
        const char* text;
    };
    const Case cases[] = {
        {{{"dimTol", "sym:0.5"}}, "1250\u00B10.5"},
        {{{"dimTol", "sym"}}, "1250"},
        {{{"dimTol", "dev:0.2,0.1"}}, "1250 +0.2/-0.1"},
        {{{"dimTol", "dev:0.2"}}, "1250 +0.2/-0.2"},
        {{{"dimTol", "limits:1,2"}}, "1251\n1248"},
        {{{"dimInspect", "round;A1;100%"}}, "A1 | 1250 | 100%"},
        {{{"dimInspect", "angular;;50%"}}, "1250 | 50%"},
        {{{"dimTol", "lim:1,2"}, {"dimAlt", "1,0"}, {"dimInspect", "round;X"}}, "X | 1251\n1248 [1250]"},
    };
    for (const Case& c : cases) EXPECT_EQ(DimExtras::text(d1250, s, c.props), c.text);
    EXPECT_EQ(DimExtras::text(extrasDim(DimKind::linear, {{0, 0}, {254, 0}}), s, {{"dimAlt", ""}}), "254 [10.00]");
    EXPECT_EQ(DimExtras::text(extrasDim(DimKind::radius, {{0, 0}, {500, 0}}), s, {{"dimAlt", "1,0,mm,A="}}),
              "R500 [A=R500mm]");
    EXPECT_EQ(DimExtras::text(extrasDim(DimKind::angular, {{0, 0}, {1, 0}, {0, 1}}), s, {{"dimAlt", "1,0"}}), "90\u00B0");

    EXPECT_EQ(DimExtras::frame({{"dimInspect", "Angular"}}), "angular");
    EXPECT_EQ(DimExtras::frame({{"dimInspect", ""}}), "round");
    EXPECT_EQ(DimExtras::frame({{"dimInspect", "none;B"}}), std::nullopt);
    EXPECT_EQ(DimExtras::frame({{"dimTol", "BASIC"}}), "box");
    EXPECT_EQ(DimExtras::frame({{"dimTol", "sym:1"}}), std::nullopt);

    // The style's extras: architectural primary text inside the override, the
    // style's tolerance unless the entity has its own.
    ZorvaDocument doc;
    DimStyleExtras x;
    x.units = Unit::architectural;
    x.tolerance = "sym:1";
    DimStyleExtras::set(x, doc.dimStyle().name, doc);
    auto d = extrasDim(DimKind::linear, {{0, 0}, {3048, 0}, {1500, 100}});
    d.style = doc.dimStyle().name;
    d.textOverride = "Clear <> typ.";
    const std::string plain = DimStyleExtras::text(d, {}, doc);
    EXPECT_TRUE(plain.starts_with("Clear 10'-0\" typ.\u00B1")) << plain;
    EXPECT_EQ(DimStyleExtras::text(d, {{"dimTol", "dev:0"}}, doc).find("\u00B1"), std::string::npos);
    Entity e;
    e.geometry = d;
    EXPECT_TRUE(DimStyleExtras::needsCustomRendering(e, d, doc));
    DimStyleExtras::set(DimStyleExtras(), doc.dimStyle().name, doc);
    EXPECT_FALSE(DimStyleExtras::needsCustomRendering(e, d, doc));
}

TEST(DimStyleExtrasTest, DrawItemsMatchThePlainDrawingWithoutExtras) {
    ZorvaDocument doc;
    auto d = extrasDim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    d.style = doc.dimStyle().name;
    const auto items = DraftRendering::dimensionItems(d, {}, doc, RGBA(1, 0, 0, 1), 0.25);
    const auto p = DimensionRenderer::primitives(d, doc.dimStyle());
    ASSERT_EQ(items.size(), p.lines.size() + p.arrows.size() + 1);
    EXPECT_EQ(std::get<DrawItem::Text>(items.back().value).text.content, p.text->content);
    // An inspection label adds its frame after the text.
    const auto framed = DraftRendering::dimensionItems(d, {{"dimInspect", "round;A"}}, doc, RGBA(1, 0, 0, 1), 0.25);
    EXPECT_GT(framed.size(), items.size());
}

}  // namespace
}  // namespace zorva
