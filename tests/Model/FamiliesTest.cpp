#include "engine/Model/Families.h"

#include "Model/TableRowTesting.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;
using Keys = std::vector<std::string>;

FamilyDefinition named(std::string name, std::string category = "Generic Model") {
    FamilyDefinition d;
    d.name = std::move(name);
    d.category = std::move(category);
    return d;
}

FamilyParameter parameter(std::string name, FamilyParameterKind kind = FamilyParameterKind::length,
                          std::string value = "0") {
    FamilyParameter p;
    p.name = std::move(name);
    p.kind = kind;
    p.value = std::move(value);
    return p;
}

FamilyDefinition fullFamily() {
    FamilyDefinition d;
    d.name = "Door";
    d.category = "Doors";
    FamilyParameter width = parameter("Width", FamilyParameterKind::length, "900");
    width.min = 600;
    width.max = 1200;
    width.reporting = "length";
    width.cell = "B2";
    FamilyParameter half = parameter("Half", FamilyParameterKind::number);
    half.formula = "Width/2";
    half.instance = false;
    d.parameters = {width, half};
    FamilyProfile frame;
    frame.name = "Frame";
    frame.points = {{"0", "0"}, {"Width", "0"}, {"Width", "50"}};
    frame.library = "rect";
    frame.width = "50";
    frame.height = "Width";
    d.profiles = {frame};
    FamilyForm leaf;
    leaf.kind = FamilyFormKind::sweptBlend;
    leaf.name = "Leaf";
    leaf.x = "10";
    leaf.rotation = "90";
    leaf.dims = {{"width", "Width"}, {"anchor", "corner"}};
    leaf.profile = "Frame";
    leaf.profile2 = "Frame";
    leaf.path = {{"0", "0", "0"}, {"0", "0", "100"}};
    leaf.material = "=Finish";
    leaf.visible = "Width > 0";
    leaf.isVoid = true;
    leaf.arrayCount = "3";
    leaf.arrayDX = "100";
    leaf.arrayDY = "0";
    leaf.arrayDZ = "0";
    leaf.family = "Handle";
    leaf.detail = "fine";
    leaf.views = "plan, 3d";
    d.forms = {leaf};
    d.types = {{"Wide", {{"Width", "1200"}}}, {"Narrow", {}}};
    d.description = "A door";
    d.referencePlanes = {{"Centre", "x", "Width/2"}};
    FamilySymbolic swing;
    swing.points = {{"0", "0"}, {"Width", "Width"}};
    swing.closed = true;
    swing.detail = "coarse";
    swing.visible = "1";
    swing.dashed = true;
    d.symbolic = {swing};
    d.label = "{Mark}";
    d.source = "library/door.zfam";
    return d;
}

TEST(FamilyRecords, RoundTripEveryField) {
    auto d = fullFamily();
    expectRoundTrip(d);
    expectRoundTrip(named("Bare"));
    EXPECT_NE(hashOf(d), hashOf(named("Door")));
}

TEST(FamilyRecords, MissingKeysTakeTheirDefaults) {
    auto p = readText<FamilyParameter>(R"({"name":"W"})");
    EXPECT_EQ(p, parameter("W"));
    EXPECT_EQ(p.kind, FamilyParameterKind::length);
    EXPECT_EQ(p.value, "0");
    EXPECT_TRUE(p.instance);
    EXPECT_EQ(keysOf(toJson(p)), (Keys{"name", "kind", "value", "instance"}));

    auto f = readText<FamilyForm>("{}");
    EXPECT_EQ(f, FamilyForm{});
    EXPECT_EQ(f.kind, FamilyFormKind::box);
    EXPECT_EQ(f.x, "0");
    EXPECT_EQ(f.rotation, "0");
    EXPECT_FALSE(f.isVoid);
    EXPECT_EQ(readText<FamilyForm>(R"({"kind":"sweptBlend"})").kind, FamilyFormKind::sweptBlend);

    auto d = readText<FamilyDefinition>(R"({"name":"X","unknown":[1,2]})");
    EXPECT_EQ(d, named("X"));
    EXPECT_EQ(d.category, "Generic Model");
    EXPECT_EQ(keysOf(toJson(d)), (Keys{"name", "category", "parameters", "profiles", "forms", "types", "description",
                                       "referencePlanes", "symbolic"}));

    EXPECT_EQ(readText<FamilySymbolic>("{}"), FamilySymbolic{});
    EXPECT_EQ(readText<FamilyProfile>(R"({"name":"P"})"), (FamilyProfile{"P", {}, std::nullopt, std::nullopt, std::nullopt}));
}

TEST(FamilyRecords, BadRowsNameTheKey) {
    using K = JsonError::Kind;
    expectReadFails<FamilyForm>(R"({"kind":"Box"})", K::dataCorrupted, "kind");
    expectReadFails<FamilyParameter>(R"({"name":"W","kind":"Length"})", K::dataCorrupted, "kind");
    expectReadFails<FamilyParameter>(R"({"kind":"length"})", K::keyNotFound, "name");
    expectReadFails<FamilyParameter>(R"({"name":"W","min":"low"})", K::typeMismatch, "min");
    expectReadFails<FamilyReferencePlane>(R"({"name":"C","axis":"x"})", K::keyNotFound, "offset");
    expectReadFails<FamilyDefinition>(R"({"name":"D","parameters":[{"name":"A"},{"value":"1"}]})", K::keyNotFound,
                                      "parameters[1].name");
    expectReadFails<FamilyDefinition>(R"({"name":"D","types":{"T":{"W":1}}})", K::typeMismatch, "types.T.W");
    expectReadFails<FamilyDefinition>(R"({"name":"D","forms":[{"void":"yes"}]})", K::typeMismatch, "forms[0].void");
}

