#include "engine/Geometry/Constraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zorva {
namespace {

using Matrix = std::vector<std::vector<double>>;

TEST(SolveLinearTest, SolvesWithPartialPivoting) {
    // |4| > |2| brings the second row up first.
    auto x = Constraints::solveLinear({{2, 1}, {4, 3}}, {3, 7});
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (std::vector<double>{1, 1}));

    // A zero on the diagonal needs the exchange to be solvable at all.
    x = Constraints::solveLinear({{0, 1, 2}, {1, 0, 3}, {4, -3, 8}}, {8, 10, 22});
    ASSERT_TRUE(x);
    const std::vector<double> expected{1, 2, 3};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR((*x)[i], expected[i], 1e-12);

    x = Constraints::solveLinear({}, {});
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->empty());
}

TEST(SolveLinearTest, RegularisesSingularAndNearlySingularColumns) {
    const struct {
        Matrix a;
        std::vector<double> b;
        std::vector<double> x;
    } cases[] = {
        // Both columns below the threshold: the right-hand side is cleared.
        {{{0, 0}, {0, 0}}, {1, 1}, {0, 0}},
        // Dependent rows: the second unknown is regularised to 0.
        {{{1, 1}, {2, 2}}, {2, 4}, {2, 0}},
        // 1e-14 remains after elimination, below 1e-13 × the largest entry.
        {{{1, 1}, {1, 1 + 1e-14}}, {2, 3}, {2, 0}},
        // The threshold scales with the matrix: tiny but well-conditioned.
        {{{1e-20, 0}, {0, 2e-20}}, {1e-20, 1e-20}, {1, 0.5}},
        // At most 1e-30 everywhere the threshold is 1e-43 instead.
        {{{1e-31}}, {1}, {1e31}},
        // Extra entries beyond the square still set the scale.
        {{{1e-14, 1}}, {1}, {0}},
        {{{1e-12, 1}}, {1}, {1e12}},
    };
    for (const auto& c : cases) {
        auto x = Constraints::solveLinear(c.a, c.b);
        ASSERT_TRUE(x);
        ASSERT_EQ(x->size(), c.x.size());
        for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR((*x)[i], c.x[i], 1e-12 * std::fabs(c.x[i]) + 1e-15);
    }
}

TEST(SolveLinearTest, NothingForNonFiniteResultsOrMalformedInput) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        Matrix a;
        std::vector<double> b;
    } cases[] = {
        {{{1e-40}}, {1e300}},       // the quotient overflows
        {{{inf, 0}, {0, 1}}, {1, 1}},
        {{{1, 0}, {0, 1}}, {std::numeric_limits<double>::quiet_NaN(), 1}},
        {{{1, 0}}, {1, 1}},         // too few rows
        {{{1, 0}, {1}}, {1, 1}},    // a short row
    };
    for (const auto& c : cases) EXPECT_FALSE(Constraints::solveLinear(c.a, c.b));
}

}  // namespace
}  // namespace zorva
