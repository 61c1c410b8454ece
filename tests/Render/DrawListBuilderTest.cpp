#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/BIMContext.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/RenderHooks.h"

#include "Render/SamplePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zorva {
namespace {

using DrawListBuilder::Inherit;

// A document with a red dashed 0.5 mm layer "R" and a block "B" holding one
// ByBlock line on layer "0".
ZorvaDocument fixture() {
    ZorvaDocument doc;
    Layer red;
    red.name = "R";
    red.color = RGBA(1, 0, 0, 1);
    red.linetype = "Dashed";
    red.lineweight = 0.5;
    red.visible = true;
    red.plot = true;
    doc.layers.mut().push_back(red);
    Block block;
    block.name = "B";
    block.basePoint = {1, 1};
    Entity inner;
    inner.layer = "0";
    inner.color = ColorRef::byBlock();
    inner.lineweight = -2;
    inner.linetype = "ByBlock";
    inner.geometry = LineGeom{{1, 1}, {2, 1}};
    block.entities.push_back(inner);
    doc.blocks.mut()["B"] = block;
    return doc;
}

Entity entity(Geometry g, std::string layer = "R", ColorRef color = ColorRef::byLayer()) {
    Entity e;
    e.id = 1;
    e.layer = std::move(layer);
    e.color = color;
    e.geometry = std::move(g);
    return e;
}

const DrawItem::Stroke& firstStroke(const std::vector<DrawItem>& items) {
    for (const auto& i : items)
        if (i.asStroke()) return *i.asStroke();
    static const DrawItem::Stroke none;
    ADD_FAILURE() << "no stroke";
    return none;
}

template <class T>
std::size_t countOf(const std::vector<DrawItem>& items) {
    return std::size_t(std::count_if(items.begin(), items.end(), [](const DrawItem& i) { return std::holds_alternative<T>(i.value); }));
}

TEST(DrawListBuilderTest, ColourRules) {
    Layer layer;
    layer.color = RGBA(0, 1, 0, 1);
    Inherit inherited;
    inherited.color = RGBA(0, 0, 1, 1);
    struct Case {
        ColorRef color;
        const Layer* layer;
        Inherit inherit;
        RGBA expected;
    };
    const Case cases[] = {
        {ColorRef::rgb(255, 0, 0), &layer, {}, RGBA(1, 0, 0, 1)},
        {ColorRef::byLayer(), &layer, {}, RGBA(0, 1, 0, 1)},
        {ColorRef::aci(256), &layer, {}, RGBA(0, 1, 0, 1)},
        {ColorRef::byLayer(), nullptr, {}, RGBA::white},
        {ColorRef::byBlock(), &layer, inherited, RGBA(0, 0, 1, 1)},
        {ColorRef::aci(0), &layer, inherited, RGBA(0, 0, 1, 1)},
        {ColorRef::byBlock(), &layer, {}, RGBA::white},
        {ColorRef::aci(1), &layer, inherited, aciColor(1)},
    };
    for (const auto& c : cases) EXPECT_EQ(DrawListBuilder::color(entity(LineGeom{}, "", c.color), c.layer, c.inherit), c.expected) << c.color.text();
}

TEST(DrawListBuilderTest, LayerResolvesColourWeightAndLineType) {
    auto doc = fixture();
    doc.setVariable("LTSCALE", "2");
    auto e = entity(LineGeom{{0, 0}, {10, 0}});
    auto style = firstStroke(DrawListBuilder::items(e, doc)).style;
    EXPECT_EQ(style.color, RGBA(1, 0, 0, 1));
    EXPECT_EQ(style.lineweight, 0.5);
    EXPECT_EQ(style.dash, (std::vector<double>{24, -12}));  // Dashed (12, -6) × LTSCALE 2
    e.props["ltscale"] = "0.5";
    e.lineweight = 0.13;
    e.linetype = "Continuous";
    style = firstStroke(DrawListBuilder::items(e, doc)).style;
    EXPECT_EQ(style.lineweight, 0.13);
    EXPECT_TRUE(style.dash.empty());
    e.linetype = "Hidden";
    EXPECT_EQ(firstStroke(DrawListBuilder::items(e, doc)).style.dash, (std::vector<double>{6, -3}));  // 2 × 0.5
    // Patterns with no usable period or far too many elements draw solid.
    doc.linetypes.mut().push_back(Linetype{"TINY", "", {1e-12, -1e-12}});
    doc.linetypes.mut().push_back(Linetype{"HUGE", "", std::vector<double>(5000, 1.0)});
    for (const char* name : {"TINY", "HUGE"}) {
        e.linetype = name;
        EXPECT_TRUE(firstStroke(DrawListBuilder::items(e, doc)).style.dash.empty()) << name;
    }
    e.linetype = "Hidden";
    // An unknown layer draws white at 0.25.
    style = firstStroke(DrawListBuilder::items(entity(LineGeom{{0, 0}, {1, 0}}, "NOPE"), doc)).style;
    EXPECT_EQ(style.color, RGBA::white);
    EXPECT_EQ(style.lineweight, 0.25);
    // For paper, white prints black.
    DrawOptions paper;
    paper.forPaper = true;
    EXPECT_EQ(firstStroke(DrawListBuilder::items(entity(LineGeom{{0, 0}, {1, 0}}, "NOPE"), doc, paper)).style.color, RGBA::black);
}

TEST(DrawListBuilderTest, LineTypeScale) {
    ZorvaDocument doc;
    auto e = entity(LineGeom{});
    struct Case {
        const char* global;
        const char* own;
        double expected;
    };
    const Case cases[] = {{nullptr, nullptr, 1}, {"2", nullptr, 2}, {"2", "3", 6}, {"-1", "3", 3}, {"x", "-3", 1}, {"0", "0", 1}};
    for (const auto& c : cases) {
        ZorvaDocument d;
        if (c.global) d.setVariable("LTSCALE", c.global);
        e.props.clear();
        if (c.own) e.props["ltscale"] = c.own;
        EXPECT_EQ(DrawListBuilder::ltScale(d, e, {}), c.expected);
    }
}

TEST(DrawListBuilderTest, EveryEntityKindDraws) {
    auto doc = fixture();
    PolylineGeom poly;
    poly.vertices = {{{0, 0}, 0.5}, {{10, 0}, 0}, {{10, 10}, 0}};
    SplineGeom spline;
    spline.fitPoints = {{0, 0}, {5, 5}, {10, 0}};
    TextGeom text;
    text.position = {0, 0};
    text.height = 5;
    text.content = "Hi";
    DimensionGeom dim{DimKind::aligned, {{0, 0}, {100, 0}, {50, 10}}, {}, {}, "Standard"};
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{100, 0}, 0}, {{100, 100}, 0}, {{0, 100}, 0}}};
    hatch.pattern = "ANSI31";
    InsertGeom insert;
    insert.block = "B";
    LeaderGeom leader{{{0, 0}, {10, 10}, {20, 10}}, "Note", 2.5};
    ImageGeom image{"i.png", {0, 0}, {10, 10}, 0};
    TableGeom table{{0, 0}, {10, 20}, 5, {{"a", "b"}, {"c"}}, 2, std::nullopt};
    SolidGeom solid;
    solid.kind = SolidGeom::Kind::box;
    solid.size = {10, 10, 10};
    const std::vector<Geometry> kinds{Vec2{1, 1},  LineGeom{{0, 0}, {1, 1}}, CircleGeom{{0, 0}, 5}, ArcGeom{{0, 0}, 5, 0, 1},
                                      EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, 0}, poly, spline, text, dim, hatch, insert,
                                      leader, image, table, solid};
    ASSERT_EQ(kinds.size(), 15u);
    for (const auto& g : kinds) {
        const auto items = DrawListBuilder::items(entity(g), doc);
        EXPECT_FALSE(items.empty()) << g.typeName();
        const auto entryBox = DrawEntry(1, items).bounds;
        EXPECT_FALSE(entryBox.isEmpty()) << g.typeName();
    }
    // Texts keep their font; the hatch gives pattern lines, the dimension its measured text.
    const auto texts = DrawListBuilder::items(entity(text), doc);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].asText()->font, "Helvetica");
    EXPECT_EQ(texts[0].asText()->color, RGBA(1, 0, 0, 1));
    EXPECT_GT(countOf<DrawItem::Stroke>(DrawListBuilder::items(entity(hatch), doc)), 10u);
    const auto dims = DrawListBuilder::items(entity(dim), doc);
    ASSERT_EQ(countOf<DrawItem::Text>(dims), 1u);
    EXPECT_EQ(dims.back().asText()->text.content, "100");
}