TEST(FamilyKinds, TablesAndNumericKinds) {
    EXPECT_EQ(std::size(EnumTable<FamilyParameterKind>::entries), 11u);
    EXPECT_EQ(parseEnum<FamilyParameterKind>("familyType"), FamilyParameterKind::familyType);
    EXPECT_EQ(parseEnum<FamilyParameterKind>("Text"), std::nullopt);
    for (auto [kind, text] : EnumTable<FamilyParameterKind>::entries) {
        bool textual = text == "text" || text == "material" || text == "url" || text == "familyType";
        EXPECT_EQ(FamilyParameterKinds::isNumeric(kind), !textual) << text;
    }
}

TEST(FamilyLookups, FirstMatchIgnoringCase) {
    auto d = fullFamily();
    EXPECT_EQ(d.parameter("HALF")->formula, "Width/2");
    EXPECT_FALSE(d.parameter("Depth"));
    EXPECT_EQ(d.profile("frame")->name, "Frame");
    EXPECT_FALSE(d.profile("Sill"));

    ZorvaDocument doc;
    doc.families.mut() = {named("Door", "first"), named("door", "second")};
    EXPECT_EQ(Families::family(doc, "DOOR")->category, "first");
    EXPECT_FALSE(Families::family(doc, std::nullopt));
    EXPECT_EQ(Families::familyIndex(doc, "door"), 0u);
    EXPECT_FALSE(Families::familyIndex(doc, "Window"));
}

TEST(FamilyVisibility, SettingsAndDetailLevel) {
    struct Case {
        std::optional<std::string> setting;
        const char* item;
        bool included;
    };
    for (const auto& c : std::vector<Case>{
             {std::nullopt, "fine", true},
             {"   ", "fine", true},
             {"Coarse, Medium", "medium", true},
             {"coarse,,fine", "medium", false},
             {"3D", "3d", true},
             {"plan", "model", false},
             {" fine ,", "fine", true},
         })
        EXPECT_EQ(FamilyVisibility::includes(c.setting, c.item), c.included) << c.setting.value_or("<none>");

    FamilyForm form;
    EXPECT_TRUE(form.inModel() && form.inPlan() && form.shows("fine"));
    form.views = "plan";
    form.detail = "coarse, medium";
    EXPECT_FALSE(form.inModel());
    EXPECT_TRUE(form.inPlan());
    EXPECT_FALSE(form.shows("fine"));
    form.views = "Model";
    EXPECT_TRUE(form.inModel());

    ZorvaDocument doc;
    EXPECT_EQ(FamilyVisibility::level(doc), "medium");
    doc.setVariable("DETAILLEVEL", "FINE");
    EXPECT_EQ(FamilyVisibility::level(doc), "fine");
    doc.setVariable("DETAILLEVEL", "high");
    EXPECT_EQ(FamilyVisibility::level(doc), "medium");
}

TEST(FamilyTypeValues, Splitting) {
    struct Case {
        const char* text;
        FamilyTypeRef expected;
    };
    for (const auto& c : std::vector<Case>{
             {"Door:900 x 2100", {"Door", "900 x 2100"}},
             {" Door : Wide ", {"Door", "Wide"}},
             {"Door", {"Door", std::nullopt}},
             {"Door:", {"Door", std::nullopt}},
             {"A:B:C", {"A", "B:C"}},
             {":Wide", {"", "Wide"}},
             {"\tDoor\t:\tWide\t", {"Door", "Wide"}},
         })
        EXPECT_EQ(FamilyParameterKinds::splitFamilyType(c.text), c.expected) << c.text;
}

TEST(FamilyTypeValues, Validation) {
    FamilyDefinition single = named("Single Door");
    single.types["Standard"] = {};
    const std::vector<FamilyDefinition> families = {single};
    auto check = [&](FamilyParameterKind kind, std::string_view value) {
        return FamilyParameterKinds::validate(kind, value, families);
    };
    using K = FamilyParameterKind;
    EXPECT_EQ(check(K::familyType, "single door:STANDARD"), std::nullopt);
    EXPECT_EQ(check(K::familyType, "Single Door"), std::nullopt);
    EXPECT_EQ(check(K::familyType, "Double Door:Standard"), "family \"Double Door\" not found");
    EXPECT_EQ(check(K::familyType, "Single Door:Wide"), "type \"Wide\" not found in Single Door");
    EXPECT_EQ(check(K::familyType, "  "), std::nullopt);
    EXPECT_EQ(check(K::url, ""), std::nullopt);
    EXPECT_EQ(check(K::number, "whatever :: text"), std::nullopt);

    for (const char* good : {"https://example.com/a?b=c#d", "mailto:someone@example.com", "file:///tmp/plan.pdf",
                             "http://user@host:8080/x", "http://[::1]:80/", " https://example.com "})
        EXPECT_EQ(check(K::url, good), std::nullopt) << good;
    for (const char* bad : {"www.example.com", "https://", "http://exa mple.com", "MAILTO:x@y", "1http://x.com",
                            "http://host:port/", "news:comp.lang", "http://x.com/%zz"})
        EXPECT_EQ(check(K::url, bad), "\"" + std::string(bad) + "\" is not a valid URL") << bad;
}

}  // namespace
}  // namespace zorva
