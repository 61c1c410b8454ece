// Polygon booleans on sets of straight-edged loops.
//
// The method is the classic edge-classification one, chosen because it needs
// no general-position assumptions and degrades gracefully on the touching,
// overlapping and collinear input that drawings are full of:
//
//   1. Normalise both sets (clean, drop degenerate loops, orient by depth).
//   2. Cut every edge of each set where the other set crosses or overlaps it.
//   3. Classify each cut edge by its midpoint: inside or outside the other
//      set (even-odd), or lying on an edge of the other set (shared).
//   4. Keep the edges the operation wants (reversing B's edges inside A for
//      subtract), chain them end to start into loops, normalise again.
//
// Example: A = the square (0,0)-(2,2), B = the square (1,1)-(3,3). Cutting
// gives A's right and top edges a cut at y = 1 and x = 1; for a union the
// pieces of A outside B and of B outside A survive, and chaining them gives
// the 8-corner outline.
//
// Shared edges (both sets have an edge along the same line) are decided once,
// from A's side: same direction keeps one copy for union and intersect,
// opposite directions keep it for subtract; B's copy is always skipped.
//
// Cost. Written directly, every stage compares every edge with every other.
// Here the pairs of edges that come near each other are found in one walk
// down two box trees (BoxTree.h); a ray test only counts the loops whose
// boxes hold the point (each loop outside contributes an even count); and
// normalising asks that only of loops with larger area. The results are
// those of the all-pairs formulation: the cuts are sorted, crossings only
// counted, and the one "first match" search (shared edges) visits its
// candidates in ascending edge order. On 10,000-edge inputs this runs within
// about 2-3x of Clipper's sweep (bench/PolygonBooleanBench.cpp).

#include "engine/Geometry/PolygonBoolean.h"

#include "engine/Geometry/BoxTree.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace zorva::PolygonBoolean {

