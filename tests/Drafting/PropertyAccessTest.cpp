#include "engine/Drafting/PropertyAccess.h"
#include "engine/Model/Document.h"
#include "engine/Model/OpeningTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorva {
namespace {
namespace PropertyAccessTestScope {

using namespace PropertyAccess;

struct Sample {
    double length = 0;
    std::int64_t count = 0;
    StairKind kind = StairKind::straight;
    std::optional<std::string> tag;
};

TEST(PropertyBuildersTest, NumberRowsCheckMinimumAndFiniteness) {
    Sample o;
    const auto row = d("length", &Sample::length, 1.0);
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"1", true}, {"0.999", false}, {"abc", false}, {"1e308*10", false}, {"2*3", true}, {"2m", true}};
    for (const Case& c : cases) {
        o.length = 5;
        EXPECT_EQ(row.set(o, c.text), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(o.length, 5) << c.text;
        }
    }
    o.length = 1.234567;
    EXPECT_EQ(row.get(o), "1.2346");
}

TEST(PropertyBuildersTest, IntegersRoundHalfAwayFromZeroAndRefuseWhatCannotBeStored) {
    Sample o;
    const auto row = i("count", &Sample::count);
    EXPECT_TRUE(row.set(o, "2.5"));
    EXPECT_EQ(o.count, 3);
    EXPECT_TRUE(row.set(o, "-2.5"));
    EXPECT_EQ(o.count, -3);
    EXPECT_FALSE(row.set(o, "1e19"));
    EXPECT_FALSE(row.set(o, "-1e300*1e300"));
    EXPECT_EQ(o.count, -3);
    EXPECT_FALSE(i("count", &Sample::count, 1).set(o, "0"));
}

TEST(PropertyBuildersTest, ChoicesTakeExactTextThenFirstPrefix) {
    Sample o;
    const auto row = e("kind", &Sample::kind);
    struct Case {
        const char* text;
        StairKind kind;
    } cases[] = {{"U", StairKind::uShape},   {"STRAIGHT", StairKind::straight}, {"sp", StairKind::spiral},
                 {"s", StairKind::straight}, {"", StairKind::straight},         {"lshape", StairKind::lShape}};
    for (const Case& c : cases) {
        o.kind = StairKind::spiral;
        if (c.kind == StairKind::spiral) o.kind = StairKind::lShape;
        ASSERT_TRUE(row.set(o, c.text)) << c.text;
        EXPECT_EQ(o.kind, c.kind) << c.text;
    }
    EXPECT_FALSE(row.set(o, "x"));
    EXPECT_EQ(row.get(o), "lShape");
}

TEST(PropertyBuildersTest, OptionalTextAndBooleans) {
    Sample o;
    const auto row = optS("tag", &Sample::tag);
    EXPECT_TRUE(row.set(o, "Nonesuch"));
    EXPECT_EQ(o.tag, "Nonesuch");
    EXPECT_TRUE(row.set(o, "NONE"));
    EXPECT_FALSE(o.tag);
    EXPECT_EQ(row.get(o), "");
    EXPECT_EQ(parseBool("Yes"), true);
    EXPECT_EQ(parseBool("off"), false);
    EXPECT_FALSE(parseBool(" yes"));
}

Entity textEntity() {
    Entity e;
    e.id = 7;
    e.layer = "0";
    e.geometry = TextGeom{{1, 2}, 2.5, 0, "Hello"};
    return e;
}

TEST(PropertyAccessTest, LookupIgnoresCaseButPropsUseTheExactKey) {
    Entity e = textEntity();
    e.props["Finish"] = "oak";
    e.props["prop.x"] = "odd";
    EXPECT_EQ(getProperty(e, "CONTENT"), "Hello");
    EXPECT_EQ(getProperty(e, "Finish"), "oak");
    EXPECT_FALSE(getProperty(e, "finish"));
    EXPECT_FALSE(getProperty(e, "prop.Finish"));
    EXPECT_EQ(getProperty(e, "prop.x"), "odd");

    EXPECT_TRUE(setProperty(e, "prop.FireRating", "60"));
    EXPECT_EQ(e.props.at("FireRating"), "60");
    EXPECT_TRUE(isReadOnly(e, "prop.FireRating"));
    EXPECT_TRUE(isReadOnly(e, "id"));
    EXPECT_FALSE(isReadOnly(e, "Height"));
    EXPECT_FALSE(setProperty(e, "id", "3"));
    EXPECT_FALSE(setProperty(e, "nosuch", "3"));
}

TEST(PropertyAccessTest, WritingATagsContentMakesItManual) {
    Entity plain = textEntity();
    EXPECT_TRUE(setProperty(plain, "content", "Bye"));
    EXPECT_FALSE(plain.props.count("tagTextOverride"));
    EXPECT_FALSE(getProperty(plain, "labelMode"));

    Entity tag = textEntity();
    tag.props["tagOf"] = "12";
    EXPECT_EQ(getProperty(tag, "labelMode"), "Automatic");
    EXPECT_TRUE(setProperty(tag, "Content", "Lobby"));
    EXPECT_EQ(tag.props.at("tagTextOverride"), "Lobby");
    EXPECT_EQ(getProperty(tag, "labelMode"), "Manual");
    EXPECT_FALSE(setProperty(tag, "labelMode", "Manual"));
    EXPECT_TRUE(setProperty(tag, "labelMode", "AUTOMATIC"));
    EXPECT_FALSE(tag.props.count("tagTextOverride"));
}

