#pragma once
// A packed bounding-box tree (an R-tree filled once by sort-tile-recursive
// packing) over a list of boxes, answering "which boxes meet this one?" in
// about log n + k steps. The curve intersector, the polygon booleans, the
// snap and selection index, the wall joins and the spatial index of the
// model all ask it. A query reports exactly the boxes that `BBox2::intersects`
// accepts, so a caller that sorts the reported indices sees the same
// candidates, in the same order, as a full scan.
//
// Packing: the boxes are sorted by the x of their centres, cut into vertical
// slices of whole nodes, each slice sorted by y and cut into nodes of
// `capacity` entries; the nodes of each level are packed the same way into
// parents until one root is left. Every node but the last of a level is
// full. Empty boxes (NaN included) meet nothing and are left out.

#include "engine/Math/Vector.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zorva {

struct BoxTree {
    struct Node {
        BBox2 box;               // union of the boxes below it
        std::uint32_t start = 0;  // leaf: first position in `order`; inner: first child in `nodes`
        std::uint32_t count = 0;  // entries, 1 … capacity
        bool leaf = true;
    };

    std::vector<Node> nodes;           // children of a node and items of a leaf are contiguous
    std::vector<std::uint32_t> order;  // box indices in leaf order
    std::vector<BBox2> boxes;          // as given
    std::uint32_t root = 0;            // meaningful when nodes is not empty
    std::uint32_t capacity = 8;        // entries per node, at least 2
    int depth = 0;                     // node levels; 0 when empty

    static BoxTree build(std::vector<BBox2> boxes, std::uint32_t capacity = 8);

    bool isEmpty() const { return nodes.empty(); }
    BBox2 bounds() const { return nodes.empty() ? BBox2::empty : nodes[root].box; }

    // Calls visit(index) for every box that meets `query` (touching counts),
    // depth first: the children of a node are taken from the last to the
    // first, the boxes of a leaf in their order.
    template <class F>
    void query(const BBox2& query, F&& visit) const {
        if (nodes.empty() || query.min.x > query.max.x || query.min.y > query.max.y) return;
        std::vector<std::uint32_t> stack{root};
        while (!stack.empty()) {
            const Node& node = nodes[stack.back()];
            stack.pop_back();
            if (!node.box.intersects(query)) continue;
            if (node.leaf) {
                for (std::uint32_t i = node.start; i < node.start + node.count; ++i)
                    if (boxes[order[i]].intersects(query)) visit(order[i]);
                continue;
            }
            for (std::uint32_t c = node.start; c < node.start + node.count; ++c) stack.push_back(c);
        }
    }

    // Calls visit(i, j) for every box i of `a` and box j of `b` that come
    // within `gap` of each other in both axes (a's box widened by gap meets
    // b's box; the test is symmetric), in no particular order. One walk down
    // both trees at once instead of one query per box.
    template <class F>
    static void forEachPair(const BoxTree& a, const BoxTree& b, double gap, F&& visit) {
        if (a.nodes.empty() || b.nodes.empty()) return;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{a.root, b.root}};
        while (!stack.empty()) {
            const auto [ia, ib] = stack.back();
            stack.pop_back();
            const Node& na = a.nodes[ia];
            const Node& nb = b.nodes[ib];
            if (!na.box.expanded(gap).intersects(nb.box)) continue;
            if (na.leaf && nb.leaf) {
                for (std::uint32_t i = na.start; i < na.start + na.count; ++i) {
                    const BBox2 boxA = a.boxes[a.order[i]].expanded(gap);
                    for (std::uint32_t j = nb.start; j < nb.start + nb.count; ++j)
                        if (boxA.intersects(b.boxes[b.order[j]])) visit(a.order[i], b.order[j]);
                }
                continue;
            }
            // Descend the side that is not a leaf, the wider one when both can.
            const bool descendA =
                !na.leaf && (nb.leaf || na.box.width() + na.box.height() >= nb.box.width() + nb.box.height());
            if (descendA)
                for (std::uint32_t c = na.start; c < na.start + na.count; ++c) stack.push_back({c, ib});
            else
                for (std::uint32_t c = nb.start; c < nb.start + nb.count; ++c) stack.push_back({ia, c});
        }
    }

    // The indices of the boxes meeting `query`, ascending, into `hits`
    // (cleared first), so that a caller can reuse one buffer.
    void sortedHits(const BBox2& query, std::vector<std::uint32_t>& hits) const {
        hits.clear();
        this->query(query, [&hits](std::uint32_t i) { hits.push_back(i); });
        std::sort(hits.begin(), hits.end());
    }
    std::vector<std::uint32_t> sortedHits(const BBox2& query) const {
        std::vector<std::uint32_t> hits;
        sortedHits(query, hits);
        return hits;
    }
};

// Sort-tile-recursive order of n entries for nodes of `capacity` entries,
// by the centres of their boxes: stable sorts, so equal centres keep their
// order; n <= capacity stays as it is. A NaN centre sorts last.
std::vector<std::uint32_t> tileOrder(const std::vector<std::uint32_t>& entries, const std::vector<BBox2>& boxOf,
                                     std::uint32_t capacity);

}  // namespace zorva
