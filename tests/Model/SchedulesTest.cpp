#include "engine/Model/Schedules.h"

#include "Model/TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;
using Keys = std::vector<std::string>;

TEST(Schedules, FullDefinitionRoundTrips) {
    ScheduleDefinition s;
    s.name = "Door Schedule";
    s.category = "doors";
    ScheduleField mark;
    mark.name = "Mark";
    mark.heading = "No.";
    mark.total = false;
    mark.decimals = 0;
    ScheduleField share;
    share.name = "Share";
    share.formula = "Area * 2";
    share.percentOf = "Area";
    s.fields = {mark, share};
    s.filters = {{"Level", "equals", "L1"}};
    s.sort = {{"Mark", true}};
    s.groupBy = "Level";
    s.itemize = false;
    s.totals = true;
    ScheduleHighlight highlight{"Width", ">", "1000", RGBA{1, 0, 0, 1}, true};
    s.highlights = {highlight, {"Width", "<", "700", RGBA{0, 0, 1, 0.5}, std::nullopt}};
    s.keyParameter = "Room Style";
    s.keys = {{"A", {{"Finish", "Oak"}}}, {"B", {}}};
    s.embedded = "Hardware";
    expectRoundTrip(s);

    ProjectParameter p{"Fire Zone", FamilyParameterKind::integer, {"walls", "doors"}, "2", "1+1", "Fire", "abc-123"};
    expectRoundTrip(p);
}

TEST(Schedules, DefaultsWhenKeysAreMissing) {
    auto s = readText<ScheduleDefinition>(R"({"name":"S","groupBy":null})");
    ScheduleDefinition expected;
    expected.name = "S";
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.category, "elements");
    EXPECT_TRUE(s.itemize);
    EXPECT_FALSE(s.totals);
    EXPECT_EQ(keysOf(toJson(s)),
              (Keys{"name", "category", "fields", "filters", "sort", "itemize", "totals", "highlights", "keys"}));

    auto h = readText<ScheduleHighlight>(
        R"({"field":"W","op":">","value":"1","color":{"r":1,"g":0,"b":0,"a":1}})");
    EXPECT_FALSE(h.cellOnly);
    EXPECT_EQ(keysOf(toJson(h)), (Keys{"field", "op", "value", "color"}));

    auto p = readText<ProjectParameter>(R"({"name":"P"})");
    EXPECT_EQ(p.kind, FamilyParameterKind::text);
    EXPECT_TRUE(p.categories.empty());
    EXPECT_EQ(p.value, "");
}

TEST(Schedules, FieldTitleAndCalculated) {
    auto f = readText<ScheduleField>(R"({"name":"Area"})");
    EXPECT_EQ(f.title(), "Area");
    EXPECT_FALSE(f.isCalculated());
    f.heading = "";
    EXPECT_EQ(f.title(), "");
    f.percentOf = "Total";
    EXPECT_TRUE(f.isCalculated());
    ScheduleField formula;
    formula.formula = "1";
    EXPECT_TRUE(formula.isCalculated());
}

TEST(Schedules, BadRowsFail) {
    using K = JsonError::Kind;
    expectReadFails<ScheduleDefinition>(R"({"category":"rooms"})", K::keyNotFound, "name");
    expectReadFails<ScheduleDefinition>(R"({"name":null})", K::keyNotFound, "name");
    expectReadFails<ScheduleDefinition>(R"({"name":"S","sort":[{"field":"A"}]})", K::keyNotFound,
                                        "sort[0].descending");
    expectReadFails<ScheduleDefinition>(R"({"name":"S","itemize":"yes"})", K::typeMismatch, "itemize");
    expectReadFails<ScheduleDefinition>(R"({"name":"S","fields":[{"name":"A","decimals":1.5}]})",
                                        K::dataCorrupted, "fields[0].decimals");
    expectReadFails<ProjectParameter>(R"({"name":"P","kind":"string"})", K::dataCorrupted, "kind");
    expectKeysRequired<ScheduleFilter>(toJson(ScheduleFilter{"f", "=", "v"}), {"field", "op", "value"});
    expectKeysRequired<ScheduleHighlight>(toJson(ScheduleHighlight{"f", "=", "v", RGBA{}, std::nullopt}),
                                          {"field", "op", "value", "color"});
}

}  // namespace
}  // namespace zorva
