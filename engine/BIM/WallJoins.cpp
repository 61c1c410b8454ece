// The join computation.
//
//   ┌────────          two walls meeting at (0, 0): both faces mitre to the
//   │   ┌────          corner points (±h, ±h) and neither end edge is drawn.
//   │   │
//
// Candidates: the rule gathers, for one end, every end of another wall with
// a point within the tolerance, in list order; and for an end that meets
// none, the first wall (curved ones first, each kind in list order) whose
// body the end lies in. A grid of end points answers the first question and
// a box tree of the walls' bodies, grown by their half thickness and the
// tolerance, the second; the candidates are put back in list order and
// tested by the same rule, so the joins are those of the all-pairs scan.

#include "engine/BIM/WallJoins.h"

#include "engine/Geometry/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zorva {

WallJoinInfo WallJoinInfo::unjoined(const WallFrame& f) {
    WallJoinInfo j;
    j.startL = f.pos(0) + f.left(0) * f.h;
    j.startR = f.pos(0) - f.left(0) * f.h;
    j.endL = f.pos(f.L) + f.left(f.L) * f.h;
    j.endR = f.pos(f.L) - f.left(f.L) * f.h;
    return j;
}

namespace WallJoins {

namespace {

std::optional<Vec2> meetLines(Vec2 p, Vec2 d, Vec2 q, Vec2 e) {
    const double den = d.cross(e);
    if (std::fabs(den) < 1e-12) return std::nullopt;
    return p + d * ((q - p).cross(e) / den);
}

struct WallEnd {
    const WallFrame* f = nullptr;
    std::size_t index = 0;  // position in the list
    bool atStart = true;

    Vec2 joint() const { return atStart ? f->cs : f->ce; }
    Vec2 reference() const { return atStart ? f->g.start : f->g.end; }
    Vec2 out() const { return atStart ? f->tangent(0) : -f->tangent(f->L); }
    double station() const { return atStart ? 0 : f->L; }
    bool sameAs(const WallEnd& o) const { return f->id == o.f->id && atStart == o.atStart; }
};

// Cells of a uniform grid keyed by clamped integer coordinates.
class EndGrid {
public:
    explicit EndGrid(double cell) : cell_(cell > 1e-12 && std::isfinite(cell) ? cell : 1) {}

    void insert(Vec2 p, std::uint32_t value) { cells_[pack(key(p.x), key(p.y))].push_back(value); }

    void near(Vec2 p, std::vector<std::uint32_t>& out) const {
        const long long x = key(p.x), y = key(p.y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                if (auto it = cells_.find(pack(x + dx, y + dy)); it != cells_.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
    }

private:
    long long key(double v) const {
        const double c = std::floor(v / cell_);
        return std::isfinite(c) ? (long long)std::clamp(c, -1e9, 1e9) : 0LL;
    }
    static unsigned long long pack(long long x, long long y) {
        return (static_cast<unsigned long long>(x + (1LL << 31)) << 32) ^ static_cast<unsigned long long>(y + (1LL << 31));
    }

    double cell_;
    std::unordered_map<unsigned long long, std::vector<std::uint32_t>> cells_;
};

// The box of a wall's body: every point whose projection the T-junction
// rule can accept, with a margin far above rounding.
BBox2 bodyBox(const WallFrame& f, double tol) {
    BBox2 box;
    if (!f.isCurved()) {
        box.add(f.cs);
        box.add(f.ce);
    } else {
        const double a0 = f.arcA0 + (-tol) * f.arcSweep / f.L, a1 = f.arcA0 + (f.L + tol) * f.arcSweep / f.L;
        const double lo = std::min(a0, a1), hi = std::max(a0, a1);
        if (hi - lo >= kTwoPi || !std::isfinite(hi - lo)) {
            box.add(*f.arcC - Vec2{f.arcR, f.arcR});
            box.add(*f.arcC + Vec2{f.arcR, f.arcR});
        } else {
            box.add(*f.arcC + Vec2::polar(f.arcR, a0));
            box.add(*f.arcC + Vec2::polar(f.arcR, a1));
            for (double k = std::ceil(lo / (kPi / 2)); k * (kPi / 2) <= hi; k += 1)
                box.add(*f.arcC + Vec2::polar(f.arcR, k * (kPi / 2)));
        }
    }
    if (box.isEmpty()) return box;
    const double scale = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x), std::fabs(box.max.y)});
    return box.expanded(f.h + tol + (1 + scale) * 1e-6 + tol * 1e-3);
}

class Joiner {
public:
    Joiner(const std::vector<const WallFrame*>& walls, const std::unordered_map<std::int64_t, WallJoinModes>& modes,
           double tol, std::unordered_map<std::int64_t, WallJoinInfo>& joins, bool allPairs)
        : walls_(walls), modes_(modes), tol_(tol), joins_(joins), allPairs_(allPairs), grid_(tol * 2) {
        if (allPairs_) return;
        std::vector<BBox2> boxes;
        boxes.reserve(walls_.size());
        for (std::size_t i = 0; i < walls_.size(); ++i) {
            for (bool atStart : {true, false}) {
                const WallEnd e{walls_[i], i, atStart};
                const auto value = std::uint32_t(2 * i + (atStart ? 0 : 1));
                grid_.insert(e.joint(), value);
                grid_.insert(e.reference(), value);
            }
            boxes.push_back(bodyBox(*walls_[i], tol_));
        }
        bodies_ = BoxTree::build(std::move(boxes));
    }

