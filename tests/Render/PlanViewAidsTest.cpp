#include "engine/Model/Document.h"
#include "engine/Model/HiddenObjects.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/PlanViewHooks.h"
#include "engine/Render/ViewRange.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// The new document's levels 0 (ground) and 1 (first), a wall hosting a door
// and a room on the ground floor, a line entity.
struct AidsPlan {
    ZorvaDocument doc;
    std::int64_t wall = 0, door = 0, room = 0, line = 0, upperWall = 0;
};

AidsPlan aidsPlan() {
    AidsPlan p;
    WallGeom w;
    w.end = {4000, 0};
    w.thickness = 200;
    w.height = 3000;
    p.wall = p.doc.addElement(w, 0);
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = p.wall;
    door.offset = 1000;
    door.width = 900;
    door.height = 2100;
    p.door = p.doc.addElement(door, 0);
    SpaceGeom room;
    room.boundary = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    p.room = p.doc.addElement(room, 0);
    w.start = {0, 5000};
    w.end = {4000, 5000};
    p.upperWall = p.doc.addElement(w, 1);
    p.line = p.doc.add(Geometry(LineGeom{{0, 0}, {1, 1}}), "0", ColorRef::byLayer());
    return p;
}

class PlanViewAidsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PlanViewHooks::install(); }
};

TEST_F(PlanViewAidsTest, UnderlayNamesALevel) {
    ZorvaDocument doc;
    Level twin = *doc.level(1);
    twin.id = 7;
    twin.name = "FIRST floor";
    doc.levels.mut().push_back(twin);
    struct Case {
        const char* text;
        std::int64_t plan;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"", 1, std::nullopt},          {"NoNe", 1, std::nullopt},        {"0", 1, 0},
        {"+2", 1, 2},                   {"2 ", 1, std::nullopt},          {"ground floor", 1, 0},
        {"First Floor", 0, 1},          {"first FLOOR", 1, std::nullopt}, {"1", 1, std::nullopt},
        {"+", 1, std::nullopt},         {"99999999999999999999", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        doc.setVariable("UNDERLAY", c.text);
        EXPECT_EQ(ViewRange::underlay(doc, c.plan), c.expected) << c.text;
    }
}

TEST_F(PlanViewAidsTest, UnderlayDrawsTheLevelFaintlyWithoutIdsRoomsOrFills) {
    auto p = aidsPlan();
    p.doc.setVariable("UNDERLAY", "Ground Floor");
    DrawOptions options;
    options.level = 1;
    const auto entries = DrawListBuilder::entries(p.doc, options);
    ASSERT_FALSE(entries.empty());
    std::size_t anonymous = 0;
    for (const auto& e : entries) {
        if (e.id) {
            EXPECT_NE(*e.id, p.wall);
            continue;
        }
        ++anonymous;
        for (const auto& item : e.items) {
            EXPECT_FALSE(item.asFill());
            if (const auto* s = item.asStroke()) EXPECT_LE(s->style.lineweight, 0.13);
        }
    }
    EXPECT_EQ(anonymous, 2u);  // wall and door; the room is left out
    EXPECT_FALSE(entries.front().id);

    // A frozen layer leaves the level out; a layer not plotted only on paper.
    p.doc.ensureLayer("HIDDEN-WORK");
    p.doc.layers.mut()[*p.doc.layerIndex("HIDDEN-WORK")].plot = false;
    p.doc.elements.mut(*p.doc.elementIndex(p.wall)).layer = "HIDDEN-WORK";
    const auto ctx = PlanRepresentation::context(p.doc);
    EXPECT_EQ(ViewRange::underlayEntries(p.doc, 1, *ctx, options).size(), 2u);
    options.forPaper = true;
    EXPECT_EQ(ViewRange::underlayEntries(p.doc, 1, *ctx, options).size(), 1u);
}

