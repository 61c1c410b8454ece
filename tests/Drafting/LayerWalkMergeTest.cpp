#include "engine/Drafting/LayerTools.h"

#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

Layer walkLayer(std::string name) {
    Layer l;
    l.name = std::move(name);
    l.color = RGBA(0.5, 0.5, 0.5, 1);
    l.linetype = "Center";
    l.lineweight = 0.5;
    l.visible = true;
    l.plot = true;
    return l;
}

Entity lineOn(const std::string& layerName) {
    Entity e;
    e.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
    e.layer = layerName;
    return e;
}

std::int64_t addLine(ZorvaDocument& doc, const std::string& layerName) { return doc.add(lineOn(layerName)); }

std::int64_t addWall(ZorvaDocument& doc, const std::string& layerName) {
    return doc.addElement(BIMGeometry(WallGeom{{0, 0}, {5, 0}, 0.2, 3}), std::nullopt, layerName);
}

// Layers 0, A, B, Walls; objects in model space, elements, a block and a layout.
struct Drawing {
    ZorvaDocument doc;
    Drawing() {
        doc.layers = std::vector<Layer>{walkLayer("0"), walkLayer("A"), walkLayer("B"), walkLayer("Walls")};
        doc.currentLayer = "0";
        doc.blocks = std::map<std::string, Block>{{"Door", Block{"Door", {0, 0}, {lineOn("a"), lineOn("Walls")}, ""}}};
        Layout sheet;
        sheet.name = "Sheet1";
        sheet.entities = {lineOn("B"), lineOn("0")};
        doc.layouts = std::vector<Layout>{sheet};
    }
};

TEST(LayerWalkTest, ObjectsListsEntitiesThenElementsOfModelSpaceOnly) {
    Drawing d;
    auto w1 = addWall(d.doc, "walls");
    auto e1 = addLine(d.doc, "WALLS");
    addLine(d.doc, "A");
    auto e2 = addLine(d.doc, "Walls");
    auto w2 = addWall(d.doc, "Walls");
    EXPECT_EQ(LayerWalk::objects({"Walls"}, d.doc), (std::vector<std::int64_t>{e1, e2, w1, w2}));
    EXPECT_TRUE(LayerWalk::objects({"Nothing"}, d.doc).empty());
    EXPECT_TRUE(LayerWalk::objects({"Wall*"}, d.doc).empty());
}

TEST(LayerWalkTest, CountsTallyEveryStoreOncePerLayerOfTheTable) {
    Drawing d;
    d.doc.layers.mut().push_back(walkLayer("walls"));
    d.doc.layers.mut().push_back(walkLayer("Empty"));
    addLine(d.doc, "A");
    addWall(d.doc, "Walls");
    for (int i = 0; i < 3; ++i) {
        Entity insert = lineOn("B");
        insert.geometry = Geometry(InsertGeom{"Door", {double(i), 0}});
        d.doc.add(insert);
    }
    // Adding would create the layer, so the line is moved off the table afterwards.
    auto stray = addLine(d.doc, "A");
    d.doc.entities.mut(*d.doc.entityIndex(stray)).layer = "Missing";
    const std::vector<LayerCount> expected = {
        {"0", 1}, {"A", 2}, {"B", 4}, {"Walls", 2}, {"walls", 2}, {"Empty", 0},
    };
    EXPECT_EQ(LayerWalk::counts(d.doc), expected);
}

TEST(LayerWalkTest, ShowTurnsOnAndThawsOnlyTheNamedLayers) {
    Drawing d;
    d.doc.layers.mut()[1].frozen = true;
    d.doc.layers.mut()[1].visible = false;
    d.doc.layers.mut()[2].frozen = true;
    d.doc.layers.mut()[3].locked = true;
    addLine(d.doc, "A");
    ZorvaDocument shown = LayerWalk::show({"a"}, d.doc);
    EXPECT_TRUE(shown.layers[1].visible);
    EXPECT_FALSE(shown.layers[1].frozen);
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_FALSE(shown.layers[i].visible) << i;
    EXPECT_TRUE(shown.layers[2].frozen);
    EXPECT_TRUE(shown.layers[3].locked);
    EXPECT_EQ(shown.currentLayer, "0");

    ZorvaDocument expected = d.doc;
    expected.layers = shown.layers;
    EXPECT_EQ(shown, expected);
}

