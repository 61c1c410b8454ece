#pragma once
// A packed bounding-box tree over the plan boxes of drawing entities and
// building elements: window queries, point picks with a tolerance,
// containment and nearest-object searches without walking the document. A
// value: built once, then only read (several threads may read it); a changed
// document needs a new index.
//
// It is the engine's one box tree (BoxTree, which the snap and selection
// index also use) with the object ids and the nearest search on top.

#include "engine/Geometry/BoxTree.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

class SpatialIndex {
public:
    struct Item {
        std::int64_t id = 0;  // entity or element id
        BBox2 box;
        friend bool operator==(const Item&, const Item&) = default;
    };

    // Items whose box is empty, or whose min x or max y is not finite, are
    // left out. The capacity is raised to 2.
    SpatialIndex(std::vector<Item> items, int nodeCapacity);
    // Entities by their geometry's bounds (skipping those on hidden or
    // frozen layers when asked), then, when asked, the elements of the level
    // (all levels when none) by the bounds of their plan symbols.
    SpatialIndex(const ZorvaDocument& doc, std::optional<std::int64_t> level, bool includeElements,
                 bool visibleLayersOnly, int nodeCapacity);

    // The indexed items in leaf order.
    const std::vector<Item>& items() const { return items_; }
    int nodeCapacity() const { return int(tree_.capacity); }
    std::size_t count() const { return items_.size(); }
    BBox2 bounds() const { return tree_.bounds(); }
    int depth() const { return tree_.depth; }

    // Ids of the items whose boxes meet the box (touching counts), in walk order.
    std::vector<std::int64_t> query(const BBox2& box) const;
    void visit(const BBox2& box, const std::function<void(const Item&)>& f) const;
    // Ids of the items whose boxes lie wholly inside the box, borders included.
    std::vector<std::int64_t> contained(const BBox2& box) const;
    // query() of the square of half size tolerance about the point.
    std::vector<std::int64_t> query(Vec2 point, double tolerance) const;
    // Up to k (id, distance) pairs, nearest first: distance from the point to
    // the item's box, or the larger of that and distance(item) when given.
    std::vector<std::pair<std::int64_t, double>> nearest(Vec2 point, int k, double maxDistance,
                                                         const std::function<double(const Item&)>& distance = {}) const;
    // The nearest object: entities by the distance to their geometry as
    // drawn, elements by their box.
    static std::optional<std::int64_t> nearestObject(const ZorvaDocument& doc, const SpatialIndex& index, Vec2 point,
                                                     double maxDistance);

    // From a point to a box: 0 inside or on it.
    static double boxDistance(Vec2 p, const BBox2& b);

private:
    void build(std::vector<Item> items);

    BoxTree tree_;
    std::vector<Item> usable_;  // by box index of the tree
    std::vector<Item> items_;   // leaf order
};

}  // namespace zorva
