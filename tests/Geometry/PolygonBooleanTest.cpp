#include "engine/Geometry/PolygonBoolean.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {
namespace PolygonBooleanTestScope {

using GeometryTesting::kNaN;

using namespace PolygonBoolean;

Loop rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double signedArea(const Loop& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) sum += loop[i].cross(loop[(i + 1) % loop.size()]);
    return sum / 2;
}

// A star with `points` tips, rotated by `phase`, around c.
Loop star(Vec2 c, int points, double outer, double inner, double phase) {
    Loop loop;
    for (int i = 0; i < 2 * points; ++i)
        loop.push_back(c + Vec2::polar(i % 2 ? inner : outer, phase + i * kPi / points));
    return loop;
}

double distanceToSet(Vec2 p, const LoopSet& set) {
    double best = kInfinity;
    for (const Loop& loop : set)
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vec2 a = loop[i];
            const Vec2 d = loop[(i + 1) % loop.size()] - a;
            const double t = std::clamp((p - a).dot(d) / d.lengthSquared(), 0.0, 1.0);
            best = std::min(best, (a + d * t - p).length());
        }
    return best;
}

bool expected(Op op, bool inA, bool inB) {
    switch (op) {
    case Op::unionWith: return inA || inB;
    case Op::subtract: return inA && !inB;
    case Op::intersect: return inA && inB;
    case Op::xorWith: return inA != inB;
    }
    return false;
}

// Every result must hold exactly the points the operation asks for, away
// from the boundaries where insideness is a matter of rounding.
void expectPointwise(const LoopSet& a, const LoopSet& b, double step, BBox2 area) {
    for (Op op : allOps) {
        const LoopSet result = apply(op, a, b);
        int checked = 0;
        for (double x = area.min.x; x <= area.max.x; x += step)
            for (double y = area.min.y; y <= area.max.y; y += step) {
                const Vec2 p{x + step * 0.137, y + step * 0.291};
                if (distanceToSet(p, a) < 1e-6 || distanceToSet(p, b) < 1e-6) continue;
                ++checked;
                ASSERT_EQ(contains(result, p), expected(op, contains(a, p), contains(b, p)))
                    << enumName(op) << " at " << p.description();
            }
        EXPECT_GT(checked, 100);
        for (const Loop& loop : result) EXPECT_GE(loop.size(), 3u);
    }
}

TEST(PolygonBooleanOpTest, RawTextsOrderAndHash) {
    EXPECT_EQ(parseEnum<Op>("intersect"), Op::intersect);
    EXPECT_EQ(parseEnum<Op>("union"), Op::unionWith);
    EXPECT_EQ(parseEnum<Op>("xor"), Op::xorWith);
    EXPECT_FALSE(parseEnum<Op>("Union"));
    EXPECT_FALSE(parseEnum<Op>(""));
    EXPECT_EQ(allOps, (std::array<Op, 4>{Op::unionWith, Op::subtract, Op::intersect, Op::xorWith}));
    EXPECT_EQ(hashOf(Op::subtract), hashOf(std::string_view("subtract")));
}

