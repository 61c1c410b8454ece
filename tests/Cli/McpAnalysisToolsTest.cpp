// The analysis tools' own argument handling (the analyses themselves belong
// to their engines).

#include "cli/McpAnalysisTools.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(McpAnalysisToolsTest, IsoDateTimes) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"2025-06-21T11:30:00Z", 1750505400},
        {"2025-06-21T14:30:00+03:00", 1750505400},
        {"2025-06-21T14:30:00+0300", 1750505400},
        {"2025-06-21T06:00:00-05:30", 1750505400},
        {"2025-06-21T11:30:00", 1750505400},  // no zone: UTC
        {"2025-06-21T11:30:00.250Z", 1750505400},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2025-06-21", std::nullopt},
        {"2025-06-21 11:30:00Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},  // not a leap year
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-06-21T24:00:00Z", std::nullopt},
        {"2025-06-21T11:30:00+3", std::nullopt},
        {"2025-06-21T11:30:00Zjunk", std::nullopt},
        {"2025-06-21T11:30:00.Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(McpAnalysisTools::parseIsoDateTime(text), seconds) << text;
}

}  // namespace
}  // namespace zorva
