#include "engine/Drafting/SpellCheck.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;
using Words = std::vector<std::string>;

TEST(SpellCheckTest, WordsOfFormattedText) {
    struct Case {
        const char* text;
        Words words;
    } cases[] = {
        {"\\fArial|b0|i0;Hello\\PWorld", {"Hello", "World"}},
        {"Area %<area(#12):m2>% {big}", {"Area", "big"}},
        {"A4 paper", {"paper"}},
        {"abc1def ghi", {"ghi"}},
        {"1st", {"st"}},
        {"a b c", {}},
        {"well-known don't rock\xE2\x80\x99n\xE2\x80\x99roll -dash- x", {"well-known", "don't", "rock\xE2\x80\x99n\xE2\x80\x99roll", "dash"}},
        {"\xC3\xA9t\xC3\xA9 caf\xC3\xA9", {"\xC3\xA9t\xC3\xA9", "caf\xC3\xA9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SpellCheck::words(std::string_view(c.text)), c.words) << c.text;
}

TEST(SpellCheckTest, MisspelledWordsAndTheCustomDictionary) {
    ZorvaDocument doc;
    const auto text = doc.add(Geometry(TextGeom{{0, 0}, 2.5, 0, "Colour NATO colour teh"}), "0", ColorRef());
    TableGeom t;
    t.columnWidths = std::vector<double>(28, 1);
    t.cells = {std::vector<std::string>(28, "")};
    t.cells[0][27] = "tehx";
    t.cells[0][0] = "=SUM(tehy)";
    const auto table = doc.add(Geometry(t), "0", ColorRef());
    const SpellCheck::Checker knows = [](const std::string& w) { return w == "Colour" || w == "colour"; };
    EXPECT_TRUE(SpellCheck::misspelled(doc, std::nullopt, nullptr).empty());
    auto found = SpellCheck::misspelled(doc, std::nullopt, knows);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (SpellCheck::Word{text, "teh", "text"}));
    EXPECT_EQ(found[1], (SpellCheck::Word{table, "tehx", "AB1"}));
    SpellCheck::addWord("b", doc);
    SpellCheck::addWord("A", doc);
    SpellCheck::addWord("Teh", doc);
    EXPECT_EQ(doc.variable("SPELLDICT"), "a|b|teh");
    EXPECT_EQ(SpellCheck::misspelled(doc, std::set<std::int64_t>{text}, knows).size(), 0u);
}

TEST(SpellCheckTest, ReplacesWholeWords) {
    ZorvaDocument doc;
    const auto text = doc.add(Geometry(TextGeom{{0, 0}, 2.5, 0, "teh tehran teh."}), "0", ColorRef());
    EXPECT_TRUE(SpellCheck::replace("teh", "$1\\the", text, doc));
    EXPECT_EQ(doc.entity(text)->geometry.as<TextGeom>()->content, "$1\\the tehran $1\\the.");
    EXPECT_FALSE(SpellCheck::replace("absent", "x", text, doc));
    EXPECT_FALSE(SpellCheck::replace("teh", "x", 999, doc));
    TableGeom t;
    t.cells = {{"=teh", "teh"}};
    const auto table = doc.add(Geometry(t), "0", ColorRef());
    EXPECT_TRUE(SpellCheck::replace("teh", "the", table, doc));
    EXPECT_EQ(doc.entity(table)->geometry.as<TableGeom>()->cells[0], (std::vector<std::string>{"=teh", "the"}));
}