TEST(PolygonBooleanTest, SquareCases) {
    const LoopSet unit{rect(0, 0, 1, 1)};
    const LoopSet right{rect(1, 0, 2, 1)};
    const LoopSet a{rect(0, 0, 2, 2)};
    const LoopSet b{rect(1, 1, 3, 3)};
    const LoopSet big{rect(0, 0, 4, 4)};
    const LoopSet inner{rect(1, 1, 3, 3)};
    const LoopSet far{rect(5, 5, 6, 6)};
    struct Case {
        const char* name;
        Op op;
        LoopSet a;
        LoopSet b;
        double area;
        std::vector<std::size_t> points;  // per result loop
    } cases[] = {
        {"shared side union", Op::unionWith, unit, right, 2, {4}},
        {"shared side intersect", Op::intersect, unit, right, 0, {}},
        {"shared side subtract", Op::subtract, unit, right, 1, {4}},
        {"corner union", Op::unionWith, a, b, 7, {8}},
        {"corner intersect", Op::intersect, a, b, 1, {4}},
        {"corner subtract", Op::subtract, a, b, 3, {6}},
        // The two L shapes touch at (2, 1) and (1, 2); chaining turns right
        // there, giving their common outline and the square between them.
        {"corner xor", Op::xorWith, a, b, 6, {8, 4}},
        {"hole", Op::subtract, big, inner, 12, {4, 4}},
        {"inner minus outer", Op::subtract, inner, big, 0, {}},
        {"nested intersect", Op::intersect, big, inner, 4, {4}},
        {"disjoint intersect", Op::intersect, unit, far, 0, {}},
        {"disjoint union", Op::unionWith, unit, far, 2, {4, 4}},
        {"identical union", Op::unionWith, unit, unit, 1, {4}},
        {"identical intersect", Op::intersect, unit, unit, 1, {4}},
        {"identical subtract", Op::subtract, unit, unit, 0, {}},
        {"identical xor", Op::xorWith, unit, unit, 0, {}},
        {"empty sets", Op::unionWith, {}, {}, 0, {}},
        {"empty union B", Op::unionWith, {}, a, 4, {4}},
        {"empty minus B", Op::subtract, {}, a, 0, {}},
        {"B minus empty", Op::subtract, a, {}, 4, {4}},
        {"empty xor B", Op::xorWith, {}, a, 4, {4}},
    };
    for (const Case& c : cases) {
        const LoopSet result = apply(c.op, c.a, c.b);
        EXPECT_NEAR(area(result), c.area, 1e-9) << c.name;
        ASSERT_EQ(result.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i].size(), c.points[i]) << c.name;
    }
    const LoopSet holed = apply(Op::subtract, big, inner);
    EXPECT_GT(signedArea(holed[0]), 0);  // outer counter-clockwise
    EXPECT_LT(signedArea(holed[1]), 0);  // hole clockwise
}

