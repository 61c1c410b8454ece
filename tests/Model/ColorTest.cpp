#include "engine/Model/Color.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

struct ParseCase {
    const char* input;
    std::optional<ColorRef> expected;
};

TEST(ColorRefTest, ParseTable) {
    const ParseCase cases[] = {
        {" Red ", ColorRef::aci(1)},
        {"RED", ColorRef::aci(1)},
        {"\tgreen", ColorRef::aci(3)},
        {"BYLAYER", ColorRef::byLayer()},
        {"ByBlock", ColorRef::byBlock()},
        {"black", ColorRef::aci(7)},
        {"white", ColorRef::aci(7)},
        {"grey", ColorRef::aci(8)},
        {"Gray", ColorRef::aci(8)},
        {"7", ColorRef::aci(7)},
        {"0", ColorRef::aci(0)},
        {"256", ColorRef::aci(256)},
        {"+5", ColorRef::aci(5)},
        {"007", ColorRef::aci(7)},
        {"257", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"99999999999999999999", std::nullopt},  // beyond 64 bits
        {"#FF8000", ColorRef::rgb(255, 128, 0)},
        {"#ff8000", ColorRef::rgb(255, 128, 0)},
        {"#+FF800", ColorRef::rgb(0x0F, 0xF8, 0x00)},  // a leading "+" counts as a digit place
        {"#FF800", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#FF80000", std::nullopt},
        {"#FFF", std::nullopt},
        {"255,128,0", ColorRef::rgb(255, 128, 0)},
        {" 255 , 128 , 0 ", ColorRef::rgb(255, 128, 0)},
        {"255,,128,0", ColorRef::rgb(255, 128, 0)},
        {"1,x,2,3", ColorRef::rgb(1, 2, 3)},
        {"0,0,0", ColorRef::rgb(0, 0, 0)},
        {"1,2", std::nullopt},
        {"1,2,300", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"7\n", std::nullopt},   // line breaks are not trimmed
        {"\xC2\xA0" "5\xE3\x80\x80", ColorRef::aci(5)},  // no-break and ideographic spaces are
        {"nonsense", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorRef::parse(c.input), c.expected) << "input: \"" << c.input << "\"";
}

TEST(ColorRefTest, TextAndReadBack) {
    EXPECT_EQ(ColorRef::aci(7).text(), "7");
    EXPECT_EQ(ColorRef::aci(256).text(), "256");
    EXPECT_EQ(ColorRef::aci(-3).text(), "-3");
    EXPECT_EQ(ColorRef::rgb(255, 128, 0).text(), "#FF8000");
    EXPECT_EQ(ColorRef::rgb(0, 10, 1).text(), "#000A01");
    EXPECT_EQ(ColorRef::byLayer().text(), "ByLayer");
    EXPECT_EQ(ColorRef::byBlock().text(), "ByBlock");

    for (const auto& c : {ColorRef::aci(0), ColorRef::aci(255), ColorRef::rgb(1, 2, 3), ColorRef::byBlock()})
        EXPECT_EQ(ColorRef::parse(c.text()), c);
}

TEST(ColorRefTest, CasesAreDistinctValues) {
    EXPECT_NE(ColorRef::aci(7), ColorRef::rgb(255, 255, 255));
    EXPECT_NE(ColorRef::byLayer(), ColorRef::byBlock());
    EXPECT_NE(ColorRef::aci(1), ColorRef::aci(2));
    EXPECT_EQ(ColorRef::rgb(1, 2, 3), ColorRef::rgb(1, 2, 3));
    EXPECT_NE(hashOf(ColorRef::byLayer()), hashOf(ColorRef::byBlock()));
    EXPECT_NE(hashOf(ColorRef::aci(7)), hashOf(ColorRef::rgb(0, 0, 7)));
    EXPECT_EQ(hashOf(ColorRef::rgb(1, 2, 3)), hashOf(ColorRef::rgb(1, 2, 3)));
    EXPECT_EQ(ColorRef().kind(), ColorRef::Kind::byLayer);
    ASSERT_NE(ColorRef::aci(9).asAci(), nullptr);
    EXPECT_EQ(ColorRef::aci(9).asAci()->index, 9);
    EXPECT_EQ(ColorRef::aci(9).asRgb(), nullptr);
}

TEST(ColorRefTest, Json) {
    EXPECT_EQ(Json::write(toJson(ColorRef::rgb(255, 128, 0))), "\"#FF8000\"");
    EXPECT_EQ(Json::write(toJson(ColorRef::byLayer())), "\"ByLayer\"");
    EXPECT_EQ(Json::decode<ColorRef>(Json::parse("\"7\"")), ColorRef::aci(7));
    EXPECT_EQ(Json::decode<ColorRef>(Json::parse("\"ByBlock\"")), ColorRef::byBlock());
    // Unreadable colour texts fall back to ByLayer without an error.
    EXPECT_EQ(Json::decode<ColorRef>(Json::parse("\"nonsense\"")), ColorRef::byLayer());
    EXPECT_EQ(Json::decode<ColorRef>(toJson(ColorRef::aci(300))), ColorRef::byLayer());
    for (const char* text : {"7", "{}", "null", "[\"7\"]"}) {
        try {
            Json::decode<ColorRef>(Json::parse(text));
            ADD_FAILURE() << text << " was accepted";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch) << text;
        }
    }
}

TEST(RGBATest, FromHex) {
    struct Case {
        const char* text;
        RGBA expected;
    };
    const Case cases[] = {
        {"#00ff00", {0, 1, 0, 1}},
        {"", RGBA::white},
        {"#", RGBA::white},
        {"##ff0000##", {1, 0, 0, 1}},
        {"#123456789", RGBA::white},  // nine digits overflow 32 bits
        {"zz", RGBA::white},
        {"#12#34", RGBA::white},      // an inner "#" stays and does not read
        {"abc", {0, 0x0A / 255.0, 0xBC / 255.0, 1}},  // no short form
        {"80FF0000", {1, 0, 0, 1}},   // the top byte is dropped
        {"00000000FF", {0, 0, 1, 1}}, // leading zeros are not significant digits
        {"+0000ff", {0, 0, 1, 1}},
        {"-0000ff", RGBA::white},
    };
    for (const auto& c : cases) EXPECT_EQ(RGBA::fromHex(c.text), c.expected) << c.text;
}

TEST(RGBATest, Hex) {
    EXPECT_EQ(RGBA(1, 0.5, 0, 1).hex(), "#FF7F00");
    EXPECT_EQ(RGBA(0, 0, 0, 0).hex(), "#000000");
    EXPECT_EQ(RGBA::accent.hex(), "#F5C517");
    // Out-of-range channels clamp rather than spill into neighbouring digits.
    EXPECT_EQ(RGBA(2, -1, std::nan(""), 1).hex(), "#FF0000");
    EXPECT_EQ(RGBA(INFINITY, -INFINITY, 0.999, 1).hex(), "#FF00FE");
    for (const char* text : {"#000000", "#FF8000", "#123456", "#FFFFFF"}) EXPECT_EQ(RGBA::fromHex(text).hex(), text);
}

TEST(RGBATest, EqualityHashAndJson) {
    EXPECT_EQ(RGBA(0, 0, 0, 1), RGBA(-0.0, 0, 0, 1));
    EXPECT_EQ(hashOf(RGBA(0, 0, 0, 1)), hashOf(RGBA(-0.0, 0, 0, 1)));
    RGBA nan(std::nan(""), 0, 0, 1);
    EXPECT_NE(nan, nan);
    EXPECT_NE(RGBA(0, 0, 0, 1), RGBA(0, 0, 0, 0.5));

    RGBA c(0.25, 0.5, 1, 0.75);
    auto j = toJson(c);
    EXPECT_EQ(Json::write(j), R"({"r":0.25,"g":0.5,"b":1,"a":0.75})");
    EXPECT_EQ(Json::decode<RGBA>(j), c);
    EXPECT_EQ(Json::decode<RGBA>(Json::parse(R"({"r":1,"g":0,"b":0,"a":1,"name":"red"})")), RGBA(1, 0, 0, 1));

    try {
        Json::decode<RGBA>(Json::parse(R"({"r":1,"g":0,"b":0})"));
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
        EXPECT_NE(std::string(e.what()).find("a"), std::string::npos);
    }
    try {
        Json::decode<RGBA>(Json::parse(R"({"r":1,"g":"0","b":0,"a":1})"));
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch);
        EXPECT_EQ(e.path(), "g");
    }
}

