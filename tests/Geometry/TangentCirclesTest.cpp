#include "engine/Geometry/Construct.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::kNaN;

using Construct::TangentItem;

// How far the circle is from touching the item in any of its ways.
double tangencyError(const CircleGeom& c, const TangentItem& item) {
    if (const auto* p = std::get_if<TangentItem::Point>(&item.value)) return std::fabs(c.center.distance(p->p) - c.radius);
    if (const auto* l = std::get_if<TangentItem::Line>(&item.value)) {
        const Vec2 u = (l->b - l->a).normalized();
        return std::fabs(std::fabs(u.cross(c.center - l->a)) - c.radius);
    }
    const auto& k = std::get<TangentItem::Circle>(item.value);
    const double d = c.center.distance(k.c);
    return std::min({std::fabs(d - k.radius - c.radius), std::fabs(d + c.radius - k.radius),
                     std::fabs(d + k.radius - c.radius)});
}

bool containsCircle(const std::vector<CircleGeom>& list, Vec2 center, double radius, double tol = 1e-6) {
    return std::any_of(list.begin(), list.end(), [&](const CircleGeom& c) {
        return c.center.isClose(center, tol) && std::fabs(c.radius - radius) <= tol;
    });
}

TEST(TangentCirclesTest, SolutionCountsAndTangency) {
    const struct {
        const char* name;
        std::vector<TangentItem> items;
        std::optional<double> radius;
        std::size_t count;
    } cases[] = {
        {"circumcircle", {TangentItem::point({0, 0}), TangentItem::point({4, 0}), TangentItem::point({0, 4})}, {}, 1},
        {"collinear points", {TangentItem::point({0, 0}), TangentItem::point({1, 0}), TangentItem::point({2, 0})}, {}, 0},
        {"triangle", {TangentItem::line({0, 0}, {4, 0}), TangentItem::line({0, 0}, {0, 3}), TangentItem::line({4, 0}, {0, 3})}, {}, 4},
        {"two points, big radius", {TangentItem::point({0, 0}), TangentItem::point({4, 0})}, 3.0, 2},
        {"two points, small radius", {TangentItem::point({0, 0}), TangentItem::point({4, 0})}, 1.0, 0},
        {"point near line", {TangentItem::point({0, 2}), TangentItem::line({-5, 0}, {5, 0})}, 3.0, 2},
        {"point far from line", {TangentItem::point({0, 8}), TangentItem::line({-5, 0}, {5, 0})}, 3.0, 0},
        {"three external circles", {TangentItem::circle({0, 0}, 1), TangentItem::circle({10, 0}, 2), TangentItem::circle({4, 8}, 1.5)}, {}, 8},
        {"wrong count", {TangentItem::point({0, 0}), TangentItem::point({4, 0})}, {}, 0},
        {"wrong count with radius", {TangentItem::point({0, 0}), TangentItem::point({4, 0}), TangentItem::point({0, 4})}, 2.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = Construct::apollonius(c.items, c.radius);
        EXPECT_EQ(found.size(), c.count);
        for (const auto& circle : found) {
            for (const auto& item : c.items) EXPECT_LT(tangencyError(circle, item), 1e-8);
            if (c.radius) {
                EXPECT_NEAR(circle.radius, *c.radius, 1e-9);
            }
        }
    }
}

TEST(TangentCirclesTest, KnownSolutions) {
    const auto circum =
        Construct::apollonius({TangentItem::point({0, 0}), TangentItem::point({4, 0}), TangentItem::point({0, 4})}, {});
    ASSERT_EQ(circum.size(), 1u);
    EXPECT_TRUE(containsCircle(circum, {2, 2}, std::sqrt(8.0)));

    // The 3-4-5 triangle: incircle radius 1 at (1, 1), excircles of radius
    // 2, 3 and 6.
    const std::vector<TangentItem> triangle{TangentItem::line({0, 0}, {4, 0}), TangentItem::line({0, 0}, {0, 3}),
                                            TangentItem::line({4, 0}, {0, 3})};
    const auto tri = Construct::apollonius(triangle, {});
    EXPECT_TRUE(containsCircle(tri, {1, 1}, 1));
    EXPECT_TRUE(containsCircle(tri, {6, 6}, 6));
    EXPECT_TRUE(containsCircle(tri, {-2, 2}, 2));
    EXPECT_TRUE(containsCircle(tri, {3, -3}, 3));

    // A point 2 above a line, radius 3: centres 3 above the line, 3 from the point.
    const auto pl = Construct::apollonius({TangentItem::point({0, 2}), TangentItem::line({-5, 0}, {5, 0})}, 3.0);
    EXPECT_TRUE(containsCircle(pl, {std::sqrt(8.0), 3}, 3));
    EXPECT_TRUE(containsCircle(pl, {-std::sqrt(8.0), 3}, 3));

    // Far from the origin and in large units the tolerances scale along.
    const Vec2 o{1e6, -2e6};
    const auto far = Construct::apollonius(
        {TangentItem::point(o), TangentItem::point(o + Vec2{4000, 0}), TangentItem::point(o + Vec2{0, 4000})}, {});
    ASSERT_EQ(far.size(), 1u);
    EXPECT_TRUE(containsCircle(far, o + Vec2{2000, 2000}, std::sqrt(8.0) * 1000, 1e-3));
}

TEST(TangentCirclesTest, ItemOrderDoesNotChangeTheSolutions) {
    const std::vector<TangentItem> items{TangentItem::circle({0, 0}, 2), TangentItem::line({-10, -5}, {10, -5}),
                                         TangentItem::point({6, 1})};
    const std::vector<TangentItem> reordered{items[2], items[0], items[1]};
    const auto a = Construct::apollonius(items, {});
    const auto b = Construct::apollonius(reordered, {});
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& c : a) EXPECT_TRUE(containsCircle(b, c.center, c.radius));
}

