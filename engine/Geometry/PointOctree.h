#pragma once
// A spatial index over a fixed list of points in space, built once and then
// only read: points in a box, a level-of-detail subset within a point
// budget, the nearest point and the points within a radius. Queries answer
// with indices into the point list.
//
// A node splits while it holds more than `capacity` points and its level is
// below the maximum depth, so identical points never separate and stop at
// the maximum depth. Every node keeps up to `capacity` sample indices spread
// evenly over its points; the level of detail lets coarse nodes stand in
// with their samples where the budget runs out. Points with a non-finite
// coordinate have no octant: they are left out of the tree and no query
// returns them.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

class PointOctree {
public:
    struct Node {
        BBox3 box;                          // the node's cube, both ends included
        std::vector<std::int64_t> indices;  // leaves only
        std::vector<std::int64_t> sample;   // at most capacity, spread over the node's points
        std::vector<Node> children;         // the non-empty octants, in octant order
        std::int64_t count = 0;             // points under the node
    };

    struct Nearest {
        std::int64_t index = 0;
        double distance = 0;
        friend bool operator==(const Nearest&, const Nearest&) = default;
    };

    // The system's callers pass capacity 256 and maximum depth 12; a
    // capacity below 8 is raised to 8.
    PointOctree(std::vector<Vec3> points, std::int64_t capacity, std::int64_t maxDepth);

    const std::vector<Vec3>& points() const { return points_; }
    const Node& root() const { return root_; }
    std::int64_t capacity() const { return capacity_; }
    std::int64_t depth() const { return depth_; }  // node levels built; the root alone is 1

    // Indices of the points inside `box` (ends included), in depth-first order.
    std::vector<std::int64_t> points(const BBox3& box) const;
    // At most `budget` indices: samples of the nodes the budget could not
    // refine first, then whole leaves; with a clip, only points inside it.
    std::vector<std::int64_t> lod(const std::optional<BBox3>& clip, std::int64_t budget) const;
    // The nearest point within maxDistance (in x and y only with planOnly);
    // ties keep the point met first.
    std::optional<Nearest> nearest(Vec3 q, bool planOnly, double maxDistance) const;
    // Indices of the points at a distance in space of at most `radius`.
    std::vector<std::int64_t> neighbours(Vec3 p, double radius) const;

private:
    void build(Node& node, std::int64_t level, std::int64_t maxDepth);

    std::vector<Vec3> points_;
    Node root_;
    std::int64_t capacity_ = 8;
    std::int64_t depth_ = 0;
};

}  // namespace zorva