TEST(DrawListBuilderTest, HatchesSolidPatternedAndUnknown) {
    auto doc = fixture();
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{100, 0}, 0}, {{100, 100}, 0}, {{0, 100}, 0}}};
    hatch.fill = ColorRef::rgb(0, 0, 255);
    const auto solid = DrawListBuilder::items(entity(hatch), doc);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_EQ(solid[0].asFill()->color, RGBA(0, 0, 1, 1));
    hatch.pattern = "ANSI37";
    const auto patterned = DrawListBuilder::items(entity(hatch), doc);
    EXPECT_TRUE(patterned.front().asFill());  // the background beneath the lines
    EXPECT_GT(countOf<DrawItem::Stroke>(patterned), 20u);
    for (const auto& i : patterned) {
        if (i.asStroke()) {
            EXPECT_TRUE(i.asStroke()->style.dash.empty());
        }
    }
    hatch.fill.reset();
    hatch.pattern = "NO-SUCH-PATTERN";
    const auto unknown = DrawListBuilder::items(entity(hatch), doc);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_TRUE(unknown[0].asStroke()->closed);
}

TEST(DrawListBuilderTest, BlockReferencesPassTheirValuesDown) {
    auto doc = fixture();
    InsertGeom insert;
    insert.block = "B";
    insert.position = {100, 0};
    insert.scale = {2, 2};
    auto ref = entity(insert, "R", ColorRef::rgb(0, 255, 0));
    ref.lineweight = 0.7;
    const auto items = DrawListBuilder::items(ref, doc);
    ASSERT_EQ(items.size(), 1u);
    const auto& s = *items[0].asStroke();
    EXPECT_EQ(s.points, (std::vector<Vec2>{{100, 0}, {102, 0}}));  // base point (1, 1) on the position
    EXPECT_EQ(s.style.color, RGBA(0, 1, 0, 1));
    EXPECT_EQ(s.style.lineweight, 0.7);
    EXPECT_EQ(s.style.dash, (std::vector<double>{24, -12}));  // the reference's Dashed, scaled with it
    // A ByLayer entity on layer "0" inside the block takes the reference's layer.
    doc.blocks.mut()["B"].entities[0].color = ColorRef::byLayer();
    EXPECT_EQ(firstStroke(DrawListBuilder::items(ref, doc)).style.color, RGBA(1, 0, 0, 1));
}

