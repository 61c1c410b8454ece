#include "engine/Model/FormulaText.h"

#include <gtest/gtest.h>

#include <string>

namespace zorva {
namespace {

TEST(ReplaceIdentifierTest, ReplacesWholeWordsIgnoringCase) {
    const struct {
        const char* text;
        const char* identifier;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"W-2+max(w,sw)+w_1", "w", "(3.0)", "(3.0)-2+max((3.0),sw)+w_1"},
        {"W-2+max(w,sw)+w_1", "max", "(1.0)", "W-2+max(w,sw)+w_1"},  // a call is never replaced
        {"WIDTH*2+width/Width", "wiDth", "(5.0)", "(5.0)*2+(5.0)/(5.0)"},
        {"2w+w2+_w+w_+w", "w", "X", "2w+w2+_w+w_+X"},
        {"w", "w", "(w)", "(w)"},                      // the replacement is not scanned again
        {"w w(1) w", "w", "1", "1 w(1) 1"},
        {"w (1)", "w", "1", "1 (1)"},                  // only a "(" right after the name marks a call
        {"", "w", "1", "", },
        {"a+b", "", "1", "a+b"},
        {"ab", "abc", "1", "ab"},
        // Letters and digits of any script count as identifier characters.
        {"\xCE\x94x+\xCE\xB4x", "\xCE\xB4X", "D", "D+D"},                        // Δx, δx
        {"w\xD9\xA3+w", "w", "1", "w\xD9\xA3+1"},                                 // w٣: Arabic-Indic three
        {"\xC3\xA9w+w", "w", "1", "\xC3\xA9w+1"},                                 // éw
        // A combining accent belongs to its letter: e + U+0301 is not "e".
        {"e\xCC\x81+e", "e", "E", "e\xCC\x81+E"},
        // Canonically equal spellings match: precomposed é against e + U+0301.
        {"CAFE\xCC\x81*2", "caf\xC3\xA9", "(2.0)", "(2.0)*2"},
        // The Kelvin sign lower-cases to k.
        {"\xE2\x84\xAA+1", "k", "(1.0)", "(1.0)+1"},
        // Bytes that are not UTF-8 pass through untouched.
        {"w\xFF+w", "w", "1", "1\xFF+1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text: ") + c.text + ", identifier: " + c.identifier);
        EXPECT_EQ(Constraints::replaceIdentifier(c.text, c.identifier, c.replacement), c.result);
    }
}

}  // namespace
}  // namespace zorva
