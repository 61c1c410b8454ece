#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {

namespace {

const ViewTemplate& builtin(const std::string& name) {
    for (const auto& t : ViewTemplate::library())
        if (t.name == name) return t;
    throw std::runtime_error("no template " + name);
}

TEST(ViewTemplateApplyTest, SetsVariablesAndHidesLayers) {
    ZorvaDocument doc;
    ZorvaDocument working = builtin("Working Plan").apply(doc);
    EXPECT_EQ(working.variable("PHASEFILTER"), "all");
    EXPECT_EQ(working.variable("VIEWANNOTATIONS"), "1");
    EXPECT_EQ(working.variables->size(), 2u);
    EXPECT_TRUE(working.layers.sharesStorageWith(doc.layers));
    EXPECT_TRUE(doc.variables->empty());  // the input is left alone

    auto layers = doc.layers.mut();
    layers[8].name = "s-grid";
    doc.layers = layers;
    ZorvaDocument shown = builtin("Presentation Plan").apply(doc);  // no A-AREA-PLAN layer: skipped
    EXPECT_FALSE(shown.layer("S-GRID")->visible);
    EXPECT_TRUE(shown.layer("A-WALL")->visible);

    ViewTemplate t;
    t.settings = {{"phase", "New Construction"}};
    EXPECT_EQ(t.apply(doc).variable("PHASE"), "New Construction");
    doc.setVariable("PHASE", "Existing");
    t.settings = {{"PHASE", ""}};
    EXPECT_FALSE(t.apply(doc).variable("PHASE"));
}

TEST(ViewTemplateApplyTest, CapturesOnlyTheTemplateKeys) {
    ZorvaDocument doc;
    doc.setVariable("LTSCALE", "2");
    EXPECT_TRUE(ViewTemplate::capture("T", doc, true).settings.empty());
    doc.setVariable("PHASEFILTER", "");
    doc.layers.mut()[2].visible = false;
    doc.layers.mut()[3].frozen = true;
    auto t = ViewTemplate::capture("T", doc, true);
    EXPECT_EQ(t.settings.at("PHASEFILTER"), "");
    EXPECT_EQ(t.hiddenLayers, std::vector<std::string>{"A-DOOR"});
    EXPECT_TRUE(ViewTemplate::capture("T", doc, false).hiddenLayers.empty());
}

}  // namespace
}  // namespace zorva
