#include "engine/Model/PropertySets.h"

#include "Model/TableRowTesting.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using Kind = PsetProperty::Kind;
using RecordTesting::readText;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;

PsetProperty property(std::string name, Kind kind, std::optional<std::string> defaultValue = std::nullopt) {
    PsetProperty p;
    p.name = std::move(name);
    p.kind = kind;
    p.defaultValue = std::move(defaultValue);
    return p;
}

PsetTemplate custom(std::string name, std::vector<std::string> applicableTo = {}) {
    PsetTemplate t;
    t.name = std::move(name);
    t.applicableTo = std::move(applicableTo);
    t.properties = {property("Colour", Kind::label, "Red")};
    return t;
}

TEST(PropertySets, Normalize) {
    struct Case {
        Kind kind;
        const char* value;
        std::optional<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{
             {Kind::boolean, "  Yes\t", "true"},
             {Kind::boolean, ".F.", "false"},
             {Kind::boolean, "1", "true"},
             {Kind::boolean, "maybe", std::nullopt},
             {Kind::boolean, "", std::nullopt},
             {Kind::number, "2.50", "2.5"},
             {Kind::number, "1e3", "1000"},
             {Kind::length, "0.1234567", "0.123457"},
             {Kind::number, "2,5", std::nullopt},
             {Kind::number, "-.5", "-0.5"},
             {Kind::number, "+3", "3"},
             {Kind::number, "inf", std::nullopt},
             {Kind::number, "nan", std::nullopt},
             {Kind::number, "1e999", std::nullopt},
             {Kind::number, "0x10", std::nullopt},
             {Kind::length, "12 mm", std::nullopt},
             {Kind::number, "", std::nullopt},
             {Kind::integer, "+007", "7"},
             {Kind::integer, "-0", "0"},
             {Kind::integer, "12.0", std::nullopt},
             {Kind::integer, "", std::nullopt},
             {Kind::integer, "9223372036854775807", "9223372036854775807"},
             {Kind::integer, "9223372036854775808", std::nullopt},
             {Kind::text, "  two  words ", "two  words"},
             {Kind::label, " \t ", ""},
             {Kind::label, "\nx", "\nx"},
         })
        EXPECT_EQ(property("P", c.kind).normalize(c.value), c.expected) << enumName(c.kind) << " " << c.value;
}

TEST(PropertySets, RecordsJson) {
    auto t = custom("Pset_Custom", {"wall"});
    t.properties.push_back(property("Count", Kind::integer));
    expectRoundTrip(t);
    EXPECT_EQ(readText<PsetProperty>(R"({"name":"Reference"})"), property("Reference", Kind::label));
    EXPECT_EQ(readText<PsetTemplate>(R"({"name":"T"})"), (PsetTemplate{"T", {}, {}}));
    expectReadFails<PsetProperty>(R"({"name":"A","kind":"Boolean"})", JsonError::Kind::dataCorrupted, "kind");
    expectReadFails<PsetTemplate>(R"({"properties":[]})", JsonError::Kind::keyNotFound, "name");
    expectReadFails<PsetTemplate>(R"({"name":"T","properties":[{"kind":"text"}]})", JsonError::Kind::keyNotFound,
                                  "properties[0].name");
}

TEST(PropertySets, StandardTemplatesAndApplicability) {
    const auto& standard = PsetTemplate::standard();
    ASSERT_EQ(standard.size(), 10u);
    EXPECT_EQ(standard[0].name, "Pset_WallCommon");
    EXPECT_EQ(standard[0].properties.size(), 8u);
    EXPECT_EQ(standard[7].property("numberofriser")->kind, Kind::integer);
    EXPECT_EQ(standard[5].property("Span")->kind, Kind::length);
    EXPECT_FALSE(standard[5].property("Height"));
    EXPECT_EQ(standard[9].name, "Pset_SpaceCommon");
    for (const auto& t : standard)
        for (const auto& p : t.properties) EXPECT_FALSE(p.defaultValue) << t.name << "." << p.name;

    EXPECT_TRUE(standard[0].applies("CURTAINWALL"));
    EXPECT_FALSE(standard[0].applies("slab"));
    EXPECT_TRUE(custom("Any").applies(""));
    EXPECT_TRUE(custom("Any").applies("door"));
}

TEST(PropertySets, DocumentTemplatesReplaceBuiltIns) {
    ZorvaDocument doc;
    EXPECT_EQ(PropertySets::allTemplates(doc), PsetTemplate::standard());
    doc.psetTemplates.mut() = {custom("PSET_WALLCOMMON"), custom("Pset_Custom"), custom("pset_custom")};
    auto all = PropertySets::allTemplates(doc);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[0].name, "Pset_SlabCommon");
    EXPECT_EQ(all[9].name, "PSET_WALLCOMMON");
    EXPECT_EQ(PropertySets::psetTemplate(doc, "pset_wallcommon")->properties.front().name, "Colour");
    EXPECT_EQ(PropertySets::psetTemplate(doc, "PSET_CUSTOM")->name, "Pset_Custom");
    EXPECT_EQ(PropertySets::psetTemplate(doc, "Pset_DoorCommon")->applicableTo, std::vector<std::string>{"door"});
    EXPECT_FALSE(PropertySets::psetTemplate(doc, "Pset_Nothing"));
}

}  // namespace
}  // namespace zorva
