// The BSP boolean. Each operand's polygons are split into a tree whose node
// planes are simply the first polygon reaching each node (no balancing, no
// random choice, so results are reproducible); trees clip each other's
// polygons and the survivors are fanned back into triangles.
//
// A convex operand gives a tree as deep as its polygons (every plane has the
// whole rest of the solid behind it). So nodes live in one pool and name their
// children by index, every walk keeps an explicit work list, and a tree is
// released by freeing its pool: nothing recurses per level.

#include "engine/Geometry/CSG.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zorva::CSG {

namespace {

struct CsgSplit {
    std::vector<Poly> coFront, coBack, front, back;
};

void csgSplit(const Plane& plane, Poly poly, CsgSplit& out, double eps) {
    enum : int { coplanar = 0, inFront = 1, behind = 2, spanning = 3 };
    int polyClass = 0;
    // Polygons are triangles or small fans: classes fit on the stack.
    constexpr std::size_t kInline = 16;
    int inlineClasses[kInline];
    std::vector<int> heapClasses;
    int* classes = inlineClasses;
    if (poly.v.size() > kInline) {
        heapClasses.resize(poly.v.size());
        classes = heapClasses.data();
    }
    for (std::size_t i = 0; i < poly.v.size(); ++i) {
        const double d = plane.n.dot(poly.v[i]) - plane.w;
        classes[i] = d > eps ? inFront : d < -eps ? behind : coplanar;
        polyClass |= classes[i];
    }
    switch (polyClass) {
    case coplanar:
        (plane.n.dot(poly.n) > 0 ? out.coFront : out.coBack).push_back(std::move(poly));
        return;
    case inFront: out.front.push_back(std::move(poly)); return;
    case behind: out.back.push_back(std::move(poly)); return;
    default: break;
    }
    std::vector<Vec3> f, b;
    const std::size_t count = poly.v.size();
    f.reserve(count + 1);
    b.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = (i + 1) % count;
        const int ci = classes[i], cj = classes[j];
        const Vec3& vi = poly.v[i];
        const Vec3& vj = poly.v[j];
        if (ci != behind) f.push_back(vi);
        if (ci != inFront) b.push_back(vi);
        if ((ci | cj) == spanning) {
            const double t = (plane.w - plane.n.dot(vi)) / plane.n.dot(vj - vi);
            const Vec3 p = vi + (vj - vi) * t;
            f.push_back(p);
            b.push_back(p);
        }
    }
    if (f.size() >= 3) out.front.push_back(Poly{std::move(f), poly.n, poly.w});
    if (b.size() >= 3) out.back.push_back(Poly{std::move(b), poly.n, poly.w});
}

int csgChild(Tree& tree, int index, bool front) {
    int child = front ? tree.nodes[std::size_t(index)].front : tree.nodes[std::size_t(index)].back;
    if (child < 0) {
        child = static_cast<int>(tree.nodes.size());
        tree.nodes.emplace_back();
        (front ? tree.nodes[std::size_t(index)].front : tree.nodes[std::size_t(index)].back) = child;
    }
    return child;
}

}  // namespace

std::optional<Operation> operation(std::string_view raw) {
    if (raw == "union") return Operation::unite;
    if (raw == "subtract") return Operation::subtract;
    if (raw == "intersect") return Operation::intersect;
    return std::nullopt;
}

std::string_view rawValue(Operation op) {
    switch (op) {
    case Operation::unite: return "union";
    case Operation::subtract: return "subtract";
    case Operation::intersect: return "intersect";
    }
    return "union";
}

std::optional<Poly> Poly::make(std::vector<Vec3> pts) {
    if (pts.size() < 3) return std::nullopt;
    Vec3 n;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec3& a = pts[i];
        const Vec3& b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    if (!(n.length() > 1e-20)) return std::nullopt;
    n = n.normalized();
    const double w = n.dot(pts[0]);
    return Poly{std::move(pts), n, w};
}

std::vector<Poly> polys(const TriangleSoup& soup) {
    std::vector<Poly> out;
    out.reserve(soup.size());
    for (const Triangle3& t : soup)
        if (auto p = Poly::make({t[0], t[1], t[2]})) out.push_back(std::move(*p));
    return out;
}

