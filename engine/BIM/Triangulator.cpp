// Ear clipping with hole bridges.
//
// Bridges: holes are taken in descending order of their largest x; the
// hole's rightmost point M is joined to the nearest loop vertex that sees it
// (no loop edge and no hole edge in the way). The loop then runs
// ... U, M, hole clockwise back to M, U ... so every point of the hole is
// reached; the duplicated corners M and U are let through the ear test by
// excluding points that coincide with a corner of the tested triangle.
//
// The fast clipper keeps the loop as a doubly linked list in its original
// order, so "the first ear in loop order" is the ear of lowest rank. A corner
// whose triangle is unchanged can only become an ear when the point that
// blocked it goes away, so each blocked corner waits on one blocker and is
// tested again when that blocker is clipped; the two neighbours of a clipped
// ear are always tested again. Blockers are found through a grid of the
// remaining points. The answers are those of the literal scan, ear for ear.

#include "engine/BIM/Triangulator.h"

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace zorva::Triangulator {
long statTests = 0, statVisits = 0;
namespace {

bool nearPoint(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) <= 1e-7 && std::fabs(a.y - b.y) <= 1e-7; }

bool onUnitRange(double t) { return t >= -1e-9 && t <= 1.000000001; }

bool isConvexCorner(Vec2 a, Vec2 b, Vec2 c) { return (b - a).cross(c - b) > 1e-12; }

// Inside or on the edges of the counter-clockwise triangle a, b, c.
bool insideOrOn(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    return (b - a).cross(p - a) >= 0 && (a - c).cross(p - c) >= 0 && (c - b).cross(p - b) >= 0;
}

// Whether the loop entry `candidate` keeps the corner (ia, ib, ic) from being an ear.
bool blocksEar(int candidate, int ia, int ib, int ic, const std::vector<Vec2>& pts) {
    if (candidate == ia || candidate == ib || candidate == ic) return false;
    const Vec2 a = pts[std::size_t(ia)], b = pts[std::size_t(ib)], c = pts[std::size_t(ic)];
    const Vec2 p = pts[std::size_t(candidate)];
    if (nearPoint(p, a) || nearPoint(p, b) || nearPoint(p, c)) return false;
    return insideOrOn(a, b, c, p);
}

std::vector<Triangle> fan(const std::vector<int>& loop) {
    std::vector<Triangle> out;
    for (std::size_t j = 2; j < loop.size(); ++j) out.push_back({loop[0], loop[j - 1], loop[j]});
    return out;
}

// A grid over the points of the loop entries, for the blocker search.
class EarGrid {
public:
    EarGrid(const std::vector<Vec2>& pts, const std::vector<int>& loop) {
        BBox2 box;
        for (int index : loop) {
            const Vec2 p = pts[std::size_t(index)];
            if (std::isfinite(p.x) && std::isfinite(p.y)) box.add(p);
        }
        const double n = double(loop.size());
        const double extent = box.isEmpty() ? 0 : std::max(box.width(), box.height());
        origin_ = box.isEmpty() ? Vec2{} : box.min;
        side_ = std::max(1, int(std::ceil(8 * std::sqrt(n))));
        cell_ = extent > 0 ? extent / side_ * (1 + 1e-9) : 1;
        cells_.resize(std::size_t(side_) * std::size_t(side_));
        for (std::size_t node = 0; node < loop.size(); ++node) {
            const Vec2 p = pts[std::size_t(loop[node])];
            if (!(std::isfinite(p.x) && std::isfinite(p.y))) {
                everywhere_.push_back(int(node));
                continue;
            }
            cells_[std::size_t(cellIndex(key(p.x - origin_.x), key(p.y - origin_.y)))].push_back(int(node));
        }
    }

    // Calls visit(node) for every node whose point may lie in the triangle
    // grown by the margin: the cells of each column that the triangle crosses
    // there, so a long thin triangle costs its length, not its box. Stops
    // when visit returns true.
    template <class F>
    bool anyInTriangle(Vec2 a, Vec2 b, Vec2 c, double margin, F&& visit) const {
        for (int node : everywhere_)
            if (visit(node)) return true;
        const double xlo = std::min({a.x, b.x, c.x}) - margin, xhi = std::max({a.x, b.x, c.x}) + margin;
        if (!(xlo <= xhi)) return false;
        const Vec2 corners[3] = {a, b, c};
        const int x0 = key(xlo - origin_.x), x1 = key(xhi - origin_.x);
        for (int x = x0; x <= x1; ++x) {
            const double lo = x == 0 ? -kInfinity : std::max(xlo, origin_.x + x * cell_ - margin);
            const double hi = x == side_ - 1 ? kInfinity : std::min(xhi, origin_.x + (x + 1) * cell_ + margin);
            double ylo = kInfinity, yhi = -kInfinity;
            for (int i = 0; i < 3; ++i) {
                const Vec2 p = corners[i], q = corners[(i + 1) % 3];
                if (p.x >= lo && p.x <= hi) {
                    ylo = std::min(ylo, p.y);
                    yhi = std::max(yhi, p.y);
                }
                for (double line : {lo, hi}) {
                    if (!std::isfinite(line) || !((p.x - line) * (q.x - line) < 0)) continue;
                    const double y = p.y + (q.y - p.y) * (line - p.x) / (q.x - p.x);
                    ylo = std::min(ylo, y);
                    yhi = std::max(yhi, y);
                }
            }
            if (!(ylo <= yhi)) continue;
            const int y0 = key(ylo - margin - origin_.y), y1 = key(yhi + margin - origin_.y);
            for (int y = y0; y <= y1; ++y)
                for (int node : cells_[std::size_t(cellIndex(x, y))])
                    if (visit(node)) return true;
        }
        return false;
    }

private:
    int key(double v) const {
        const double c = std::floor(v / cell_);
        if (!(c > 0)) return 0;
        if (c >= side_ - 1) return side_ - 1;
        return int(c);
    }
    int cellIndex(int x, int y) const { return x * side_ + y; }

    Vec2 origin_;
    int side_ = 1;
    double cell_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<int> everywhere_;
};

class FastClipper {
public:
    FastClipper(const std::vector<Vec2>& pts, const std::vector<int>& loop)
        : pts_(pts), loop_(loop), n_(loop.size()), prev_(n_), next_(n_), alive_(n_, 1), waiting_(n_),
          grid_(pts, loop) {
        for (std::size_t i = 0; i < n_; ++i) {
            prev_[i] = int((i + n_ - 1) % n_);
            next_[i] = int((i + 1) % n_);
        }
    }

    std::vector<Triangle> run(std::size_t maxEars) {
        std::vector<Triangle> out;
        if (n_ < 3) return out;
        std::size_t remaining = n_;
        int head = 0;
        for (std::size_t i = 0; i < n_; ++i) test(int(i));
        std::size_t ears = 0;
        while (remaining > 3) {
            if (ears == maxEars) return out;
            if (ears_.empty()) {
                std::vector<int> rest;
                for (int node = head, k = 0; k < int(remaining); ++k, node = next_[std::size_t(node)])
                    rest.push_back(loop_[std::size_t(node)]);
                auto tail = fan(rest);
                out.insert(out.end(), tail.begin(), tail.end());
                return out;
            }
            const int c = *ears_.begin();
            const int p = prev_[std::size_t(c)], q = next_[std::size_t(c)];
            out.push_back({loop_[std::size_t(p)], loop_[std::size_t(c)], loop_[std::size_t(q)]});
            ++ears;
            ears_.erase(c);
            alive_[std::size_t(c)] = 0;
            next_[std::size_t(p)] = q;
            prev_[std::size_t(q)] = p;
            if (c == head) head = q;
            --remaining;
            if (remaining <= 3) break;
            test(p);
            test(q);
            auto waiting = std::move(waiting_[std::size_t(c)]);
            for (int node : waiting)
                if (alive_[std::size_t(node)] && node != p && node != q && !ears_.count(node)) test(node);
        }
        if (remaining == 3)
            out.push_back({loop_[std::size_t(head)], loop_[std::size_t(next_[std::size_t(head)])],
                           loop_[std::size_t(next_[std::size_t(next_[std::size_t(head)])])]});
        return out;
    }

private:
    void test(int node) {
        ears_.erase(node);
        const int p = prev_[std::size_t(node)], q = next_[std::size_t(node)];
        const int ia = loop_[std::size_t(p)], ib = loop_[std::size_t(node)], ic = loop_[std::size_t(q)];
        const Vec2 a = pts_[std::size_t(ia)], b = pts_[std::size_t(ib)], c = pts_[std::size_t(ic)];
        if (!isConvexCorner(a, b, c)) return;
        // A margin far above the rounding of the inside test, so that no
        // point the test would accept is left outside the searched cells.
        const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), std::fabs(c.x),
                                       std::fabs(c.y)});
        int blocker = -1;
        ++statTests;
        grid_.anyInTriangle(a, b, c, scale * 1e-9 + 1e-12, [&](int other) {
            ++statVisits;
            if (!alive_[std::size_t(other)]) return false;
            if (!blocksEar(loop_[std::size_t(other)], ia, ib, ic, pts_)) return false;
            blocker = other;
            return true;
        });
        if (blocker < 0) ears_.insert(node);
        else waiting_[std::size_t(blocker)].push_back(node);
    }

    const std::vector<Vec2>& pts_;
    const std::vector<int>& loop_;
    std::size_t n_;
    std::vector<int> prev_, next_;
    std::vector<char> alive_;
    std::vector<std::vector<int>> waiting_;
    std::set<int> ears_;
    EarGrid grid_;
};

}  // namespace

