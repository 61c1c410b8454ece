#include "engine/Analysis/SpatialIndex.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace zorva {
namespace {

using Item = SpatialIndex::Item;

Item item(std::int64_t id, double x0, double y0, double x1, double y1) { return {id, BBox2({x0, y0}, {x1, y1})}; }

std::vector<std::int64_t> sorted(std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SpatialIndexTest, EmptyAndTinyIndexes) {
    const SpatialIndex empty({item(1, 5, 5, 4, 4), item(2, std::nan(""), 0, 1, 1)}, 4);
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_EQ(empty.depth(), 0);
    EXPECT_EQ(empty.bounds(), BBox2::empty);
    EXPECT_TRUE(empty.query(BBox2({-100, -100}, {100, 100})).empty());
    EXPECT_TRUE(empty.nearest({0, 0}, 3, 1e9).empty());
    ZorvaDocument doc;
    EXPECT_FALSE(SpatialIndex::nearestObject(doc, empty, {0, 0}, 1e9));

    const SpatialIndex small({item(3, 10, 0, 11, 1), item(1, 0, 0, 1, 1), item(2, 5, 5, 6, 6)}, 0);
    EXPECT_EQ(small.nodeCapacity(), 2);
    EXPECT_EQ(small.depth(), 2);
    const SpatialIndex one({item(3, 10, 0, 11, 1), item(1, 0, 0, 1, 1)}, 8);
    EXPECT_EQ(one.depth(), 1);
    EXPECT_EQ(one.items()[0].id, 3);  // no sorting below the capacity
}

TEST(SpatialIndexTest, FiveItemsOfCapacityTwo) {
    std::vector<Item> items;
    for (int i = 0; i < 5; ++i) items.push_back(item(i, i * 10.0, 0, i * 10.0 + 1, 1));
    const SpatialIndex index(items, 2);
    EXPECT_EQ(index.depth(), 3);
    EXPECT_EQ(index.count(), 5u);
    EXPECT_EQ(index.bounds(), BBox2({0, 0}, {41, 1}));
}

TEST(SpatialIndexTest, QueriesMatchAPlainScan) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0, 1000), size(0, 30);
    std::vector<Item> items;
    for (int i = 0; i < 500; ++i) {
        const double x = at(rng), y = at(rng);
        items.push_back(item(i, x, y, x + size(rng), y + size(rng)));
    }
    const SpatialIndex index(items, 6);
    for (int q = 0; q < 100; ++q) {
        const double x = at(rng), y = at(rng);
        const BBox2 box({x, y}, {x + size(rng) * 4, y + size(rng) * 4});
        std::vector<std::int64_t> hit, inside;
        for (const auto& it : items) {
            if (it.box.intersects(box)) hit.push_back(it.id);
            if (box.contains(it.box.min) && box.contains(it.box.max)) inside.push_back(it.id);
        }
        EXPECT_EQ(sorted(index.query(box)), hit);
        EXPECT_EQ(sorted(index.contained(box)), inside);
        const Vec2 p{x, y};
        auto near = index.nearest(p, 3, 200);
        std::vector<double> distances;
        for (const auto& it : items) distances.push_back(SpatialIndex::boxDistance(p, it.box));
        std::sort(distances.begin(), distances.end());
        for (std::size_t k = 0; k < near.size(); ++k) EXPECT_DOUBLE_EQ(near[k].second, distances[k]);
    }
}

TEST(SpatialIndexTest, EdgeCasesOfQueries) {
    const SpatialIndex index({item(1, 0, 0, 10, 10), item(2, 20, 0, 30, 10), item(3, 100, 100, 110, 110)}, 2);
    EXPECT_EQ(index.query(BBox2({10, 10}, {15, 15})), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(index.contained(BBox2({0, 0}, {10, 10})), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(index.query(BBox2({10, 0}, {5, 10})).empty());
    EXPECT_EQ(index.query(BBox2({5, 5}, {5, 5})), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(index.query({5, 5}, -1).empty());
    const auto two = index.nearest({15, 5}, 3, 50);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].second, 5);
    const auto keyed = index.nearest({15, 5}, 1, 50, [](const Item& it) { return it.id == 1 ? 0.5 : 100.0; });
    EXPECT_EQ(keyed[0], (std::pair<std::int64_t, double>{1, 5}));
}

TEST(SpatialIndexTest, DocumentItemsAndNearestObjects) {
    ZorvaDocument doc;
    doc.ensureLayer("Walls");
    doc.layers.mut()[*doc.layerIndex("Walls")].frozen = true;
    Entity hidden;
    hidden.layer = "WALLS";
    hidden.geometry = LineGeom{{0, 0}, {100, 0}};
    const auto skipped = doc.add(hidden);
    Entity circle;
    circle.layer = "0";
    circle.geometry = CircleGeom{{500, 500}, 100};
    const auto ring = doc.add(circle);
    WallGeom wall;
    wall.end = {1000, 0};
    wall.thickness = 200;
    const auto element = doc.addElement(wall, std::nullopt, std::string("WALLS"));
    const SpatialIndex index(doc, std::nullopt, true, true, 4);
    const auto all = sorted(index.query(BBox2({-1e6, -1e6}, {1e6, 1e6})));
    EXPECT_EQ(all, (std::vector<std::int64_t>{ring, element}));
    EXPECT_FALSE(std::count(all.begin(), all.end(), skipped));
    // At the circle's centre its box is 0 away but its geometry 100; the
    // wall's box is 50 away below.
    EXPECT_EQ(SpatialIndex::nearestObject(doc, index, {500, 150}, 1e6), std::optional<std::int64_t>(element));
    EXPECT_EQ(SpatialIndex::nearestObject(doc, index, {500, 500}, 1e6), std::optional<std::int64_t>(ring));
    EXPECT_EQ(SpatialIndex::nearestObject(doc, index, {500, 390}, 1e6), std::optional<std::int64_t>(ring));
}

}  // namespace
}  // namespace zorva
