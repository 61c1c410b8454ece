#include "engine/Drafting/PickFilter.h"

#include "engine/Render/PlanRepresentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

Layer layer(std::string name, bool visible = true, bool frozen = false, bool locked = false) {
    return Layer{.name = std::move(name), .visible = visible, .frozen = frozen, .locked = locked};
}

class PickFilterTest : public ::testing::Test {
protected:
    ZorvaDocument doc;

    void SetUp() override {
        doc.layers.mut().push_back(layer("Visible"));
        doc.layers.mut().push_back(layer("Frozen", true, true));
        doc.layers.mut().push_back(layer("Locked", true, false, true));
        doc.layers.mut().push_back(layer("Off", false));
    }
    std::int64_t line(Vec2 a, Vec2 b, const std::string& layerName = "Visible",
                      std::map<std::string, std::string> props = {}) {
        Entity e;
        e.layer = layerName;
        e.geometry = Geometry{LineGeom{a, b}};
        e.props = std::move(props);
        return doc.add(e);
    }
    std::int64_t column(Vec2 at, std::optional<std::int64_t> level = std::nullopt,
                        const std::string& layerName = "Visible") {
        return doc.addElement(BIMGeometry{ColumnGeom{.position = at, .width = 400, .depth = 400, .height = 3000}},
                              level.value_or(doc.currentLevel), layerName);
    }
    Entity entity(std::int64_t id) { return *doc.entity(id); }
};

TEST_F(PickFilterTest, SelectableFollowsTheObjectsLayer) {
    const auto plain = line({0, 0}, {1, 0});
    const auto missing = line({0, 0}, {1, 0}, "NoSuchLayer");
    const auto frozen = line({0, 0}, {1, 0}, "FROZEN");  // the layer matches without regard to case
    const auto locked = line({0, 0}, {1, 0}, "Locked");
    const auto off = line({0, 0}, {1, 0}, "Off");
    const auto element = column({0, 0}, std::nullopt, "Locked");
    EXPECT_TRUE(Picking::isSelectable(doc, plain));
    EXPECT_TRUE(Picking::isSelectable(doc, missing));
    EXPECT_FALSE(Picking::isSelectable(doc, frozen));
    EXPECT_FALSE(Picking::isSelectable(doc, locked));
    EXPECT_FALSE(Picking::isSelectable(doc, off));
    EXPECT_FALSE(Picking::isSelectable(doc, element));
    EXPECT_FALSE(Picking::isSelectable(doc, 99999));

    const PickFilter filter(doc);
    EXPECT_TRUE(filter.pickable(entity(plain)));
    EXPECT_TRUE(filter.pickable(entity(missing)));
    EXPECT_FALSE(filter.pickable(entity(frozen)));
    EXPECT_FALSE(filter.pickable(entity(locked)));
    EXPECT_TRUE(filter.displayed(entity(locked)));  // blocked, but still shown
}

TEST_F(PickFilterTest, DraftingViewIsolation) {
    while (doc.nextID < 119) doc.allocateID();
    const auto old = line({0, 0}, {1, 0});
    const auto drawnDuring = line({0, 0}, {1, 0});
    const auto tagged = line({0, 0}, {1, 0}, "Visible", {{"draftingView", "Detail 1"}});
    ASSERT_EQ(old, 119);
    const auto element = column({0, 0});
    doc.setVariable("DRAFTINGEDIT", "Detail 1");
    doc.setVariable("DRAFTINGSTART", "120");
    {
        const PickFilter filter(doc);
        EXPECT_FALSE(filter.displayed(entity(old)));
        EXPECT_FALSE(filter.pickable(entity(old)));
        EXPECT_TRUE(filter.displayed(entity(drawnDuring)));
        EXPECT_TRUE(filter.displayed(entity(tagged)));
        EXPECT_FALSE(filter.pickable(*doc.element(element)));
    }
    for (const char* start : {"", "12x", "99999999999999999999"}) {
        doc.setVariable("DRAFTINGSTART", start);
        const PickFilter filter(doc);
        EXPECT_EQ(filter.draftingStart, std::numeric_limits<std::int64_t>::max()) << start;
        EXPECT_FALSE(filter.displayed(entity(drawnDuring))) << start;
        EXPECT_TRUE(filter.displayed(entity(tagged))) << start;
    }
}

TEST_F(PickFilterTest, LevelsHideEntitiesAndElements) {
    const auto onTwo = line({0, 0}, {1, 0}, "Visible", {{"level", "2"}});
    const auto badLevel = line({0, 0}, {1, 0}, "Visible", {{"level", "abc"}});
    const auto here = column({0, 0});
    const auto elsewhere = column({0, 0}, doc.currentLevel + 1);
    doc.currentLevel = 1;
    EXPECT_FALSE(PickFilter(doc).displayed(entity(onTwo)));
    EXPECT_TRUE(PickFilter(doc).displayed(entity(badLevel)));
    doc.currentLevel = 2;
    EXPECT_TRUE(PickFilter(doc).displayed(entity(onTwo)));
    doc.currentLevel = doc.element(here)->level;
    EXPECT_TRUE(PickFilter(doc).pickable(*doc.element(here)));
    EXPECT_FALSE(PickFilter(doc).pickable(*doc.element(elsewhere)));
    // Under the point, but on another level: never picked.
    EXPECT_EQ(Picking::pick(doc, {100000, 100000}, 1), std::nullopt);
}

TEST_F(PickFilterTest, PickTakesTheNearestWithTies) {
    const auto first = line({0, 0}, {10, 0});
    const auto second = line({0, 0}, {10, 0});  // same distance: the later one wins
    line({0, 1}, {10, 1}, "Locked");  // under the point, but locked
    line({0, 1}, {10, 1}, "Off");
    EXPECT_EQ(Picking::pick(doc, {5, 1}, 10), second);
    EXPECT_EQ(Picking::pick(doc, {5, 1}, 0.5), std::nullopt);
    EXPECT_EQ(Picking::pick(doc, {5, 0}, 0), second);
    EXPECT_EQ(Picking::pick(doc, {5, 0}, -1), std::nullopt);
    EXPECT_EQ(Picking::pick(doc, {5, 0}, std::nan("")), std::nullopt);
    (void)first;

    const auto nearLine = line({1000, 0}, {1000, 1000});
    const auto post = column({1300, 500});  // outline from x 1100 to 1500
    EXPECT_EQ(Picking::pick(doc, {1050, 500}, 100), nearLine);  // equally near: the entity stays
    EXPECT_EQ(Picking::pick(doc, {1060, 500}, 100), post);      // strictly nearer: the element
}

TEST_F(PickFilterTest, ElementThatDrawsNothingIsNeverPicked) {
    const auto empty = doc.addElement(BIMGeometry{ColumnGeom{.position = {0, 0}}}, doc.currentLevel, "Visible");
    ASSERT_TRUE(std::isinf(PlanRepresentation::distance({0, 0}, *doc.element(empty), doc)));
    EXPECT_EQ(Picking::pick(doc, {0, 0}, kInfinity), std::nullopt);
}

}  // namespace
}  // namespace zorva
