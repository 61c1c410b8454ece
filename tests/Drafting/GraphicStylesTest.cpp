#include "engine/Drafting/GraphicStyles.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;
namespace GS = zorva::GraphicStyles;

TEST(GraphicStylesTest, LineStylesRoundTripAndDelete) {
    GS::LineStyle red{"Dashed Red", ColorRef::aci(1), 0.35, "DASHED"};
    EXPECT_EQ(red.encoded(), "color=1;lw=0.35;lt=DASHED");
    EXPECT_EQ(GS::LineStyle{"Empty"}.encoded(), "");
    const GS::LineStyle bad = GS::LineStyle::decode("x", "color=xyz;lw=-1;lt=");
    EXPECT_EQ(bad, GS::LineStyle{"x"});
    for (const auto& s : {red, GS::LineStyle{"T", ColorRef::rgb(255, 128, 0), 0.1234, std::nullopt},
                          GS::LineStyle{"B", ColorRef::byBlock(), std::nullopt, "Center"}})
        EXPECT_EQ(GS::LineStyle::decode(s.name, s.encoded()), s) << s.encoded();

    ZorvaDocument doc;
    GS::setLineStyle(red, doc);
    GS::setLineStyle(GS::LineStyle{"Thin"}, doc);
    EXPECT_EQ(GS::lineStyle("DASHED RED", doc), red);
    EXPECT_EQ(GS::lineStyleNames(doc), (std::vector<std::string>{"DASHED RED", "THIN"}));
    GS::setLayerLineStyle("A-WALL", std::string("dashed red"), doc);
    GS::setLayerLineStyle("A-DOOR", std::string("Thin"), doc);
    Entity e;
    e.props["lineStyle"] = "DASHED red";
    const auto id = doc.add(e);
    GS::deleteLineStyle("Dashed Red", doc);
    EXPECT_EQ(GS::lineStyle("Dashed Red", doc), std::nullopt);
    EXPECT_EQ(GS::layerLineStyle("A-WALL", doc), std::nullopt);
    EXPECT_EQ(GS::layerLineStyle("a-door", doc), "Thin");
    EXPECT_EQ(doc.entity(id)->props.count("lineStyle"), 0u);
}

TEST(GraphicStylesTest, PenSets) {
    const GS::PenSet pens = GS::parsePens("0=0.3;256=0.3;3=abc;4=0.2;5=0.35,ByLayer;6=0.35,#00FF00;1=0.25,255,0,0");
    ASSERT_EQ(pens.size(), 4u);
    EXPECT_EQ(pens.at(4), (GS::Pen{0.2, std::nullopt}));
    EXPECT_EQ(pens.at(5), (GS::Pen{0.35, std::nullopt}));
    EXPECT_EQ(pens.at(6), (GS::Pen{0.35, RGBA{0, 1, 0, 1}}));
    EXPECT_EQ(pens.at(1), (GS::Pen{0.25, RGBA{1, 0, 0, 1}}));
    EXPECT_EQ(GS::encodePens({{7, {0.5, RGBA{1, 0, 0, 1}}}, {1, {0.25, std::nullopt}}}), "1=0.25;7=0.5,#FF0000");

    ZorvaDocument doc;
    GS::setPenSet("Plot", pens, doc);
    EXPECT_EQ(GS::penSetNames(doc), std::vector<std::string>{"PLOT"});
    EXPECT_EQ(GS::cachedPens("plot", doc), GS::penSet("PLOT", doc));
    EXPECT_EQ(GS::cachedPens("none", doc), std::nullopt);
}

TEST(GraphicStylesTest, LineweightTable) {
    const auto steps = GS::parseTable("200=0.5;50=1;1:100=0.7;x=1;50=0;50=;2:1=1.5");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], (GS::LineweightStep{0.5, 1.5}));
    EXPECT_EQ(steps[1], (GS::LineweightStep{50, 1}));
    EXPECT_EQ(steps[2], (GS::LineweightStep{100, 0.7}));
    EXPECT_EQ(steps[3], (GS::LineweightStep{200, 0.5}));
}

TEST(GraphicStylesTest, FilterRules) {
    ZorvaDocument doc;
    GS::FilterRule rule{"Walls", {"line"}, "layer", "begins", "A-", {}, true};
    rule.override.color = RGBA{1, 0, 0, 1};
    rule.override.halftone = true;
    GS::setFilters({rule}, doc);
    EXPECT_EQ(*doc.variable("DRAFTFILTERS"),
              R"([{"enabled":true,"field":"layer","name":"Walls","op":"begins",)"
              R"("override":{"color":{"a":1,"b":0,"g":0,"r":1},"halftone":true},"types":["line"],"value":"A-"}])");
    EXPECT_EQ(GS::filters(doc), std::vector<GS::FilterRule>{rule});
    EXPECT_TRUE(GS::cachedFilters("not json").empty());
    EXPECT_TRUE(GS::cachedFilters(R"([{"name":"a","types":[],"field":"f","op":"=","value":"v","override":{}}])").empty());
    GS::setFilters({}, doc);
    EXPECT_FALSE(doc.variable("DRAFTFILTERS"));
}