TEST(LayerMergeTest, MergeMovesEveryStoreAndDeletesTheSources) {
    Drawing d;
    auto a = addLine(d.doc, "A");
    auto b = addWall(d.doc, "b");
    auto other = addLine(d.doc, "Walls");
    d.doc.setVariable("LAYERSTATE:KEEP", "{\"name\":\"Keep\",\"layers\":{\"A\":{}}}");
    const ZorvaDocument before = d.doc;

    // Block "a" entity and layout "B" entity move too.
    EXPECT_EQ(LayerMerge::merge({"A", "B"}, "C", d.doc), 4);
    std::vector<std::string> names;
    for (const Layer& l : d.doc.layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "Walls", "C"}));
    Layer c = *d.doc.layer("C");
    EXPECT_EQ(c.color, RGBA(1, 1, 1, 1));
    EXPECT_EQ(c.linetype, "Continuous");
    EXPECT_EQ(c.lineweight, 0.25);
    EXPECT_EQ(d.doc.entity(a)->layer, "C");
    EXPECT_EQ(d.doc.element(b)->layer, "C");
    EXPECT_EQ(d.doc.entity(other)->layer, "Walls");
    EXPECT_EQ(d.doc.blocks->at("Door").entities[0].layer, "C");
    EXPECT_EQ(d.doc.blocks->at("Door").entities[1].layer, "Walls");
    EXPECT_EQ(d.doc.layouts[0].entities[0].layer, "C");
    EXPECT_EQ(d.doc.layouts[0].entities[1].layer, "0");
    EXPECT_EQ(d.doc.variables, before.variables);
    EXPECT_EQ(d.doc.currentLayer, "0");
}

TEST(LayerMergeTest, TargetAmongTheSourcesIsLeftAlone) {
    Drawing d;
    d.doc.layers.mut().push_back(walkLayer("C"));
    addLine(d.doc, "A");
    addLine(d.doc, "C");
    EXPECT_EQ(LayerMerge::merge({"A", "c"}, "C", d.doc), 2);  // the model line and the block line on A
    EXPECT_FALSE(d.doc.layer("A"));
    EXPECT_TRUE(d.doc.layer("C"));

    const ZorvaDocument before = d.doc;
    EXPECT_EQ(LayerMerge::merge({"c", "C"}, "C", d.doc), 0);
    EXPECT_EQ(LayerMerge::merge({}, "New", d.doc), 0);
    EXPECT_EQ(d.doc, before);
}

TEST(LayerMergeTest, LayerZeroKeepsItsRowButLosesItsObjects) {
    Drawing d;
    auto zero = addLine(d.doc, "0");
    EXPECT_EQ(LayerMerge::merge({"0", "A"}, "B", d.doc), 3);  // the model line, the layout line and the block line
    EXPECT_TRUE(d.doc.layer("0"));
    EXPECT_FALSE(d.doc.layer("A"));
    EXPECT_EQ(d.doc.entity(zero)->layer, "B");
    EXPECT_EQ(d.doc.layouts[0].entities[1].layer, "B");
}

TEST(LayerMergeTest, CurrentLayerFollowsTheMergeInTheTablesSpelling) {
    struct Case {
        const char* current;
        const char* expected;
    };
    for (const Case& c : {Case{"a", "Walls"}, Case{"B", "B"}}) {
        Drawing d;
        d.doc.currentLayer = c.current;
        LayerMerge::merge({"A"}, "WALLS", d.doc);
        EXPECT_EQ(d.doc.currentLayer, c.expected) << c.current;
        EXPECT_EQ(d.doc.blocks->at("Door").entities[0].layer, "Walls");
    }
}

}  // namespace
}  // namespace zorva