TEST(PaletteTest, AciColor) {
    struct Case {
        int index;
        RGBA expected;
    };
    const Case cases[] = {
        {1, {1, 0, 0, 1}},       {2, {1, 1, 0, 1}},       {5, {0, 0, 1, 1}},
        {7, RGBA::white},        {8, {0.5, 0.5, 0.5, 1}}, {9, {0.75, 0.75, 0.75, 1}},
        {10, {1, 0, 0, 1}},      {11, {1, 0.5, 0.5, 1}},  {12, {0.8, 0, 0, 1}},
        {18, {0.3, 0, 0, 1}},    {20, {1, 0.25, 0, 1}},   {90, {0, 1, 0, 1}},
        {170, {0, 0, 1, 1}},     {250, {0.2, 0.2, 0.2, 1}}, {251, {0.36, 0.36, 0.36, 1}},
        {255, RGBA::white},      {0, RGBA::white},        {256, RGBA::white},
        {-3, RGBA::white},       {100000, RGBA::white},
    };
    for (const auto& c : cases) {
        RGBA got = aciColor(c.index);
        EXPECT_NEAR(got.r, c.expected.r, 1e-12) << c.index;
        EXPECT_NEAR(got.g, c.expected.g, 1e-12) << c.index;
        EXPECT_NEAR(got.b, c.expected.b, 1e-12) << c.index;
        EXPECT_EQ(got.a, 1) << c.index;
    }
    // Every palette entry stays a valid colour.
    for (int i = -1; i <= 257; ++i) {
        RGBA c = aciColor(i);
        for (double ch : {c.r, c.g, c.b}) {
            EXPECT_GE(ch, 0) << i;
            EXPECT_LE(ch, 1) << i;
        }
    }
}