namespace {

// Half the shoelace sum, as the loop is written (no recentring).
double shoelace(const Loop& loop) {
    double sum = 0;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = loop[i];
        const Vec2 b = loop[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

BBox2 edgeBox(const Edge& e) {
    BBox2 box;
    box.add(e.a);
    box.add(e.b);
    return box;
}

// The even-odd ray test of one edge a→b: does the ray from p towards +x
// cross it? The arithmetic is that of walking a loop from vertex j = a to
// vertex i = b, so results match a plain loop walk bit for bit.
bool crossesRay(const Edge& e, Vec2 p) {
    const Vec2 i = e.b;
    const Vec2 j = e.a;
    return ((i.y > p.y) != (j.y > p.y)) && p.x < (p.y - i.y) * (j.x - i.x) / (j.y - i.y) + i.x;
}

// The edges of a loop set, loop by loop, with a box tree over the loops'
// boxes and (built on first use) one over the edges.
//
// Ray parity is counted per loop. A loop whose box (widened by the ray slack
// in x) does not hold the point contributes an even count: above or below
// the box no edge straddles the ray, right of it no crossing lies further
// right, and left of it every straddling edge counts, and a closed loop has
// an even number of those. So only the loops whose boxes hold the point are
// counted: small ones edge by edge, large ones through a query of the edge
// tree along the ray, cut off where their boxes end.
class EdgeIndex {
public:
    std::vector<Edge> edges;               // loop by loop
    std::vector<std::uint32_t> loopOf;     // by edge
    std::vector<std::uint32_t> firstEdge;  // by loop, plus the end

    explicit EdgeIndex(const LoopSet& set) {
        const std::size_t loops = set.size();
        firstEdge.reserve(loops + 1);
        std::size_t total = 0;
        for (const Loop& loop : set)
            if (loop.size() >= 3) total += loop.size();
        edges.reserve(total);
        loopOf.reserve(total);
        double maxAbsX = 0;
        for (std::size_t l = 0; l < loops; ++l) {
            firstEdge.push_back(std::uint32_t(edges.size()));
            const Loop& loop = set[l];
            if (loop.size() < 3) continue;
            for (std::size_t k = 0; k < loop.size(); ++k) {
                edges.push_back({loop[k], loop[(k + 1) % loop.size()]});
                loopOf.push_back(std::uint32_t(l));
                maxAbsX = std::max(maxAbsX, std::fabs(loop[k].x));
            }
        }
        firstEdge.push_back(std::uint32_t(edges.size()));
        // A few ulps of the largest |x| bound the rounding of a computed
        // crossing; any edge ending further left cannot count.
        raySlack_ = maxAbsX * 1e-12 + 1e-300;

        std::vector<BBox2> loopBoxes(loops);
        for (std::size_t l = 0; l < loops; ++l) {
            for (std::uint32_t k = firstEdge[l]; k < firstEdge[l + 1]; ++k) loopBoxes[l].add(edges[k].a);
            if (loopBoxes[l].isEmpty()) continue;
            loopBoxes[l].min.x -= raySlack_;
            loopBoxes[l].max.x += raySlack_;
        }
        loopTree_ = BoxTree::build(std::move(loopBoxes));
    }

    const BoxTree& edgeTree() {
        if (!edgeTreeBuilt_) {
            std::vector<BBox2> boxes;
            boxes.reserve(edges.size());
            for (const Edge& e : edges) boxes.push_back(edgeBox(e));
            edgeTree_ = BoxTree::build(std::move(boxes));
            edgeTreeBuilt_ = true;
        }
        return edgeTree_;
    }

    // The loops, among those `consider` accepts, whose edges the ray from p
    // towards +x crosses an odd number of times, in no particular order.
    template <class F>
    const std::vector<std::uint32_t>& oddLoops(Vec2 p, F&& consider) {
        odd_.clear();
        loopTree_.query(BBox2{p, p}, [&](std::uint32_t l) {
            if (!consider(l)) return;
            const std::uint32_t first = firstEdge[l];
            const std::uint32_t end = firstEdge[l + 1];
            bool odd = false;
            if (end - first <= kSmallLoop) {
                for (std::uint32_t k = first; k < end; ++k)
                    if (crossesRay(edges[k], p)) odd = !odd;
            } else {
                odd = largeLoopParity(l, p);
            }
            if (odd) odd_.push_back(l);
        });
        return odd_;
    }

    bool inside(Vec2 p) {
        return oddLoops(p, [](std::uint32_t) { return true; }).size() % 2 == 1;
    }

private:
    static constexpr std::uint32_t kSmallLoop = 32;

    // The ray parity of one large loop through the edge tree. A closed loop
    // has an even number of edges straddling the ray's line, so the parity
    // of those crossing right of p equals that of the others; whichever side
    // of the loop's box is shorter is searched.
    bool largeLoopParity(std::uint32_t l, Vec2 p) {
        const BBox2& box = loopTree_.boxes[l];
        const bool searchLeft = p.x - box.min.x < box.max.x - p.x;
        const BBox2 ray = searchLeft ? BBox2{{box.min.x, p.y}, {p.x + raySlack_, p.y}}
                                     : BBox2{{p.x - raySlack_, p.y}, {box.max.x, p.y}};
        bool odd = false;
        edgeTree().query(ray, [&](std::uint32_t k) {
            if (loopOf[k] != l) return;
            const Edge& e = edges[k];
            if ((e.b.y > p.y) == (e.a.y > p.y)) return;  // does not straddle
            if (crossesRay(e, p) != searchLeft) odd = !odd;
        });
        return odd;
    }

    double raySlack_ = 0;
    BoxTree loopTree_;
    BoxTree edgeTree_;
    bool edgeTreeBuilt_ = false;
    std::vector<std::uint32_t> odd_;
};

// Cut parameters on edge a→b (direction d) from one other edge.
void addCuts(Vec2 a, Vec2 d, const Edge& other, double tol, std::vector<double>& cuts) {
    const Vec2 e = other.b - other.a;
    const double c = d.cross(e);
    const double el = e.length();
    const double dl = d.length();
    const bool parallel = el <= 1e-12 ? std::fabs(c) <= dl * 1e-24 : std::fabs(c) <= dl * el * 1e-12;
    const auto inner = [](double t) { return 1e-12 < t && t < 0.999999999999; };
    const Vec2 w = other.a - a;
    if (!parallel) {
        const double t = w.cross(e) / c;
        const double s = w.cross(d) / c;
        // The other edge's end points count, this edge's do not.
        if (inner(t) && -1e-9 <= s && s <= 1.000000001) cuts.push_back(t);
        return;
    }
    if (std::fabs(d.cross(w)) > tol * dl) return;  // parallel but off the carrier
    const double dd = d.lengthSquared();
    const double tl = w.dot(d) / dd;
    const double tm = (other.b - a).dot(d) / dd;
    if (inner(tl)) cuts.push_back(tl);
    if (inner(tm)) cuts.push_back(tm);
}

// Grid key of `chain`: the rounded cell coordinates, kept as doubles so that
// any coordinate has a key without an integer cast.
struct Key {
    double x = 0;
    double y = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// The pieces of `edge` cut by the edges by[k] for k in `candidates` whose
// boxes come within tol of it (others are passed over, so the candidates
// may be a superset), appended to `out`. `cuts` is scratch.
void cutEdge(const Edge& edge, const std::vector<Edge>& by, const std::uint32_t* candidates, std::size_t count,
             double tol, std::vector<double>& cuts, std::vector<Edge>& out) {
    const Vec2 d = edge.b - edge.a;
    if (!(d.lengthSquared() > tol * tol)) return;
    cuts.assign({0.0, 1.0});
    const BBox2 box = edgeBox(edge).expanded(tol);
    for (std::size_t c = 0; c < count; ++c)
        if (box.intersects(edgeBox(by[candidates[c]]))) addCuts(edge.a, d, by[candidates[c]], tol, cuts);
    std::sort(cuts.begin(), cuts.end());
    // Exact end points where the cut is an end, so that chaining meets them.
    const auto at = [&](double t) { return t == 0 ? edge.a : t == 1 ? edge.b : edge.a + d * t; };
    double current = cuts.front();
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        if (!(cuts[i] > current + 1e-12)) continue;
        const Vec2 p = at(current);
        const Vec2 q = at(cuts[i]);
        if ((q - p).length() > tol) out.push_back({p, q});
        current = cuts[i];
    }
}

// For every edge of one set, the edges of the other set whose boxes come
// within `near` of its box, ascending: the candidates for both its cuts and
// its shared-edge test. Stored as one array with an offset per edge.
struct Neighbours {
    std::vector<std::uint32_t> offset;  // edge i's list is [offset[i], offset[i + 1])
    std::vector<std::uint32_t> other;

    static Neighbours of(std::size_t count, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs,
                         bool bySecond) {
        Neighbours n;
        n.offset.assign(count + 1, 0);
        for (const auto& pr : pairs) ++n.offset[(bySecond ? pr.second : pr.first) + 1];
        for (std::size_t i = 0; i < count; ++i) n.offset[i + 1] += n.offset[i];
        n.other.resize(pairs.size());
        std::vector<std::uint32_t> fill(n.offset.begin(), n.offset.end() - 1);
        for (const auto& pr : pairs) {
            const std::uint32_t i = bySecond ? pr.second : pr.first;
            n.other[fill[i]++] = bySecond ? pr.first : pr.second;
        }
        for (std::size_t i = 0; i < count; ++i)
            std::sort(n.other.begin() + n.offset[i], n.other.begin() + n.offset[i + 1]);
        return n;
    }

    const std::uint32_t* begin(std::size_t i) const { return other.data() + offset[i]; }
    std::size_t count(std::size_t i) const { return offset[i + 1] - offset[i]; }
};

double distanceToEdge(Vec2 p, const Edge& e) {
    const Vec2 d = e.b - e.a;
    const double dd = d.lengthSquared();
    if (dd < 1e-9) return (p - e.a).length();
    const double t = std::clamp((p - e.a).dot(d) / dd, 0.0, 1.0);
    return (e.a + d * t - p).length();
}

// The first of the candidate edges (ascending) within `near` of m whose
// direction is parallel to û: an edge both sets share.
const Edge* sharedEdge(const std::vector<Edge>& by, const std::uint32_t* candidates, std::size_t count, Vec2 m,
                       Vec2 u, double near) {
    const BBox2 around = BBox2{m, m}.expanded(near);
    for (std::size_t c = 0; c < count; ++c) {
        const Edge& e = by[candidates[c]];
        if (!around.intersects(edgeBox(e))) continue;  // cheaper than the distance
        if (distanceToEdge(m, e) <= near && std::fabs(u.cross((e.b - e.a).normalized())) < 1e-6) return &e;
    }
    return nullptr;
}

bool keepFromA(Op op, bool shared, bool sameDirection, bool insideB) {
    if (shared) return sameDirection ? (op == Op::unionWith || op == Op::intersect) : op == Op::subtract;
    return insideB ? op == Op::intersect : (op == Op::unionWith || op == Op::subtract);
}

LoopSet combine(Op op, const LoopSet& a, const LoopSet& b) {
    const LoopSet na = normalize(a);
    const LoopSet nb = normalize(b);
    BBox2 box;
    for (const auto* set : {&na, &nb})
        for (const Loop& loop : *set)
            for (Vec2 p : loop) box.add(p);
    if (box.isEmpty()) return {};
    const double tol = std::max({1.0, box.width(), box.height()}) * 1e-9;
    const double near = 10 * tol;

    EdgeIndex ia(na);
    EdgeIndex ib(nb);
    // Every pair of edges within `near` of each other, found in one walk;
    // it holds all candidates of the cut search (within tol) and of the
    // shared-edge test (within `near` of a midpoint on the edge).
    // Long diagonal edges have large boxes that meet many others; a pair
    // where one edge lies wholly on one side of the other's carrier line,
    // further than 2·near from it, can neither cross, overlap nor share, and
    // is dropped (near exceeds the 1e-9 parameter slack of the cut test).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    const auto apart = [gap = 2 * near](const Edge& e, const Edge& f) {
        const Vec2 d = e.b - e.a;
        const double l = d.length();
        if (!(l > 0)) return false;
        const double h0 = d.cross(f.a - e.a) / l;
        const double h1 = d.cross(f.b - e.a) / l;
        return (h0 > gap && h1 > gap) || (h0 < -gap && h1 < -gap);
    };
    BoxTree::forEachPair(ia.edgeTree(), ib.edgeTree(), near, [&](std::uint32_t i, std::uint32_t j) {
        if (!apart(ia.edges[i], ib.edges[j]) && !apart(ib.edges[j], ia.edges[i])) pairs.push_back({i, j});
    });
    const Neighbours nearA = Neighbours::of(ia.edges.size(), pairs, false);
    const Neighbours nearB = Neighbours::of(ib.edges.size(), pairs, true);

    std::vector<Edge> kept;
    kept.reserve(ia.edges.size() + ib.edges.size() + pairs.size());
    std::vector<Edge> pieces;
    std::vector<double> cuts;
    for (std::size_t i = 0; i < ia.edges.size(); ++i) {
        pieces.clear();
        cutEdge(ia.edges[i], ib.edges, nearA.begin(i), nearA.count(i), tol, cuts, pieces);
        for (const Edge& e : pieces) {
            const Vec2 m = (e.a + e.b) * 0.5;
            const Vec2 u = (e.b - e.a).normalized();
            const Edge* shared = sharedEdge(ib.edges, nearA.begin(i), nearA.count(i), m, u, near);
            const bool same = shared && u.dot((shared->b - shared->a).normalized()) > 0;
            if (keepFromA(op, shared != nullptr, same, !shared && ib.inside(m))) kept.push_back(e);
        }
    }
    for (std::size_t j = 0; j < ib.edges.size(); ++j) {
        pieces.clear();
        cutEdge(ib.edges[j], ia.edges, nearB.begin(j), nearB.count(j), tol, cuts, pieces);
        for (const Edge& e : pieces) {
            const Vec2 m = (e.a + e.b) * 0.5;
            // Shared edges were decided from A's side.
            if (sharedEdge(ia.edges, nearB.begin(j), nearB.count(j), m, (e.b - e.a).normalized(), near)) continue;
            const bool insideA = ia.inside(m);
            if (insideA && op == Op::subtract) kept.push_back({e.b, e.a});
            else if (insideA && op == Op::intersect) kept.push_back(e);
            else if (!insideA && op == Op::unionWith) kept.push_back(e);
        }
    }
    return normalize(chain(kept, near));
}

}  // namespace

LoopSet apply(Op op, const LoopSet& a, const LoopSet& b) {
    if (op == Op::xorWith) return apply(Op::unionWith, apply(Op::subtract, a, b), apply(Op::subtract, b, a));
    return combine(op, a, b);
}

Loop dedupe(const Loop& loop) {
    Loop out;
    out.reserve(loop.size());
    for (Vec2 p : loop)
        if (out.empty() || !p.isClose(out.back(), 1e-9)) out.push_back(p);
    if (out.size() > 1 && out.back().isClose(out.front(), 1e-9)) out.pop_back();
    return out;
}

LoopSet normalize(const LoopSet& set) {
    LoopSet loops;
    std::vector<double> areas;
    for (const Loop& raw : set) {
        // A non-finite point has no place in an outline; it is dropped so
        // that the rest of the loop still counts.
        Loop finitePoints;
        finitePoints.reserve(raw.size());
        for (Vec2 p : raw)
            if (p.isFinite()) finitePoints.push_back(p);
        Loop loop = dedupe(finitePoints);
        if (loop.size() <= 2) continue;
        const double a = shoelace(loop);
        if (!(std::fabs(a) > 1e-12)) continue;
        loops.push_back(std::move(loop));
        areas.push_back(a);
    }

    // Depth: the larger loops that hold the loop's first point, found with
    // one ray query per loop; the largest loops need none.
    double largest = 0;
    for (double a : areas) largest = std::max(largest, std::fabs(a));
    EdgeIndex index(loops);
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const double size = std::fabs(areas[l]);
        const auto larger = [&](std::uint32_t m) { return std::fabs(areas[m]) > size; };
        const int depth = size < largest ? int(index.oddLoops(loops[l].front(), larger).size()) : 0;
        const bool wantCounterClockwise = depth % 2 == 0;
        if ((areas[l] > 0) != wantCounterClockwise) std::reverse(loops[l].begin(), loops[l].end());
    }
    return loops;
}

