// Packing the box tree. Each level is tiled (sorted by x of the centres into
// slices of whole nodes, each slice by y), cut into nodes, and the nodes of
// each parent are copied next to each other so that children are
// contiguous; the earlier entries of copied nodes stay in the array unused.

#include "engine/Geometry/BoxTree.h"

#include <cmath>

namespace zorva {

namespace {

// NaN last, everything else by value.
bool centreBefore(double a, double b) {
    if (std::isnan(b)) return !std::isnan(a);
    return a < b;
}

}  // namespace

std::vector<std::uint32_t> tileOrder(const std::vector<std::uint32_t>& entries, const std::vector<BBox2>& boxOf,
                                     std::uint32_t capacity) {
    const std::size_t n = entries.size(), c = capacity;
    if (n <= c) return entries;
    const std::size_t pages = (n + c - 1) / c;
    const auto side = std::size_t(std::ceil(std::sqrt(double(pages))));
    const std::size_t slice = c * side;
    struct Keyed {
        std::uint32_t entry;
        Vec2 centre;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(n);
    for (std::uint32_t e : entries) {
        const BBox2& b = boxOf[e];
        keyed.push_back({e, {(b.min.x + b.max.x) * 0.5, (b.min.y + b.max.y) * 0.5}});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return centreBefore(a.centre.x, b.centre.x); });
    for (std::size_t from = 0; from < n; from += slice)
        std::stable_sort(keyed.begin() + std::ptrdiff_t(from), keyed.begin() + std::ptrdiff_t(std::min(n, from + slice)),
                         [](const Keyed& a, const Keyed& b) { return centreBefore(a.centre.y, b.centre.y); });
    std::vector<std::uint32_t> out;
    out.reserve(n);
    for (const Keyed& k : keyed) out.push_back(k.entry);
    return out;
}

BoxTree BoxTree::build(std::vector<BBox2> boxes, std::uint32_t capacity) {
    BoxTree tree;
    tree.capacity = std::max<std::uint32_t>(capacity, 2);
    tree.boxes = std::move(boxes);
    std::vector<std::uint32_t> usable;
    usable.reserve(tree.boxes.size());
    for (std::size_t i = 0; i < tree.boxes.size(); ++i) {
        const BBox2& b = tree.boxes[i];
        // Written so that NaN fails it too: empty boxes meet nothing.
        if (b.min.x <= b.max.x && b.min.y <= b.max.y) usable.push_back(std::uint32_t(i));
    }
    if (usable.empty()) return tree;
    const std::uint32_t c = tree.capacity;
    tree.order = tileOrder(usable, tree.boxes, c);
    std::vector<std::uint32_t> level;
    for (std::size_t from = 0; from < tree.order.size(); from += c) {
        const auto count = std::uint32_t(std::min<std::size_t>(c, tree.order.size() - from));
        BBox2 box;
        for (std::size_t i = from; i < from + count; ++i) box.add(tree.boxes[tree.order[i]]);
        level.push_back(std::uint32_t(tree.nodes.size()));
        tree.nodes.push_back({box, std::uint32_t(from), count, true});
    }
    tree.depth = 1;
    while (level.size() > 1) {
        std::vector<BBox2> nodeBoxes(tree.nodes.size());
        for (std::uint32_t i : level) nodeBoxes[i] = tree.nodes[i].box;
        const auto tiled = tileOrder(level, nodeBoxes, c);
        std::vector<std::uint32_t> parents;
        for (std::size_t from = 0; from < tiled.size(); from += c) {
            const auto count = std::uint32_t(std::min<std::size_t>(c, tiled.size() - from));
            const auto first = std::uint32_t(tree.nodes.size());
            BBox2 box;
            for (std::size_t i = from; i < from + count; ++i) {
                const Node copy = tree.nodes[tiled[i]];
                box.add(copy.box);
                tree.nodes.push_back(copy);
            }
            parents.push_back(std::uint32_t(tree.nodes.size()));
            tree.nodes.push_back({box, first, count, false});
        }
        level = std::move(parents);
        ++tree.depth;
    }
    tree.root = level.front();
    return tree;
}

}  // namespace zorva