TEST(DrawListBuilderTest, BadBlocksEnd) {
    auto doc = fixture();
    // A reference to a missing block marks its position.
    InsertGeom missing;
    missing.block = "GONE";
    missing.position = {5, 6};
    const auto marker = DrawListBuilder::items(entity(missing), doc);
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].asStroke()->points, (std::vector<Vec2>{{5, 6}}));
    // A block inserting itself twice over ends at the nesting limit, and one
    // inserting itself three times over within the item budget.
    Block loop;
    loop.name = "LOOP";
    InsertGeom self;
    self.block = "LOOP";
    for (int i = 0; i < 2; ++i) {
        self.position = {double(i), 0};
        loop.entities.push_back(entity(self, "0"));
    }
    loop.entities.push_back(entity(LineGeom{{0, 0}, {1, 0}}, "0"));
    doc.blocks.mut()["LOOP"] = loop;
    const auto items = DrawListBuilder::items(entity(self), doc);
    EXPECT_EQ(items.size(), (1u << DrawListBuilder::kMaxBlockDepth) - 1);
    doc.blocks.mut()["LOOP"].entities.push_back(entity(self, "0"));
    EXPECT_EQ(DrawListBuilder::items(entity(self), doc).size(), DrawListBuilder::kMaxItemsPerEntity);
}

