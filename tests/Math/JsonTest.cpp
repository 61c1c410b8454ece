#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

enum class Shade { light, dark };

}  // namespace

template <>
struct EnumTable<Shade> {
    static constexpr std::pair<Shade, std::string_view> entries[] = {{Shade::light, "light"}, {Shade::dark, "dark"}};
};

namespace {

TEST(JsonWriteTest, NumberForms) {
    const std::pair<double, const char*> cases[] = {
        {1000.0, "1000"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1e20, "100000000000000000000"},
        {-1000.0, "-1000"},
        // Either side of 2^53, where whole values stop being exact integers.
        {9007199254740991.0, "9007199254740991"},
        {9007199254740992.0, "9007199254740992"},
        {-9007199254740994.0, "-9007199254740994"},
        {-2.5, "-2.5"},
        {std::numeric_limits<double>::infinity(), "\"inf\""},
        {-std::numeric_limits<double>::infinity(), "\"-inf\""},
        {std::nan(""), "\"nan\""},
    };
    for (auto [value, text] : cases) EXPECT_EQ(Json::write(boost::json::value(value)), text);
    // Shortest round trip for everything else.
    double third = 1.0 / 3.0;
    EXPECT_EQ(readDouble(Json::parse(Json::write(boost::json::value(third)))), third);
}

TEST(JsonWriteTest, PrettySortedAndEscapes) {
    boost::json::object o;
    o["b"] = 1;
    o["a"] = boost::json::array{1, "x/y"};
    o["c"] = boost::json::object{};
    EXPECT_EQ(Json::write(o), R"({"b":1,"a":[1,"x/y"],"c":{}})");
    EXPECT_EQ(Json::write(o, {.pretty = true, .sortKeys = true}),
              "{\n  \"a\": [\n    1,\n    \"x/y\"\n  ],\n  \"b\": 1,\n  \"c\": {}\n}");
    EXPECT_EQ(Json::write(boost::json::value("q\"\\\n\x01")), R"("q\"\\\n\u0001")");
    EXPECT_EQ(Json::write(boost::json::object{{"a/b", "x/y"}}, {.escapeSlashes = true}), R"({"a\/b":"x\/y"})");
    // Both slash forms read back alike.
    EXPECT_EQ(Json::parse(R"({"a\/b":"x\/y"})"), Json::parse(R"({"a/b":"x/y"})"));
}

TEST(JsonWriteTest, FiniteOnlyRefusesNonFiniteNumbers) {
    const boost::json::value bad = boost::json::array{1.5, std::numeric_limits<double>::infinity()};
    EXPECT_EQ(Json::write(bad), R"([1.5,"inf"])");
    EXPECT_THROW(Json::write(bad, {.finiteOnly = true}), JsonError);
    EXPECT_THROW(Json::write(boost::json::object{{"n", std::nan("")}}, {.pretty = true, .finiteOnly = true}), JsonError);
    EXPECT_EQ(Json::write(boost::json::value(2.5), {.finiteOnly = true}), "2.5");
}

TEST(JsonWriteTest, SortsKeysAtEveryDepthAndSize) {
    // Keys inserted in reverse, in objects both smaller and larger than the
    // writer's stack space for sorting, nested so an inner sort runs while
    // an outer one is half written.
    boost::json::object outer;
    std::string expected = "{";
    for (int i = 39; i >= 0; --i) {
        const std::string key = (i < 10 ? "k0" : "k") + std::to_string(i);
        outer[key] = boost::json::object{{"c", 2}, {"b", 1}, {"a", 0}};
    }
    for (int i = 0; i < 40; ++i)
        expected += std::string(i ? "," : "") + "\"" + (i < 10 ? "k0" : "k") + std::to_string(i) +
                    R"(":{"a":0,"b":1,"c":2})";
    expected += "}";
    EXPECT_EQ(Json::write(outer, {.sortKeys = true}), expected);
}

TEST(JsonReadTest, IntegersAreCheckedNotTruncated) {
    EXPECT_EQ(readInt(Json::parse("42")), 42);
    EXPECT_EQ(readInt(Json::parse("3.0")), 3);
    EXPECT_EQ(readInt(Json::parse("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    for (const char* bad : {"2.5", "9223372036854775808", "1e300", "\"7\"", "true"}) {
        EXPECT_THROW(readInt(Json::parse(bad)), JsonError) << bad;
    }
    int small = 0;
    EXPECT_THROW(fromJson(Json::parse("4294967296"), small), JsonError);
    std::uint8_t byte = 0;
    EXPECT_THROW(fromJson(Json::parse("256"), byte), JsonError);
}

TEST(JsonReadTest, NonFiniteTexts) {
    EXPECT_TRUE(std::isinf(readDouble(Json::parse("\"-inf\""))));
    EXPECT_TRUE(std::isnan(readDouble(Json::parse("\"nan\""))));
    EXPECT_THROW(readDouble(Json::parse("\"Infinity\"")), JsonError);
}

TEST(JsonReadTest, ParseErrorsAndDepthLimit) {
    EXPECT_THROW(Json::parse("{\"a\":"), JsonError);
    EXPECT_THROW(Json::parse("\"\xff\""), JsonError);
    std::string deep(Json::kMaxDepth + 5, '[');
    deep += std::string(Json::kMaxDepth + 5, ']');
    EXPECT_THROW(Json::parse(deep), JsonError);
}

TEST(JsonReadTest, EnumsAndPaths) {
    Shade s{};
    fromJson(Json::parse("\"dark\""), s);
    EXPECT_EQ(s, Shade::dark);
    try {
        std::vector<Shade> shades;
        fromJson(Json::parse(R"(["light","Dark"])"), shades);
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "[1]");
        EXPECT_NE(std::string(e.what()).find("expected one of: light, dark"), std::string::npos);
    }
}

TEST(JsonReadTest, OptionalKeys) {
    auto j = Json::parse(R"({"a":null,"b":2})");
    Json::ObjectReader r(j);
    std::optional<double> a, b, c;
    r.optional("a", a);
    r.optional("b", b);
    r.optional("c", c);
    EXPECT_FALSE(a);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(c);
    double d = 0;
    r.orDefault("c", d, 7.5);
    EXPECT_EQ(d, 7.5);
    EXPECT_THROW(r.required<double>("a"), JsonError);  // null is not a number
}

}  // namespace
}  // namespace zorva
