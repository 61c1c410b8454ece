#include "engine/Render/TextCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

struct Case {
    std::string in;
    std::string out;
};

TEST(MTextDecode, CodesBecomePlainLines) {
    const Case cases[] = {
        {"", ""},
        {"{\\fArial|b1|i0;Bold} text\\PLine 2", "Bold text\nLine 2"},
        {"\\H2.5x;Big", "Big"},
        {"keep\\Hx no semicolon", "keep"},
        {"\\U+00B0C", "°C"},
        {"\\U+D800", "U+D800"},
        {"\\U+12", "U+12"},
        {"\\U+00g0", "U+00g0"},
        {"\\S1^ 2;", "\\S1^2;"},
        {"\\S1#2;", "\\S1#2;"},
        {"x\\S3/4;y", "x\\S3/4;y"},
        {"\\Sab;", "ab"},
        {"\\S1\\/2;", "1/2"},
        {"a\\S", "a"},
        {"\\S1/2/3;", "\\S1/2/3;"},
        {"one^M^Jtwo", "one\n\ntwo"},
        {"a^Qb^", "ab^"},
        {"a^ b^Ic", "a^b\tc"},
        {"\\~x\\\\y\\{z\\}", " x\\y{z}"},
        {"\\Lunder\\l \\Oover\\o \\Kstrike\\k\\N", "under over strike"},
        {"\\M+1A2B3rest", "rest"},
        {"\\qodd", "qodd"},
        {"tail\\", "tail\\"},
        {"ab\r\ncd\\Xef", "ab\ncd\nef"},
        {"é^é", "é"},
        // List lines: the number before a tab, ")" read as ".".
        {"1.\tFirst\\P2.\tSecond", "1. First\n2. Second"},
        {"a)\tx", "a. x"},
        {"•\tx", "• x"},
        {"note\tx", "note\tx"},
        {"12)\tx", "12. x"},
        {"ab.\tx", "ab.\tx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MTextCodes::decode(c.in), c.out);
    }
}

TEST(MTextEncode, PlainLinesBecomeCodes) {
    const Case cases[] = {
        {"", ""},
        {"1. One\n2. Two\nEnd", "{\\pxi-3,l3,t3;1.^IOne\\P2.^ITwo}\\PEnd"},
        {"Intro\n• a\n• b", "Intro\\P{\\pxi-3,l3,t3;•^Ia\\P•^Ib}"},
        {"a. x\nb. y\n\nc. z", "{\\pxi-3,l3,t3;a.^Ix\\Pb.^Iy}\\P\\P{\\pxi-3,l3,t3;c.^Iz}"},
        {"a) text", "a) text"},
        {"a{b}^c", "a\\{b\\}^ c"},
        {"tab\there", "tab^Ihere"},
        {"back\\slash", "back\\\\slash"},
        {"\\S1^2;", "\\S1^ 2;"},
        {"x\\S1/2;", "x\\S1/2;"},
        {"\\Sa{/b;;", "\\Sa\\{/b;;"},
        {"r\r\nn", "r\\Pn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MTextCodes::encode(c.in, 3), c.out);
    }
    EXPECT_EQ(MTextCodes::listParagraphCode(2.5), "\\pxi-2.5,l2.5,t2.5;");
}

// Plain content without tabs, carriage returns or "\P" survives a round trip.
TEST(MTextEncode, DecodingTheEncodingGivesTheContentBack) {
    const std::string contents[] = {
        "",
        "plain",
        "a{b}^c and \\ backslash",
        "1. One\n2.   Two spaced\nafter",
        "• bullet\n\nz. last",
        "stack \\S1/2; and \\S3#4; and \\S5^6;",
        "\\S1/2/3; nested separators",
        "Ünïcödé ° ± Ø",
        "caret^^ end^",
    };
    for (const auto& c : contents) {
        SCOPED_TRACE(c);
        EXPECT_EQ(MTextCodes::decode(MTextCodes::encode(c, 3)), c);
    }
}

TEST(MTextListItems, MarkerAtTheStartFollowedByBlank) {
    using Item = std::optional<std::pair<std::string, std::string>>;
    struct ItemCase {
        const char* line;
        Item item;
    };
    const ItemCase cases[] = {
        {"1. a", Item{{"1.", "a"}}},
        {"12.\tb", Item{{"12.", "b"}}},
        {"x.  c", Item{{"x.", " c"}}},
        {"• d", Item{{"•", "d"}}},
        {"a) e", std::nullopt},
        {"1.e", std::nullopt},
        {"ab. f", std::nullopt},
        {" 1. g", std::nullopt},
        {"1.", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MTextCodes::listItem(c.line), c.item) << c.line;
}

TEST(MTextStacks, RunsSplitStacksAtTheFirstSeparator) {
    using Run = TextStacks::Run;
    const auto runs = TextStacks::runs("a\\S1/2;b\\S3#4/5;\\Snone;\\S6^7");
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], (Run{Run::Plain{"a"}}));
    EXPECT_EQ(runs[1], (Run{Run::Stack{"1", "2", '/'}}));
    EXPECT_EQ(runs[2], (Run{Run::Plain{"b"}}));
    EXPECT_EQ(runs[3], (Run{Run::Stack{"3", "4/5", '#'}}));
    // A stack code without a separator, or without its ";", stays plain.
    EXPECT_EQ(runs[4], (Run{Run::Plain{"\\Snone;\\S6^7"}}));
    EXPECT_TRUE(TextStacks::runs("").empty());
}

TEST(MTextStacks, TypedFractionsStackAndUnstack) {
    const std::string typed = "1/2 in, 3#4 and 1^2; 1/2/3 a/2 1.5/2 x1/2 \\5/8 12/34.";
    const std::string stacked = TextStacks::autoStack(typed);
    EXPECT_EQ(stacked, "\\S1/2; in, \\S3#4; and \\S1^2;; 1/2/3 a/2 1.5/2 x1/2 \\5/8 \\S12/34;.");
    EXPECT_EQ(TextStacks::unstack(stacked), typed);
    EXPECT_EQ(TextStacks::unstack("\\Snone; \\S7/"), "\\Snone; \\S7/");
}

TEST(MTextNumbers, WholeNumbersWithoutDecimals) {
    const std::pair<double, const char*> cases[] = {
        {3, "3"}, {-12, "-12"}, {-0.0, "0"}, {2.5, "2.5"}, {1.0 / 3, "0.333333"}, {0.1234567, "0.123457"},
        {1e15, "1000000000000000"}, {-2.25, "-2.25"}, {1e-9, "0"}, {NAN, "nan"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(MTextCodes::num(v), text) << v;
    EXPECT_EQ(MTextCodes::paragraphs(""), std::vector<std::string>{""});
    EXPECT_EQ(MTextCodes::paragraphs("a\\Pb\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace zorva