TEST(DrawListBuilderTest, AttributesFollowAttmode) {
    auto doc = fixture();
    Block tagged;
    tagged.name = "T";
    TextGeom text;
    text.height = 2;
    text.content = "TAG";
    auto shown = entity(text, "0");
    shown.props["attdef"] = "ROOM";
    auto hidden = shown;
    hidden.props["invisible"] = "1";
    tagged.entities = {shown, hidden};
    doc.blocks.mut()["T"] = tagged;
    InsertGeom insert;
    insert.block = "T";
    insert.attributes = {{"ROOM", "Kitchen"}};
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& i : DrawListBuilder::items(entity(insert), doc))
            if (i.asText()) out.push_back(i.asText()->text.content);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"Kitchen"}));  // ATTMODE missing: as 1
    doc.setVariable("ATTMODE", "0");
    EXPECT_TRUE(texts().empty());
    doc.setVariable("ATTMODE", "2");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Kitchen", "Kitchen"}));
}

TEST(DrawListBuilderTest, DegenerateGeometryDrawsNothing) {
    ZorvaDocument doc;
    const double nan = std::nan("");
    for (const Geometry& g : std::vector<Geometry>{CircleGeom{{0, 0}, 0}, CircleGeom{{0, 0}, nan}, LineGeom{{nan, 0}, {1, 1}},
                                                   ArcGeom{{0, 0}, kInfinity, 0, 1}, PolylineGeom{}, HatchGeom{}, LeaderGeom{}}) {
        EXPECT_TRUE(DrawListBuilder::items(entity(g), doc).empty()) << g.typeName();
    }
}

