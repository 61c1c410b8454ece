#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/RenderHooks.h"

#include "Render/RenderTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RenderTesting::text;

using Props = std::map<std::string, std::string>;

Entity entityWithProps(Geometry g, Props props = {}) {
    Entity e;
    e.id = 7;
    e.layer = "0";
    e.geometry = std::move(g);
    e.props = std::move(props);
    return e;
}

std::optional<std::vector<DrawItem>> drawEntity(const Entity& e, const ZorvaDocument& doc) {
    return DraftRendering::items(e, doc, DrawOptions{}, RGBA::white, 0.25);
}

// Swaps the renderer table for one test and puts it back.
class DraftRenderingTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = DraftRendering::renderers(); }
    void TearDown() override { DraftRendering::renderers() = saved_; }
    DraftRendering::Renderers saved_;
    ZorvaDocument doc;
};

TEST(DraftRenderingScale, ScaleTextsGiveModelOverPaper) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1:50", 50}, {"1 : 50", 50}, {"1=50", 50}, {"50", 50}, {"2:1", 0.5}, {"1:1", 1},
        {"0:50", std::nullopt}, {"1:0", std::nullopt}, {"-1:50", std::nullopt}, {"scale", std::nullopt},
        {"", std::nullopt}, {"0", std::nullopt}, {"1:50:2", std::nullopt}, {"1e308:1e-308", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DraftRendering::scaleFactor(in), out) << in;
}

