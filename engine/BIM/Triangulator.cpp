// Ear clipping with hole bridges.
//
// Bridges: holes are taken in descending order of their largest x; the
// hole's rightmost point M is joined to the nearest loop vertex that sees it
// (no loop edge and no hole edge in the way); candidates are tried nearest
// first, so the search ends at the first that sees M. The loop then runs
// ... U, M, hole clockwise back to M, U ... so every point of the hole is
// reached; the duplicated corners M and U are let through the ear test by
// excluding points that coincide with a corner of the tested triangle.
//
// The fast clipper keeps the loop as a doubly linked list in its original
// order, so "the first ear in loop order" is the ear of lowest rank. A corner
// whose triangle is unchanged can only become an ear when the point that
// blocked it goes away, so each blocked corner waits on one blocker and is
// tested again when that blocker is clipped; the two neighbours of a clipped
// ear are always tested again. Blockers are found through vertical strips
// of the points sorted by y. The answers are those of the literal scan, ear
// for ear.

#include "engine/BIM/Triangulator.h"

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <queue>

namespace zorva::Triangulator {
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

// The points of the loop entries in vertical strips, each sorted by y, for
// the blocker search: a strip is entered by binary search at the bottom of
// the triangle's span in it, so a large triangle over empty floor costs one
// search per strip rather than a walk over empty cells.
class EarStrips {
public:
    EarStrips(const std::vector<Vec2>& pts, const std::vector<int>& loop) {
        BBox2 box;
        for (int index : loop) {
            const Vec2 p = pts[std::size_t(index)];
            if (std::isfinite(p.x) && std::isfinite(p.y)) box.add(p);
        }
        origin_ = box.isEmpty() ? 0 : box.min.x;
        const double width = box.isEmpty() ? 0 : box.width();
        strips_ = std::max(1, int(std::ceil(kStripsPerRoot * std::sqrt(double(loop.size())))));
        strip_ = width > 0 ? width / strips_ * (1 + 1e-9) : 1;
        std::vector<Entry> entries;
        entries.reserve(loop.size());
        for (std::size_t node = 0; node < loop.size(); ++node) {
            const Vec2 p = pts[std::size_t(loop[node])];
            if (!(std::isfinite(p.x) && std::isfinite(p.y))) everywhere_.push_back(int(node));
            else entries.push_back({stripOf(p.x), p.y, int(node)});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.strip != b.strip ? a.strip < b.strip : a.y < b.y;
        });
        starts_.assign(std::size_t(strips_) + 1, 0);
        for (const Entry& e : entries) ++starts_[std::size_t(e.strip) + 1];
        for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
        ys_.reserve(entries.size());
        nodes_.reserve(entries.size());
        for (const Entry& e : entries) {
            ys_.push_back(e.y);
            nodes_.push_back(e.node);
        }
    }

    // Calls visit(node) for every node whose point may lie in the triangle
    // grown by the margin: in each strip the triangle crosses, the points
    // within the triangle's y span there. Stops when visit returns true.
    template <class F>
    bool anyInTriangle(Vec2 a, Vec2 b, Vec2 c, double margin, F&& visit) const {
        for (int node : everywhere_)
            if (visit(node)) return true;
        const double xlo = std::min({a.x, b.x, c.x}) - margin, xhi = std::max({a.x, b.x, c.x}) + margin;
        if (!(xlo <= xhi)) return false;
        const Vec2 corners[3] = {a, b, c};
        const int x0 = stripOf(xlo), x1 = stripOf(xhi);
        for (int x = x0; x <= x1; ++x) {
            const double lo = x == 0 ? -kInfinity : std::max(xlo, origin_ + x * strip_ - margin);
            const double hi = x == strips_ - 1 ? kInfinity : std::min(xhi, origin_ + (x + 1) * strip_ + margin);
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
            const auto first = ys_.begin() + starts_[std::size_t(x)], last = ys_.begin() + starts_[std::size_t(x) + 1];
            const double top = yhi + margin;
            for (auto it = std::lower_bound(first, last, ylo - margin); it != last && *it <= top; ++it)
                if (visit(nodes_[std::size_t(it - ys_.begin())])) return true;
        }
        return false;
    }

private:
    static constexpr double kStripsPerRoot = 0.5;
    struct Entry {
        int strip;
        double y;
        int node;
    };