TEST(DrawListBuilderTest, TextsWrapAndAlign) {
    EXPECT_EQ(DrawListBuilder::wrapLines("one two three\nfour", 1, 3, 1),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(DrawListBuilder::wrapLines("one two", 1, 0, 1), (std::vector<std::string>{"one two"}));
    EXPECT_EQ(DrawListBuilder::wrapLines("a\n\nb", 1, 0, 1), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(DrawListBuilder::wrapLines("abcdefghij", 1, 2, 1), (std::vector<std::string>{"abcdefghij"}));

    ZorvaDocument doc;
    EXPECT_EQ(DrawListBuilder::textFont("STANDARD", doc), (DrawListBuilder::TextFont{"Helvetica", 0, 1}));
    TextGeom t;
    t.position = {10, 10};
    t.content = "A\nB";
    t.valign = VAlign::top;
    t.rotation = kPi / 2;
    const auto items = DrawListBuilder::textItems(t, doc, RGBA::black);
    ASSERT_EQ(items.size(), 2u);
    // Height 2.5 without one of its own; lines 1.5 heights apart, down the turned page.
    EXPECT_EQ(items[0].asText()->text.height, 2.5);
    EXPECT_EQ(items[0].asText()->text.valign, VAlign::baseline);
    EXPECT_NEAR(items[0].asText()->text.position.x, 12.5, 1e-12);
    EXPECT_NEAR(items[1].asText()->text.position.x, 16.25, 1e-12);
    EXPECT_NEAR(items[1].asText()->text.position.y, 10, 1e-12);
}

TEST(DrawListBuilderTest, EntriesFilterByLevelLayerAndPaper) {
    auto sample = testing::samplePlan();
    ZorvaDocument& doc = sample.doc;
    auto ids = [](const std::vector<DrawEntry>& entries) {
        std::vector<std::int64_t> out;
        for (const auto& e : entries) out.push_back(e.id.value_or(-1));
        return out;
    };
    auto has = [&](const std::vector<DrawEntry>& entries, std::int64_t id) {
        const auto list = ids(entries);
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    const auto all = DrawListBuilder::entries(doc);
    EXPECT_EQ(all.size(), doc.elements.size() - 0 + doc.entities.size());
    // Rooms and slabs first, entities last.
    EXPECT_EQ(all.front().id, sample.slab);
    EXPECT_EQ(all.back().id, sample.hatch);

    // Another level: the elements go, entities without a level stay.
    EXPECT_FALSE(has(DrawListBuilder::entries(doc, DrawOptions::forLevel(1)), sample.north));
    EXPECT_TRUE(has(DrawListBuilder::entries(doc, DrawOptions::forLevel(1)), sample.line));
    doc.entities.mut(0).props["level"] = "1";
    EXPECT_FALSE(has(DrawListBuilder::entries(doc, DrawOptions::forLevel(0)), sample.line));
    EXPECT_TRUE(has(DrawListBuilder::entries(doc, DrawOptions::forLevel(1)), sample.line));

    // Frozen layers hide; unplotted ones hide on paper only.
    auto& layers = doc.layers.mut();
    for (auto& l : layers)
        if (l.name == "SITE") l.plot = false;
        else if (l.name == "A-WALL") l.frozen = true;
    const auto screen = DrawListBuilder::entries(doc);
    EXPECT_FALSE(has(screen, sample.north));
    EXPECT_TRUE(has(screen, sample.circle));
    DrawOptions paper;
    paper.forPaper = true;
    EXPECT_FALSE(has(DrawListBuilder::entries(doc, paper), sample.circle));

    DrawOptions noElements;
    noElements.showElements = false;
    noElements.showAnnotations = false;
    const auto bare = DrawListBuilder::entries(doc, noElements);
    EXPECT_FALSE(has(bare, sample.door));
    EXPECT_FALSE(has(bare, sample.text));
    EXPECT_TRUE(has(bare, sample.circle));
}

TEST(DrawListBuilderTest, PhasesHideAndStyle) {
    auto sample = testing::samplePlan();
    ZorvaDocument& doc = sample.doc;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        if (doc.elements[i].id == sample.north) doc.elements.mut(i).props["phaseCreated"] = "Existing";
    }
    doc.setVariable("PHASE", "New Construction");
    const auto entries = DrawListBuilder::entries(doc);
    auto entryOf = [&](std::int64_t id) {
        for (const auto& e : entries)
            if (e.id == id) return e;
        return DrawEntry{};
    };
    // Existing work under the "all" filter is halftone; new work is as drawn.
    const auto north = entryOf(sample.north), south = entryOf(sample.south);
    EXPECT_LE(firstStroke(north.items).style.lineweight, 0.18);
    EXPECT_EQ(firstStroke(south.items).style.lineweight, 0.5);
    doc.setVariable("PHASEFILTER", "new");
    const auto onlyNew = DrawListBuilder::entries(doc);
    EXPECT_TRUE(std::none_of(onlyNew.begin(), onlyNew.end(), [&](const DrawEntry& e) { return e.id == sample.north; }));
}

class HookedBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = RenderServices::hooks(); }
    void TearDown() override { RenderServices::hooks() = saved_; }
    RenderHooks saved_;
};

TEST_F(HookedBuilderTest, LaterLayersPlugIn) {
    auto doc = fixture();
    auto& hooks = RenderServices::hooks();
    hooks.draftItems = [](const Entity& e, const ZorvaDocument&, const DrawOptions&, RGBA color,
                          double lineweight) -> std::optional<std::vector<DrawItem>> {
        if (!e.geometry.as<Vec2>()) return std::nullopt;
        return std::vector<DrawItem>{DrawItem::stroke({{0, 0}, {9, 9}}, false, {color, lineweight, {}})};
    };
    hooks.insulationCurve = [](Vec2 a, Vec2 b, double) { return std::vector<Vec2>{a, (a + b) / 2 + Vec2(0, 1), b}; };
    const auto point = DrawListBuilder::items(entity(Vec2{1, 1}), doc);
    ASSERT_EQ(point.size(), 1u);
    EXPECT_EQ(point[0].asStroke()->style.color, RGBA(1, 0, 0, 1));
    EXPECT_EQ(point[0].asStroke()->points.size(), 2u);
    auto batt = entity(LineGeom{{0, 0}, {10, 0}});
    batt.props["insulation"] = "100";
    EXPECT_EQ(firstStroke(DrawListBuilder::items(batt, doc)).points.size(), 3u);

    hooks.revealEntries = [](const ZorvaDocument&, const DrawOptions&) {
        return std::vector<DrawEntry>{DrawEntry(std::nullopt, {DrawItem::stroke({{0, 0}}, false, {})})};
    };
    hooks.graphicOverride = [](const ZorvaDocument&) {
        ElementPass pass;  // hides every element
        pass.restyle = [](const BIMElement&, std::vector<DrawItem>) { return std::optional<std::vector<DrawItem>>(); };
        return pass;
    };
    auto sample = testing::samplePlan();
    const auto entries = DrawListBuilder::entries(sample.doc);
    EXPECT_EQ(entries.size(), sample.doc.entities.size() + 1);
    EXPECT_FALSE(entries.back().id);
}

