#include "engine/Geometry/CSG.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zorva::CSG {

namespace {

// A convex planar polygon; pieces of a split keep the plane of their parent.
struct CsgPoly {
    std::vector<Vec3> v;
    Vec3 n;
    double w = 0;
};

// Nodes live in one pool and name their children by index, so releasing a
// deep tree never recurses.
struct CsgNode {
    bool hasPlane = false;
    Vec3 n;
    double w = 0;
    int front = -1;
    int back = -1;
    std::vector<CsgPoly> polys;
};

struct CsgTree {
    std::vector<CsgNode> nodes{CsgNode{}};
};

std::optional<CsgPoly> csgPolyOf(std::vector<Vec3> pts) {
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
    return CsgPoly{std::move(pts), n, w};
}

struct CsgSplit {
    std::vector<CsgPoly> coFront, coBack, front, back;
};

void csgSplit(const CsgNode& node, CsgPoly poly, CsgSplit& out, double eps) {
    enum : int { coplanar = 0, inFront = 1, behind = 2, spanning = 3 };
    int polyClass = 0;
    std::vector<int> classes(poly.v.size());
    for (std::size_t i = 0; i < poly.v.size(); ++i) {
        const double d = node.n.dot(poly.v[i]) - node.w;
        classes[i] = d > eps ? inFront : d < -eps ? behind : coplanar;
        polyClass |= classes[i];
    }
    switch (polyClass) {
    case coplanar:
        (node.n.dot(poly.n) > 0 ? out.coFront : out.coBack).push_back(std::move(poly));
        return;
    case inFront: out.front.push_back(std::move(poly)); return;
    case behind: out.back.push_back(std::move(poly)); return;
    default: break;
    }
    std::vector<Vec3> f, b;
    const std::size_t count = poly.v.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = (i + 1) % count;
        const int ci = classes[i], cj = classes[j];
        const Vec3& vi = poly.v[i];
        const Vec3& vj = poly.v[j];
        if (ci != behind) f.push_back(vi);
        if (ci != inFront) b.push_back(vi);
        if ((ci | cj) == spanning) {
            const double t = (node.w - node.n.dot(vi)) / node.n.dot(vj - vi);
            const Vec3 p = vi + (vj - vi) * t;
            f.push_back(p);
            b.push_back(p);
        }
    }
    if (f.size() >= 3) out.front.push_back(CsgPoly{std::move(f), poly.n, poly.w});
    if (b.size() >= 3) out.back.push_back(CsgPoly{std::move(b), poly.n, poly.w});
}

void csgBuild(CsgTree& tree, std::vector<CsgPoly> polys, double eps) {
    std::vector<std::pair<int, std::vector<CsgPoly>>> work;
    work.emplace_back(0, std::move(polys));
    while (!work.empty()) {
        auto [index, list] = std::move(work.back());
        work.pop_back();
        if (list.empty()) continue;
        if (!tree.nodes[index].hasPlane) {
            tree.nodes[index].hasPlane = true;
            tree.nodes[index].n = list.front().n;
            tree.nodes[index].w = list.front().w;
        }
        CsgSplit s;
        for (CsgPoly& p : list) csgSplit(tree.nodes[index], std::move(p), s, eps);
        auto& own = tree.nodes[index].polys;
        for (auto& p : s.coFront) own.push_back(std::move(p));
        for (auto& p : s.coBack) own.push_back(std::move(p));
        if (!s.front.empty()) {
            if (tree.nodes[index].front < 0) {
                tree.nodes[index].front = static_cast<int>(tree.nodes.size());
                tree.nodes.emplace_back();
            }
            work.emplace_back(tree.nodes[index].front, std::move(s.front));
        }
        if (!s.back.empty()) {
            if (tree.nodes[index].back < 0) {
                tree.nodes[index].back = static_cast<int>(tree.nodes.size());
                tree.nodes.emplace_back();
            }
            work.emplace_back(tree.nodes[index].back, std::move(s.back));
        }
    }
}

// Preorder: each node, then its back subtree, then its front subtree.
std::vector<int> csgNodeOrder(const CsgTree& tree) {
    std::vector<int> order, stack{0};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        if (tree.nodes[i].front >= 0) stack.push_back(tree.nodes[i].front);
        if (tree.nodes[i].back >= 0) stack.push_back(tree.nodes[i].back);
    }
    return order;
}