TEST(TangentCirclesTest, BestFollowsThePicks) {
    const std::vector<TangentItem> triangle{TangentItem::line({0, 0}, {4, 0}), TangentItem::line({0, 0}, {0, 3}),
                                            TangentItem::line({4, 0}, {0, 3})};
    const auto all = Construct::apollonius(triangle, {});
    // Picks on the sides themselves choose the incircle.
    const auto in = Construct::best(all, triangle, {Vec2{1, 0}, Vec2{0, 1}, Vec2{2.4, 1.2}});
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->center.isClose({1, 1}, 1e-6));
    // Picks on the extensions beyond the hypotenuse choose that excircle.
    const auto ex = Construct::best(all, triangle, {Vec2{6, 0}, Vec2{0, 6}, std::nullopt});
    ASSERT_TRUE(ex);
    EXPECT_TRUE(ex->center.isClose({6, 6}, 1e-6));
    // No picks at all, or fewer picks than items: the first candidate.
    EXPECT_EQ(Construct::best(all, triangle, {}), all.front());
    EXPECT_EQ(Construct::best(all, triangle, {std::nullopt, std::nullopt}), all.front());
    EXPECT_FALSE(Construct::best({}, triangle, {}));
}

TEST(TangentCirclesTest, TouchPoints) {
    const CircleGeom c{{0, 3}, 1};
    EXPECT_EQ(Construct::touchPoint(c, TangentItem::point({7, 7})), Vec2(7, 7));
    EXPECT_TRUE(Construct::touchPoint(c, TangentItem::line({-1, 2}, {5, 2})).isClose({0, 2}, 1e-12));
    EXPECT_EQ(Construct::touchPoint(c, TangentItem::line({-1, 2}, {-1, 2})), Vec2(-1, 2));
    // Outside the given circle: its near side; enclosing it: its far side.
    EXPECT_TRUE(Construct::touchPoint(c, TangentItem::circle({0, 0}, 2)).isClose({0, 2}, 1e-12));
    EXPECT_TRUE(Construct::touchPoint({{0, 1}, 3}, TangentItem::circle({0, 0}, 2)).isClose({0, -2}, 1e-12));
    // Concentric: the point along +x.
    EXPECT_TRUE(Construct::touchPoint({{0, 0}, 3}, TangentItem::circle({0, 0}, 2)).isClose({2, 0}, 1e-12));
}

TEST(TangentCirclesTest, BadInputGivesNoCircles) {
    EXPECT_TRUE(Construct::apollonius({TangentItem::point({kNaN, 0}), TangentItem::point({4, 0}),
                                       TangentItem::point({0, 4})}, {}).empty());
    EXPECT_TRUE(Construct::apollonius({TangentItem::point({kInfinity, 0}), TangentItem::point({4, 0}),
                                       TangentItem::point({0, 4})}, {}).empty());
    EXPECT_TRUE(Construct::apollonius({TangentItem::point({0, 0}), TangentItem::point({4, 0})}, kNaN).empty());
    // A line of zero length constrains nothing sensible; the solver still ends.
    const auto degenerate = Construct::apollonius(
        {TangentItem::line({1, 1}, {1, 1}), TangentItem::point({0, 0}), TangentItem::point({4, 0})}, {});
    for (const auto& c : degenerate) EXPECT_TRUE(std::isfinite(c.radius));
    EXPECT_TRUE(Construct::apollonius({}, {}).empty());
}

}  // namespace
}  // namespace zorva
