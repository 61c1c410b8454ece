#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Render/ViewTemplates.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(ViewTemplatesTest, SplitSpecs) {
    using Split = std::pair<std::string, std::optional<std::string>>;
    EXPECT_EQ(ViewTemplates::split("plan:1"), (Split{"plan:1", std::nullopt}));
    EXPECT_EQ(ViewTemplates::split("plan:1|template="), (Split{"plan:1", ""}));
    EXPECT_EQ(ViewTemplates::split("|template=Presentation Plan"), (Split{"", "Presentation Plan"}));
    EXPECT_EQ(ViewTemplates::split("a|template=B|template=C"), (Split{"a", "B"}));
    EXPECT_EQ(ViewTemplates::split("a|TEMPLATE=B"), (Split{"a|TEMPLATE=B", std::nullopt}));
}

TEST(ViewTemplatesTest, ApplyToACopyAndSaveByName) {
    ZorvaDocument doc;
    doc.ensureLayer("FURN");
    ViewTemplate tpl;
    tpl.name = "Presentation";
    tpl.settings = {{"vrtop", "3000"}};
    tpl.hiddenLayers = {"FURN"};
    ViewTemplates::save(tpl, doc);
    const auto count = doc.viewTemplates.size();
    EXPECT_FALSE(ViewTemplates::applied(doc, std::nullopt).variable("VRTOP"));
    EXPECT_FALSE(ViewTemplates::applied(doc, "nothing").variable("VRTOP"));
    const auto shown = ViewTemplates::applied(doc, "PRESENTATION");
    EXPECT_EQ(shown.variable("VRTOP"), "3000");
    EXPECT_FALSE(shown.layer("FURN")->visible);
    EXPECT_TRUE(doc.layer("FURN")->visible);
    doc.setVariable("VIEWTEMPLATE", "presentation");
    EXPECT_EQ(ViewTemplates::applied(doc, std::nullopt).variable("VRTOP"), "3000");

    tpl.name = "PRESENTATION";
    tpl.settings = {{"VRTOP", "2500"}};
    ViewTemplates::save(tpl, doc);
    EXPECT_EQ(doc.viewTemplates.size(), count);
    EXPECT_EQ(doc.viewTemplate("presentation")->name, "PRESENTATION");
}

TEST(ViewTemplatesTest, SheetsHideChosenModelTexts) {
    ZorvaDocument doc;
    Layout a, b;
    a.name = "A101";
    b.name = "A102";
    doc.layouts.mut() = {a, b, a};
    TextGeom t;
    t.content = "Note";
    const auto text = doc.add(Geometry(t), "0", ColorRef::byLayer());
    const auto line = doc.add(Geometry(LineGeom{{0, 0}, {1, 0}}), "0", ColorRef::byLayer());
    EXPECT_THROW(SheetModelText::set(doc, 0, line, true), std::invalid_argument);
    EXPECT_THROW(SheetModelText::set(doc, 9, text, true), std::invalid_argument);
    try {
        SheetModelText::set(doc, 0, 424242, true);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Choose a model text object (SHEETTEXT ListModel).");
    }
    SheetModelText::set(doc, 1, text, false);
    EXPECT_TRUE(doc.layouts[1].titleBlock.empty());
    SheetModelText::set(doc, 0, text, true);
    EXPECT_TRUE(SheetModelText::isHidden(text, doc.layouts[0]));
    EXPECT_FALSE(SheetModelText::document(doc, "A101").entity(text));
    EXPECT_TRUE(SheetModelText::document(doc, "A101").entity(line));
    EXPECT_TRUE(SheetModelText::document(doc, "A102").entity(text));
    EXPECT_TRUE(SheetModelText::document(doc, std::nullopt).entity(text));
    EXPECT_TRUE(doc.entity(text));
    doc.layouts.mut()[0].titleBlock["presentation:HiddenText:" + std::to_string(text)] = "yes";
    doc.layouts.mut()[0].titleBlock["presentation:HiddenText:999"] = "1";
    EXPECT_TRUE(SheetModelText::document(doc, "A101").entity(text));
}

}  // namespace
}  // namespace zorva