std::vector<Triangle> earClipReference(const std::vector<Vec2>& points, const std::vector<int>& input,
                                       std::size_t maxEars) {
    std::vector<Triangle> out;
    std::vector<int> loop = input;
    if (loop.size() < 3) return out;
    std::size_t ears = 0;
    while (loop.size() > 3) {
        if (ears == maxEars) return out;
        const std::size_t n = loop.size();
        bool clipped = false;
        for (std::size_t i = 0; i < n; ++i) {
            const int ia = loop[(i + n - 1) % n], ib = loop[i], ic = loop[(i + 1) % n];
            const Vec2 a = points[std::size_t(ia)], b = points[std::size_t(ib)], c = points[std::size_t(ic)];
            if (!isConvexCorner(a, b, c)) continue;
            bool ear = true;
            for (int candidate : loop)
                if (blocksEar(candidate, ia, ib, ic, points)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.push_back({ia, ib, ic});
            loop.erase(loop.begin() + std::ptrdiff_t(i));
            ++ears;
            clipped = true;
            break;
        }
        if (!clipped) {
            auto tail = fan(loop);
            out.insert(out.end(), tail.begin(), tail.end());
            return out;
        }
    }
    out.push_back({loop[0], loop[1], loop[2]});
    return out;
}

std::vector<Triangle> earClip(const std::vector<Vec2>& points, const std::vector<int>& loop, std::size_t maxEars) {
    return FastClipper(points, loop).run(maxEars);
}

bool clear(const std::vector<std::pair<Vec2, Vec2>>& segments, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double length = d.length();
    if (!(length > 1e-12) || segments.empty()) return true;
    const double touch = length >= 1 ? 1e-9 * length : 1e-9;
    for (const auto& [p, q] : segments) {
        if (nearPoint(p, a) || nearPoint(q, a) || nearPoint(p, b) || nearPoint(q, b)) continue;
        const Vec2 w = q - p;
        const double den = d.cross(w);
        if (std::fabs(den) >= 1e-12) {
            const double t = (p - a).cross(w) / den, s = (p - a).cross(d) / den;
            if (onUnitRange(t) && onUnitRange(s)) return false;
        }
        for (Vec2 e : {p, q}) {
            const double lambda = (e - a).dot(d) / (length * length);
            if (lambda > 1e-9 && lambda < 0.999999999 && std::fabs(d.cross(e - a)) / length < touch) return false;
        }
    }
    return true;
}

Bridged bridge(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes) {
    Bridged result;
    result.points = outer;
    if (outer.size() < 3) return result;
    std::vector<int> loop(outer.size());
    std::iota(loop.begin(), loop.end(), 0);
    if (GeometryOps::signedArea(outer) < 0) std::reverse(loop.begin(), loop.end());

    std::vector<std::pair<Vec2, Vec2>> barriers;
    for (const auto& hole : holes) {
        if (hole.size() < 3) continue;
        for (std::size_t i = 0; i < hole.size(); ++i) barriers.emplace_back(hole[i], hole[(i + 1) % hole.size()]);
    }
    auto reach = [](const std::vector<Vec2>& hole) {
        if (hole.empty()) return 0.0;
        double best = hole.front().x;
        for (Vec2 p : hole) best = std::max(best, p.x);
        return best;
    };
    std::vector<std::size_t> order(holes.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> reaches(holes.size());
    for (std::size_t i = 0; i < holes.size(); ++i) reaches[i] = reach(holes[i]);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return reaches[a] > reaches[b]; });

    auto& pts = result.points;
    for (std::size_t holeIndex : order) {
        std::vector<Vec2> hole = holes[holeIndex];
        if (hole.size() < 3) continue;
        if (GeometryOps::signedArea(hole) > 0) std::reverse(hole.begin(), hole.end());
        const int base = int(pts.size());
        pts.insert(pts.end(), hole.begin(), hole.end());
        std::size_t b = 0;
        for (std::size_t i = 1; i < hole.size(); ++i)
            if (hole[i].x > hole[b].x) b = i;
        const Vec2 m = hole[b];
        std::size_t best = 0;
        double bestDistance = kInfinity;
        const std::size_t n = loop.size();
        for (std::size_t l = 0; l < n; ++l) {
            const Vec2 u = pts[std::size_t(loop[l])];
            const double d = (u - m).length();
            if (!(d < bestDistance)) continue;
            const Vec2 w = u - m;
            bool blocked = false;
            for (std::size_t k = 0; k < n && !blocked; ++k) {
                const Vec2 e0 = pts[std::size_t(loop[k])], e1 = pts[std::size_t(loop[(k + 1) % n])];
                if (nearPoint(e0, u) || nearPoint(e1, u)) continue;
                const Vec2 e = e1 - e0;
                const double den = e.cross(w);
                if (std::fabs(den) < 1e-12) continue;
                const double t = (m - e0).cross(w) / den, s = (m - e0).cross(e) / den;
                blocked = onUnitRange(t) && onUnitRange(s);
            }
            if (blocked || !clear(barriers, m, u)) continue;
            best = l;
            bestDistance = d;
        }
        std::vector<int> run;
        run.reserve(hole.size() + 2);
        for (std::size_t k = 0; k <= hole.size(); ++k) run.push_back(base + int((b + k) % hole.size()));
        run.push_back(loop[best]);
        loop.insert(loop.begin() + std::ptrdiff_t(best) + 1, run.begin(), run.end());
    }
    result.loop = std::move(loop);
    return result;
}

Result triangulateWithPoints(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes) {
    Bridged bridged = bridge(outer, holes);
    Result result;
    result.triangles = earClip(bridged.points, bridged.loop);
    result.points = std::move(bridged.points);
    return result;
}

std::vector<Triangle> triangulate(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes) {
    return triangulateWithPoints(outer, holes).triangles;
}

}  // namespace zorva::Triangulator
