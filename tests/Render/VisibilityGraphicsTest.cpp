#include "engine/BIM/Schedules.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanViewHooks.h"
#include "engine/Render/VisibilityGraphics.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace VG = VisibilityGraphics;

BIMElement elementOf(BIMGeometry geometry, std::map<std::string, std::string> props = {}) {
    BIMElement e;
    e.id = 1;
    e.geometry = std::move(geometry);
    for (auto& [k, v] : props) e.props[k] = v;
    return e;
}

OpeningGeom openingOf(OpeningKind kind) {
    OpeningGeom o;
    o.kind = kind;
    return o;
}

TEST(VisibilityGraphicsTest, CategoriesAndKeyForms) {
    SlabGeom slab;
    EXPECT_EQ(VG::category(elementOf(openingOf(OpeningKind::door), {{"partOf", "4"}})), "part");
    EXPECT_EQ(VG::category(elementOf(slab, {{"kind", "Ceiling"}})), "slab");
    EXPECT_EQ(VG::category(elementOf(slab, {{"kind", "ceiling"}})), "ceiling");
    EXPECT_EQ(VG::category(elementOf(SpaceGeom{}, {{"areaScheme", "Gross"}})), "area");
    EXPECT_EQ(VG::category(elementOf(SpaceGeom{})), "room");
    EXPECT_EQ(VG::category(elementOf(openingOf(OpeningKind::window))), "window");
    EXPECT_EQ(VG::category(elementOf(CurtainWallGeom{})), "curtainWall");
    EXPECT_EQ(VG::category(elementOf(GridLineGeom{})), "grid");
    const std::pair<const char*, const char*> norms[] = {
        {" Doors ", "door"}, {"glass", "glas"}, {"s", ""}, {"curtainWall", "curtainwall"}, {"\tWALLS", "wall"}, {"", ""}};
    for (const auto& [word, key] : norms) EXPECT_EQ(VG::norm(word), key) << word;
}