TEST(PolygonBooleanTest, OrientationAndNesting) {
    Loop clockwise = rect(0, 0, 10, 10);
    std::reverse(clockwise.begin(), clockwise.end());
    const LoopSet out = apply(Op::unionWith, {clockwise}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(signedArea(out[0]), 100, 1e-9);

    // A frame (outer with a hole) and an island in the hole.
    const LoopSet frame{rect(0, 0, 10, 10), rect(2, 2, 8, 8)};
    const LoopSet island{rect(4, 4, 6, 6)};
    const LoopSet all = apply(Op::unionWith, frame, island);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NEAR(area(all), 100 - 36 + 4, 1e-9);
    const int signs[] = {1, -1, 1};  // outer, hole, island
    for (std::size_t i = 0; i < 3; ++i) EXPECT_GT(signedArea(all[i]) * signs[i], 0);
    EXPECT_TRUE(apply(Op::intersect, frame, island).empty());
    EXPECT_NEAR(area(apply(Op::subtract, frame, {rect(-1, 4, 11, 6)})), 64 - 2 * 4, 1e-9);
}

TEST(PolygonBooleanTest, ResultsHoldExactlyTheRequestedPoints) {
    const LoopSet stars{star({0, 0}, 7, 10, 4, 0), rect(-1, -1, 1, 1)};
    const LoopSet other{star({3, 1}, 5, 9, 3, 0.3)};
    expectPointwise(stars, other, 0.37, BBox2{{-12, -12}, {13, 12}});
    // Touching and overlapping sides.
    expectPointwise({rect(0, 0, 4, 4), rect(4, 0, 6, 2)}, {rect(2, 2, 6, 6), rect(0, 4, 2, 5)}, 0.23,
                    BBox2{{-1, -1}, {7, 7}});
}

TEST(PolygonBooleanTest, AreasAddUpOnLargeInput) {
    const LoopSet a{star({0, 0}, 400, 100, 60, 0)};
    const LoopSet b{star({3, 1}, 400, 100, 60, 0.0005)};
    const double u = area(apply(Op::unionWith, a, b));
    const double i = area(apply(Op::intersect, a, b));
    const double s = area(apply(Op::subtract, a, b));
    const double x = area(apply(Op::xorWith, a, b));
    EXPECT_NEAR(u + i, area(a) + area(b), 1e-6 * u);
    EXPECT_NEAR(s + i, area(a), 1e-6 * u);
    EXPECT_NEAR(x, u - i, 1e-6 * u);
}

// ---- the all-pairs formulation, written plainly, as the reference --------

double shoelace(const Loop& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vec2 a = loop[i];
        const Vec2 b = loop[(i + 1) % loop.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

LoopSet plainNormalize(const LoopSet& set) {
    LoopSet kept;
    for (const Loop& raw : set) {
        Loop loop = dedupe(raw);
        if (loop.size() > 2 && std::fabs(shoelace(loop)) > 1e-12) kept.push_back(loop);
    }
    LoopSet out = kept;
    for (std::size_t l = 0; l < kept.size(); ++l) {
        int depth = 0;
        for (std::size_t m = 0; m < kept.size(); ++m)
            if (m != l && std::fabs(shoelace(kept[m])) > std::fabs(shoelace(kept[l])) &&
                contains({kept[m]}, kept[l].front()))
                ++depth;
        if ((shoelace(kept[l]) > 0) != (depth % 2 == 0)) std::reverse(out[l].begin(), out[l].end());
    }
    return out;
}

std::vector<Edge> plainSplit(const std::vector<Edge>& edges, const std::vector<Edge>& by, double tol) {
    std::vector<Edge> out;
    for (const Edge& edge : edges) {
        const Vec2 a = edge.a;
        const Vec2 d = edge.b - a;
        if (d.lengthSquared() <= tol * tol) continue;
        std::vector<double> cuts{0, 1};
        BBox2 box;
        box.add(edge.a);
        box.add(edge.b);
        box = box.expanded(tol);
        for (const Edge& other : by) {
            BBox2 ob;
            ob.add(other.a);
            ob.add(other.b);
            if (!box.intersects(ob)) continue;
            const Vec2 e = other.b - other.a;
            const double c = d.cross(e);
            const bool parallel =
                e.length() <= 1e-12 ? std::fabs(c) <= d.length() * 1e-24 : std::fabs(c) <= d.length() * e.length() * 1e-12;
            const Vec2 w = other.a - a;
            const auto inner = [](double t) { return 1e-12 < t && t < 0.999999999999; };
            if (!parallel) {
                const double t = w.cross(e) / c;
                const double s = w.cross(d) / c;
                if (inner(t) && -1e-9 <= s && s <= 1.000000001) cuts.push_back(t);
            } else if (std::fabs(d.cross(w)) <= tol * d.length()) {
                for (double t : {w.dot(d) / d.lengthSquared(), (other.b - a).dot(d) / d.lengthSquared()})
                    if (inner(t)) cuts.push_back(t);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        const auto at = [&](double t) { return t == 0 ? edge.a : t == 1 ? edge.b : a + d * t; };
        double current = cuts[0];
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            if (!(cuts[i] > current + 1e-12)) continue;
            if ((at(cuts[i]) - at(current)).length() > tol) out.push_back({at(current), at(cuts[i])});
            current = cuts[i];
        }
    }
    return out;
}

const Edge* plainShared(const std::vector<Edge>& set, Vec2 m, Vec2 u, double near) {
    for (const Edge& e : set) {
        const Vec2 d = e.b - e.a;
        const double dist = d.lengthSquared() < 1e-9
                                ? (m - e.a).length()
                                : (e.a + d * std::clamp((m - e.a).dot(d) / d.lengthSquared(), 0.0, 1.0) - m).length();
        if (dist <= near && std::fabs(u.cross(d.normalized())) < 1e-6) return &e;
    }
    return nullptr;
}

LoopSet plainApply(Op op, const LoopSet& a, const LoopSet& b) {
    if (op == Op::xorWith)
        return plainApply(Op::unionWith, plainApply(Op::subtract, a, b), plainApply(Op::subtract, b, a));
    const LoopSet na = plainNormalize(a);
    const LoopSet nb = plainNormalize(b);
    BBox2 box;
    for (const auto* set : {&na, &nb})
        for (const Loop& loop : *set)
            for (Vec2 p : loop) box.add(p);
    if (box.isEmpty()) return {};
    const double tol = std::max({1.0, box.width(), box.height()}) * 1e-9;
    const std::vector<Edge> ea = edges(na), eb = edges(nb);
    std::vector<Edge> kept;
    for (const Edge& e : plainSplit(ea, eb, tol)) {
        const Vec2 m = (e.a + e.b) * 0.5;
        const Vec2 u = (e.b - e.a).normalized();
        if (const Edge* shared = plainShared(eb, m, u, 10 * tol)) {
            const bool same = u.dot((shared->b - shared->a).normalized()) > 0;
            if (same ? op != Op::subtract : op == Op::subtract) kept.push_back(e);
        } else if (contains(nb, m) ? op == Op::intersect : op != Op::intersect) {
            kept.push_back(e);
        }
    }
    for (const Edge& e : plainSplit(eb, ea, tol)) {
        const Vec2 m = (e.a + e.b) * 0.5;
        if (plainShared(ea, m, (e.b - e.a).normalized(), 10 * tol)) continue;
        const bool inside = contains(na, m);
        if (inside && op == Op::subtract) kept.push_back({e.b, e.a});
        else if (inside && op == Op::intersect) kept.push_back(e);
        else if (!inside && op == Op::unionWith) kept.push_back(e);
    }
    return plainNormalize(chain(kept, 10 * tol));
}

// Loops on a coarse integer grid: shared sides, collinear overlaps, touching
// corners and nested loops everywhere.
LoopSet gridLoops(unsigned seed, int loops) {
    unsigned state = seed * 2654435761u + 12345u;
    const auto next = [&state](int n) { return int(((state = state * 1664525u + 1013904223u) >> 16) % unsigned(n)); };
    LoopSet set;
    for (int l = 0; l < loops; ++l) {
        Loop loop;
        if (next(2) == 0) {
            const int x = next(8), y = next(8), w = 1 + next(5), h = 1 + next(5);
            loop = rect(x, y, x + w, y + h);
        } else {
            const int n = 3 + next(6);
            for (int i = 0; i < n; ++i) loop.push_back({double(next(11)), double(next(11))});
        }
        set.push_back(loop);
    }
    return set;
}

TEST(PolygonBooleanTest, IndexedStagesGiveTheAllPairsResult) {
    int nonEmpty = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const LoopSet a = gridLoops(seed, 1 + int(seed % 3));
        const LoopSet b = gridLoops(seed + 1000, 1 + int(seed % 4));
        for (Op op : allOps) {
            const LoopSet fast = apply(op, a, b);
            ASSERT_EQ(fast, plainApply(op, a, b)) << enumName(op) << " seed " << seed;
            nonEmpty += !fast.empty();
        }
        EXPECT_EQ(normalize(a), plainNormalize(a)) << seed;
    }
    EXPECT_GT(nonEmpty, 150);
    // Large loops go through the edge tree rather than edge by edge.
    const LoopSet stars{star({0, 0}, 40, 10, 4, 0), rect(-2, -2, 2, 2)};
    const LoopSet other{star({1, 0.5}, 50, 9, 5, 0.01), rect(-20, -20, 20, 20)};
    for (Op op : allOps) EXPECT_EQ(apply(op, stars, other), plainApply(op, stars, other)) << enumName(op);
}

TEST(PolygonBooleanNormalizeTest, CleansAndOrients) {
    struct Case {
        const char* name;
        LoopSet in;
        std::vector<std::size_t> points;
    } cases[] = {
        {"close points merged", {{{0, 0}, {1e-10, 0}, {1, 0}, {1, 1}, {0, 1}, {1e-10, 1e-10}}}, {4}},
        {"collinear triangle dropped", {{{0, 0}, {1, 1}, {2, 2}}}, {}},
        {"two points dropped", {{{0, 0}, {1, 1}}}, {}},
        {"tiny area dropped", {{{0, 0}, {1e-7, 0}, {0, 1e-7}}}, {}},
        {"non-finite points dropped", {{{0, 0}, {kNaN, 3}, {1, 0}, {kInfinity, 1}, {1, 1}}}, {3}},
    };
    for (const Case& c : cases) {
        const LoopSet out = normalize(c.in);
        ASSERT_EQ(out.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].size(), c.points[i]) << c.name;
    }
    // The reversed loop's first point becomes its last.
    const Loop cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(normalize({cw})[0], (Loop{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    // Depth counts only larger loops holding the first point: equal squares are both outer.
    const LoopSet twins = normalize({rect(0, 0, 1, 1), rect(0, 0, 1, 1)});
    EXPECT_GT(signedArea(twins[0]), 0);
    EXPECT_GT(signedArea(twins[1]), 0);
    EXPECT_NEAR(area({rect(0, 0, 10, 10), rect(1, 1, 2, 2), rect(3, 3, 5, 5)}), 100 - 1 - 4, 1e-9);
}

TEST(PolygonBooleanStageTest, DedupeEdgesContains) {
    EXPECT_EQ(dedupe({{0, 0}, {5e-10, 0}, {1, 0}, {1, 0}, {0, 5e-10}}), (Loop{{0, 0}, {1, 0}}));
    EXPECT_EQ(dedupe({}), Loop{});
    EXPECT_EQ(edges({rect(0, 0, 1, 1), {{5, 5}, {6, 6}}}).size(), 4u);
    EXPECT_EQ(edges({rect(0, 0, 1, 1)}).back(), (Edge{{0, 1}, {0, 0}}));
    const LoopSet square{rect(0, 0, 10, 10)};
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {{{5, 5}, true}, {{0, 5}, true}, {{5, 0}, true}, {{10, 5}, false}, {{5, 10}, false}, {{11, 5}, false}};
    for (const Case& c : cases) EXPECT_EQ(contains(square, c.p), c.inside) << c.p.description();
    EXPECT_FALSE(contains({rect(0, 0, 10, 10), rect(2, 2, 4, 4)}, {3, 3}));  // even-odd
    EXPECT_FALSE(contains({{{0, 0}, {10, 0}}}, {5, 0}));
}

TEST(PolygonBooleanStageTest, SplitCutsAtCrossingsAndOverlaps) {
    const std::vector<Edge> edge{{{0, 0}, {10, 0}}};
    struct Case {
        const char* name;
        std::vector<Edge> by;
        std::vector<double> cutsX;  // the pieces' end points along x
    } cases[] = {
        {"crossing", {{{4, -1}, {4, 1}}}, {0, 4, 10}},
        {"touching with its end", {{{4, 0}, {4, 1}}}, {0, 4, 10}},
        {"at this edge's end", {{{10, -1}, {10, 1}}}, {0, 10}},
        {"collinear overlap", {{{3, 0}, {7, 0}}}, {0, 3, 7, 10}},
        {"parallel off the line", {{{3, 1}, {7, 1}}}, {0, 10}},
        {"far away", {{{30, -1}, {30, 1}}}, {0, 10}},
    };
    for (const Case& c : cases) {
        const auto pieces = split(edge, c.by, 1e-9);
        ASSERT_EQ(pieces.size() + 1, c.cutsX.size()) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].a.x, c.cutsX[i], 1e-12) << c.name;
            EXPECT_NEAR(pieces[i].b.x, c.cutsX[i + 1], 1e-12) << c.name;
        }
    }
    EXPECT_TRUE(split({{{0, 0}, {1e-10, 0}}}, {}, 1e-9).empty());
    // A piece no longer than tol is lost.
    EXPECT_EQ(split(edge, {{{1e-9 * 0.5, -1}, {1e-9 * 0.5, 1}}}, 1e-6).size(), 1u);
}

TEST(PolygonBooleanStageTest, ChainTakesTheSharpestRightTurn) {
    // Two counter-clockwise squares touching at the corner (1, 1): arriving
    // there, the sharpest right turn leads into the other square, so they
    // come out as one pinched loop.
    const std::vector<Edge> touching{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}},
                                     {{1, 1}, {2, 1}}, {{2, 1}, {2, 2}}, {{2, 2}, {1, 2}}, {{1, 2}, {1, 1}}};
    const LoopSet loops = chain(touching, 1e-9);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0], (Loop{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}));
    // Clockwise ones (holes) separate.
    std::vector<Edge> reversed;
    for (auto it = touching.rbegin(); it != touching.rend(); ++it) reversed.push_back({it->b, it->a});
    EXPECT_EQ(chain(reversed, 1e-9).size(), 2u);
    // Open chains are discarded; gaps within the grid cell are bridged.
    EXPECT_TRUE(chain({{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}}, 1e-9).empty());
    EXPECT_EQ(chain({{{0, 0}, {1, 0}}, {{1, 1e-8}, {1, 1}}, {{1, 1}, {0, 0}}}, 1e-9).size(), 1u);
}

