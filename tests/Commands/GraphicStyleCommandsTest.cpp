// LINESTYLES, LWTABLE and PENSETS as typed, and the style texts behind them.

#include "EditorTesting.h"

#include "engine/Commands/GraphicStyleCommands.h"
#include "engine/Drafting/GraphicStyles.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class GraphicStyleTest : public EditorFixture {
protected:
    bool printed(const Lines& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
};

TEST(GraphicStyleTexts, LineStylesPensAndTables) {
    const auto style = GraphicStyles::LineStyle::decode("S", "color=xyz;lw=-1;lt=");
    EXPECT_FALSE(style.color || style.lineweight || style.linetype);
    EXPECT_EQ((GraphicStyles::LineStyle{"T", ColorRef::aci(1), 0.35, "DASHED"}).encoded(), "color=1;lw=0.35;lt=DASHED");

    EXPECT_EQ(GraphicStyles::parsePens("0=0.3;256=0.3;3=abc;4=0.2").size(), 1u);
    const auto pens = GraphicStyles::parsePens("5=0.35,#00FF00;7=0.5,ByLayer;1=0.25");
    EXPECT_EQ(GraphicStyles::encodePens(pens), "1=0.25;5=0.35,#00FF00;7=0.5");

    const auto table = GraphicStyles::parseTable("200=0.5;50=1;1:100=0.7;x=1;50=0;50=;2:1=1.5");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].scale, 0.5);
    EXPECT_EQ(table[1].scale, 50);
    for (auto [scale, factor] : {std::pair{100.0, 0.7}, {75.0, 1.0}, {0.1, 1.5}, {500.0, 0.5}})
        EXPECT_EQ(GraphicStyles::lineweightFactor(table, scale), factor) << scale;

    for (const char* bad : {"ByLayer", ".", "5.01", "-0.1", "thin"})
        EXPECT_EQ(GraphicStyleCommands::parseLineweight(bad), std::nullopt) << bad;
    EXPECT_EQ(GraphicStyleCommands::parseLineweight("5"), 5);
}

TEST_F(GraphicStyleTest, LineStyles) {
    EXPECT_TRUE(printed(run("LINESTYLES"), "No line styles."));
    EXPECT_TRUE(printed(run("LINESTYLES New Thin . 0.18 dashed"), "Line style Thin: lw=0.18, lt=Dashed"));
    EXPECT_EQ(ed->doc().variable("LINESTYLE:THIN"), "lw=0.18;lt=Dashed");
    EXPECT_EQ(ed->doc().variable("LINESTYLENAME:THIN"), "Thin");
    EXPECT_TRUE(printed(run("LINESTYLES New THIN"), "Line style THIN already exists."));
    EXPECT_TRUE(printed(run("LINESTYLES Edit THIN #FF0000 ."), "Invalid lineweight .."));
    EXPECT_TRUE(printed(run("LINESTYLES New a:b"), "Invalid line style name."));
    EXPECT_TRUE(printed(run("LINESTYLES New Bold . 5.01"), "Invalid lineweight 5.01."));
    EXPECT_TRUE(printed(run("LINESTYLES New Bold . 0.7 wavy"), "Linetype wavy is not loaded."));
    EXPECT_FALSE(ed->doc().variable("LINESTYLE:BOLD"));
    run("LINESTYLES New beta");
    EXPECT_TRUE(printed(run("LINESTYLES List"), "  beta: ByLayer"));

    std::int64_t a = 0;
    ed->editDoc([&](ZorvaDocument& d) { a = d.add(Geometry(LineGeom{{0, 0}, {10, 0}}), "0", ColorRef::byLayer()); });
    ed->setSelection({a});
    EXPECT_TRUE(printed(run("LINESTYLES Apply thin"), "1 object(s) set to line style Thin."));
    EXPECT_EQ(ed->doc().entity(a)->props.at("lineStyle"), "Thin");
    EXPECT_TRUE(printed(run("LINESTYLES LAyer 0 THIN"), "Layer 0 uses line style Thin."));
    run("LINESTYLES Delete thin");
    EXPECT_FALSE(ed->doc().variable("LAYERLINESTYLE:0"));
    EXPECT_FALSE(ed->doc().entity(a)->props.contains("lineStyle"));
}