TEST(VisibilityGraphicsTest, ParseOverrideTable) {
    struct Case {
        const char* text;
        std::optional<GraphicOverride> expected;
    };
    const RGBA red(0.9, 0.15, 0.15, 1);
    const Case cases[] = {
        {"Hide; COLOR:red; lw:0.35", GraphicOverride{true, red, 0.35, std::nullopt}},
        {"show;halftone", GraphicOverride{false, std::nullopt, std::nullopt, true}},
        {"color:orange", GraphicOverride{std::nullopt, ScheduleCommands::color("orange"), std::nullopt, std::nullopt}},
        {"color:1,0,0", GraphicOverride{std::nullopt, RGBA(1, 0, 0, 1), std::nullopt, std::nullopt}},
        {"colour:255,0,0", GraphicOverride{std::nullopt, RGBA(1, 0, 0, 1), std::nullopt, std::nullopt}},
        {"lw:0", std::nullopt},
        {"color:purple", std::nullopt},
        {"bold", std::nullopt},
        {"color: red", std::nullopt},
        {"lw: 0.35", std::nullopt},
        {"lw:", std::nullopt},
        {"color:", std::nullopt},
        {"lw:inf", std::nullopt},
        {"lw:nan", std::nullopt},
        {"lw:1e999", std::nullopt},
        {"lw:0x1p3", std::nullopt},
        {"color:inf,0,0", std::nullopt},
        {"", GraphicOverride{}},
        {";;", GraphicOverride{}},
        {"hide;show", GraphicOverride{false, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(VG::parseOverride(c.text), c.expected) << c.text;
}

TEST(VisibilityGraphicsTest, ApplyRestylesItems) {
    const std::vector<DrawItem> items{DrawItem::stroke({{0, 0}, {1, 0}}, false, {RGBA(0, 0, 0, 0.8), 0.5, {2, -1}}),
                                      DrawItem::fill({{{0, 0}, {1, 0}, {1, 1}}}, RGBA(0, 0, 1, 0.25))};
    EXPECT_FALSE(VG::apply(GraphicOverride{true, {}, {}, {}}, items));
    EXPECT_EQ(VG::apply(GraphicOverride{false, {}, {}, {}}, items), items);
    const auto half = *VG::apply(GraphicOverride{{}, {}, {}, true}, items);
    EXPECT_NEAR(half[0].asStroke()->style.color.r, 0.3025, 1e-12);
    EXPECT_DOUBLE_EQ(half[0].asStroke()->style.color.a, 0.8);
    EXPECT_DOUBLE_EQ(half[0].asStroke()->style.lineweight, 0.18);
    EXPECT_EQ(half[0].asStroke()->style.dash, (std::vector<double>{2, -1}));
    EXPECT_DOUBLE_EQ((*VG::apply(GraphicOverride{{}, {}, 0.7, true}, items))[0].asStroke()->style.lineweight, 0.7);
    const auto red = *VG::apply(GraphicOverride{{}, RGBA(0.9, 0.15, 0.15, 1), {}, {}}, items);
    EXPECT_EQ(red[1].asFill()->color, RGBA(0.9, 0.15, 0.15, 0.25));
}

TEST(VisibilityGraphicsTest, TablesReadWriteAndFallBack) {
    ZorvaDocument doc;
    EXPECT_FALSE(VG::isActive(doc));
    VG::setCategoryOverrides({{"Walls", GraphicOverride{true, {}, {}, {}}}, {"door", GraphicOverride{}}}, doc);
    EXPECT_EQ(doc.variable("VGCATEGORIES"), R"({"Walls":{"hidden":true}})");
    EXPECT_EQ(VG::categoryOverrides(doc).count("wall"), 1u);
    VG::setCategoryOverrides({{"door", GraphicOverride{}}}, doc);
    EXPECT_FALSE(doc.variable("VGCATEGORIES"));
    EXPECT_FALSE(VG::isActive(doc));

    // A number JSON cannot carry keeps the stored text.
    VG::setCategoryOverrides({{"wall", GraphicOverride{{}, {}, 0.5, {}}}}, doc);
    const auto before = doc.variable("VGCATEGORIES");
    VG::setCategoryOverrides({{"wall", GraphicOverride{{}, {}, std::numeric_limits<double>::infinity(), {}}}}, doc);
    EXPECT_EQ(doc.variable("VGCATEGORIES"), before);

    // Unreadable tables: no overrides, but still active.
    const char* unreadable[] = {
        R"({"wall":{"color":{"r":1,"g":0,"b":0}}})", R"([1,2])", R"({"wall":{"hidden":"yes"}})", "{\"w\xff\":{}}",
        R"({"wall":{"lineweight":"inf"}})",
    };
    for (const char* text : unreadable) {
        doc.setVariable("VGCATEGORIES", text);
        EXPECT_TRUE(VG::categoryOverrides(doc).empty()) << text;
        EXPECT_TRUE(VG::isActive(doc));
    }
    std::string deep(5000, '[');
    doc.setVariable("VGCATEGORIES", deep);
    doc.setVariable("VIEWFILTERS", deep);
    EXPECT_TRUE(VG::categoryOverrides(doc).empty());
    EXPECT_TRUE(VG::filters(doc).empty());
    // One key form twice: the first in the text wins.
    doc.setVariable("VGCATEGORIES", R"({"Walls":{"halftone":true},"wall":{"hidden":true}})");
    EXPECT_EQ(VG::categoryOverrides(doc).at("wall"), (GraphicOverride{{}, {}, {}, true}));

    ViewFilterRule rule{"marks", {"Doors"}, "mark", "begins", "D", GraphicOverride{{}, {}, {}, true}, true};
    VG::setFilters({rule}, doc);
    EXPECT_EQ(VG::filters(doc), std::vector<ViewFilterRule>{rule});
    doc.setVariable("VIEWFILTERS", R"([{"name":"x","categories":[],"field":"id","op":"=","value":"1","override":{}}])");
    EXPECT_TRUE(VG::filters(doc).empty());  // a rule without "enabled" voids them all
    VG::setFilters({}, doc);
    EXPECT_FALSE(doc.variable("VIEWFILTERS"));
}

TEST(VisibilityGraphicsTest, RulesLayOverCategoriesInOrder) {
    ZorvaDocument doc;
    WallGeom w;
    w.end = {1000, 0};
    w.thickness = 100;
    w.height = 2000;
    const auto first = doc.addElement(w);
    const auto second = doc.addElement(w);
    const VG::CategoryOverrides categories{{"wall", GraphicOverride{true, {}, {}, {}}}};
    const std::vector<ViewFilterRule> rules{
        {"show one", {"wall"}, "id", "=", std::to_string(first), GraphicOverride{false, RGBA(1, 0, 0, 1), 0.5, {}}, true},
        {"blue", {}, "id", "=", std::to_string(first), GraphicOverride{{}, RGBA(0, 0, 1, 1), {}, {}}, true},
        {"off", {}, "id", ">", "0", GraphicOverride{{}, {}, 2.0, {}}, false},
        {"doors", {"doors"}, "id", ">", "0", GraphicOverride{{}, {}, 3.0, {}}, true},
    };
    const auto one = VG::override(*doc.element(first), doc, &categories, &rules);
    EXPECT_EQ(one, (GraphicOverride{false, RGBA(0, 0, 1, 1), 0.5, {}}));
    EXPECT_EQ(VG::override(*doc.element(second), doc, &categories, &rules), (GraphicOverride{true, {}, {}, {}}));
}

TEST(VisibilityGraphicsTest, PlanHidesAndRecoloursByTables) {
    PlanViewHooks::install();
    ZorvaDocument doc;
    WallGeom w;
    w.end = {1000, 0};
    w.thickness = 100;
    w.height = 2000;
    const auto wall = doc.addElement(w);
    doc.setVariable("VGCATEGORIES", R"({"Walls":{"hidden":true}})");
    EXPECT_TRUE(DrawListBuilder::entries(doc).empty());
    doc.setVariable("VIEWFILTERS", R"([{"name":"one","categories":["wall"],"field":"id","op":"=","value":")" +
                                       std::to_string(wall) +
                                       R"(","override":{"hidden":false,"color":{"r":0.9,"g":0.15,"b":0.15,"a":1}},"enabled":true}])");
    const auto entries = DrawListBuilder::entries(doc);
    ASSERT_EQ(entries.size(), 1u);
    for (const auto& item : entries[0].items)
        if (const auto* s = item.asStroke()) EXPECT_EQ(s->style.color, RGBA(0.9, 0.15, 0.15, 1));
}

TEST(VisibilityGraphicsTest, ScheduleCompareAndColours) {
    EXPECT_TRUE(Schedules::compare("12", ">=", "12.0000000001"));
    EXPECT_TRUE(Schedules::compare("50%", "<", "60"));
    EXPECT_TRUE(Schedules::compare("Office", "contains", "FF"));
    EXPECT_FALSE(Schedules::compare("Level 10", ">", "level 9"));
    EXPECT_FALSE(Schedules::compare("abc", "contains", ""));
    EXPECT_TRUE(Schedules::compare("abc", "begins", ""));
    EXPECT_FALSE(Schedules::compare("1", "~", "1"));
    EXPECT_FALSE(Schedules::compare("1", " = ", "1"));
    EXPECT_EQ(ScheduleCommands::color("Gray"), RGBA(0.85, 0.85, 0.85, 1));
    EXPECT_EQ(ScheduleCommands::color("0,128,255"), RGBA(0, 128 / 255.0, 1, 1));
    EXPECT_FALSE(ScheduleCommands::color("1, 0, 0"));
    EXPECT_FALSE(ScheduleCommands::color("1,0"));
}

}  // namespace
}  // namespace zorva
