#include "engine/Model/ProjectInfo.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;

TEST(ProjectInfoTest, Defaults) {
    ProjectInfo info;
    EXPECT_EQ(info.name, "Untitled Project");
    EXPECT_EQ(info.latitude, 44.43);
    EXPECT_EQ(info.longitude, 26.1);
    EXPECT_EQ(info.northAngle, 0);
    EXPECT_EQ(info.elevation, 0);
    EXPECT_TRUE(info.number.empty() && info.client.empty() && info.address.empty() && info.author.empty());
    EXPECT_EQ(info.timeZone, std::nullopt);
}

TEST(ProjectInfoTest, EveryKeyFallsBackToItsDefault) {
    EXPECT_EQ(readText<ProjectInfo>("{}"), ProjectInfo{});

    ProjectInfo named = readText<ProjectInfo>(R"({"name":"Villa","latitude":null,"extra":[1]})");
    ProjectInfo expected;
    expected.name = "Villa";
    EXPECT_EQ(named, expected);

    // Reading into a changed record still falls back to the new-record values.
    ProjectInfo target;
    target.latitude = 10;
    target.timeZone = "Europe/Bucharest";
    fromJson(Json::parse("{}"), target);
    EXPECT_EQ(target, ProjectInfo{});
}

TEST(ProjectInfoTest, WrongTypesFail) {
    expectReadFails<ProjectInfo>(R"({"elevation":"100"})", JsonError::Kind::typeMismatch, "elevation");
    expectReadFails<ProjectInfo>(R"({"name":5})", JsonError::Kind::typeMismatch, "name");
    expectReadFails<ProjectInfo>(R"({"timeZone":false})", JsonError::Kind::typeMismatch, "timeZone");
}

TEST(ProjectInfoTest, TimeZoneKeyOnlyWhenPresent) {
    ProjectInfo info;
    EXPECT_EQ(keysOf(toJson(info)), (std::vector<std::string>{"name", "number", "client", "address", "author",
                                                              "latitude", "longitude", "northAngle", "elevation"}));
    info.timeZone = "Europe/Bucharest";
    info.client = "Client";
    info.northAngle = 12.5;
    EXPECT_EQ(keysOf(toJson(info)).size(), 10u);
    expectRoundTrip(info);
    EXPECT_NE(info, ProjectInfo{});
}

TEST(UnitsTest, RawTextsFactorsAndAbbreviations) {
    struct Row {
        Units unit;
        const char* text;
        double mm;
        const char* abbreviation;
    };
    const Row rows[] = {
        {Units::millimeters, "millimeters", 1, "mm"}, {Units::centimeters, "centimeters", 10, "cm"},
        {Units::meters, "meters", 1000, "m"},         {Units::inches, "inches", 25.4, "in"},
        {Units::feet, "feet", 304.8, "ft"},
    };
    ASSERT_EQ(std::size(EnumTable<Units>::entries), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(EnumTable<Units>::entries[i].first, rows[i].unit);
        EXPECT_EQ(enumName(rows[i].unit), rows[i].text);
        EXPECT_EQ(mm(rows[i].unit), rows[i].mm);
        EXPECT_EQ(abbreviation(rows[i].unit), rows[i].abbreviation);
        EXPECT_EQ(Json::decode<Units>(toJson(rows[i].unit)), rows[i].unit);
    }
    EXPECT_DOUBLE_EQ(mm(Units::feet), 12 * mm(Units::inches));
    for (const char* text : {"Feet", "ft", "metres", "FEET", " feet"})
        EXPECT_EQ(parseEnum<Units>(text), std::nullopt) << text;
    EXPECT_THROW(Json::decode<Units>(Json::parse(R"("metres")")), JsonError);
    EXPECT_THROW(Json::decode<Units>(Json::parse("1")), JsonError);
    EXPECT_NE(hashOf(Units::feet), hashOf(Units::inches));
}

}  // namespace
}  // namespace zorva