    void run() {
        for (std::size_t i = 0; i < walls_.size(); ++i) {
            const WallFrame* w = walls_[i];
            WallJoinInfo j = WallJoinInfo::unjoined(*w);
            for (bool atStart : {true, false}) joinEnd({w, i, atStart}, j);
            auto [it, added] = joins_.try_emplace(w->id, j);
            if (!added) {
                auto gaps = std::move(it->second.gaps);
                it->second = std::move(j);
                it->second.gaps = std::move(gaps);
            }
        }
    }

private:
    const std::string& mode(const WallEnd& e) const {
        static const std::string none;
        auto it = modes_.find(e.f->id);
        if (it == modes_.end()) return none;
        return e.atStart ? it->second.start : it->second.end;
    }

    double lim(const WallEnd& own, const WallFrame& other) const { return 8 * std::max(own.f->h, other.h) + tol_; }

    WallJoinInfo& entryOf(const WallFrame& f) { return joins_.try_emplace(f.id, WallJoinInfo::unjoined(f)).first->second; }

    static void setEnd(const WallEnd& own, WallJoinInfo& j, Vec2 left, Vec2 right, bool cap) {
        if (own.atStart) {
            j.startL = left;
            j.startR = right;
            j.startCap = cap;
        } else {
            j.endL = left;
            j.endR = right;
            j.endCap = cap;
        }
    }

    void joinEnd(const WallEnd& own, WallJoinInfo& j) {
        const std::string& m = mode(own);
        if (m == "none") return;
        std::vector<WallEnd> gathered{own};
        gather(own, gathered);
        if (gathered.size() == 1) return tJunction(own, j);
        if (m == "square") return squareEnd(own, gathered, j);
        if (gathered.size() == 2) {
            const std::string& other = mode(gathered[1]);
            if (other == "square") return;
            if (m == "butt" || other == "butt") {
                if (butt(own, gathered[1], j)) return;
            }
        }
        mitre(own, std::move(gathered), j);
    }

    bool meets(const WallEnd& own, const WallEnd& o) const {
        if (mode(o) == "none") return false;
        double best = kInfinity;
        for (Vec2 a : {o.joint(), o.reference()})
            for (Vec2 b : {own.joint(), own.reference()}) best = std::min(best, a.distance(b));
        return best <= tol_;
    }

    void gather(const WallEnd& own, std::vector<WallEnd>& out) const {
        if (allPairs_) {
            for (std::size_t i = 0; i < walls_.size(); ++i) {
                if (walls_[i]->id == own.f->id) continue;
                for (bool atStart : {true, false}) {
                    const WallEnd o{walls_[i], i, atStart};
                    if (meets(own, o)) out.push_back(o);
                }
            }
            return;
        }
        std::vector<std::uint32_t> found;
        grid_.near(own.joint(), found);
        grid_.near(own.reference(), found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::uint32_t value : found) {
            const std::size_t i = value / 2;
            if (walls_[i]->id == own.f->id) continue;
            const WallEnd o{walls_[i], i, value % 2 == 0};
            if (meets(own, o)) out.push_back(o);
        }
    }

    void squareEnd(const WallEnd& own, const std::vector<WallEnd>& gathered, WallJoinInfo& j) const {
        double e = 0;
        for (std::size_t k = 1; k < gathered.size(); ++k) e = std::max(e, gathered[k].f->h);
        const WallFrame& f = *own.f;
        const double s = own.atStart ? -e : f.L + e;
        const Vec2 left = f.pos(s) + f.left(s) * f.h, right = f.pos(s) - f.left(s) * f.h;
        if (own.atStart) {
            j.startL = left;
            j.startR = right;
        } else {
            j.endL = left;
            j.endR = right;
        }
    }