    int stripOf(double x) const {
        const double c = std::floor((x - origin_) / strip_);
        if (!(c > 0)) return 0;
        if (c >= strips_ - 1) return strips_ - 1;
        return int(c);
    }

    double origin_ = 0;
    int strips_ = 1;
    double strip_ = 1;
    std::vector<std::ptrdiff_t> starts_;
    std::vector<double> ys_;
    std::vector<int> nodes_;
    std::vector<int> everywhere_;
};

class FastClipper {
public:
    FastClipper(const std::vector<Vec2>& pts, const std::vector<int>& loop)
        : pts_(pts), loop_(loop), n_(loop.size()), prev_(n_), next_(n_), alive_(n_, 1), waiting_(n_), isEar_(n_, 0),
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
            const int c = nextEar();
            if (c < 0) {
                std::vector<int> rest;
                for (int node = head, k = 0; k < int(remaining); ++k, node = next_[std::size_t(node)])
                    rest.push_back(loop_[std::size_t(node)]);
                auto tail = fan(rest);
                out.insert(out.end(), tail.begin(), tail.end());
                return out;
            }
            const int p = prev_[std::size_t(c)], q = next_[std::size_t(c)];
            out.push_back({loop_[std::size_t(p)], loop_[std::size_t(c)], loop_[std::size_t(q)]});
            ++ears;
            isEar_[std::size_t(c)] = 0;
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
                if (alive_[std::size_t(node)] && node != p && node != q && !isEar_[std::size_t(node)]) test(node);
        }
        if (remaining == 3)
            out.push_back({loop_[std::size_t(head)], loop_[std::size_t(next_[std::size_t(head)])],
                           loop_[std::size_t(next_[std::size_t(next_[std::size_t(head)])])]});
        return out;
    }

private:
    // The ear of lowest rank, or -1.
    int nextEar() {
        while (!ears_.empty()) {
            const int node = ears_.top();
            if (alive_[std::size_t(node)] && isEar_[std::size_t(node)]) return node;
            ears_.pop();
        }
        return -1;
    }

    void test(int node) {
        isEar_[std::size_t(node)] = 0;
        const int p = prev_[std::size_t(node)], q = next_[std::size_t(node)];
        const int ia = loop_[std::size_t(p)], ib = loop_[std::size_t(node)], ic = loop_[std::size_t(q)];
        const Vec2 a = pts_[std::size_t(ia)], b = pts_[std::size_t(ib)], c = pts_[std::size_t(ic)];
        if (!isConvexCorner(a, b, c)) return;
        // A margin far above the rounding of the inside test, so that no
        // point the test would accept is left outside the searched spans.
        const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), std::fabs(c.x),
                                       std::fabs(c.y)});
        int blocker = -1;
        grid_.anyInTriangle(a, b, c, scale * 1e-9 + 1e-12, [&](int other) {
            if (!alive_[std::size_t(other)]) return false;
            if (!blocksEar(loop_[std::size_t(other)], ia, ib, ic, pts_)) return false;
            blocker = other;
            return true;
        });
        if (blocker < 0) {
            isEar_[std::size_t(node)] = 1;
            ears_.push(node);
        } else {
            waiting_[std::size_t(blocker)].push_back(node);
        }
    }

    const std::vector<Vec2>& pts_;
    const std::vector<int>& loop_;
    std::size_t n_;
    std::vector<int> prev_, next_;
    std::vector<char> alive_;
    std::vector<std::vector<int>> waiting_;
    // Ears by rank: a node may sit in the queue after it stopped being an
    // ear (isEar_ says which entries still count).
    std::priority_queue<int, std::vector<int>, std::greater<int>> ears_;
    std::vector<char> isEar_;
    EarStrips grid_;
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
        // The nearest loop vertex that M sees, the first in loop order among
        // equally near ones: candidates in order of distance, then position,
        // so the search stops at the first that passes.
        const std::size_t n = loop.size();
        std::vector<std::pair<double, std::size_t>> byDistance;
        byDistance.reserve(n);
        for (std::size_t l = 0; l < n; ++l) {
            const double d = (pts[std::size_t(loop[l])] - m).length();
            if (d < kInfinity) byDistance.emplace_back(d, l);
        }
        std::sort(byDistance.begin(), byDistance.end());
        std::size_t best = 0;
        for (const auto& [d, l] : byDistance) {
            const Vec2 u = pts[std::size_t(loop[l])];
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
            break;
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
