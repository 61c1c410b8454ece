#include "engine/Model/Levels.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;

Level ground() {
    Level level;
    level.id = 0;
    level.name = "Ground Floor";
    level.height = 3000;
    return level;
}

TEST(LevelTest, SparseJsonReadsAbsentOptionalsAndWritesFourKeys) {
    Level level = readText<Level>(R"({"id":0,"name":"Ground Floor","elevation":0,"height":3000,"heads":null})");
    EXPECT_EQ(level, ground());
    EXPECT_EQ(keysOf(toJson(level)), (std::vector<std::string>{"id", "name", "elevation", "height"}));
    expectKeysRequired<Level>(toJson(level), {"id", "name", "elevation", "height"});
    expectReadFails<Level>(R"({"id":1.5,"name":"L","elevation":0,"height":3000})", JsonError::Kind::dataCorrupted,
                           "id");
}

TEST(LevelTest, FullJsonRoundTrip) {
    Level level = ground();
    level.extentStart = Vec2(0, 0);
    level.extentEnd = Vec2(10000, 0);
    level.heads = "Both";
    level.computationHeight = 1200;
    expectRoundTrip(level);
    EXPECT_EQ(keysOf(toJson(level)).size(), 8u);
}

TEST(LevelTest, ComputationHeightZeroDiffersFromAbsent) {
    Level withZero = ground();
    withZero.computationHeight = 0;
    EXPECT_NE(withZero, ground());
    EXPECT_NE(hashOf(withZero), hashOf(ground()));
}

TEST(LevelTest, HasExtents) {
    Level level = ground();
    EXPECT_FALSE(level.hasExtents());
    level.extentStart = Vec2(5, 5);
    EXPECT_FALSE(level.hasExtents());
    level.extentEnd = Vec2(5 + 1e-10, 5);
    EXPECT_FALSE(level.hasExtents());
    level.extentEnd = Vec2(6, 5);
    EXPECT_TRUE(level.hasExtents());
}

TEST(LevelTest, HeadEnds) {
    const std::pair<std::optional<std::string>, Level::HeadEnds> cases[] = {
        {std::nullopt, {false, true}}, {"end", {false, true}},  {"start", {true, false}}, {"Both", {true, true}},
        {"NONE", {false, false}},      {"left", {false, true}}, {"", {false, true}},       {"START", {true, false}},
    };
    for (const auto& [heads, ends] : cases) {
        Level level = ground();
        level.heads = heads;
        EXPECT_EQ(level.headEnds(), ends) << heads.value_or("(absent)");
    }
}

}  // namespace
}  // namespace zorva
