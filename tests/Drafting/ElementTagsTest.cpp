#include "engine/Drafting/ElementTags.h"

#include <gtest/gtest.h>

#include "engine/Model/Document.h"
#include "engine/Model/Families.h"
#include "engine/Render/DrawList.h"

namespace zorva {
namespace {

struct ElementTagsFixture : ::testing::Test {
    ZorvaDocument doc;
    std::int64_t wall = 0, door = 0, bareDoor = 0, room = 0, column = 0;

    void SetUp() override {
        wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
        OpeningGeom d;
        d.kind = OpeningKind::door;
        d.hostWall = wall;
        d.offset = 1000;
        d.width = 900;
        d.height = 2100;
        d.mark = "D1";
        d.typeName = "Single";
        door = doc.addElement(d);
        d.mark.reset();
        d.typeName.reset();
        bareDoor = doc.addElement(d, std::nullopt, std::nullopt, std::nullopt, "Plain door");
        room = doc.addElement(SpaceGeom{{{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, "Office", "", 2700});
        column = doc.addElement(ColumnGeom{}, std::nullopt, std::nullopt, std::nullopt, "C-1");
        auto& c = doc.elements.mut(*doc.elementIndex(column));
        c.props = {{"Fire Rating", "EI60"}, {"keynote", "K7"}};
    }
    BIMElement el(std::int64_t id) const { return *doc.element(id); }
    Entity tag(std::int64_t of, std::map<std::string, std::string> props = {}, Vec2 at = {0, 5000}) {
        Entity e;
        e.geometry = Geometry(TextGeom{at, 100, 0, "own"});
        e.props = std::move(props);
        e.props["tagOf"] = std::to_string(of);
        return e;
    }
};

TEST_F(ElementTagsFixture, FieldTexts) {
    struct Case {
        std::int64_t ElementTagsFixture::*element;
        std::string field, expected;
    };
    const Case cases[] = {
        {&ElementTagsFixture::door, "mark", "D1"},
        {&ElementTagsFixture::door, "MARK", "D1"},
        {&ElementTagsFixture::door, "Type", "Single"},
        {&ElementTagsFixture::bareDoor, "type", "Plain door"},
        {&ElementTagsFixture::door, "size", "900\u00D72100"},
        {&ElementTagsFixture::door, "sizecm", "90\u00D7210 cm"},
        {&ElementTagsFixture::door, "sizem", "0.9\u00D72.1 m"},
        {&ElementTagsFixture::room, "mark", "Office"},
        {&ElementTagsFixture::room, "area", "12.00 m\u00B2"},
        {&ElementTagsFixture::room, "room", "Office\n12.00 m\u00B2"},
        {&ElementTagsFixture::room, "size", ""},
        {&ElementTagsFixture::wall, "type", "Generic"},
        {&ElementTagsFixture::column, "Fire Rating", "EI60"},
        {&ElementTagsFixture::column, "fire rating", ""},
        {&ElementTagsFixture::column, "keynote", "K7"},
        {&ElementTagsFixture::column, "family:Nowhere", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Annotations::tagText(el(this->*c.element), c.field, doc), c.expected) << c.field;
    EXPECT_EQ(Annotations::tagText(el(bareDoor), "mark", doc), std::to_string(bareDoor));
    auto empty = el(door);
    std::get<OpeningGeom>(empty.geometry.value).mark = "";
    EXPECT_EQ(Annotations::tagText(empty, "mark", doc), "");

    doc.units = Units::feet;
    EXPECT_EQ(Annotations::tagText(el(door), "sizecm", doc), "27432\u00D764008 cm");
}

TEST_F(ElementTagsFixture, LabelTemplates) {
    const std::pair<std::string, std::string> cases[] = {
        {"{Mark}\\n{ type }", "D1\nSingle"},
        {"x}{family:Door}y", "x}y"},
        {"A {Mark", "A {Mark"},
        {"{{Mark}", ""},
    };
    for (const auto& [label, expected] : cases) EXPECT_EQ(Annotations::fillLabel(label, el(door), doc), expected) << label;
    doc.families.mut().push_back(FamilyDefinition{.name = "Door Tag"});
    EXPECT_EQ(Annotations::tagText(el(door), "family:door tag", doc), "D1");
}

TEST_F(ElementTagsFixture, TextOverridesAndMissingElements) {
    EXPECT_EQ(Annotations::text(tag(door, {{"tagTextOverride", ""}}), doc), "");
    EXPECT_EQ(Annotations::text(tag(door, {{"tagField", "type"}}), doc), "Single");
    const Entity gone = tag(424242, {{"tagTextOverride", "kept"}});
    EXPECT_EQ(Annotations::text(tag(424242), doc), "own");
    const auto items = Annotations::tagItems(gone, *gone.geometry.as<TextGeom>(), doc, RGBA::white);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::get<DrawItem::Text>(items[0].value).text.content, "?");
}

TEST_F(ElementTagsFixture, KindsAndAnchors) {
    EXPECT_EQ(Annotations::tagKind(el(door), "mark"), Annotations::TagKind::door);
    EXPECT_EQ(Annotations::tagKind(el(room), "mark"), Annotations::TagKind::room);
    EXPECT_EQ(Annotations::tagKind(el(wall), "KEYNOTE"), Annotations::TagKind::keynote);
    EXPECT_EQ(Annotations::tagKindNamed("Door"), std::nullopt);
    EXPECT_EQ(Annotations::tagKindNamed("window"), Annotations::TagKind::window);
    const Vec2 a = Annotations::anchor(el(door), doc);
    EXPECT_NEAR(a.x, 1000, 1e-9);
    EXPECT_NEAR(a.y, 0, 1e-9);
}

TEST_F(ElementTagsFixture, ShapesAndLeaders) {
    // A room tag: two lines, so the rectangle's half height is 0.4h + 1.25h.
    const Entity roomTag = tag(room, {{"tagField", "room"}}, {2000, 1500});
    auto items = Annotations::tagItems(roomTag, *roomTag.geometry.as<TextGeom>(), doc, RGBA::white);
    ASSERT_EQ(items.size(), 3u);  // two lines and the rectangle; the anchor lies inside
    const auto& rect = std::get<DrawItem::Stroke>(items[2].value);
    EXPECT_NEAR(rect.points[2].y - 1500, 165, 1e-9);

    struct Case {
        Vec2 at;
        std::string leader;
        std::size_t count;
    };
    const Case cases[] = {{{1000, 5000}, "", 3}, {{1000, 5000}, "0", 2}, {{1000, 100}, "", 2}};
    for (const auto& c : cases) {
        const Entity t = tag(door, c.leader.empty() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"leader", c.leader}}, c.at);
        items = Annotations::tagItems(t, *t.geometry.as<TextGeom>(), doc, RGBA::white);
        ASSERT_EQ(items.size(), c.count) << c.at.y << c.leader;
        EXPECT_EQ(std::get<DrawItem::Stroke>(items[1].value).points.size(), 32u);
    }
    EXPECT_EQ(std::get<DrawItem::Stroke>(items.back().value).points.size(), 32u);
}

TEST_F(ElementTagsFixture, FamilyShapeWithoutPointsDrawsTextOnly) {
    FamilyDefinition fam{.name = "Blank"};
    fam.symbolic.push_back(FamilySymbolic{});
    doc.families.mut().push_back(fam);
    const Entity t = tag(door, {{"tagField", "family:Blank"}});
    const auto items = Annotations::tagItems(t, *t.geometry.as<TextGeom>(), doc, RGBA::white);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind(), DrawItem::Kind::stroke);
    EXPECT_EQ(items[1].kind(), DrawItem::Kind::text);
}

}  // namespace
}  // namespace zorva
