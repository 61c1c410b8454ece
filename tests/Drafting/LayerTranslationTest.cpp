#include "engine/Drafting/LayerTranslation.h"

#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using LayerTranslator::Mapping;

Layer sourceLayer(std::string name, RGBA color = RGBA::white) {
    Layer l;
    l.name = std::move(name);
    l.color = color;
    l.linetype = "Continuous";
    l.lineweight = 0.25;
    l.visible = true;
    l.plot = true;
    return l;
}

Entity styledLine(const std::string& layerName) {
    Entity e;
    e.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
    e.layer = layerName;
    e.color = ColorRef::aci(3);
    e.linetype = "Dashed";
    e.lineweight = 0.7;
    return e;
}

std::vector<std::string> layerNames(const ZorvaDocument& doc) {
    std::vector<std::string> out;
    for (const Layer& l : doc.layers) out.push_back(l.name);
    return out;
}

std::vector<std::string> entityLayers(const ZorvaDocument& doc) {
    std::vector<std::string> out;
    for (const Entity& e : doc.entities) out.push_back(e.layer);
    return out;
}

TEST(LayerTranslation, ParseMappings) {
    EXPECT_EQ(LayerTranslator::parseMappings("; comment\nA,B\r\n  C = D \rE=\n# x=y\n"),
              (std::vector<Mapping>{{"A", "B"}, {"C", "D"}}));
    EXPECT_EQ(LayerTranslator::parseMappings("A=B=C\vX,Y,Z\fP=Q,R\xC2\x85" "K=L\xE2\x80\xA8M=N\xE2\x80\xA9=S=T"),
              (std::vector<Mapping>{{"A", "B=C"}, {"X", "Y,Z"}, {"P", "Q,R"}, {"K", "L"}, {"M", "N"}, {"S", "T"}}));
    EXPECT_EQ(LayerTranslator::parseMappings("lonely\n,\n=\nA=  \n"), std::vector<Mapping>{});
}

TEST(LayerTranslation, WildcardFoldsSourcesIntoExistingTarget) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{sourceLayer("0"), sourceLayer("A1"), sourceLayer("A2"), sourceLayer("B", RGBA::black)};
    doc.add(styledLine("A1"));
    doc.add(styledLine("a2"));
    doc.add(styledLine("B"));
    doc.addElement(BIMGeometry(WallGeom{{0, 0}, {5, 0}, 0.2, 3}), std::nullopt, "A2");
    Block block;
    block.name = "Blk";
    block.entities.push_back(styledLine("A1"));
    doc.blocks.mut()["Blk"] = block;
    Layout sheet;
    sheet.entities.push_back(styledLine("A2"));
    doc.layouts.mut().push_back(sheet);

    auto result = LayerTranslator::translate(doc, {{"A*", "B"}}, {}, false, true);
    EXPECT_EQ(result.moved, 5);
    EXPECT_EQ(result.translated, (std::map<std::string, std::string>{{"a1", "B"}, {"a2", "B"}}));
    EXPECT_EQ(result.purged, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(layerNames(doc), (std::vector<std::string>{"0", "B"}));
    EXPECT_EQ(doc.layers[1].color, RGBA::black);
    EXPECT_EQ(entityLayers(doc), (std::vector<std::string>{"B", "B", "B"}));
    EXPECT_EQ(doc.elements[0].layer, "B");
    EXPECT_EQ(doc.blocks->at("Blk").entities[0].layer, "B");
    EXPECT_EQ(doc.layouts.back().entities.at(0).layer, "B");
    EXPECT_EQ(doc.entities[0].color, ColorRef::aci(3));  // not forced
}

TEST(LayerTranslation, FirstMatchDecidesAndSameNameStops) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{sourceLayer("0"), sourceLayer("WALL"), sourceLayer("XA")};
    auto result = LayerTranslator::translate(doc, {{"WALL", "Wall"}, {"W*", "Other"}, {"X*", "P"}, {"XA", "Q"}}, {},
                                             false, false);
    EXPECT_EQ(result.translated, (std::map<std::string, std::string>{{"xa", "P"}}));
    EXPECT_EQ(layerNames(doc), (std::vector<std::string>{"0", "WALL", "XA", "P"}));
}

