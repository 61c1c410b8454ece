#include "engine/Math/TextValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorva {

TEST(TextValuesTest, DecimalReadsPlainNumbersOnly) {
    const std::pair<const char*, double> accepted[] = {
        {"900", 900},   {"-2.5", -2.5}, {"+5", 5},     {".5", 0.5},       {"5.", 5},
        {"1e3", 1000},  {"1E-2", 0.01}, {"2.5e+1", 25}, {"0", 0},         {"-0", 0},
    };
    for (const auto& [text, value] : accepted) {
        const auto read = TextValues::decimal(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, value) << text;
    }
    const char* refused[] = {"",     " ",    " 900", "900 ", "9 00", "\t1",  "inf",  "-inf",   "Infinity", "nan",
                             "NaN",  "0x10", "0x1p3", "1e",  "e5",   ".",    "+",    "+-5",    "--5",      "1.2.3",
                             "12mm", "1,5",  "1e400", "-1e400", "1e5.5", "5e+", "\xef\xbc\x95"};
    for (const char* text : refused) EXPECT_FALSE(TextValues::decimal(text)) << '"' << text << '"';
    EXPECT_FALSE(TextValues::decimal(std::optional<std::string>{}));
    EXPECT_EQ(TextValues::decimal(std::optional<std::string>("1.2")), 1.2);
    // A text that holds a NUL is not a number either.
    EXPECT_FALSE(TextValues::decimal(std::string_view("12\0" "3", 4)));
}

}  // namespace zorva