double area(const LoopSet& set) {
    double sum = 0;
    for (const Loop& loop : normalize(set)) sum += shoelace(loop);
    return sum;
}

bool contains(const LoopSet& set, Vec2 point) {
    bool odd = false;
    for (const Loop& loop : set) {
        if (loop.size() < 3) continue;
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
            if (crossesRay({loop[j], loop[i]}, point)) odd = !odd;
    }
    return odd;
}

std::optional<LoopSet> loops(const Geometry& geometry, const ZorvaDocument*) {
    if (const auto* hatch = geometry.as<HatchGeom>()) {
        LoopSet set;
        for (const auto& boundary : hatch->loops) {
            Loop run = GeometryOps::polylinePoints(boundary, true);
            if (run.size() > 1 && run.back().isClose(run.front(), 1e-9)) run.pop_back();
            set.push_back(std::move(run));
        }
        return set;
    }
    const auto outline = CommandHelpers::closedLoop(geometry);
    if (!outline) return std::nullopt;
    return LoopSet{CommandHelpers::loopPoints(*outline)};
}

std::vector<Edge> edges(const LoopSet& set) {
    std::vector<Edge> out;
    for (const Loop& loop : set) {
        if (loop.size() <= 2) continue;
        for (std::size_t k = 0; k < loop.size(); ++k) out.push_back({loop[k], loop[(k + 1) % loop.size()]});
    }
    return out;
}

