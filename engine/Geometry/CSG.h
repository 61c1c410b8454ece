#pragma once
// The mesh boolean of the solid kernel: union, subtraction and intersection
// of two closed triangle soups through binary space partitioning trees of
// convex polygons. No boundary representation anywhere: the operands are
// soups, the result is a soup (not welded), empty when nothing remains.
//
// One tolerance per boolean: 1e-7 of the largest extent of both operands'
// corners together (at least 1e-16). No walk over a tree recurses: a tree
// can be as deep as it has polygons.

#include "engine/Math/Vector.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zorva {

using Triangle3 = std::array<Vec3, 3>;
using TriangleSoup = std::vector<Triangle3>;

namespace CSG {

enum class Operation { unite, subtract, intersect };

// "union", "subtract", "intersect" exactly; none for any other text.
std::optional<Operation> operation(std::string_view raw);
// The raw text of an operation.
std::string_view rawValue(Operation op);

// The points p with n · p = w; n is unit or zero.
struct Plane {
    Vec3 n;
    double w = 0;
    friend bool operator==(const Plane&, const Plane&) = default;
};

// A convex planar polygon, counter-clockwise about n. Pieces of a split keep
// the plane of the polygon they came from; it is never recomputed.
struct Poly {
    std::vector<Vec3> v;
    Vec3 n;
    double w = 0;

    // Newell's normal of the points; none for fewer than three points or a
    // normal no longer than 1e-20 (one shorter than 1e-9 becomes zero).
    static std::optional<Poly> make(std::vector<Vec3> points);
    friend bool operator==(const Poly&, const Poly&) = default;
};

// One node of a tree. Nodes live in their tree's pool and name their
// children by index (-1: none), so no walk and no release recurses.
struct Node {
    std::optional<Plane> plane;
    int front = -1;
    int back = -1;
    std::vector<Poly> polys;  // the polygons lying in the node's plane
};

// A binary space partitioning tree; node 0 is the root.
struct Tree {
    std::vector<Node> nodes{Node{}};
};

// One polygon per triangle, in order; degenerate triangles left out.
std::vector<Poly> polys(const TriangleSoup& soup);
// Splits the polygons into the tree from its root, growing it.
void build(Tree& tree, std::vector<Poly> polys, double eps);
// Node indices in preorder: each node, then its back subtree, then its front one.
std::vector<int> nodes(const Tree& tree);
// The parts of the polygons outside the solid of the tree.
std::vector<Poly> clip(std::vector<Poly> polys, const Tree& tree, double eps);
// Every node's polygons of a clipped by b.
void clipTo(Tree& a, const Tree& b, double eps);
// The complement: polygons and planes turned, children exchanged.
void invert(Tree& tree);
// Every polygon of the tree, nodes in `nodes` order.
std::vector<Poly> allPolys(const Tree& tree);

// a ∪ b, a − b or a ∩ b. With an operand that has no polygons the trees
// pass the other through (the second inside out for a subtraction from
// nothing): callers that need an empty result there test first.
TriangleSoup apply(Operation op, const TriangleSoup& a, const TriangleSoup& b);

}  // namespace CSG
}  // namespace zorva
