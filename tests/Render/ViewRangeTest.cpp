#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanViewHooks.h"
#include "engine/Render/ViewRange.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// The new document's two storeys, 3000 apart; the ground floor holds walls
// of the given heights.
struct TwoLevels {
    ZorvaDocument doc;
    std::int64_t ground = 0, upper = 1;
    std::vector<std::int64_t> lower;
    std::int64_t upperWall = 0;
};

TwoLevels twoLevels(std::vector<double> lowerHeights = {3000, 3000.01, 2000}) {
    TwoLevels t;
    EXPECT_EQ(t.doc.level(t.upper)->elevation, 3000);
    double y = 0;
    for (double h : lowerHeights) {
        WallGeom w;
        w.start = {0, y};
        w.end = {4000, y};
        w.thickness = 200;
        w.height = h;
        t.lower.push_back(t.doc.addElement(w, t.ground));
        y += 1000;
    }
    WallGeom w;
    w.start = {0, 6000};
    w.end = {4000, 6000};
    w.thickness = 200;
    w.height = 2700;
    t.upperWall = t.doc.addElement(w, t.upper);
    return t;
}

const DrawEntry* entryOf(const std::vector<DrawEntry>& entries, std::int64_t id) {
    for (const auto& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

class ViewRangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PlanViewHooks::install(); }
};