// The reference: rescan from the start after every removal.
Loop simplifySlowly(Loop loop) {
    for (;;) {
        if (loop.size() <= 3) return loop;
        bool removed = false;
        for (std::size_t i = 0; i < loop.size() && !removed; ++i) {
            const Vec2 u = loop[i] - loop[(i + loop.size() - 1) % loop.size()];
            const Vec2 v = loop[(i + 1) % loop.size()] - loop[i];
            if (std::fabs(u.cross(v)) <= 1e-9 * std::max(u.length() * v.length(), 1e-18) && u.dot(v) > 0) {
                loop.erase(loop.begin() + std::ptrdiff_t(i));
                removed = true;
            }
        }
        if (!removed) return loop;
    }
}

TEST(PolygonBooleanStageTest, SimplifyRemovesStraightVerticesInOrder) {
    EXPECT_EQ(simplify({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), (Loop{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_EQ(simplify({{0, 0}, {2, 0}, {1, 0}, {1, 2}}), (Loop{{0, 0}, {2, 0}, {1, 0}, {1, 2}}));  // a spike stays
    EXPECT_EQ(simplify({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).size(), 3u);  // never below three
    // Loops with long straight runs, some of them doubling back.
    for (int seed = 1; seed < 40; ++seed) {
        Loop loop;
        unsigned state = unsigned(seed) * 2654435761u;
        const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 24; };
        Vec2 p{0, 0};
        for (int i = 0; i < 60; ++i) {
            const Vec2 dir = Vec2::polar(1, (next() % 8) * kPi / 4);
            const int run = 1 + int(next() % 4);
            for (int k = 0; k < run; ++k) loop.push_back(p = p + dir);
        }
        EXPECT_EQ(simplify(loop), simplifySlowly(loop)) << seed;
    }
}

TEST(PolygonBooleanTest, LoopsOfGeometry) {
    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{4, 0}, 0}, {{4, 4}, 0}, {{0, 4}, 0}, {{0, 0}, 0}}, {{{1, 1}, 1}, {{2, 1}, 1}}};
    const auto hatchLoops = loops(hatch);
    ASSERT_TRUE(hatchLoops);
    ASSERT_EQ(hatchLoops->size(), 2u);
    EXPECT_EQ((*hatchLoops)[0].size(), 5u);  // one closing point dropped; the stored repeat stays
    EXPECT_GT((*hatchLoops)[1].size(), 4u);  // a flattened circle
    EXPECT_EQ(loops(HatchGeom{}), LoopSet{});  // an empty set, not nothing
    const double circleArea = area(*loops(CircleGeom{{0, 0}, 10}));  // chords cut a little off
    EXPECT_GT(circleArea, 250);
    EXPECT_LT(circleArea, kPi * 100);
    EXPECT_EQ(loops(PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, true)), (LoopSet{{{0, 0}, {1, 0}, {1, 1}}}));
    EXPECT_FALSE(loops(LineGeom{{0, 0}, {1, 1}}));
    EXPECT_FALSE(loops(PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false)));
}

TEST(PolygonBooleanTest, BadNumbersNeverCrash) {
    const double big = 1e300;
    const LoopSet sets[] = {
        {{{0, 0}, {kNaN, 0}, {1, 1}, {0, 1}}},
        {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}},
        {{{0, 0}, {kInfinity, 0}, {1, 1}}},
        {rect(0, 0, 1, 1), {}, {{2, 2}}},
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {rect(1e15, 1e15, 1e15 + 1, 1e15 + 1)},
    };
    for (const LoopSet& a : sets)
        for (const LoopSet& b : sets)
            for (Op op : allOps) {
                (void)apply(op, a, b);
                (void)area(a);
                (void)contains(a, {kNaN, 0});
            }
    (void)chain({{{kNaN, 0}, {1, 1}}, {{1, 1}, {kNaN, 0}}}, 1e-9);
    EXPECT_EQ(apply(Op::unionWith, {{{0, 0}, {kNaN, 0}, {1, 0}, {1, 1}}}, {}).size(), 1u);
}

}  // namespace PolygonBooleanTestScope
}  // namespace
}  // namespace zorva
