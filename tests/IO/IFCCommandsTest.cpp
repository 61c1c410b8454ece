#include "Commands/EditorTesting.h"

#include "engine/Commands/InputParser.h"
#include "engine/IO/IFCClassMap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorva::testing {
namespace {

class IfcCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }
    bool logHas(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    std::string var(const std::string& name) const { return ed->doc().variable(name).value_or("<none>"); }
};

TEST_F(IfcCommandsTest, OptionsStoreTheAnswersAndSummarise) {
    type("IFCOPTIONS");
    EXPECT_TRUE(std::any_of(ed->log.begin(), ed->log.end(),
                            [](const std::string& l) { return l.starts_with("Schema [IFC2X3/IFC4/IFC4X3] <IFC4>"); }));
    for (int i = 0; i < 4; ++i) type("");
    EXPECT_EQ(var("IFCSCHEMA"), "IFC4");
    EXPECT_EQ(var("IFCMVD"), "ReferenceView");
    EXPECT_EQ(var("IFCQUANTITIES"), "1");
    EXPECT_EQ(var("IFCGEOREF"), "1");
    EXPECT_TRUE(logHas("IFC export: IFC4, ReferenceView_V1.2, quantities on, georeference on."));

    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("IFCMVD", "DesignTransferView"); });
    run("IFCOPTIONS IFC2X3 No");
    EXPECT_EQ(var("IFCSCHEMA"), "IFC2X3");
    EXPECT_EQ(var("IFCQUANTITIES"), "0");
    EXPECT_EQ(var("IFCMVD"), "DesignTransferView");  // kept for IFC2X3
    EXPECT_TRUE(logHas("IFC export: IFC2X3, CoordinationView_V2.0, quantities off."));

    // Back to IFC4: the view default is the reference view (the effective view was coordination).
    type("IFCOPTIONS");
    type("IFC4X3");
    type("");
    type("Yes");
    type("No");
    EXPECT_EQ(var("IFCSCHEMA"), "IFC4X3");
    EXPECT_EQ(var("IFCMVD"), "ReferenceView");
    EXPECT_TRUE(logHas("IFC export: IFC4X3_ADD2, ReferenceView_V1.2, quantities on, georeference off."));
}

TEST_F(IfcCommandsTest, MapSetsListsRemovesAndClears) {
    run("IFCMAP List");
    EXPECT_TRUE(logHas("No IFC class mapping (defaults: appliance \u2192 IfcElectricAppliance, appliances \u2192 "
                       "IfcElectricAppliance, bathroom \u2192 IfcSanitaryTerminal, elevator \u2192 "
                       "IfcTransportElement, lift \u2192 IfcTransportElement, light \u2192 IfcLightFixture, lighting "
                       "\u2192 IfcLightFixture, planting \u2192 IfcGeographicElement, plumbing \u2192 "
                       "IfcSanitaryTerminal, sanitary \u2192 IfcSanitaryTerminal, tree \u2192 IfcGeographicElement, "
                       "vegetation \u2192 IfcGeographicElement)."));
    run("IFCMAP Set plumbing ifcsanitaryterminal.washhandbasin");
    EXPECT_EQ(var("IFCMAP:PLUMBING"), "IfcSanitaryTerminal.WASHHANDBASIN");
    EXPECT_TRUE(logHas("plumbing \u2192 IfcSanitaryTerminal.WASHHANDBASIN"));
    run("IFCMAP");
    EXPECT_TRUE(logHas("PLUMBING \u2192 IfcSanitaryTerminal.WASHHANDBASIN"));

    const Lines bad = run("IFCMAP Set roof IfcWall.STANDARD");
    EXPECT_TRUE(std::any_of(bad.begin(), bad.end(), [](const std::string& l) {
        return l == "IfcWall.STANDARD is not a supported IFC element class (IFCBUILDINGELEMENTPROXY, IFCCHIMNEY, "
                    "IFCCOVERING, IFCDISCRETEACCESSORY, IFCELECTRICAPPLIANCE, IFCFURNITURE, IFCGEOGRAPHICELEMENT, "
                    "IFCLIGHTFIXTURE, IFCMEMBER, IFCPLATE, IFCRAILING, IFCSANITARYTERMINAL\u2026).";
    })) << bad.back();
    EXPECT_EQ(var("IFCMAP:ROOF"), "<none>");

    run("IFCMAP Set roof IfcCovering.ROOFING");
    run("IFCMAP Remove Plumbing");
    EXPECT_EQ(var("IFCMAP:PLUMBING"), "<none>");
    EXPECT_EQ(var("IFCMAP:ROOF"), "IfcCovering.ROOFING");
    run("IFCMAP Clear");
    EXPECT_TRUE(IFCClassMap::table(ed->doc()).empty());
    EXPECT_TRUE(logHas("IFC class mapping cleared."));

    type("IFCMAP Set stair");
    type("");  // Enter at the class: nothing stored
    EXPECT_EQ(var("IFCMAP:STAIR"), "<none>");
}

}  // namespace
}  // namespace zorva::testing
