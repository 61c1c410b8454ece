#include "engine/Math/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace zorva {
namespace {

struct FmtCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FmtTest, ExampleTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const FmtCase cases[] = {
        {0, 4, "0"},
        {-0.0, 4, "0"},
        {2, 4, "2"},
        {1.5, 4, "1.5"},
        {-1.5, 4, "-1.5"},
        {3.14159265, 4, "3.1416"},
        {3.14159265, 2, "3.14"},
        {12.3456, 1, "12.3"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1"},
        {0.1 + 0.2, 4, "0.3"},
        {99.99999, 4, "100"},
        {0.00005, 4, "0.0001"},
        {-0.00004, 4, "0"},
        {1e-7, 6, "0"},
        {0.5, 0, "1"},
        {-2.5, 0, "-3"},
        {1234.5678, 0, "1235"},
        {100000000000000.5, 0, "100000000000001"},
        {999999999999999.9, 0, "1000000000000000"},
        {1e15, 4, "1000000000000000"},
        {1e15, 0, "1000000000000000"},
        {1e20, 2, "100000000000000000000"},
        {inf, 4, "inf"},
        {-inf, 2, "-inf"},
        {std::nan(""), 3, "NaN"},
        // The product overflows: the value is printed as it is.
        {1e306, 4, "1000000000000000017216064596736454828831087825013238982328892017892380671244575047987920451875459594568606138861698291060311049225532948520696938805711440650122628514669428460356992624968028329550689224175284346730060716088829214255439694630119794546505512415617982143262670862918816362862119154749127262208"},
        // A negative count is taken as 0.
        {2.5, -3, "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmt(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

TEST(FmtTest, IgnoresUserLocale) {
    // The engine never changes LC_NUMERIC, but a host might.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(fmt(1.5, 2), "1.5");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace zorva