std::vector<Edge> split(const std::vector<Edge>& edges, const std::vector<Edge>& by, double tol) {
    std::vector<BBox2> boxes;
    boxes.reserve(by.size());
    for (const Edge& e : by) boxes.push_back(edgeBox(e));
    const BoxTree tree = BoxTree::build(std::move(boxes));
    std::vector<Edge> out;
    out.reserve(edges.size());
    std::vector<double> cuts;
    std::vector<std::uint32_t> candidates;
    for (const Edge& edge : edges) {
        tree.sortedHits(edgeBox(edge).expanded(tol), candidates);
        cutEdge(edge, by, candidates.data(), candidates.size(), tol, cuts, out);
    }
    return out;
}

LoopSet chain(const std::vector<Edge>& edges, double tol) {
    const double cell = 100 * tol;
    const auto key = [cell](Vec2 p) { return Key{std::round(p.x / cell), std::round(p.y / cell)}; };
    // Edges by the key of their start, in edge order within a key: a sorted
    // table searched by binary search stands in for a map of lists.
    struct Start {
        Key key;
        std::uint32_t edge;
    };
    const auto before = [](const Start& l, const Start& r) {
        if (l.key.x != r.key.x) return l.key.x < r.key.x;
        if (l.key.y != r.key.y) return l.key.y < r.key.y;
        return l.edge < r.edge;
    };
    std::vector<Start> starts;
    starts.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Key k = key(edges[i].a);
        // A NaN key matches nothing, as no map would find it.
        if (!std::isnan(k.x) && !std::isnan(k.y)) starts.push_back({k, std::uint32_t(i)});
    }
    std::sort(starts.begin(), starts.end(), before);

    std::vector<bool> used(edges.size(), false);
    LoopSet out;
    Loop points;
    std::vector<std::uint32_t> candidates;
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (used[start]) continue;
        points.clear();
        const Key first = key(edges[start].a);
        std::size_t current = start;
        bool discarded = false;
        for (std::size_t steps = 0; steps <= edges.size(); ++steps) {
            used[current] = true;
            points.push_back(edges[current].a);
            const Key end = key(edges[current].b);
            if (end == first) break;
            candidates.clear();
            auto it = std::lower_bound(starts.begin(), starts.end(), Start{end, 0}, before);
            for (; it != starts.end() && it->key == end; ++it)
                if (!used[it->edge]) candidates.push_back(it->edge);
            if (candidates.empty()) {
                discarded = true;
                break;
            }
            // At a fork take the sharpest right turn (the smallest signed
            // turn angle), the earlier edge winning ties.
            const Vec2 u = edges[current].b - edges[current].a;
            std::size_t next = candidates.front();
            double bestTurn = kInfinity;
            for (std::uint32_t c : candidates) {
                const Vec2 v = edges[c].b - edges[c].a;
                const double turn = std::atan2(u.cross(v), u.dot(v));
                if (candidates.size() == 1 || turn < bestTurn) {
                    bestTurn = turn;
                    next = c;
                }
            }
            current = next;
        }
        if (discarded || points.size() <= 2) continue;
        Loop loop = simplify(points);
        if (loop.size() > 2) out.push_back(std::move(loop));
    }
    return out;
}