TEST(PaletteTest, Hsv) {
    EXPECT_EQ(hsv(0, 1, 1), RGBA(1, 0, 0, 1));
    EXPECT_EQ(hsv(1, 1, 1), RGBA(1, 0, 0, 1));  // a full turn wraps to red
    EXPECT_EQ(hsv(0.5, 1, 1), RGBA(0, 1, 1, 1));
    EXPECT_EQ(hsv(0.25, 0, 0.4), RGBA(0.4, 0.4, 0.4, 1));
    RGBA green = hsv(1.0 / 3, 1, 1);
    EXPECT_NEAR(green.r, 0, 1e-12);
    EXPECT_NEAR(green.g, 1, 1e-12);
    EXPECT_NEAR(green.b, 0, 1e-12);
    // Out-of-range hues wrap by whole turns; non-finite ones give red.
    RGBA wrapped = hsv(-0.5, 1, 1);
    EXPECT_NEAR(wrapped.r, 0, 1e-12);
    EXPECT_NEAR(wrapped.g, 1, 1e-12);
    EXPECT_NEAR(wrapped.b, 1, 1e-12);
    EXPECT_EQ(hsv(std::nan(""), 1, 1), RGBA(1, 0, 0, 1));
    EXPECT_EQ(hsv(INFINITY, 1, 1), RGBA(1, 0, 0, 1));
    EXPECT_EQ(hsv(1e308, 1, 1).a, 1);
}

}  // namespace
}  // namespace zorva
