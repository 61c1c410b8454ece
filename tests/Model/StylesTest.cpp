#include "engine/Model/Styles.h"

#include "engine/Math/Vector.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;

DimStyle architectural() {
    return DimStyle{
        .name = "Architectural 1:100",
        .textHeight = 250,
        .arrowSize = 150,
        .arrow = ArrowKind::architecturalTick,
        .extensionOffset = 100,
        .extensionExtend = 150,
        .textGap = 80,
        .decimals = 0,
        .prefix = "",
        .suffix = " mm",
        .linearScale = 1,
        .scale = 1,
    };
}

TEST(ArrowKindTest, RawTextsAreExactCaseNames) {
    const char* names[] = {"closedFilled", "open", "tick", "dot", "architecturalTick", "none"};
    ASSERT_EQ(std::size(EnumTable<ArrowKind>::entries), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(enumName(EnumTable<ArrowKind>::entries[i].first), names[i]);
        EXPECT_EQ(static_cast<std::size_t>(EnumTable<ArrowKind>::entries[i].first), i);
    }
    EXPECT_EQ(parseEnum<ArrowKind>("ArchitecturalTick"), std::nullopt);
    EXPECT_EQ(parseEnum<ArrowKind>("architecturalTick"), ArrowKind::architecturalTick);
}

TEST(TextStyleTest, JsonRoundTripAndRequiredKeys) {
    TextStyle style{.name = "Standard", .font = "Helvetica", .height = 0, .widthFactor = 0, .oblique = 0.2};
    expectRoundTrip(style);
    auto json = toJson(style);
    // A width factor of 0 is stored and written as it is.
    EXPECT_EQ(Json::write(json), R"({"name":"Standard","font":"Helvetica","height":0,"widthFactor":0,"oblique":0.2})");
    expectKeysRequired<TextStyle>(json, keysOf(json));
}

TEST(TextStyleTest, DrawnStretchAndSlant) {
    TextStyle style{.name = "S", .font = "Helvetica", .height = 0, .widthFactor = 0, .oblique = 0.2};
    EXPECT_EQ(style.effectiveWidthFactor(), 1);
    style.widthFactor = -2;
    EXPECT_EQ(style.effectiveWidthFactor(), 1);
    style.widthFactor = 0.8;
    EXPECT_EQ(style.effectiveWidthFactor(), 0.8);

    EXPECT_EQ(style.effectiveOblique(), 0.2);
    style.oblique = 15;  // taken as degrees
    EXPECT_DOUBLE_EQ(style.effectiveOblique(), 15 * kPi / 180);
    style.oblique = TextStyle::kMaxObliqueRadians;  // 85 degrees in radians stays radians
    EXPECT_EQ(style.effectiveOblique(), TextStyle::kMaxObliqueRadians);
    style.oblique = -30;
    EXPECT_DOUBLE_EQ(style.effectiveOblique(), -30 * kPi / 180);
}

TEST(DimStyleTest, JsonRoundTripAndRequiredKeys) {
    expectRoundTrip(architectural());
    auto json = toJson(architectural());
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"name", "textHeight", "arrowSize", "arrow", "extensionOffset",
                                                      "extensionExtend", "textGap", "decimals", "prefix", "suffix",
                                                      "linearScale", "scale"}));
    EXPECT_EQ(json.as_object()["prefix"], "");
    EXPECT_EQ(json.as_object()["arrow"], "architecturalTick");
    expectKeysRequired<DimStyle>(json, keysOf(json));
}

TEST(DimStyleTest, BadValuesFailTheRead) {
    auto withValue = [](const char* key, boost::json::value value) {
        auto json = toJson(architectural());
        json.as_object()[key] = std::move(value);
        return Json::write(json);
    };
    expectReadFails<DimStyle>(withValue("arrow", "ArchitecturalTick"), JsonError::Kind::dataCorrupted, "arrow");
    expectReadFails<DimStyle>(withValue("decimals", 2.5), JsonError::Kind::dataCorrupted, "decimals");
    expectReadFails<DimStyle>(withValue("decimals", "2"), JsonError::Kind::typeMismatch, "decimals");
    expectReadFails<DimStyle>(withValue("prefix", nullptr), JsonError::Kind::typeMismatch, "prefix");
    EXPECT_EQ(readText<DimStyle>(withValue("decimals", 3)).decimals, 3);
}

TEST(DimStyleTest, EqualityAndDrawnValues) {
    DimStyle scaled = architectural();
    scaled.scale = 2;
    EXPECT_NE(scaled, architectural());
    EXPECT_NE(hashOf(scaled), hashOf(architectural()));

    const std::pair<double, double> scales[] = {{2, 2}, {0, 1}, {-3, 1}, {NAN, 1}};
    for (auto [stored, drawn] : scales) {
        scaled.scale = stored;
        EXPECT_EQ(scaled.effectiveScale(), drawn) << stored;
    }
    const std::pair<std::int64_t, int> decimals[] = {{3, 3}, {-1, 0}, {12, 8}, {INT64_MAX, 8}};
    for (auto [stored, used] : decimals) {
        scaled.decimals = stored;
        EXPECT_EQ(scaled.effectiveDecimals(), used) << stored;
    }
}

}  // namespace
}  // namespace zorva
