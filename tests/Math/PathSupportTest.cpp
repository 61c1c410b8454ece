#include "engine/Math/PathSupport.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(PathSupportTest, AbsoluteAndRelativeOnBothConventions) {
    const std::pair<const char*, bool> cases[] = {
        {"/usr/share/x.png", true},
        {"\\server\\share", true},
        {"\\\\server\\share\\a.dwg", true},
        {"\\rooted", true},
        {"~/drawings/a.zorva", true},
        {"~", true},
        {"C:", true},
        {"c:\\work", true},
        {"D:/work", true},
        {"z:file.txt", true},
        {"\xC3\xA9:\\x", true},                // é, one code point
        {"e\xCC\x81:\\x", true},               // e and a combining acute: one character
        {"\xD0\x96:", true},                   // Cyrillic Zhe
        {"\xE5\xB1\xB1:/", true},              // a CJK ideograph is a letter too
        {"1:\\x", false},
        {":C", false},
        {"folder/a.png", false},
        {"./a.png", false},
        {"../a.png", false},
        {"", false},
        {"C", false},
        {"ab:", false},
        {"C:\xCC\x81", false},                 // the mark joins the colon: not a plain colon
        {"\xE2\x82\xAC:", false},              // euro sign is a symbol, not a letter
    };
    for (auto [path, absolute] : cases) EXPECT_EQ(PathSupport::isAbsolute(path), absolute) << path;
}

}  // namespace
}  // namespace zorva