void build(Tree& tree, std::vector<Poly> list0, double eps) {
    std::vector<std::pair<int, std::vector<Poly>>> work;
    work.emplace_back(0, std::move(list0));
    while (!work.empty()) {
        auto [index, list] = std::move(work.back());
        work.pop_back();
        if (list.empty()) continue;
        CsgSplit s;
        std::size_t first = 0;
        if (!tree.nodes[std::size_t(index)].plane) {
            // The polygon that gives a node its plane stays there unsplit.
            // Classified against its own plane it is coplanar when well
            // formed, but the Newell normal of a near-degenerate sliver can
            // leave its own corners beyond eps: split again and again by the
            // same plane in ever new children, it would never settle.
            tree.nodes[std::size_t(index)].plane = Plane{list.front().n, list.front().w};
            s.coFront.push_back(std::move(list.front()));
            first = 1;
        }
        const Plane plane = *tree.nodes[std::size_t(index)].plane;
        for (std::size_t k = first; k < list.size(); ++k) csgSplit(plane, std::move(list[k]), s, eps);
        auto& own = tree.nodes[std::size_t(index)].polys;
        for (auto& p : s.coFront) own.push_back(std::move(p));
        for (auto& p : s.coBack) own.push_back(std::move(p));
        if (!s.front.empty()) work.emplace_back(csgChild(tree, index, true), std::move(s.front));
        if (!s.back.empty()) work.emplace_back(csgChild(tree, index, false), std::move(s.back));
    }
}

std::vector<int> nodes(const Tree& tree) {
    std::vector<int> order, stack{0};
    order.reserve(tree.nodes.size());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        if (tree.nodes[std::size_t(i)].front >= 0) stack.push_back(tree.nodes[std::size_t(i)].front);
        if (tree.nodes[std::size_t(i)].back >= 0) stack.push_back(tree.nodes[std::size_t(i)].back);
    }
    return order;
}

std::vector<Poly> clip(std::vector<Poly> polys0, const Tree& tree, double eps) {
    std::vector<Poly> result;
    std::vector<std::pair<int, std::vector<Poly>>> work;
    work.emplace_back(0, std::move(polys0));
    while (!work.empty()) {
        auto [index, list] = std::move(work.back());
        work.pop_back();
        const Node& node = tree.nodes[std::size_t(index)];
        if (!node.plane) {
            for (auto& p : list) result.push_back(std::move(p));
            continue;
        }
        CsgSplit s;
        for (Poly& p : list) csgSplit(*node.plane, std::move(p), s, eps);
        for (auto& p : s.coFront) s.front.push_back(std::move(p));
        for (auto& p : s.coBack) s.back.push_back(std::move(p));
        if (node.front < 0) {
            for (auto& p : s.front) result.push_back(std::move(p));
        } else if (!s.front.empty()) {
            work.emplace_back(node.front, std::move(s.front));
        }
        // Without a back child the back list lies inside and is dropped.
        if (node.back >= 0 && !s.back.empty()) work.emplace_back(node.back, std::move(s.back));
    }
    return result;
}

void clipTo(Tree& a, const Tree& b, double eps) {
    for (int i : nodes(a)) a.nodes[std::size_t(i)].polys = clip(std::move(a.nodes[std::size_t(i)].polys), b, eps);
}

void invert(Tree& tree) {
    for (Node& node : tree.nodes) {
        for (Poly& p : node.polys) {
            std::reverse(p.v.begin(), p.v.end());
            p.n = -p.n;
            p.w = -p.w;
        }
        if (node.plane) *node.plane = Plane{-node.plane->n, -node.plane->w};
        std::swap(node.front, node.back);
    }
}

std::vector<Poly> allPolys(const Tree& tree) {
    std::vector<Poly> out;
    for (int i : nodes(tree))
        for (const Poly& p : tree.nodes[std::size_t(i)].polys) out.push_back(p);
    return out;
}

TriangleSoup apply(Operation op, const TriangleSoup& a, const TriangleSoup& b) {
    BBox3 box = BBox3::empty;
    for (const TriangleSoup* soup : {&a, &b})
        for (const Triangle3& t : *soup)
            for (const Vec3& p : t) box.add(p);
    if (a.empty() && b.empty()) return {};
    const Vec3 size = box.max - box.min;
    const double eps = std::max({1e-9, size.x, size.y, size.z}) * 1e-7;
    Tree A, B;
    build(A, polys(a), eps);
    build(B, polys(b), eps);
    switch (op) {
    case Operation::unite:
        clipTo(A, B, eps);
        clipTo(B, A, eps);
        invert(B);
        clipTo(B, A, eps);
        invert(B);
        build(A, allPolys(B), eps);
        break;
    case Operation::subtract:
        invert(A);
        clipTo(A, B, eps);
        clipTo(B, A, eps);
        invert(B);
        clipTo(B, A, eps);
        invert(B);
        build(A, allPolys(B), eps);
        invert(A);
        break;
    case Operation::intersect:
        invert(A);
        clipTo(B, A, eps);
        invert(B);
        clipTo(A, B, eps);
        clipTo(B, A, eps);
        build(A, allPolys(B), eps);
        invert(A);
        break;
    }
    TriangleSoup out;
    const double sliver = eps * eps;
    for (int i : nodes(A))
        for (const Poly& p : A.nodes[std::size_t(i)].polys)
            for (std::size_t k = 1; k + 1 < p.v.size(); ++k)
                if ((p.v[k] - p.v[0]).cross(p.v[k + 1] - p.v[0]).length() > sliver) out.push_back({p.v[0], p.v[k], p.v[k + 1]});
    return out;
}

}  // namespace zorva::CSG
