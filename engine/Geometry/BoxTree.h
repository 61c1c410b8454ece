#pragma once
// A static bounding-box hierarchy over a list of boxes, answering "which
// boxes meet this one?" in about log n + k steps. The curve intersector and
// the polygon booleans use it to keep their pair searches off distant pairs
// without changing which pairs they examine: a query reports exactly the
// boxes that `BBox2::intersects` accepts, so a caller that sorts the reported
// indices sees the same candidates, in the same order, as a full scan.
//
// Built by median splits along the wider extent of the box centres, so the
// depth stays below log2(n) + 2 whatever the input. Empty boxes (including
// those with NaN coordinates) meet nothing and are left out.

#include "engine/Math/Vector.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zorva {

struct BoxTree {
    struct Node {
        BBox2 box;
        std::uint32_t first = 0;  // leaf: range in `order`; inner: the right child
        std::uint32_t count = 0;  // items in a leaf; 0 marks an inner node
    };

    std::vector<Node> nodes;          // nodes[0] is the root; an inner node's left child follows it
    std::vector<std::uint32_t> order;  // box indices, grouped by leaf
    std::vector<BBox2> boxes;

    static BoxTree build(std::vector<BBox2> boxes);

    bool isEmpty() const { return nodes.empty(); }

    // Calls visit(index) for every box that meets `query` (touching counts),
    // in no particular order.
    template <class F>
    void query(const BBox2& query, F&& visit) const {
        if (nodes.empty() || query.isEmpty()) return;
        std::uint32_t stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes[stack[--top]];
            if (!node.box.intersects(query)) continue;
            if (node.count > 0) {
                for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
                    if (boxes[order[i]].intersects(query)) visit(order[i]);
                continue;
            }
            const auto self = std::uint32_t(&node - nodes.data());
            stack[top++] = node.first;
            stack[top++] = self + 1;
        }
    }

    // Calls visit(i, j) for every box i of `a` and box j of `b` that come
    // within `gap` of each other in both axes (a's box widened by gap meets
    // b's box; the test is symmetric), in no particular order. One walk down
    // both trees at once instead of one query per box.
    template <class F>
    static void forEachPair(const BoxTree& a, const BoxTree& b, double gap, F&& visit) {
        if (a.nodes.empty() || b.nodes.empty()) return;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, 0}};
        while (!stack.empty()) {
            const auto [ia, ib] = stack.back();
            stack.pop_back();
            const Node& na = a.nodes[ia];
            const Node& nb = b.nodes[ib];
            if (!na.box.expanded(gap).intersects(nb.box)) continue;
            const bool leafA = na.count > 0;
            const bool leafB = nb.count > 0;
            if (leafA && leafB) {
                for (std::uint32_t i = na.first; i < na.first + na.count; ++i) {
                    const BBox2 boxA = a.boxes[a.order[i]].expanded(gap);
                    for (std::uint32_t j = nb.first; j < nb.first + nb.count; ++j)
                        if (boxA.intersects(b.boxes[b.order[j]])) visit(a.order[i], b.order[j]);
                }
                continue;
            }
            // Descend the side that is not a leaf, the wider one when both can.
            const bool descendA =
                !leafA && (leafB || na.box.width() + na.box.height() >= nb.box.width() + nb.box.height());
            if (descendA) {
                stack.push_back({ia + 1, ib});
                stack.push_back({na.first, ib});
            } else {
                stack.push_back({ia, ib + 1});
                stack.push_back({ia, nb.first});
            }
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

}  // namespace zorva
