#include "engine/Math/TextCase.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(TextCaseTest, UnicodeMapping) {
    EXPECT_EQ(TextCase::upper("Wand-01"), "WAND-01");
    EXPECT_EQ(TextCase::upper("straße"), "STRASSE");
    EXPECT_EQ(TextCase::lower("ÄUSSERE WÄNDE"), "äussere wände");
    EXPECT_TRUE(TextCase::equalIgnoringCase("Straße", "STRASSE"));
    EXPECT_TRUE(TextCase::equalIgnoringCase("Walls", "wALLS"));
    EXPECT_FALSE(TextCase::equalIgnoringCase("Wall", "Walls"));
    EXPECT_TRUE(TextCase::equalIgnoringCase("ΣΟΦΙΑ", "σοφια"));
}

TEST(TextCaseTest, InvalidBytesAreKept) {
    std::string bad = "ab\xff";
    EXPECT_EQ(TextCase::upper(bad).size(), 3u);
}

}  // namespace
}  // namespace zorva