TEST_F(ViewRangeTest, RangeReadsItsVariablesWithDefaults) {
    struct Case {
        Units units;
        std::map<std::string, std::string> vars;
        std::optional<ViewRange::Range> expected;
    };
    const Case cases[] = {
        {Units::millimeters, {{"VRCUT", "1000"}, {"VRBOTTOM", "0"}}, std::nullopt},
        {Units::millimeters, {{"VRTOP", "3000"}}, ViewRange::Range{3000, 1200, 0, 0}},
        {Units::meters, {{"VRTOP", "3"}}, ViewRange::Range{3, 1.2, 0, 0}},
        {Units::inches, {{"VRDEPTH", "-10"}}, ViewRange::Range{2300 / 25.4, 1200 / 25.4, 0, -10}},
        {Units::millimeters, {{"VRDEPTH", "500"}, {"VRBOTTOM", "0"}}, ViewRange::Range{2300, 1200, 0, 0}},
        {Units::millimeters, {{"VRTOP", "high"}, {"VRDEPTH", "-1000"}}, ViewRange::Range{2300, 1200, 0, -1000}},
        {Units::millimeters, {{"VRTOP", "inf"}, {"VRDEPTH", "nan"}}, std::nullopt},
        {Units::millimeters, {{"VRTOP", "0x10"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        ZorvaDocument doc;
        doc.units = c.units;
        for (const auto& [k, v] : c.vars) doc.setVariable(k, v);
        const auto r = ViewRange::range(doc);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.vars.begin()->first;
        if (!r) continue;
        EXPECT_NEAR(r->top, c.expected->top, 1e-9);
        EXPECT_NEAR(r->cut, c.expected->cut, 1e-9);
        EXPECT_DOUBLE_EQ(r->bottom, c.expected->bottom);
        EXPECT_DOUBLE_EQ(r->depth, c.expected->depth);
    }
}

TEST_F(ViewRangeTest, StoreWritesFourVariablesAndNoneRemovesThem) {
    ZorvaDocument doc;
    ViewRange::store(ViewRange::Range{2300, 1200, 0, -300}, doc);
    EXPECT_EQ(doc.variable("VRTOP"), "2300");
    EXPECT_EQ(doc.variable("VRDEPTH"), "-300");
    EXPECT_EQ(doc.variable("VRBOTTOM"), "0");
    EXPECT_EQ(ViewRange::range(doc), (ViewRange::Range{2300, 1200, 0, -300}));
    ViewRange::store(std::nullopt, doc);
    for (const char* key : {"VRTOP", "VRCUT", "VRBOTTOM", "VRDEPTH"}) EXPECT_FALSE(doc.variable(key)) << key;
}

TEST_F(ViewRangeTest, VisibilityByExtentAndLevel) {
    auto t = twoLevels({3000, 3000.01, 2000, 700});
    const ViewRange::Range r{2300, 1200, 0, -1200};
    auto vis = [&](std::int64_t id, std::int64_t level) { return ViewRange::visibility(*t.doc.element(id), level, r, t.doc); };
    using V = ViewRange::Visibility;
    EXPECT_EQ(vis(t.lower[0], t.upper), V::beyond);  // ends exactly at the bottom
    EXPECT_EQ(vis(t.lower[1], t.upper), V::hidden);
    EXPECT_EQ(vis(t.lower[2], t.upper), V::beyond);
    EXPECT_EQ(vis(t.lower[3], t.upper), V::hidden);  // below the view depth at 1800
    EXPECT_EQ(vis(t.upperWall, t.upper), V::normal);
    EXPECT_EQ(vis(t.lower[0], t.ground), V::normal);
    // Wholly between depth and bottom on its own level: beyond.
    const ViewRange::Range low{2300, 1200, 5000, -1200};
    EXPECT_EQ(ViewRange::visibility(*t.doc.element(t.lower[0]), t.ground, low, t.doc), V::beyond);
    // Above the top.
    EXPECT_EQ(ViewRange::visibility(*t.doc.element(t.upperWall), t.ground, r, t.doc), V::hidden);

    GridLineGeom grid;
    grid.start = {0, 0};
    grid.end = {0, 5000};
    const auto gridID = t.doc.addElement(grid, t.ground);
    EXPECT_EQ(vis(gridID, t.ground), V::normal);
    EXPECT_EQ(vis(gridID, t.upper), V::hidden);
}

TEST_F(ViewRangeTest, BeyondFadesStrokesAndDropsFills) {
    std::vector<DrawItem> items{DrawItem::fill({{{0, 0}, {1, 0}, {1, 1}}}, RGBA(0, 0, 0, 1)),
                                DrawItem::stroke({{0, 0}, {1, 0}}, false, {RGBA(0, 0, 0, 1), 0.5, {}}),
                                DrawItem::fill({{{0, 0}, {1, 0}, {1, 1}}}, RGBA(0, 0, 0, 1)),
                                DrawItem::stroke({{0, 0}, {1, 0}}, false, {RGBA(0, 0, 0, 1), 0.1, {}})};
    const auto out = ViewRange::beyond(items);
    ASSERT_EQ(out.size(), 2u);
    const auto& s = *out[0].asStroke();
    EXPECT_NEAR(s.style.color.r, 0.3, 1e-12);
    EXPECT_NEAR(s.style.color.b, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(s.style.color.a, 1);
    EXPECT_DOUBLE_EQ(s.style.lineweight, 0.13);
    EXPECT_DOUBLE_EQ(out[1].asStroke()->style.lineweight, 0.1);
}

TEST_F(ViewRangeTest, PlanOfUpperLevelShowsLowerWallsBeyond) {
    auto t = twoLevels();
    DrawOptions options;
    options.level = t.upper;
    auto plain = DrawListBuilder::entries(t.doc, options);
    for (auto id : t.lower) EXPECT_FALSE(entryOf(plain, id)) << "no range, no other level";

    t.doc.setVariable("VRTOP", "2300");
    t.doc.setVariable("VRDEPTH", "-1200");
    const auto entries = DrawListBuilder::entries(t.doc, options);
    ASSERT_TRUE(entryOf(entries, t.lower[0]));
    EXPECT_FALSE(entryOf(entries, t.lower[1]));
    ASSERT_TRUE(entryOf(entries, t.lower[2]));
    ASSERT_TRUE(entryOf(entries, t.upperWall));
    // Beneath the level's own, faded, without fills.
    EXPECT_LT(entryOf(entries, t.lower[0]) - entries.data(), entryOf(entries, t.upperWall) - entries.data());
    for (const auto& item : entryOf(entries, t.lower[0])->items) {
        EXPECT_FALSE(item.asFill());
        if (const auto* s = item.asStroke()) EXPECT_LE(s->style.lineweight, 0.13);
    }
}

TEST_F(ViewRangeTest, PlanRegionsStoreReadAndContain) {
    auto t = twoLevels({3000});
    const auto id = PlanRegions::add({{-100, -500}, {4100, -500}, {4100, 500}, {-100, 500}},
                                     ViewRange::Range{2300, 1200, 0, -300}, t.ground, t.doc);
    const auto region = *t.doc.entity(id);
    EXPECT_EQ(region.props.at("planRegion"), "2300,1200,0,-300");
    EXPECT_EQ(region.props.at("level"), std::to_string(t.ground));
    EXPECT_EQ(region.layer, "A-PLAN-REGION");
    const auto layer = *t.doc.layer("a-plan-region");
    EXPECT_EQ(layer.linetype, "Dashed");
    EXPECT_FALSE(layer.plot);

    EXPECT_EQ(PlanRegions::regions(t.doc, t.ground).size(), 1u);
    EXPECT_TRUE(PlanRegions::regions(t.doc, t.upper).empty());
    const auto r = PlanRegions::range(*t.doc.element(t.lower[0]), PlanRegions::regions(t.doc, t.ground), t.doc);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->depth, -300);

    // Unreadable texts and levels: the region's fallbacks.
    struct Case {
        std::string spec, level;
        bool kept;
    };
    const Case cases[] = {
        {"1,2,3,4", "seven", true}, {"1,2,3,4,5", "", false}, {"1,,2,3,4", "", true},  {"1,2,x,3,4", "", true},
        {"1,2,3", "", false},       {"nan,1,2,3", "", false}, {"1,2,3,4", "+", true}, {"1,2,3,4", "99999999999999999999", true},
    };
    for (const auto& c : cases) {
        ZorvaDocument doc;
        Entity e;
        e.geometry = Geometry(PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, true));
        e.props["planRegion"] = c.spec;
        e.props["level"] = c.level;
        doc.add(e);
        EXPECT_EQ(PlanRegions::regions(doc, 3).size(), c.kept ? 1u : 0u) << c.spec << " " << c.level;
    }
}

TEST_F(ViewRangeTest, FirstRegionWinsAndEmptyBoxHasNone) {
    const std::vector<PlanRegions::Region> regions{
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {1, 1, 1, 1}},
        {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {2, 2, 2, 2}},
        {{{0, 0}, {kInfinity, 0}, {std::nan(""), 1e308}}, {3, 3, 3, 3}},
    };
    EXPECT_EQ(PlanRegions::range(BBox2({4, 4}, {6, 6}), regions)->top, 1);
    EXPECT_EQ(PlanRegions::range(BBox2({14, 14}, {16, 16}), regions)->top, 2);
    EXPECT_FALSE(PlanRegions::range(BBox2({30, 30}, {31, 31}), regions));
    EXPECT_FALSE(PlanRegions::range(BBox2(), regions));
}

TEST_F(ViewRangeTest, RegionGivesItsOwnRangeInThePlan) {
    auto t = twoLevels({3000, 3000});
    // The second wall lies in a region whose top is below it: hidden there.
    PlanRegions::add({{-100, 500}, {4100, 500}, {4100, 1500}, {-100, 1500}}, ViewRange::Range{-10, -20, -30, -40},
                     t.ground, t.doc);
    DrawOptions options;
    options.level = t.ground;
    const auto entries = DrawListBuilder::entries(t.doc, options);
    EXPECT_TRUE(entryOf(entries, t.lower[0]));
    EXPECT_FALSE(entryOf(entries, t.lower[1]));
}

}  // namespace
}  // namespace zorva