    void mitre(const WallEnd& own, std::vector<WallEnd> ends, WallJoinInfo& j) const {
        std::stable_sort(ends.begin(), ends.end(),
                         [](const WallEnd& a, const WallEnd& b) { return a.out().angle() < b.out().angle(); });
        std::size_t i = 0;
        while (i < ends.size() && !ends[i].sameAs(own)) ++i;
        if (i == ends.size()) i = 0;
        const WallEnd& next = ends[(i + 1) % ends.size()];
        const WallEnd& prev = ends[(i + ends.size() - 1) % ends.size()];
        const Vec2 u = own.out(), pJ = own.joint();
        const double hW = own.f->h;
        Vec2 pl = pJ + u.perp() * hW;
        if (std::fabs(u.cross(next.out())) >= 1e-6) {
            const Vec2 q = next.joint() - next.out().perp() * next.f->h;
            if (auto x = meetLines(pl, u, q, next.out()); x && x->distance(pJ) <= lim(own, *next.f)) pl = *x;
        }
        Vec2 pr = pJ - u.perp() * hW;
        if (std::fabs(prev.out().cross(u)) >= 1e-6) {
            const Vec2 q = prev.joint() + prev.out().perp() * prev.f->h;
            if (auto x = meetLines(pr, u, q, prev.out()); x && x->distance(pJ) <= lim(own, *prev.f)) pr = *x;
        }
        if (own.atStart) setEnd(own, j, pl, pr, false);
        else setEnd(own, j, pr, pl, false);
    }

    // False when the walls are parallel or the faces meet too far away: the
    // caller mitres instead.
    bool butt(const WallEnd& own, const WallEnd& o, WallJoinInfo& j) {
        const Vec2 u = own.out(), v = o.out(), oc = o.joint();
        if (std::fabs(v.y * u.x - v.x * u.y) <= 1e-6) return false;
        const bool ownButts = mode(own) == "butt";
        double side = v.x * u.y - v.y * u.x >= 0 ? 1 : -1;
        if (!ownButts) side = -side;
        const Vec2 faceP = oc + v.perp() * (side * o.f->h);
        const WallFrame& f = *own.f;
        const double sW = own.station();
        const Vec2 l = f.pos(sW) + f.left(sW) * f.h, r = f.pos(sW) - f.left(sW) * f.h;
        const Vec2 t1 = meetLines(l, u, faceP, v).value_or(l);
        const Vec2 t2 = meetLines(r, u, faceP, v).value_or(r);
        const double limit = lim(own, *o.f);
        const Vec2 pJ = own.joint();
        if (!(t1.distance(pJ) < limit && t2.distance(pJ) < limit)) return false;
        setEnd(own, j, t1, t2, !ownButts);
        if (ownButts) {
            const double s1 = o.f->project(t1).s, s2 = o.f->project(t2).s;
            entryOf(*o.f).gaps.push_back({o.atStart ? side : -side, std::min(s1, s2), std::max(s1, s2)});
        }
        return true;
    }

    // An end kept out of joins is no host at that end either.
    bool skipsAsHost(const WallFrame& o, Vec2 pJ) const {
        auto it = modes_.find(o.id);
        if (it == modes_.end()) return false;
        if (it->second.start == "none" && o.cs.distance(pJ) <= tol_) return true;
        if (it->second.end == "none" && o.ce.distance(pJ) <= tol_) return true;
        return false;
    }

    struct Hit {
        Vec2 a, b;
        double sigma = 1;
        double s0 = 0, s1 = 0;
    };

