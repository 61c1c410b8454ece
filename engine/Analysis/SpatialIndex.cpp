#include "engine/Analysis/SpatialIndex.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace zorva {

SpatialIndex::SpatialIndex(std::vector<Item> items, int nodeCapacity) {
    tree_.capacity = std::uint32_t(std::max(nodeCapacity, 2));
    build(std::move(items));
}

SpatialIndex::SpatialIndex(const ZorvaDocument& doc, std::optional<std::int64_t> level, bool includeElements,
                           bool visibleLayersOnly, int nodeCapacity) {
    tree_.capacity = std::uint32_t(std::max(nodeCapacity, 2));
    std::set<std::string> hidden;
    if (visibleLayersOnly)
        for (const Layer& l : doc.layers)
            if (!l.visible || l.frozen) hidden.insert(TextValues::lower(l.name));
    std::vector<Item> items;
    for (const Entity& e : doc.entities) {
        if (!hidden.empty() && hidden.count(TextValues::lower(e.layer))) continue;
        items.push_back({e.id, GeometryOps::bounds(e.geometry, &doc)});
    }
    if (includeElements)
        for (const BIMElement& e : doc.elements)
            if (!level || e.level == *level) items.push_back({e.id, PlanRepresentation::bounds(e, doc)});
    build(std::move(items));
}

void SpatialIndex::build(std::vector<Item> items) {
    for (Item& item : items) {
        const BBox2& b = item.box;
        if (b.isEmpty() || !std::isfinite(b.min.x) || !std::isfinite(b.max.y)) continue;
        usable_.push_back(std::move(item));
    }
    std::vector<BBox2> boxes;
    boxes.reserve(usable_.size());
    for (const Item& item : usable_) boxes.push_back(item.box);
    tree_ = BoxTree::build(std::move(boxes), tree_.capacity);
    items_.reserve(tree_.order.size());
    for (std::uint32_t i : tree_.order) items_.push_back(usable_[i]);
}

std::vector<std::int64_t> SpatialIndex::query(const BBox2& box) const {
    std::vector<std::int64_t> out;
    tree_.query(box, [&](std::uint32_t i) { out.push_back(usable_[i].id); });
    return out;
}

void SpatialIndex::visit(const BBox2& box, const std::function<void(const Item&)>& f) const {
    tree_.query(box, [&](std::uint32_t i) { f(usable_[i]); });
}

std::vector<std::int64_t> SpatialIndex::contained(const BBox2& box) const {
    std::vector<std::int64_t> out;
    tree_.query(box, [&](std::uint32_t i) {
        const BBox2& b = usable_[i].box;
        if (box.contains(b.min) && box.contains(b.max)) out.push_back(usable_[i].id);
    });
    return out;
}

std::vector<std::int64_t> SpatialIndex::query(Vec2 point, double tolerance) const {
    return query(BBox2(point - Vec2{tolerance, tolerance}, point + Vec2{tolerance, tolerance}));
}

double SpatialIndex::boxDistance(Vec2 p, const BBox2& b) {
    const double dx = std::max({0.0, b.min.x - p.x, p.x - b.max.x});
    const double dy = std::max({0.0, b.min.y - p.y, p.y - b.max.y});
    return std::sqrt(dx * dx + dy * dy);
}

namespace {

// A binary min-heap on the key alone; references are node indices (>= 0) or
// complemented item positions (< 0).
class NearestHeap {
public:
    struct Entry {
        double key;
        std::int64_t ref;
    };

    bool empty() const { return heap_.empty(); }

    void push(double key, std::int64_t ref) {
        heap_.push_back({key, ref});
        std::size_t i = heap_.size() - 1;
        while (i > 0) {
            const std::size_t parent = (i - 1) / 2;
            if (!(heap_[parent].key > heap_[i].key)) break;
            std::swap(heap_[parent], heap_[i]);
            i = parent;
        }
    }

    Entry pop() {
        const Entry top = heap_.front();
        heap_.front() = heap_.back();
        heap_.pop_back();
        std::size_t i = 0;
        for (;;) {
            const std::size_t left = 2 * i + 1, right = 2 * i + 2;
            std::size_t chosen = i;
            if (left < heap_.size() && heap_[left].key < heap_[chosen].key) chosen = left;
            if (right < heap_.size() && heap_[right].key < heap_[chosen].key) chosen = right;
            if (chosen == i) break;
            std::swap(heap_[i], heap_[chosen]);
            i = chosen;
        }
        return top;
    }

private:
    std::vector<Entry> heap_;
};

}  // namespace

std::vector<std::pair<std::int64_t, double>> SpatialIndex::nearest(Vec2 point, int k, double maxDistance,
                                                                   const std::function<double(const Item&)>& distance) const {
    std::vector<std::pair<std::int64_t, double>> out;
    if (tree_.nodes.empty() || k <= 0) return out;
    NearestHeap heap;
    heap.push(boxDistance(point, tree_.nodes[tree_.root].box), tree_.root);
    while (!heap.empty()) {
        const auto [key, ref] = heap.pop();
        if (key > maxDistance) break;
        if (ref < 0) {
            out.push_back({items_[std::size_t(~ref)].id, key});
            if (heap.empty() || out.size() == std::size_t(k)) break;
            continue;
        }
        const BoxTree::Node& node = tree_.nodes[std::size_t(ref)];
        if (!node.leaf) {
            for (std::uint32_t c = node.start; c < node.start + node.count; ++c)
                heap.push(boxDistance(point, tree_.nodes[c].box), c);
        } else {
            for (std::uint32_t i = node.start; i < node.start + node.count; ++i) {
                const double d = boxDistance(point, items_[i].box);
                if (!(d <= maxDistance)) continue;
                heap.push(distance ? std::max(d, distance(items_[i])) : d, ~std::int64_t(i));
            }
        }
        if (heap.empty() || out.size() == std::size_t(k)) break;
    }
    return out;
}

std::optional<std::int64_t> SpatialIndex::nearestObject(const ZorvaDocument& doc, const SpatialIndex& index, Vec2 point,
                                                        double maxDistance) {
    std::unordered_map<std::int64_t, std::size_t> entityAt;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) entityAt[doc.entities[i].id] = i;
    const auto found = index.nearest(point, 1, maxDistance, [&](const Item& item) {
        auto it = entityAt.find(item.id);
        if (it == entityAt.end()) return boxDistance(point, item.box);
        return GeometryOps::distance(point, doc.entities[it->second].geometry, &doc);
    });
    if (found.empty()) return std::nullopt;
    return found.front().first;
}

}  // namespace zorva
