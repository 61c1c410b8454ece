#include "engine/Math/SharedList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <cstring>
#include <string>

namespace zorva {
namespace {

// Drives a SharedList and a vector with the same random edits and checks they
// agree after every step, including copies taken along the way.
TEST(SharedListTest, MatchesVectorUnderRandomEdits) {
    std::mt19937 rng(7);
    SharedList<int> list;
    std::vector<int> model;
    std::vector<std::pair<SharedList<int>, std::vector<int>>> snapshots;
    for (int step = 0; step < 6000; ++step) {
        int op = static_cast<int>(rng() % 10);
        if (op < 5 || model.empty()) {
            std::size_t at = op == 0 ? rng() % (model.size() + 1) : model.size();
            list.insert(at, step);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), step);
        } else if (op < 7) {
            std::size_t at = rng() % model.size();
            list.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (op < 9) {
            std::size_t at = rng() % model.size();
            list.mut(at) = -step;
            model[at] = -step;
        } else {
            snapshots.emplace_back(list, model);
        }
        ASSERT_EQ(list.size(), model.size());
        if (step % 97 == 0) {
            ASSERT_EQ(list.toVector(), model);
        }
    }
    EXPECT_EQ(list.toVector(), model);
    for (std::size_t i = 0; i < model.size(); i += 13) EXPECT_EQ(list[i], model[i]);
    // Later edits never leaked into earlier copies.
    for (const auto& [copy, expected] : snapshots) EXPECT_EQ(copy.toVector(), expected);
}

TEST(SharedListTest, CopiesShareUntilChanged) {
    SharedList<std::string> a;
    for (int i = 0; i < 1000; ++i) a.push_back(std::to_string(i));
    SharedList<std::string> b = a;
    EXPECT_TRUE(b.sharesStorageWith(a));
    const std::string* before = &a[500];
    b.set(500, "changed");
    EXPECT_FALSE(b.sharesStorageWith(a));
    EXPECT_EQ(a[500], "500");
    EXPECT_EQ(&a[500], before);
    EXPECT_EQ(&a[10], &b[10]);  // untouched elements are shared, not copied
    EXPECT_EQ(b[500], "changed");
}

TEST(SharedListTest, EqualityAndSameAs) {
    SharedList<double> a{1, 2, std::nan("")};
    SharedList<double> copy = a;
    EXPECT_NE(a, copy);  // a NaN makes the values unequal...
    auto bitwise = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    EXPECT_TRUE(a.sameAs(copy, bitwise));  // ...but nothing changed
    copy.mut(0) = 1;                       // rewritten with the same value
    EXPECT_TRUE(a.sameAs(copy, bitwise));
    copy.mut(1) = 3;
    EXPECT_FALSE(a.sameAs(copy, bitwise));
    EXPECT_EQ((SharedList<int>{1, 2}), (SharedList<int>{1, 2}));
    EXPECT_EQ(hashOf(SharedList<double>{0.0}), hashOf(SharedList<double>{-0.0}));
}

TEST(SharedListTest, EraseIfKeepsOrderAndStorageWhenNothingGoes) {
    SharedList<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(i);
    SharedList<int> b = a;
    EXPECT_EQ(b.eraseIf([](int v) { return v > 1000; }), 0u);
    EXPECT_TRUE(b.sharesStorageWith(a));
    EXPECT_EQ(b.eraseIf([](int v) { return v % 3 == 0; }), 34u);
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i)
        if (i % 3) expected.push_back(i);
    EXPECT_EQ(b.toVector(), expected);
    while (!b.empty()) b.erase(0);
    EXPECT_EQ(b.begin(), b.end());
    b.push_back(5);
    EXPECT_EQ(b.front(), 5);
}

}  // namespace
}  // namespace zorva
