#include "engine/Math/Utf8.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(Utf8Test, FirstInvalidByte) {
    struct Case {
        std::string text;
        std::optional<std::size_t> at;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"plain LINE 0,0", std::nullopt},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::nullopt},  // 2, 3 and 4 bytes
        {"caf\xE9", 3},                                              // Latin-1
        {"ab\xC0\xAF", 2},                                           // overlong "/"
        {"\xED\xA0\x80", 0},                                         // a surrogate
        {"x\xF4\x90\x80\x80", 1},                                    // above U+10FFFF
        {"ok\xE2\x82", 2},                                           // cut off at the end
        {"\xE2\x82" "A", 0},                                         // cut off before another character
        {"A\x80", 1},                                                // a lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8::firstInvalid(c.text), c.at) << c.text;
}

TEST(Utf8Test, ClippedKeepsWholeCharacters) {
    EXPECT_EQ(Utf8::clipped("short"), "short");
    EXPECT_EQ(Utf8::clipped(std::string(256, 'a')), std::string(256, 'a'));
    EXPECT_EQ(Utf8::clipped(std::string(257, 'a')), std::string(256, 'a') + "\u2026");
    EXPECT_EQ(Utf8::clipped("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9\u2026");  // two é, never half of one
    EXPECT_EQ(Utf8::clipped("\xFF\xFF\xFF", 2), "\xFF\xFF\u2026");  // a stray byte counts as one
}

}  // namespace
}  // namespace zorva
