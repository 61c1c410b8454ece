#include "engine/Geometry/PointOctree.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace zorva {

namespace {

bool octreeFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool octreeMeets(const BBox3& node, const BBox3& query) {
    return !(node.min.x > query.max.x || query.min.x > node.max.x || node.min.y > query.max.y ||
             query.min.y > node.max.y || node.min.z > query.max.z || query.min.z > node.max.z);
}

bool octreeInside(const BBox3& box, const Vec3& p) {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

double octreeBoxDistance(const BBox3& box, const Vec3& q, bool planOnly) {
    const double dx = std::max({box.min.x - q.x, q.x - box.max.x, 0.0});
    const double dy = std::max({box.min.y - q.y, q.y - box.max.y, 0.0});
    const double dz = planOnly ? 0.0 : std::max({box.min.z - q.z, q.z - box.max.z, 0.0});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double octreePointDistance(const Vec3& a, const Vec3& q, bool planOnly) {
    const double dx = a.x - q.x, dy = a.y - q.y, dz = planOnly ? 0.0 : a.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

PointOctree::PointOctree(std::vector<Vec3> points, std::int64_t capacity, std::int64_t maxDepth)
    : points_(std::move(points)), capacity_(std::max<std::int64_t>(capacity, 8)) {
    BBox3 bounds;
    for (const Vec3& p : points_)
        if (octreeFinite(p)) bounds.add(p);
    if (bounds.isEmpty()) bounds = BBox3(Vec3(), Vec3());
    const Vec3 size = bounds.size();
    const double edge = std::max({size.x, size.y, size.z, 1e-9});
    const Vec3 centre = bounds.center(), half(edge / 2, edge / 2, edge / 2);
    root_.box = BBox3(centre - half, centre + half);
    root_.indices.reserve(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (octreeFinite(points_[i])) root_.indices.push_back(static_cast<std::int64_t>(i));
    build(root_, 0, maxDepth);
}

void PointOctree::build(Node& node, std::int64_t level, std::int64_t maxDepth) {
    node.count = static_cast<std::int64_t>(node.indices.size());
    depth_ = std::max(depth_, level + 1);
    const std::int64_t step = std::max<std::int64_t>(node.count / capacity_, 1);
    for (std::int64_t at = 0; at < node.count && std::int64_t(node.sample.size()) < capacity_; at += step)
        node.sample.push_back(node.indices[static_cast<std::size_t>(at)]);
    if (node.count <= capacity_ || level >= maxDepth) return;

    const Vec3 c = node.box.center();
    std::vector<std::int64_t> octants[8];
    for (std::int64_t i : node.indices) {
        const Vec3& p = points_[static_cast<std::size_t>(i)];
        octants[(p.x >= c.x ? 1 : 0) | (p.y >= c.y ? 2 : 0) | (p.z >= c.z ? 4 : 0)].push_back(i);
    }
    node.children.reserve(static_cast<std::size_t>(std::count_if(std::begin(octants), std::end(octants),
                                                                 [](const auto& o) { return !o.empty(); })));
    for (int o = 0; o < 8; ++o) {
        if (octants[o].empty()) continue;
        Node child;
        child.box.min = Vec3(o & 1 ? c.x : node.box.min.x, o & 2 ? c.y : node.box.min.y, o & 4 ? c.z : node.box.min.z);
        child.box.max = Vec3(o & 1 ? node.box.max.x : c.x, o & 2 ? node.box.max.y : c.y, o & 4 ? node.box.max.z : c.z);
        child.indices = std::move(octants[o]);
        node.children.push_back(std::move(child));
        build(node.children.back(), level + 1, maxDepth);
    }
    node.indices.clear();
    node.indices.shrink_to_fit();
}

std::vector<std::int64_t> PointOctree::points(const BBox3& box) const {
    std::vector<std::int64_t> out;
    std::vector<const Node*> stack{&root_};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (!octreeMeets(node->box, box)) continue;
        for (const Node& child : node->children) stack.push_back(&child);
        for (std::int64_t i : node->indices)
            if (octreeInside(box, points_[static_cast<std::size_t>(i)])) out.push_back(i);
    }
    return out;
}

std::vector<std::int64_t> PointOctree::lod(const std::optional<BBox3>& clip, std::int64_t budget) const {
    std::vector<std::int64_t> result;
    std::vector<const Node*> wholeLeaves;
    std::deque<const Node*> queue{&root_};
    std::int64_t taken = 0;
    while (!queue.empty()) {
        const Node* node = queue.front();
        queue.pop_front();
        if (clip && !octreeMeets(node->box, *clip)) continue;
        if (!node->children.empty()) {
            std::int64_t samples = 0;
            for (const Node& child : node->children) samples += std::int64_t(child.sample.size());
            if (taken + samples <= budget) {
                std::vector<const Node*> order;
                for (const Node& child : node->children) order.push_back(&child);
                std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) { return a->count > b->count; });
                queue.insert(queue.end(), order.begin(), order.end());
                continue;
            }
        } else if (taken + node->count <= budget) {
            wholeLeaves.push_back(node);
            taken += node->count;
            continue;
        }
        result.insert(result.end(), node->sample.begin(), node->sample.end());
        taken += std::int64_t(node->sample.size());
    }
    for (const Node* leaf : wholeLeaves) result.insert(result.end(), leaf->indices.begin(), leaf->indices.end());
    if (clip)
        std::erase_if(result, [&](std::int64_t i) { return !octreeInside(*clip, points_[static_cast<std::size_t>(i)]); });
    if (std::int64_t(result.size()) > std::max<std::int64_t>(budget, 0)) result.resize(static_cast<std::size_t>(std::max<std::int64_t>(budget, 0)));
    return result;
}

std::optional<PointOctree::Nearest> PointOctree::nearest(Vec3 q, bool planOnly, double maxDistance) const {
    std::optional<Nearest> best;
    std::vector<const Node*> stack{&root_};
    std::vector<std::pair<double, const Node*>> order;
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        const double limit = best ? std::min(maxDistance, best->distance) : maxDistance;
        if (limit < octreeBoxDistance(node->box, q, planOnly)) continue;
        if (!node->children.empty()) {
            order.clear();
            for (const Node& child : node->children) order.emplace_back(octreeBoxDistance(child.box, q, planOnly), &child);
            // Farthest first, so the nearest child is popped first.
            std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& [distance, child] : order) stack.push_back(child);
            continue;
        }
        for (std::int64_t i : node->indices) {
            const double d = octreePointDistance(points_[static_cast<std::size_t>(i)], q, planOnly);
            if (!(d <= maxDistance)) continue;
            if (!best) {
                if (std::isfinite(d)) best = Nearest{i, d};
            } else if (d < best->distance) {
                best = Nearest{i, d};
            }
        }
    }
    return best;
}

std::vector<std::int64_t> PointOctree::neighbours(Vec3 p, double radius) const {
    const Vec3 r(radius, radius, radius);
    std::vector<std::int64_t> out = points(BBox3(p - r, p + r));
    std::erase_if(out, [&](std::int64_t i) { return !(octreePointDistance(points_[static_cast<std::size_t>(i)], p, false) <= radius); });
    return out;
}

}  // namespace zorva
