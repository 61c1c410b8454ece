// Building the box tree. The boxes are put in Morton (Z-order) order of
// their centres, so that boxes near each other in the plane sit near each
// other in the list; the tree then halves that list recursively. One sort
// instead of a median search per level keeps building cheap, and splitting
// by count keeps the depth at log2(n / 8) + 1 whatever the input.

#include "engine/Geometry/BoxTree.h"

#include <cmath>
#include <cstddef>

namespace zorva {

namespace {

constexpr std::uint32_t kLeafSize = 8;

// Spreads the low 16 bits of v over the even bits of the result.
std::uint32_t spreadBits(std::uint32_t v) {
    v &= 0xffff;
    v = (v | (v << 8)) & 0x00ff00ff;
    v = (v | (v << 4)) & 0x0f0f0f0f;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

// A coordinate as a 16-bit cell of [lo, lo + span]; anything outside, NaN
// included, goes to the nearest end.
std::uint32_t cell(double v, double lo, double scale) {
    const double c = (v - lo) * scale;
    if (!(c > 0)) return 0;
    if (c >= 65535) return 65535;
    return std::uint32_t(c);
}

struct Builder {
    BoxTree& tree;

    void build(std::uint32_t first, std::uint32_t count) {
        const auto self = std::uint32_t(tree.nodes.size());
        tree.nodes.push_back({});
        if (count <= kLeafSize) {
            BBox2 box;
            for (std::uint32_t i = first; i < first + count; ++i) box.add(tree.boxes[tree.order[i]]);
            tree.nodes[self] = {box, first, count};
            return;
        }
        const std::uint32_t half = count / 2;
        build(first, half);
        const auto right = std::uint32_t(tree.nodes.size());
        build(first + half, count - half);
        tree.nodes[self] = {tree.nodes[self + 1].box.unionWith(tree.nodes[right].box), right, 0};
    }
};

}  // namespace

BoxTree BoxTree::build(std::vector<BBox2> boxes) {
    BoxTree tree;
    tree.boxes = std::move(boxes);
    std::vector<Vec2> centres;
    centres.reserve(tree.boxes.size());
    tree.order.reserve(tree.boxes.size());
    BBox2 spread;
    for (std::size_t i = 0; i < tree.boxes.size(); ++i) {
        const BBox2& b = tree.boxes[i];
        // Written so that NaN fails it too: empty boxes meet nothing.
        if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) continue;
        tree.order.push_back(std::uint32_t(i));
        centres.push_back({b.min.x * 0.5 + b.max.x * 0.5, b.min.y * 0.5 + b.max.y * 0.5});
        spread.add(centres.back());
    }
    if (tree.order.empty()) return tree;

    const auto scaleOf = [](double width) { return width > 0 && std::isfinite(width) ? 65535 / width : 0.0; };
    const double sx = scaleOf(spread.width());
    const double sy = scaleOf(spread.height());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed(tree.order.size());
    for (std::size_t k = 0; k < tree.order.size(); ++k) {
        const std::uint32_t code = spreadBits(cell(centres[k].x, spread.min.x, sx)) |
                                   (spreadBits(cell(centres[k].y, spread.min.y, sy)) << 1);
        keyed[k] = {code, tree.order[k]};
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t k = 0; k < keyed.size(); ++k) tree.order[k] = keyed[k].second;

    tree.nodes.reserve(2 * (tree.order.size() / kLeafSize + 1));
    Builder{tree}.build(0, std::uint32_t(tree.order.size()));
    return tree;
}

}  // namespace zorva
