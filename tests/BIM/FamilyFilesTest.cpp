#include "engine/BIM/FamilyFiles.h"

#include "engine/BIM/FamilyTemplates.h"
#include "engine/Math/Json.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

FamilyDefinition placing(const std::string& name, const std::vector<std::string>& children) {
    FamilyDefinition def;
    def.name = name;
    for (const auto& child : children) {
        FamilyForm f;
        f.kind = FamilyFormKind::nested;
        f.name = "N";
        f.family = child;
        def.forms.push_back(f);
    }
    return def;
}

std::vector<std::string> namesOf(const std::vector<FamilyDefinition>& families) {
    std::vector<std::string> out;
    for (const auto& f : families) out.push_back(f.name);
    return out;
}

TEST(FamilyFilesTest, NestedFamiliesDepthFirstOnce) {
    ZorvaDocument doc;
    doc.families.mut() = {placing("A", {"B", "C", "=Param"}), placing("B", {"D"}), placing("C", {"D", "A"}),
                          placing("D", {})};
    const auto file = FamilyFiles::decode(FamilyFiles::encode((*doc.families)[0], doc));
    EXPECT_EQ(namesOf(file.nested), (std::vector<std::string>{"B", "D", "C"}));
}

TEST(FamilyFilesTest, WrittenSortedPrettyWithEscapedSlashes) {
    ZorvaDocument doc;
    FamilyDefinition def = FamilyTemplates::familyTemplate("Shelf/Unit", "Furniture");
    def.source = "/tmp/x.zorvafam";
    def.parameters[3].value = "Glass";
    doc.materials.mut().clear();
    Material glass;
    glass.name = "Glass";
    Material lower = glass;
    lower.name = "glass";
    doc.materials.mut() = {glass, lower};
    const std::string text = FamilyFiles::encode(def, doc);
    EXPECT_NE(text.find("\"Shelf\\/Unit\""), std::string::npos);
    EXPECT_EQ(text.find("Shelf/Unit"), std::string::npos);
    EXPECT_LT(text.find("\"app\""), text.find("\"family\""));
    EXPECT_LT(text.find("\"formatVersion\""), text.find("\"materials\""));
    EXPECT_LT(text.find("\"materials\""), text.find("\"nested\""));
    EXPECT_NE(text.find("\n  \"app\""), std::string::npos);
    const auto file = FamilyFiles::decode(text);
    EXPECT_EQ(file.family.name, "Shelf/Unit");
    EXPECT_FALSE(file.family.source);
    ASSERT_EQ(file.materials.size(), 1u);
    EXPECT_EQ(file.materials[0].name, "Glass");
    EXPECT_TRUE(file.nested.empty());

    doc.materials.mut()[0].roughness = std::nan("");
    EXPECT_THROW(FamilyFiles::encode(def, doc), JsonError);
}

TEST(FamilyFilesTest, AnythingElseIsNotAFamily) {
    ZorvaDocument doc;
    const FamilyDefinition def = FamilyTemplates::familyTemplate("F", "Generic");
    const std::string good = FamilyFiles::encode(def, doc);
    const std::vector<std::string> bad{
        "",
        "not json",
        Json::write(toJson(def)),  // a bare family
        R"({"app":"x","formatVersion":1.5,"family":{"name":"F"},"nested":[],"materials":[]})",
        R"({"app":1,"formatVersion":1,"family":{"name":"F"},"nested":[],"materials":[]})",
        R"({"app":"x","formatVersion":1,"family":{},"nested":[],"materials":[]})",
        R"({"app":"x","formatVersion":1,"family":{"name":"F"},"nested":[3],"materials":[]})",
        R"({"app":"x","formatVersion":1,"family":{"name":"F"},"nested":[]})",
        std::string(300, '[') + std::string(300, ']'),
        good.substr(0, good.size() / 2),
    };
    for (const auto& text : bad) {
        try {
            FamilyFiles::decode(text);
            ADD_FAILURE() << text;
        } catch (const FamilyFiles::FamilyFileError& e) {
            EXPECT_STREQ(e.what(), "The file is not an Velquara Zorva Tool family (.zorvafam).");
        }
        const auto before = doc;
        EXPECT_THROW(FamilyFiles::load(text, std::nullopt, doc, false), FamilyFiles::FamilyFileError);
        EXPECT_EQ(doc.families, before.families);
    }
    const auto other = FamilyFiles::decode(
        R"({"app":"Other","formatVersion":7,"family":{"name":"F\/G"},"nested":[],"materials":[],"extra":1})");
    EXPECT_EQ(other.family.name, "F/G");
}

TEST(FamilyFilesTest, LoadAddsThenReplacesKeepingValues) {
    ZorvaDocument source;
    FamilyDefinition def = FamilyTemplates::door("Door", "Single", 900, 2100);
    const std::string bytes = FamilyFiles::encode(def, source);

    ZorvaDocument doc;
    Material glass;
    glass.name = "GLASS";
    doc.materials.mut().push_back(glass);
    const auto materials = doc.materials.size();
    EXPECT_EQ(FamilyFiles::load(bytes, "a.zorvafam", doc, false),
              std::make_pair(std::string("Door"), FamilyFiles::LoadResult::added));
    EXPECT_EQ(doc.materials.size(), materials);
    auto& mine = doc.families.mut()[*Families::familyIndex(doc, "door")];
    mine.name = "DOOR";
    mine.parameters[0].value = "1000";         // Width, no formula
    mine.parameters[4].value = "77";           // FrameDepth, a formula in the file
    mine.types["800x2100"] = {{"Width", "1"}};
    mine.types["Mine"] = {{"Width", "2"}};
    EXPECT_EQ(FamilyFiles::load(bytes, std::nullopt, doc, false).second, FamilyFiles::LoadResult::replaced);
    const FamilyDefinition merged = *Families::family(doc, "door");
    EXPECT_EQ(merged.name, "Door");
    EXPECT_EQ(merged.parameter("Width")->value, "1000");
    EXPECT_EQ(merged.parameter("FrameDepth")->value, "0");
    EXPECT_EQ(merged.types.at("800x2100").at("Width"), "1");
    EXPECT_TRUE(merged.types.contains("Mine"));
    EXPECT_TRUE(merged.types.contains("1000x2200"));

    FamilyFiles::load(bytes, "b", doc, true);
    FamilyDefinition expected = def;
    expected.source = "b";
    EXPECT_EQ(*Families::family(doc, "door"), expected);
}

}  // namespace
}  // namespace zorva