TEST(DraftRenderingHandles, ByKindAndProps) {
    HatchGeom hatch;
    TableGeom table;
    InsertGeom insert;
    LeaderGeom leader;
    ImageGeom image;
    struct Case {
        const char* name;
        Entity e;
        bool handled;
    };
    const Case cases[] = {
        {"point", entityWithProps(Vec2{1, 1}), true},
        {"plain text", entityWithProps(text("x")), false},
        {"masked text", entityWithProps(text("x"), {{"textMask", ""}}), true},
        {"framed text", entityWithProps(text("x"), {{"textFrame", "1"}}), true},
        {"frame off", entityWithProps(text("x"), {{"textFrame", "0"}}), false},
        {"columns", entityWithProps(text("x"), {{"textColumns", "junk"}}), true},
        {"stacked", entityWithProps(text("1\\S1/2;")), true},
        {"plain dimension", entityWithProps(DimensionGeom{}), false},
        {"toleranced", entityWithProps(DimensionGeom{}, {{"dimTol", "sym:1"}}), true},
        {"plain hatch", entityWithProps(hatch), false},
        {"gradient", entityWithProps(hatch, {{"gradient", "linear"}}), true},
        {"pattern type", entityWithProps(hatch, {{"patternType", ""}}), true},
        {"clipped", entityWithProps(insert, {{"xclip", "0,0;1,0;1,1"}}), true},
        {"clip off", entityWithProps(insert, {{"xclip", "0,0;1,0;1,1"}, {"xclipOff", "1"}}), false},
        {"clip on", entityWithProps(insert, {{"xclip", "0,0;1,0;1,1"}, {"xclipOff", "0"}}), true},
        {"styled leader", entityWithProps(leader, {{"mleaderstyle", "A"}}), true},
        {"plain image", entityWithProps(image, {{"imageBrightness", "50"}, {"imageFade", "junk"}}), false},
        {"brighter", entityWithProps(image, {{"imageBrightness", "50.5"}}), true},
        {"clamped fade", entityWithProps(image, {{"imageFade", "-3"}}), false},
        {"empty merge", entityWithProps(table, {{"tableMerge", ""}}), false},
        {"merge", entityWithProps(table, {{"tableMerge", "0,0,1,2"}}), true},
        {"table style", entityWithProps(table, {{"tablestyle", "S"}}), true},
        {"line", entityWithProps(LineGeom{{0, 0}, {1, 0}}), false},
        {"annotative line", entityWithProps(LineGeom{{0, 0}, {1, 0}}, {{"annoScales", ""}}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(DraftRendering::handles(c.e), c.handled) << c.name;
}

TEST_F(DraftRenderingTest, AnnotationScalesHideOtherScales) {
    const auto e = entityWithProps(text("note"), {{"annoScales", "1:50; 1:100"}});
    EXPECT_TRUE(DraftRendering::annotationVisible(e, doc));  // ANNOALLVISIBLE absent
    doc.setVariable("ANNOALLVISIBLE", "1");
    EXPECT_TRUE(DraftRendering::annotationVisible(e, doc));
    doc.setVariable("ANNOALLVISIBLE", "0");
    EXPECT_FALSE(DraftRendering::annotationVisible(e, doc));  // CANNOSCALE absent: factor 1
    EXPECT_TRUE(DraftRendering::annotationVisible(entityWithProps(text("x"), {{"annoScales", "junk;;1:1"}}), doc));
    doc.setVariable("CANNOSCALE", "1:100");
    EXPECT_TRUE(DraftRendering::annotationVisible(e, doc));
    doc.setVariable("CANNOSCALE", "1 = 50");
    EXPECT_TRUE(DraftRendering::annotationVisible(e, doc));
    doc.setVariable("CANNOSCALE", "1:20");
    EXPECT_FALSE(DraftRendering::annotationVisible(e, doc));
    doc.setVariable("CANNOSCALE", "2:1");
    EXPECT_TRUE(DraftRendering::annotationVisible(entityWithProps(text("x"), {{"annoScales", "4:2"}}), doc));
    EXPECT_TRUE(DraftRendering::annotationVisible(entityWithProps(text("x")), doc));

    // Hidden handled entities show nothing; shown unhandled kinds go back to
    // the builder.
    doc.setVariable("CANNOSCALE", "1:20");
    EXPECT_EQ(drawEntity(entityWithProps(text("x"), {{"annoScales", "1:50"}, {"textMask", "2"}}), doc), std::vector<DrawItem>{});
    const auto line = entityWithProps(LineGeom{{0, 0}, {1, 0}}, {{"annoScales", "1:50"}});
    EXPECT_EQ(drawEntity(line, doc), std::vector<DrawItem>{});
    doc.setVariable("CANNOSCALE", "1:50");
    EXPECT_EQ(drawEntity(line, doc), std::nullopt);
}

TEST_F(DraftRenderingTest, EntryOrderAndDispatch) {
    int calls = 0;
    const auto marker = [&calls](std::vector<DrawItem> items) {
        return [&calls, items](const Entity&, const ZorvaDocument&, const DrawOptions&, RGBA, double) {
            ++calls;
            return std::optional<std::vector<DrawItem>>(items);
        };
    };
    const auto mark = std::vector<DrawItem>{DrawItem::stroke({{0, 0}, {9, 9}}, false, {})};

    // Points: only a whole, non-zero PDMODE reaches the point renderer.
    auto& r = DraftRendering::renderers();
    r.point = marker(mark);
    const auto point = entityWithProps(Vec2{1, 2});
    EXPECT_EQ(drawEntity(point, doc), std::nullopt);
    for (const char* mode : {"0", "x", "2.5"}) {
        doc.setVariable("PDMODE", mode);
        EXPECT_EQ(drawEntity(point, doc), std::nullopt) << mode;
    }
    doc.setVariable("PDMODE", "3");
    EXPECT_EQ(drawEntity(point, doc), mark);

    // A leader goes to its renderer only with a stored multileader style.
    r.leader = marker(mark);
    const auto leader = entityWithProps(LeaderGeom{}, {{"mleaderstyle", "Callout"}});
    EXPECT_EQ(drawEntity(leader, doc), std::nullopt);
    doc.setVariable("MLSTYLE:Callout", "arrow=open");
    EXPECT_EQ(drawEntity(leader, doc), mark);

    // Complex line types come before the annotation-scale test.
    doc.setVariable("ANNOALLVISIBLE", "0");
    doc.setVariable("CANNOSCALE", "1:20");
    r.complexLinetype = marker({});
    const auto line = entityWithProps(LineGeom{{0, 0}, {1, 0}}, {{"annoScales", "1:50"}});
    EXPECT_EQ(drawEntity(line, doc), std::vector<DrawItem>{});
    r.complexLinetype = marker(mark);
    EXPECT_EQ(drawEntity(line, doc), mark);
    // ... and are asked about curves only.
    EXPECT_EQ(drawEntity(entityWithProps(text("x"), {{"annoScales", "1:50"}}), doc), std::vector<DrawItem>{});

    // Graphic styles take precedence over everything, even with no items.
    calls = 0;
    r.graphicStyles = marker({});
    EXPECT_EQ(drawEntity(point, doc), std::vector<DrawItem>{});
    EXPECT_EQ(calls, 1);
    r.graphicStyles = nullptr;
    r.transparency = marker(mark);
    EXPECT_EQ(drawEntity(entityWithProps(text("plain")), doc), mark);
    r.transparency = nullptr;

    // Kinds whose renderer is not linked in are left to the builder.
    r.point = nullptr;
    EXPECT_EQ(drawEntity(point, doc), std::nullopt);
    r.dimension = nullptr;
    EXPECT_EQ(drawEntity(entityWithProps(DimensionGeom{}, {{"dimAlt", ""}}), doc), std::nullopt);
}

TEST_F(DraftRenderingTest, StrokeFontStylesAreDrawnHereWithoutProps) {
    doc.textStyles.mut().push_back(TextStyle{"Standard", "Helvetica", 0, 1, 0});
    doc.textStyles.mut().push_back(TextStyle{"Shx", "romans.shx", 0, 1, 0});
    auto t = text("AB");
    EXPECT_EQ(drawEntity(entityWithProps(t), doc), std::nullopt);
    t.style = "SHX";
    const auto items = drawEntity(entityWithProps(t), doc);
    ASSERT_TRUE(items);
    ASSERT_FALSE(items->empty());
    for (const auto& i : *items) EXPECT_TRUE(i.asStroke());
    // A tag text is left to the tag route whatever its style.
    EXPECT_EQ(drawEntity(entityWithProps(t, {{"tagOf", "12"}}), doc), std::nullopt);
}

TEST_F(DraftRenderingTest, InstalledIntoTheDrawListAndTheKernel) {
    const auto savedRender = RenderServices::hooks();
    const auto savedGeometry = GeometryServices::hooks();
    DraftRendering::install();

    const auto masked = entityWithProps(text("masked"), {{"textMask", "1.5"}, {"textFrame", "1"}});
    const auto items = DrawListBuilder::items(masked, doc);
    ASSERT_GE(items.size(), 3u);
    EXPECT_TRUE(items.front().asFill());
    EXPECT_TRUE(items[1].asText());
    EXPECT_TRUE(items.back().asStroke());

    const RGBA before = DraftRendering::screenBackground();
    EXPECT_EQ(before, RGBA::fromHex("#1E1F22"));
    DraftRendering::setScreenBackground(RGBA(0.5, 0.5, 0.5, 1));
    EXPECT_EQ(RenderServices::screenBackground(), RGBA(0.5, 0.5, 0.5, 1));
    DraftRendering::setScreenBackground(before);

    // Hit tests and extents see the style's stretch.
    doc.textStyles.mut().push_back(TextStyle{"Wide", "Helvetica", 0, 3, 0});
    auto t = text("wide");
    t.style = "Wide";
    const auto corners = GeometryServices::textBoxCorners(t, doc);
    const auto plain = GeometryOps::textBoxCorners(t, 1);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[1].x, 3 * plain[1].x, 1e-9);

    RenderServices::hooks() = savedRender;
    GeometryServices::hooks() = savedGeometry;
}

}  // namespace
}  // namespace zorva
