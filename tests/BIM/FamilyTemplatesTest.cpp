#include "engine/BIM/FamilyTemplates.h"

#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/FamilyEngine.h"
#include "engine/Model/Document.h"
#include "engine/Modeling/MeshTools.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

std::string valueOf(const FamilyDefinition& def, const std::string& name) { return def.parameter(name)->value; }

TEST(FamilyTemplatesTest, CategoriesChooseTheTemplate) {
    const auto door = FamilyTemplates::familyTemplate("D", "DOOR");
    EXPECT_EQ(door, FamilyTemplates::door("D", "Single", 900, 2100));
    EXPECT_EQ(door.parameters.size(), 15u);
    EXPECT_EQ(door.forms.size(), 8u);
    EXPECT_EQ(valueOf(door, "Width"), "900");
    const std::vector<std::pair<std::string, std::string>> categories{{"generic", "Generic Model"},
                                                                      {"GENERIC", "Generic Model"},
                                                                      {"Generic Model", "Generic Model"},
                                                                      {"title block", "Title Block"},
                                                                      {"TitleBlock", "Title Block"},
                                                                      {"furniture", "Furniture"},
                                                                      {"tag", "Tag"}};
    for (const auto& [text, category] : categories)
        EXPECT_EQ(FamilyTemplates::familyTemplate("F", text).category, category) << text;
    EXPECT_TRUE(FamilyTemplates::familyTemplate("F", "TitleBlock").forms.empty());
    EXPECT_EQ(FamilyTemplates::familyTemplate("F", "title block").forms.size(), 1u);
}

TEST(FamilyTemplatesTest, DoorAndWindowStyles) {
    struct DoorCase {
        std::string style, leaves, glazed, panels;
    };
    for (const auto& c : std::vector<DoorCase>{{"DoubleGlazed", "2", "1", "0"},
                                               {"Glazed Double", "1", "1", "0"},
                                               {"doublepanelled", "2", "0", "0"},
                                               {"PANELLED", "1", "0", "3"},
                                               {"", "1", "0", "0"}}) {
        const auto d = FamilyTemplates::door("D", c.style, 812.5, 1.23456789);
        EXPECT_EQ(valueOf(d, "Leaves"), c.leaves) << c.style;
        EXPECT_EQ(valueOf(d, "Glazed"), c.glazed) << c.style;
        EXPECT_EQ(valueOf(d, "Panels"), c.panels) << c.style;
        EXPECT_EQ(valueOf(d, "Width"), "812.5");
        EXPECT_EQ(valueOf(d, "Height"), "1.2346");
    }
    const auto fixed = FamilyTemplates::window("W", "Fixed", 1200, 1200, 3, 2);
    EXPECT_EQ(fixed.description, "Window family (Fixed, 1\u00d72 lights) built by the door/window family builder.");
    EXPECT_EQ(valueOf(FamilyTemplates::window("W", "Transom", 1, 1, 1, 0), "Rows"), "2");
    EXPECT_EQ(valueOf(FamilyTemplates::window("W", "Grid", 1, 1, 0, -5), "Columns"), "1");
    EXPECT_EQ(valueOf(FamilyTemplates::window("W", "Grid", 1, 1, 20, 20), "Rows"), "20");
}

TEST(FamilyTemplatesTest, ProfileNormalisesPoints) {
    const auto p = FamilyTemplates::profile("P", {{10, 20}, {110, 20}, {60, 120}}, 50, 80);
    ASSERT_EQ(p.profiles.size(), 1u);
    EXPECT_EQ(p.profiles[0].points, (std::vector<std::vector<std::string>>{
                                        {"Width*0", "Height*0"}, {"Width*1", "Height*0"}, {"Width*0.5", "Height*1"}}));
    EXPECT_EQ(valueOf(p, "Width"), "50");
    EXPECT_EQ(FamilyTemplates::profile("P", {{0, 0}, {30, 0}, {10, 5}}, 1, 1).profiles[0].points[2][0], "Width*0.333333");
    EXPECT_TRUE(FamilyTemplates::profile("P", {}, 1, 1).profiles[0].points.empty());
}

TEST(FamilyTemplatesTest, TemplatesEvaluateWithoutErrors) {
    ElementShapes::install();
    MeshTools::installHooks();
    const ZorvaDocument doc;
    for (const auto& def : {FamilyTemplates::door("D", "DoubleGlazed", 1800, 2100),
                            FamilyTemplates::door("D", "Panelled", 900, 2100),
                            FamilyTemplates::window("W", "Grid", 1200, 1200, 3, 2),
                            FamilyTemplates::familyTemplate("G", "Furniture")}) {
        FamilyEngine::Result r;
        FamilyEngine::build(def, doc, {}, std::nullopt, {}, FamilyPlacement{}, 0, r);
        EXPECT_TRUE(r.errors.empty()) << def.name << ": " << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_FALSE(r.bounds().isEmpty()) << def.name;
    }
}

}  // namespace
}  // namespace zorva