    std::optional<Hit> curvedHost(const WallEnd& own, const WallFrame& o) const {
        const Vec2 pJ = own.joint(), u = own.out();
        if (skipsAsHost(o, pJ)) return std::nullopt;
        const auto [s, t] = o.project(pJ);
        if (!(s > -tol_ && s < o.L + tol_ && std::fabs(t) <= tol_ + o.h)) return std::nullopt;
        const double sc = std::clamp(s, 0.0, o.L);
        if (!(std::fabs(o.tangent(sc).dot(u)) < 0.985)) return std::nullopt;
        const double c = o.left(sc).dot(u);
        const double sigma = std::fabs(c) < 1e-9 ? (t >= 0 ? 1 : -1) : (c >= 0 ? 1 : -1);
        const double k = o.arcSweep >= 0 ? 1 : -1;
        const double rho = std::max(1e-6, o.arcR - sigma * o.h * k);
        const WallFrame& f = *own.f;
        const double sW = own.station();
        const Vec2 dir = f.tangent(sW);
        auto onCircle = [&](Vec2 point) -> std::optional<Vec2> {
            const Vec2 d = point - *o.arcC;
            const double b = dir.dot(d);
            const double radicand = rho * rho - d.lengthSquared() + b * b;
            if (radicand < 0) return std::nullopt;
            const double root = std::sqrt(radicand);
            const Vec2 p1 = point + dir * (-b + root), p2 = point + dir * (-b - root);
            return p2.distance(pJ) < p1.distance(pJ) ? p2 : p1;
        };
        const auto a = onCircle(f.pos(sW) + f.left(sW) * f.h);
        const auto b = onCircle(f.pos(sW) - f.left(sW) * f.h);
        if (!a || !b) return std::nullopt;
        const double limit = lim(own, o);
        if (!(a->distance(pJ) < limit && b->distance(pJ) < limit)) return std::nullopt;
        const double sa = o.project(*a).s, sb = o.project(*b).s;
        return Hit{*a, *b, sigma, std::min(sa, sb), std::max(sa, sb)};
    }

    std::optional<Hit> straightHost(const WallEnd& own, const WallFrame& o) const {
        const Vec2 pJ = own.joint(), u = own.out();
        if (skipsAsHost(o, pJ)) return std::nullopt;
        const Vec2 d = (o.ce - o.cs).normalized(), n = d.perp();
        const double s = (pJ - o.cs).dot(d), t = (pJ - o.cs).dot(n);
        if (!(s > -tol_ && s < o.L + tol_ && std::fabs(t) <= tol_ + o.h)) return std::nullopt;
        if (!(std::fabs(d.dot(u)) < 0.985)) return std::nullopt;
        const double c = n.dot(u);
        const double sigma = std::fabs(c) < 1e-9 ? (t >= 0 ? 1 : -1) : (c >= 0 ? 1 : -1);
        const Vec2 faceP = o.cs + n * (sigma * o.h);
        const WallFrame& f = *own.f;
        const double sW = own.station();
        const auto a = meetLines(f.pos(sW) + f.left(sW) * f.h, f.tangent(sW), faceP, d);
        const auto b = meetLines(f.pos(sW) - f.left(sW) * f.h, f.tangent(sW), faceP, d);
        if (!a || !b) return std::nullopt;
        const double limit = lim(own, o);
        if (!(a->distance(pJ) < limit && b->distance(pJ) < limit)) return std::nullopt;
        const double sa = (*a - o.cs).dot(d), sb = (*b - o.cs).dot(d);
        return Hit{*a, *b, sigma, std::min(sa, sb), std::max(sa, sb)};
    }

    void tJunction(const WallEnd& own, WallJoinInfo& j) {
        std::vector<std::uint32_t> candidates;
        if (allPairs_) {
            candidates.resize(walls_.size());
            for (std::size_t i = 0; i < walls_.size(); ++i) candidates[i] = std::uint32_t(i);
        } else {
            const Vec2 pJ = own.joint();
            bodies_.sortedHits(BBox2(pJ, pJ), candidates);
        }
        for (bool curved : {true, false})
            for (std::uint32_t i : candidates) {
                const WallFrame& o = *walls_[i];
                if (o.id == own.f->id || o.isCurved() != curved) continue;
                const auto hit = curved ? curvedHost(own, o) : straightHost(own, o);
                if (!hit) continue;
                setEnd(own, j, hit->a, hit->b, false);
                entryOf(o).gaps.push_back({hit->sigma, hit->s0, hit->s1});
                return;
            }
    }

    const std::vector<const WallFrame*>& walls_;
    const std::unordered_map<std::int64_t, WallJoinModes>& modes_;
    double tol_;
    std::unordered_map<std::int64_t, WallJoinInfo>& joins_;
    bool allPairs_;
    EndGrid grid_;
    BoxTree bodies_;
};

}  // namespace

void compute(const std::vector<const WallFrame*>& walls, const std::unordered_map<std::int64_t, WallJoinModes>& modes,
             double tol, std::unordered_map<std::int64_t, WallJoinInfo>& joins, bool allPairs) {
    Joiner(walls, modes, tol, joins, allPairs).run();
}

}  // namespace WallJoins
}  // namespace zorva