TEST(DrawListBuilderTest, WipeoutsFillWithTheBackground) {
    ZorvaDocument doc;
    auto wipe = entity(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, true), "0");
    wipe.props["wipeout"] = "1";
    DrawOptions paper;
    paper.forPaper = true;
    const auto items = DrawListBuilder::items(wipe, doc, paper);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].asFill()->color, RGBA::white);
    EXPECT_EQ(DrawListBuilder::items(wipe, doc)[0].asFill()->color, RenderServices::screenBackground());
}

TEST(DrawListBuilderTest, PreviewsAreContinuousInOneColour) {
    auto doc = fixture();
    const auto items = DrawListBuilder::previewItems(std::vector<Geometry>{LineGeom{{0, 0}, {1, 0}}, CircleGeom{{0, 0}, 1}},
                                                     doc, RGBA(1, 1, 0, 1));
    ASSERT_EQ(items.size(), 2u);
    for (const auto& i : items) {
        EXPECT_EQ(i.asStroke()->style.color, RGBA(1, 1, 0, 1));
        EXPECT_TRUE(i.asStroke()->style.dash.empty());
    }
    EXPECT_EQ(DrawListBuilder::previewItems(std::vector<Entity>{entity(LineGeom{{0, 0}, {1, 0}})}, doc, RGBA::black).size(), 1u);
}

}  // namespace
}  // namespace zorva

namespace zorva {
namespace {

// A plan shows what its cut plane meets from lower levels: tall walls and
// the windows in them that the cut passes through.
TEST_F(HookedBuilderTest, LevelsAnElementShowsOnComeFromTheirHook) {
    ZorvaDocument doc;
    doc.levels.mut().clear();
    for (auto [id, elevation] : {std::pair{1, 0.0}, std::pair{2, 3000.0}}) {
        Level l;
        l.id = id;
        l.elevation = elevation;
        doc.levels.mut().push_back(l);
    }
    WallGeom wall;
    wall.end = {4000, 0};
    wall.thickness = 200;
    wall.height = 6000;
    const auto tall = doc.addElement(wall, 1);
    wall.start = {0, 2000};
    wall.end = {4000, 2000};
    wall.height = 2700;
    const auto low = doc.addElement(wall, 1);
    OpeningGeom window;
    window.kind = OpeningKind::window;
    window.hostWall = tall;
    window.offset = 2000;
    window.width = 900;
    window.height = 1200;
    window.sill = 3500;
    const auto high = doc.addElement(window, 1);
    window.offset = 800;
    window.sill = 900;
    const auto under = doc.addElement(window, 1);
    const auto drawn = [&doc](std::int64_t level) {
        std::vector<std::int64_t> ids;
        for (const auto& e : DrawListBuilder::entries(doc, DrawOptions::forLevel(level)))
            if (e.id) ids.push_back(*e.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Without the hook, each element on its own level only.
    EXPECT_TRUE(drawn(2).empty());
    RenderServices::hooks().shownOnLevel = [](const BIMElement& e, std::int64_t level, const ZorvaDocument& d,
                                              const BIMContext& ctx) {
        return BIMConstraints::shown(e, level, d, [&ctx](std::int64_t id) { return ctx.element(id); });
    };
    EXPECT_EQ(drawn(2), (std::vector<std::int64_t>{tall, high}));
    EXPECT_EQ(drawn(1), (std::vector<std::int64_t>{tall, low, high, under}));
}

}  // namespace
}  // namespace zorva