TEST_F(GraphicStyleTest, LineweightTable) {
    EXPECT_TRUE(printed(run("LWTABLE"), "No lineweight table."));
    run("LWTABLE Set");
    EXPECT_EQ(ed->doc().variable("LWTABLE"), "50=1;100=0.7;200=0.5");
    run("LWTABLE Set 1:50=1;2:100=0.5");
    EXPECT_EQ(ed->doc().variable("LWTABLE"), "50=1;50=0.5");
    EXPECT_TRUE(printed(run("LWTABLE Set x=1;50=0"), "No valid rows."));
    run("LWTABLE Set 50=1;100=0.7;200=0.5");
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("CANNOSCALE", "1:100"); });
    const Lines listed = run("LWTABLE List");
    EXPECT_TRUE(printed(listed, "  1:100 \u2192 \u00d70.7"));
    EXPECT_TRUE(printed(listed, "Current scale 1:100: \u00d70.7"));
    run("LWTABLE Clear");
    run("LWTABLE Clear");
    EXPECT_FALSE(ed->doc().variable("LWTABLE"));
}

TEST_F(GraphicStyleTest, PenSets) {
    EXPECT_TRUE(printed(run("PENSETS New Standard"), "Pen set Standard created."));
    EXPECT_TRUE(printed(run("PENSETS New standard"), "Pen set standard already exists."));
    run("PENSETS Current Standard");
    EXPECT_TRUE(printed(run("PENSETS List"), "* STANDARD: 1=0.18 2=0.25 3=0.35 4=0.5 5=0.7 6=1 7=0.25"));
    run("PENSETS Pen standard 3 0.4 #00FF00");
    EXPECT_EQ(ed->doc().variable("PENSET:STANDARD"), "1=0.18;2=0.25;3=0.4,#00FF00;4=0.5;5=0.7;6=1;7=0.25");
    run("PENSETS Pen standard 3");  // Enter keeps 0.4, "." drops the colour
    EXPECT_EQ(ed->doc().variable("PENSET:STANDARD"), "1=0.18;2=0.25;3=0.4;4=0.5;5=0.7;6=1;7=0.25");
    EXPECT_TRUE(printed(run("PENSETS Pen standard 256"), "Pen numbers are 1-255."));
    EXPECT_TRUE(printed(run("PENSETS Current other"), "Pen set other not found."));
    run("PENSETS Display Yes");
    EXPECT_EQ(ed->doc().variable("PENSETDISPLAY"), "1");
    run("PENSETS Delete STANDARD");
    EXPECT_FALSE(ed->doc().variable("PENSET:STANDARD"));
    EXPECT_FALSE(ed->doc().variable("PENSET"));
}

TEST_F(GraphicStyleTest, GraphicFilters) {
    EXPECT_TRUE(printed(run("GFILTERS"), "No graphic filters."));
    const std::size_t from = ed->log.size();
    for (const char* line : {"GFILTERS", "Add", "Dim", "", "", "", "", ""}) type(line);
    EXPECT_TRUE(ed->isIdle());
    EXPECT_TRUE(printed(logSince(from), "1 graphic filter(s)."));
    EXPECT_TRUE(printed(run("GFILTERS List"), "  Dim: all where layer = "));
    const auto rules = GraphicStyles::filters(ed->doc());
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].override.halftone, true);

    run("GFILTERS Add Red Line,TEXT,,arc color CONTAINS 1 color:red;lw:0.5");
    const GraphicStyles::FilterRule red = GraphicStyles::filters(ed->doc()).back();
    EXPECT_EQ(red.op, "contains");
    EXPECT_EQ(red.types, (std::vector<std::string>{"line", "text", "arc"}));
    EXPECT_EQ(red.override.lineweight, 0.5);
    EXPECT_TRUE(printed(run("GFILTERS Add dim"), "Filter dim already exists."));
    EXPECT_TRUE(printed(run("GFILTERS Add X * layer == a"), "Unknown operator ==."));
    EXPECT_TRUE(printed(run("GFILTERS Add X * layer = a sparkle"), "Invalid override sparkle."));
    run("GFILTERS Disable DIM");
    EXPECT_TRUE(printed(run("GFILTERS List"), "- Dim: all where layer = "));
    EXPECT_TRUE(printed(run("GFILTERS Remove nothing"), "Filter nothing not found."));
    run("GFILTERS Remove dim");
    EXPECT_TRUE(printed(run("GFILTERS Remove red"), "0 graphic filter(s)."));
    EXPECT_FALSE(ed->doc().variable("DRAFTFILTERS"));
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("DRAFTFILTERS", "[{\"name\":\"x\"}]"); });
    EXPECT_TRUE(GraphicStyles::filters(ed->doc()).empty());
}

}  // namespace
}  // namespace zorva::testing