// The parts of the polygons outside the solid of the tree.
std::vector<CsgPoly> csgClip(std::vector<CsgPoly> polys, const CsgTree& tree, double eps) {
    std::vector<CsgPoly> result;
    std::vector<std::pair<int, std::vector<CsgPoly>>> work;
    work.emplace_back(0, std::move(polys));
    while (!work.empty()) {
        auto [index, list] = std::move(work.back());
        work.pop_back();
        const CsgNode& node = tree.nodes[index];
        if (!node.hasPlane) {
            for (auto& p : list) result.push_back(std::move(p));
            continue;
        }
        CsgSplit s;
        for (CsgPoly& p : list) csgSplit(node, std::move(p), s, eps);
        for (auto& p : s.coFront) s.front.push_back(std::move(p));
        for (auto& p : s.coBack) s.back.push_back(std::move(p));
        if (node.front < 0) {
            for (auto& p : s.front) result.push_back(std::move(p));
        } else if (!s.front.empty()) {
            work.emplace_back(node.front, std::move(s.front));
        }
        if (node.back >= 0 && !s.back.empty()) work.emplace_back(node.back, std::move(s.back));
    }
    return result;
}

void csgClipTo(CsgTree& a, const CsgTree& b, double eps) {
    for (int i : csgNodeOrder(a)) a.nodes[i].polys = csgClip(std::move(a.nodes[i].polys), b, eps);
}

void csgInvert(CsgTree& tree) {
    for (CsgNode& node : tree.nodes) {
        for (CsgPoly& p : node.polys) {
            std::reverse(p.v.begin(), p.v.end());
            p.n = -p.n;
            p.w = -p.w;
        }
        if (node.hasPlane) {
            node.n = -node.n;
            node.w = -node.w;
        }
        std::swap(node.front, node.back);
    }
}

std::vector<CsgPoly> csgAllPolys(const CsgTree& tree) {
    std::vector<CsgPoly> out;
    for (int i : csgNodeOrder(tree))
        for (const CsgPoly& p : tree.nodes[i].polys) out.push_back(p);
    return out;
}

std::vector<CsgPoly> csgPolysOf(const TriangleSoup& soup) {
    std::vector<CsgPoly> out;
    out.reserve(soup.size());
    for (const Triangle3& t : soup)
        if (auto p = csgPolyOf({t[0], t[1], t[2]})) out.push_back(std::move(*p));
    return out;
}

}  // namespace

std::optional<Operation> operation(std::string_view raw) {
    if (raw == "union") return Operation::unite;
    if (raw == "subtract") return Operation::subtract;
    if (raw == "intersect") return Operation::intersect;
    return std::nullopt;
}

TriangleSoup apply(Operation op, const TriangleSoup& a, const TriangleSoup& b) {
    BBox3 box = BBox3::empty;
    for (const TriangleSoup* soup : {&a, &b})
        for (const Triangle3& t : *soup)
            for (const Vec3& p : t) box.add(p);
    if (a.empty() && b.empty()) return {};
    const Vec3 size = box.max - box.min;
    const double eps = std::max({1e-9, size.x, size.y, size.z}) * 1e-7;
    CsgTree A, B;
    csgBuild(A, csgPolysOf(a), eps);
    csgBuild(B, csgPolysOf(b), eps);
    switch (op) {
    case Operation::unite:
        csgClipTo(A, B, eps);
        csgClipTo(B, A, eps);
        csgInvert(B);
        csgClipTo(B, A, eps);
        csgInvert(B);
        csgBuild(A, csgAllPolys(B), eps);
        break;
    case Operation::subtract:
        csgInvert(A);
        csgClipTo(A, B, eps);
        csgClipTo(B, A, eps);
        csgInvert(B);
        csgClipTo(B, A, eps);
        csgInvert(B);
        csgBuild(A, csgAllPolys(B), eps);
        csgInvert(A);
        break;
    case Operation::intersect:
        csgInvert(A);
        csgClipTo(B, A, eps);
        csgInvert(B);
        csgClipTo(A, B, eps);
        csgClipTo(B, A, eps);
        csgBuild(A, csgAllPolys(B), eps);
        csgInvert(A);
        break;
    }
    TriangleSoup out;
    const double sliver = eps * eps;
    for (const CsgPoly& p : csgAllPolys(A))
        for (std::size_t k = 1; k + 1 < p.v.size(); ++k)
            if ((p.v[k] - p.v[0]).cross(p.v[k + 1] - p.v[0]).length() > sliver) out.push_back({p.v[0], p.v[k], p.v[k + 1]});
    return out;
}

}  // namespace zorva::CSG