TEST_F(PlanViewAidsTest, HideByKindRevealAndUnhide) {
    auto p = aidsPlan();
    EXPECT_EQ(ViewRange::hideCategory({"doors"}, std::nullopt, p.doc), 0);
    EXPECT_FALSE(p.doc.variable("HIDDENOBJECTS"));
    EXPECT_EQ(ViewRange::hideCategory({"Door", "WINDOW"}, 1, p.doc), 0);
    EXPECT_EQ(ViewRange::hideCategory({"WALL"}, 0, p.doc), 2);  // its door goes with it
    EXPECT_FALSE(p.doc.element(p.door));
    HiddenObjects::hide({p.line}, p.doc);

    DrawOptions ground;
    ground.level = 0;
    EXPECT_TRUE(ViewRange::revealEntries(p.doc, ground).empty());
    for (const char* text : {"true", "yes", "01"}) {
        p.doc.setVariable("REVEALHIDDEN", text);
        EXPECT_TRUE(ViewRange::revealEntries(p.doc, ground).empty()) << text;
    }
    p.doc.setVariable("REVEALHIDDEN", "1");
    const auto shown = ViewRange::revealEntries(p.doc, ground);
    ASSERT_EQ(shown.size(), 3u);  // wall, door, line
    for (const auto& e : shown) {
        EXPECT_FALSE(e.id);
        for (const auto& item : e.items)
            if (const auto* s = item.asStroke()) EXPECT_EQ(s->style.color, ViewRange::revealColor);
    }
    DrawOptions upper;
    upper.level = 1;
    EXPECT_EQ(ViewRange::revealEntries(p.doc, upper).size(), 1u);  // the line only
    const auto entries = DrawListBuilder::entries(p.doc, ground);
    EXPECT_FALSE(entries.back().id);

    // An id taken meanwhile keeps its object in the store; the rest return.
    Entity squatter;
    squatter.id = p.door;
    squatter.layer = "0";
    squatter.geometry = Geometry(LineGeom{{0, 0}, {2, 2}});
    p.doc.entities.push_back(squatter);
    p.doc.nextID = 2;
    EXPECT_EQ(ViewRange::unhide(std::set<std::int64_t>{p.wall}, p.doc), 1);
    EXPECT_TRUE(p.doc.element(p.wall));
    EXPECT_GT(p.doc.nextID, p.wall);
    EXPECT_EQ(ViewRange::unhide(std::nullopt, p.doc), 2);
    EXPECT_TRUE(p.doc.entity(p.line));
    const auto left = HiddenObjects::load(p.doc);
    ASSERT_EQ(left.elements.size(), 1u);
    EXPECT_EQ(left.elements[0].id, p.door);
}

TEST_F(PlanViewAidsTest, StoreMovesAndRestores) {
    auto p = aidsPlan();
    EXPECT_EQ(HiddenObjects::hide({}, p.doc), 0);
    EXPECT_EQ(HiddenObjects::hide({424242}, p.doc), 0);
    EXPECT_FALSE(p.doc.variable(HiddenObjects::variable));
    EXPECT_EQ(HiddenObjects::hide({p.wall}, p.doc), 2);
    EXPECT_EQ(HiddenObjects::hide({p.line}, p.doc), 1);
    const auto store = HiddenObjects::load(p.doc);
    EXPECT_EQ(store.elements.size(), 2u);
    EXPECT_EQ(store.entities.size(), 1u);
    p.doc.layers.mut().clear();
    p.doc.nextID = 1;
    EXPECT_EQ(HiddenObjects::restoreAll(p.doc), 3);
    EXPECT_FALSE(p.doc.variable(HiddenObjects::variable));
    EXPECT_TRUE(p.doc.layer("0"));
    EXPECT_GT(p.doc.nextID, std::max({p.wall, p.door, p.line}));
    EXPECT_EQ(HiddenObjects::restoreAll(p.doc), 0);

    const std::string unreadable[] = {R"({"entities":[]})", "not json", R"({"entities":[],"elements":[{"id":"x"}]})",
                                      std::string(3000, '[')};
    for (const auto& text : unreadable) {
        p.doc.setVariable(HiddenObjects::variable, text);
        EXPECT_TRUE(HiddenObjects::load(p.doc).empty()) << text;
    }
    HiddenObjects one;
    one.entities.push_back(*p.doc.entity(p.line));
    one.save(p.doc);
    EXPECT_NE(p.doc.variable(HiddenObjects::variable)->find(R"("elements":[])"), std::string::npos);
    HiddenObjects{}.save(p.doc);
    EXPECT_FALSE(p.doc.variable(HiddenObjects::variable));
}

}  // namespace
}  // namespace zorva
