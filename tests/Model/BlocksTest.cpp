#include "engine/Model/Blocks.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RowTesting::expectKeysRequired;
using RowTesting::expectRoundTrip;

Entity line(std::int64_t id, Vec2 a, Vec2 b) {
    return Entity{.id = id,
                  .layer = "0",
                  .color = ColorRef::byBlock(),
                  .linetype = std::nullopt,
                  .lineweight = std::nullopt,
                  .geometry = Geometry(LineGeom{a, b}),
                  .props = {}};
}

Block door() {
    return Block{
        .name = "DOOR",
        .basePoint = {100, 50},
        .entities = {line(1, {100, 50}, {200, 50}), line(2, {200, 50}, {200, 150})},
        .description = "Door swing",
    };
}

TEST(BlockTest, BasePointLandsOnTheInsertPosition) {
    Block block = door();
    InsertGeom insert{.block = "DOOR", .position = {0, 0}, .scale = {1, 1}, .rotation = 0, .attributes = {}};
    Transform2D t = insert.transform();
    EXPECT_EQ(t.apply(Vec2(100, 50) - block.basePoint), Vec2(0, 0));
    EXPECT_EQ(t.apply(Vec2(200, 50) - block.basePoint), Vec2(100, 0));
}

TEST(BlockTest, JsonRoundTripAndRequiredKeys) {
    expectRoundTrip(door());
    auto json = toJson(door());
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"name", "basePoint", "entities", "description"}));
    expectKeysRequired<Block>(json, keysOf(json));

    Block empty{.name = "EMPTY", .basePoint = {}, .entities = {}, .description = ""};
    EXPECT_EQ(Json::write(toJson(empty)), R"({"name":"EMPTY","basePoint":{"x":0,"y":0},"entities":[],"description":""})");
    expectRoundTrip(empty);
}

TEST(BlockTest, BadEntityFailsTheBlock) {
    auto json = toJson(door());
    json.as_object()["entities"].as_array()[1].as_object().erase("layer");
    try {
        Json::decode<Block>(json);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
        EXPECT_EQ(e.path(), "entities[1].layer");
    }
}

TEST(BlockTest, EntityOrderMatters) {
    Block swapped = door();
    std::swap(swapped.entities[0], swapped.entities[1]);
    EXPECT_NE(swapped, door());
    EXPECT_NE(hashOf(swapped), hashOf(door()));
}

}  // namespace
}  // namespace zorva
