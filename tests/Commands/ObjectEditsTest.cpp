#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/BuiltinCommands.h"
#include "engine/Drafting/AssociativeHatch.h"
#include "engine/Drafting/DraftProps.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {
namespace ObjectEditsTestScope {

using namespace ObjectEdits;

TEST(AddEntityTest, CurrentPropertiesFromVariables) {
    ZorvaDocument doc;
    doc.setVariable("CECOLOR", "red");
    doc.setVariable("CELTYPE", "ByLayer");
    doc.setVariable("CELWEIGHT", "-1");
    doc.setVariable("CELTSCALE", "1");
    doc.setVariable("CETRANSPARENCY", "bylayer");
    Entity plain = withCurrentProperties(doc, LineGeom{}, std::nullopt);
    EXPECT_EQ(plain.color, ColorRef::aci(1));
    EXPECT_FALSE(plain.linetype);
    EXPECT_FALSE(plain.lineweight);
    EXPECT_TRUE(plain.props.empty());
    EXPECT_EQ(plain.layer, doc.currentLayer);

    doc.setVariable("CECOLOR", "no colour at all");
    doc.setVariable("CELTYPE", "DASHED");
    doc.setVariable("CELWEIGHT", "0.35");
    doc.setVariable("CELTSCALE", "2.5");
    doc.setVariable("CETRANSPARENCY", "50");
    Entity styled = withCurrentProperties(doc, LineGeom{}, "A-NEW");
    EXPECT_TRUE(styled.color.isByLayer());
    EXPECT_EQ(styled.linetype, "DASHED");
    EXPECT_EQ(styled.lineweight, 0.35);
    EXPECT_EQ(styled.props, (std::map<std::string, std::string>{{"ltscale", "2.5"}, {"transparency", "50"}}));

    CommandRegistry registry;
    Editor editor(doc, registry);
    const std::int64_t id = addEntity(editor, LineGeom{{0, 0}, {1, 1}}, "A-NEW");
    EXPECT_TRUE(editor.doc().layer("A-NEW"));
    EXPECT_EQ(editor.doc().entity(id)->linetype, "DASHED");
}

struct HatchFixture : ::testing::Test {
    ZorvaDocument doc;
    std::int64_t circle = 0, hatch = 0;
    const Transform2D move = Transform2D::translation({10, 0});

    void SetUp() override {
        circle = doc.add(Geometry(CircleGeom{{0, 0}, 5}), std::nullopt, ColorRef::byLayer());
        Entity h;
        h.geometry = HatchGeom{{{{{-5, 0}, 1}, {{5, 0}, 1}}}};
        h.props = {{"hatchBoundary", std::to_string(circle)}, {"hatchAssoc", "1"}, {"hatchSig", "abc"}, {"hatchSeed", "0,0"}};
        hatch = doc.add(h);
    }
    const Entity& entity(std::int64_t id) { return doc.entities[*doc.entityIndex(id)]; }
};

TEST_F(HatchFixture, MovingAHatchAloneDetachesItAndSetsItsOrigin) {
    EXPECT_EQ(transformObjects(doc, {hatch}, move, false), (std::vector<std::int64_t>{hatch}));
    EXPECT_EQ(entity(hatch).props, (std::map<std::string, std::string>{{"hatchOrigin", "10,0"}}));
}

TEST_F(HatchFixture, CopyingWithTheBoundaryRelinksTheCopy) {
    const auto made = transformObjects(doc, {circle, hatch}, move, true);
    ASSERT_EQ(made.size(), 2u);
    const Entity& copy = entity(made[1]);
    EXPECT_EQ(copy.props.at("hatchBoundary"), std::to_string(made[0]));
    EXPECT_FALSE(copy.props.count("hatchSig"));
    EXPECT_EQ(copy.props.at("hatchOrigin"), "10,0");
    EXPECT_FALSE(entity(hatch).props.count("hatchOrigin"));
    EXPECT_EQ(entity(hatch).props.at("hatchSig"), "abc");
    EXPECT_EQ(AssociativeHatch::ids(entity(hatch)), (std::vector<std::int64_t>{circle}));
}

struct WallFixture : ::testing::Test {
    ZorvaDocument doc;
    std::int64_t wall = 0, door1 = 0, door2 = 0;

    void SetUp() override {
        wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
        OpeningGeom g;
        g.kind = OpeningKind::door;
        g.hostWall = wall;
        g.offset = 1000;
        g.width = 900;
        door1 = doc.addElement(g);
        g.offset = 3000;
        door2 = doc.addElement(g);
    }
    const OpeningGeom& opening(std::int64_t id) {
        return std::get<OpeningGeom>(doc.elements[*doc.elementIndex(id)].geometry.value);
    }
};

TEST_F(WallFixture, DoorsSlideAlongAWallThatStays) {
    transformObjects(doc, {door1}, Transform2D::translation({700, 500}), false);
    EXPECT_EQ(opening(door1).offset, 1700);
    transformObjects(doc, {door1}, Transform2D::translation({99999, 0}), false);
    EXPECT_EQ(opening(door1).offset, 5000 - 450);
}

TEST_F(WallFixture, MirroringFlipsTheHandAndMovingDoesNot) {
    transformObjects(doc, {wall, door1}, Transform2D::translation({0, 100}), false);
    EXPECT_FALSE(opening(door1).flipHand);
    EXPECT_EQ(opening(door1).offset, 1000);
    transformObjects(doc, {wall, door1}, Transform2D::mirror({0, 0}, {0, 1}), false);
    EXPECT_TRUE(opening(door1).flipHand);
}

TEST_F(WallFixture, CopyingAWallTakesItsDoorsAlong) {
    const std::size_t before = doc.elements.size();
    const auto made = transformObjects(doc, {wall}, Transform2D::translation({0, 2000}), true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(doc.elements.size(), before + 3);
    int hosted = 0;
    for (const BIMElement& el : doc.elements)
        if (const auto* g = std::get_if<OpeningGeom>(&el.geometry.value); g && g->hostWall == made[0]) ++hosted;
    EXPECT_EQ(hosted, 2);
}

TEST(TransformedPreviewTest, AtMost400Objects) {
    ZorvaDocument doc;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(doc.add(Geometry(Vec2{double(i), 0}), std::nullopt, ColorRef::byLayer()));
    ids.push_back(424242);
    EXPECT_EQ(transformedPreview(doc, ids, Transform2D::identity).size(), 400u);
    const std::int64_t column = doc.addElement(ColumnGeom{{0, 0}, 100, 100, 3000});
    const auto outline = transformedPreview(doc, {column}, Transform2D::translation({5, 0}));
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_TRUE(outline[0].as<PolylineGeom>()->closed);
}

TEST(DraftPropsTest, OriginsAndGradientAnglesFollowTheTransform) {
    std::map<std::string, std::string> props = {{"hatchOrigin", "1,2"}, {"gradientAngle", "30"}, {"other", "1,2"}};
    DraftProps::transform(props, Transform2D::rotation(kPi / 2, {0, 0}));
    EXPECT_EQ(props.at("hatchOrigin"), "-2,1");
    EXPECT_EQ(props.at("gradientAngle"), "120");
    EXPECT_EQ(props.at("other"), "1,2");
    props = {{"hatchOrigin", "junk"}, {"gradientAngle", "90"}};
    DraftProps::transform(props, Transform2D::mirror({0, 0}, {1, 0}));
    EXPECT_EQ(props.at("hatchOrigin"), "junk");
    EXPECT_EQ(props.at("gradientAngle"), "270");
}

}  // namespace ObjectEditsTestScope
}  // namespace
}  // namespace zorva