Loop simplify(const Loop& loop) {
    const std::size_t n = loop.size();
    if (n <= 3) return loop;
    // Removing a vertex changes only whether its two neighbours run straight
    // on, so the set of straight vertices is kept up to date instead of
    // rescanning the loop after every removal; taking its smallest member
    // removes exactly the vertex a rescan from the start would find.
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    const auto straight = [&](std::size_t i) {
        const Vec2 u = loop[i] - loop[prev[i]];
        const Vec2 v = loop[next[i]] - loop[i];
        return std::fabs(u.cross(v)) <= 1e-9 * std::max(u.length() * v.length(), 1e-18) && u.dot(v) > 0;
    };
    std::set<std::size_t> straightOnes;
    for (std::size_t i = 0; i < n; ++i)
        if (straight(i)) straightOnes.insert(i);
    std::vector<bool> removed(n, false);
    std::size_t alive = n;
    const auto update = [&](std::size_t i) {
        if (straight(i)) straightOnes.insert(i);
        else straightOnes.erase(i);
    };
    while (alive > 3 && !straightOnes.empty()) {
        const std::size_t i = *straightOnes.begin();
        straightOnes.erase(straightOnes.begin());
        removed[i] = true;
        --alive;
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        update(prev[i]);
        update(next[i]);
    }
    Loop out;
    out.reserve(alive);
    for (std::size_t i = 0; i < n; ++i)
        if (!removed[i]) out.push_back(loop[i]);
    return out;
}

}  // namespace zorva::PolygonBoolean

namespace zorva {

void hashAppend(Hasher& h, PolygonBoolean::Op op) { hashAppend(h, enumName(op)); }

}  // namespace zorva