TEST(LayerTranslation, NoRenameChangesNothing) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{sourceLayer("0"), sourceLayer("Wall")};
    doc.add(styledLine("Wall"));
    const ZorvaDocument before = doc;
    auto result = LayerTranslator::translate(doc, {{"wall", "WALL"}, {"none*", "X"}}, {sourceLayer("WALL")}, true, true);
    EXPECT_EQ(result, LayerTranslator::Result{});
    EXPECT_TRUE(doc.sameContent(before));
}

TEST(LayerTranslation, TargetsFromStandardOrFirstSource) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{sourceLayer("0"), sourceLayer("old-a", RGBA(1, 0, 0, 1)), sourceLayer("old-b", RGBA(0, 1, 0, 1)),
                                    sourceLayer("std-here"), sourceLayer("x")};
    doc.add(styledLine("old-a"));
    doc.add(styledLine("old-b"));
    doc.add(styledLine("x"));
    Layer standardHere = sourceLayer("STD-HERE", RGBA(0, 0, 1, 1));
    standardHere.linetype = "Center";
    standardHere.lineweight = 0.5;
    standardHere.frozen = true;
    standardHere.locked = true;
    standardHere.plot = false;
    standardHere.transparency = 40;
    standardHere.description = "from the office table";
    Layer standardNew = sourceLayer("Std-New", RGBA(0.5, 0.5, 0.5, 1));
    auto result = LayerTranslator::translate(
        doc, {{"old-a", "Fresh"}, {"old-b", "Fresh"}, {"x", "std-new"}, {"old-*", "unused"}, {"0", "std-here"}},
        {standardHere, standardNew}, false, true);

    // The existing target takes every property of the standard and keeps its spelling.
    Layer expectedHere = standardHere;
    expectedHere.name = "std-here";
    EXPECT_EQ(*doc.layer("std-here"), expectedHere);
    // A missing standard target is appended as the standard writes it; objects use that spelling.
    EXPECT_EQ(*doc.layer("std-new"), standardNew);
    EXPECT_EQ(doc.entities[2].layer, "Std-New");
    // A target known nowhere copies its first source in table order.
    Layer fresh = *doc.layer("Fresh");
    EXPECT_EQ(fresh.name, "Fresh");
    EXPECT_EQ(fresh.color, RGBA(1, 0, 0, 1));
    // Layer 0 is emptied as a source but never purged.
    EXPECT_EQ(result.purged, (std::vector<std::string>{"old-a", "old-b", "x"}));
    EXPECT_TRUE(doc.layer("0").has_value());
}

TEST(LayerTranslation, ChainsMoveEachObjectOnceAndForceByLayerOnlyMoved) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{sourceLayer("0"), sourceLayer("A"), sourceLayer("B"), sourceLayer("C"), sourceLayer("Keep")};
    doc.add(styledLine("A"));
    doc.add(styledLine("B"));
    doc.add(styledLine("Keep"));
    doc.currentLayer = "a";
    auto result = LayerTranslator::translate(doc, {{"A", "B"}, {"B", "C"}}, {}, true, true);
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(entityLayers(doc), (std::vector<std::string>{"B", "C", "Keep"}));
    EXPECT_EQ(doc.currentLayer, "B");
    EXPECT_EQ(result.purged, (std::vector<std::string>{"A"}));  // B now carries an object
    EXPECT_EQ(layerNames(doc), (std::vector<std::string>{"0", "B", "C", "Keep"}));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(doc.entities[i].color, ColorRef::byLayer());
        EXPECT_EQ(doc.entities[i].linetype, std::nullopt);
        EXPECT_EQ(doc.entities[i].lineweight, std::nullopt);
    }
    EXPECT_EQ(doc.entities[2].color, ColorRef::aci(3));
    EXPECT_EQ(doc.entities[2].linetype, "Dashed");
    EXPECT_EQ(doc.entities[2].lineweight, 0.7);
}

TEST(LayerTranslation, TargetsDifferingOnlyInCaseMakeOneLayer) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{sourceLayer("0"), sourceLayer("Old")};
    doc.currentLayer = "Old";
    // A target that differs only by case from another target is a distinct entry but one layer.
    auto result = LayerTranslator::translate(doc, {{"Old", "New"}, {"0", "NEW"}}, {}, false, true);
    ASSERT_EQ(doc.layers.size(), 2u);
    const std::string made = doc.layers[1].name;
    EXPECT_TRUE(made == "New" || made == "NEW") << made;
    EXPECT_EQ(doc.currentLayer, made);  // the current layer follows its source
    EXPECT_EQ(result.purged, (std::vector<std::string>{"Old"}));
}

}  // namespace
}  // namespace zorva