struct DocumentFixture : ::testing::Test {
    ZorvaDocument doc;
    std::int64_t wall = 0;
    std::int64_t door = 0;

    void SetUp() override {
        doc.phases.mut() = {"Existing", "New Construction", "Future"};
        wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
        OpeningGeom g;
        g.kind = OpeningKind::door;
        g.hostWall = wall;
        g.offset = 1000;
        g.width = 900;
        g.height = 2100;
        g.depth = 50;
        g.mark = "D1";
        door = doc.addElement(g);
    }
    const BIMElement& element(std::int64_t id) { return doc.elements[*doc.elementIndex(id)]; }
};

TEST_F(DocumentFixture, PhasesMustExistAndRunForwards) {
    EXPECT_TRUE(set("phaseCreated", "new construction", wall, doc));
    EXPECT_EQ(element(wall).props.at("phaseCreated"), "New Construction");
    const ZorvaDocument before = doc;
    EXPECT_FALSE(set("phaseDemolished", "Existing", wall, doc));
    EXPECT_FALSE(set("phaseDemolished", "Demolition", wall, doc));
    EXPECT_TRUE(doc == before);
    EXPECT_TRUE(set("phaseDemolished", "2", wall, doc));
    EXPECT_EQ(element(wall).props.at("phaseDemolished"), "Future");
    EXPECT_TRUE(set("phaseDemolished", "none", wall, doc));
    EXPECT_FALSE(element(wall).props.count("phaseDemolished"));
}

TEST_F(DocumentFixture, KeynotesComeFromANonEmptyTable) {
    EXPECT_TRUE(set("keynote", " 05.10 ", wall, doc));
    EXPECT_EQ(element(wall).props.at("keynote"), "05.10");
    doc.keynotes.mut() = {{"04.20", "Brick"}};
    EXPECT_FALSE(set("keynote", "05.10", wall, doc));
    EXPECT_TRUE(set("keynote", "04.20", wall, doc));
    EXPECT_EQ(element(wall).props.at("keynote"), "04.20");
}

TEST_F(DocumentFixture, LevelsMustExistAndLayersAreCreated) {
    EXPECT_FALSE(set("level", "999", wall, doc));
    EXPECT_TRUE(set("level", std::to_string(doc.levels->front().id), wall, doc));
    EXPECT_FALSE(doc.layer("A-NEW"));
    EXPECT_TRUE(set("layer", "A-NEW", wall, doc));
    EXPECT_TRUE(doc.layer("A-NEW"));
    EXPECT_FALSE(set("height", "0.5", 424242, doc));
}

TEST_F(DocumentFixture, OpeningTypeNamesApplyTheType) {
    OpeningType type;
    type.name = "Wide Door";
    type.kind = OpeningKind::door;
    type.width = 1200;
    type.height = 2400;
    type.doorStyle = DoorStyle::doubleLeaf;
    doc.openingTypes.mut().push_back(type);
    EXPECT_FALSE(set("typeName", "Nope", door, doc));
    EXPECT_TRUE(set("typeName", "wide door", door, doc));
    const auto& g = std::get<OpeningGeom>(element(door).geometry.value);
    EXPECT_EQ(g.width, 1200);
    EXPECT_EQ(g.height, 2400);
    EXPECT_EQ(g.doorStyle, DoorStyle::doubleLeaf);
    EXPECT_EQ(g.typeName, "Wide Door");
    EXPECT_EQ(g.offset, 1000);
    EXPECT_EQ(g.depth, 50);
    EXPECT_EQ(g.mark, "D1");
}

TEST_F(DocumentFixture, PropertiesListRowsWithReadOnlyFlags) {
    EXPECT_TRUE(properties(424242, doc).empty());
    const auto list = properties(wall, doc);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], (Entry{"id", std::to_string(wall), true}));
    EXPECT_EQ(list[1], (Entry{"type", "wall", true}));
    const auto thickness = std::find_if(list.begin(), list.end(), [](const Entry& e) { return e.name == "thickness"; });
    ASSERT_NE(thickness, list.end());
    EXPECT_EQ(*thickness, (Entry{"thickness", "200", false}));

    const std::int64_t tag = doc.add(Geometry(TextGeom{{0, 0}, 100, 0, "auto"}), std::nullopt, ColorRef::byLayer());
    doc.entities.mut(*doc.entityIndex(tag)).props["tagOf"] = std::to_string(wall);
    EXPECT_TRUE(set("content", "Shown", tag, doc));
    for (const Entry& entry : properties(tag, doc))
        if (entry.name == "content") {
            EXPECT_EQ(entry.value, "Shown");
        }
}

}  // namespace PropertyAccessTestScope
}  // namespace
}  // namespace zorva
