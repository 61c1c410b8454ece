// Wall frames, wall joins and opening cuts for plan drawing.
//
// Joins: every wall end gathers the ends of other walls of its level that lie
// within the tolerance (by centre-axis end or by reference-line end, so walls
// drawn face to face still meet). With company, each face of the end runs to
// the face of its angular neighbour (a mitre for two walls, a clean node for
// three or more). Alone, the end looks for a straight wall whose body it runs
// into (a T-junction): its faces stop at that wall's near face, its end edge
// is hidden, and the host's face gets a gap where the two walls merge.
//
//   ┌────────          two walls meeting at (0, 0): both faces mitre to the
//   │   ┌────          corner points (±h, ±h) and neither end edge is drawn.
//   │   │
//
// Lookups go through a uniform grid, so a plan with thousands of walls joins
// in near-linear time. A wall end whose "joinStart" or "joinEnd" prop is
// "none" takes part in no join.

#include "engine/Render/PlanContext.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Render/PointLists.h"
#include "engine/Render/TextValues.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zorva {

namespace {

std::optional<Vec2> intersect(Vec2 p, Vec2 d, Vec2 q, Vec2 e) {
    const double den = d.cross(e);
    if (std::fabs(den) < 1e-12) return std::nullopt;
    return p + d * ((q - p).cross(e) / den);
}

double unitLength(Units units) { return 2.0 / mm(units); }

// Cells of a uniform grid over the plan, keyed by their integer coordinates.
class Grid {
public:
    explicit Grid(double cell) : cell_(cell > 1e-9 && std::isfinite(cell) ? cell : 1) {}

    void insert(const BBox2& box, std::size_t item) {
        const auto [x0, y0] = key(box.min);
        const auto [x1, y1] = key(box.max);
        // A box over very many cells (a huge wall) is checked by every query instead.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 256) {
            large_.push_back(item);
            return;
        }
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y) cells_[pack(x, y)].push_back(item);
    }

    template <class F>
    void query(Vec2 p, F&& visit) const {
        const auto [x, y] = key(p);
        if (auto it = cells_.find(pack(x, y)); it != cells_.end())
            for (std::size_t item : it->second) visit(item);
        for (std::size_t item : large_) visit(item);
    }

private:
    std::pair<long long, long long> key(Vec2 p) const {
        // Clamped so that far-off or non-finite coordinates cannot overflow the cast.
        auto k = [this](double v) {
            const double c = std::floor(v / cell_);
            return std::isfinite(c) ? (long long)std::clamp(c, -1e9, 1e9) : 0LL;
        };
        return {k(p.x), k(p.y)};
    }
    // Keys are clamped to ±1e9, so each offset fits 32 bits.
    static unsigned long long pack(long long x, long long y) {
        return (static_cast<unsigned long long>(x + (1LL << 31)) << 32) | static_cast<unsigned long long>(y + (1LL << 31));
    }

    double cell_;
    std::unordered_map<unsigned long long, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> large_;
};

struct End {
    const PlanContext::Wall* w = nullptr;
    bool atStart = true;

    Vec2 joint() const { return atStart ? w->cs : w->ce; }
    Vec2 reference() const { return atStart ? w->g.start : w->g.end; }
    Vec2 out() const { return atStart ? w->tangent(0) : -w->tangent(w->L); }
    double station() const { return atStart ? 0 : w->L; }
};

Vec2 leftOf(Vec2 v) { return {-v.y, v.x}; }

std::string joinMode(const BIMElement& e, bool atStart) {
    auto it = e.props.find(atStart ? "joinStart" : "joinEnd");
    return it == e.props.end() ? std::string() : TextValues::lower(it->second);
}

PlanContext::Join defaultJoin(const PlanContext::Wall& w) {
    PlanContext::Join j;
    j.startL = w.pos(0) + w.left(0) * w.h;
    j.startR = w.pos(0) - w.left(0) * w.h;
    j.endL = w.pos(w.L) + w.left(w.L) * w.h;
    j.endR = w.pos(w.L) - w.left(w.L) * w.h;
    return j;
}

class Joiner {
public:
    Joiner(PlanContext::Model& ctx, std::vector<const PlanContext::Wall*> walls, const std::map<std::int64_t, bool>& noneStart,
           const std::map<std::int64_t, bool>& noneEnd)
        : ctx_(ctx), walls_(std::move(walls)), noneStart_(noneStart), noneEnd_(noneEnd),
          ends_(ctx.tol * 4), bodies_(averageLength()) {
        for (std::size_t i = 0; i < walls_.size(); ++i) {
            for (bool atStart : {true, false}) {
                const End e{walls_[i], atStart};
                if (isNone(e)) continue;
                endList_.push_back(e);
                for (Vec2 p : {e.joint(), e.reference()}) ends_.insert(BBox2(p, p).expanded(ctx_.tol), endList_.size() - 1);
            }
            const auto* w = walls_[i];
            if (!w->isCurved()) {
                BBox2 box(std::vector<Vec2>{w->cs, w->ce});
                bodies_.insert(box.expanded(w->h + ctx_.tol), i);
            }
        }
    }

    void run() {
        for (const auto* w : walls_) {
            PlanContext::Join j = defaultJoin(*w);
            for (bool atStart : {true, false}) {
                const End own{w, atStart};
                if (isNone(own)) continue;
                std::vector<End> gathered{own};
                gather(own, gathered);
                if (gathered.size() == 1) tJunction(own, j);
                else mitre(own, gathered, j);
            }
            auto [it, added] = ctx_.joins.try_emplace(w->id, j);
            if (!added) {
                auto gaps = std::move(it->second.gaps);
                it->second = j;
                it->second.gaps = std::move(gaps);
            }
        }
    }

private:
    double averageLength() const {
        double total = 0;
        for (const auto* w : walls_) total += w->L + 2 * w->h;
        return walls_.empty() ? 1 : std::max(total / double(walls_.size()), ctx_.tol * 4);
    }

    bool isNone(const End& e) const {
        const auto& modes = e.atStart ? noneStart_ : noneEnd_;
        auto it = modes.find(e.w->id);
        return it != modes.end() && it->second;
    }

    void gather(const End& own, std::vector<End>& out) const {
        std::vector<std::size_t> found;
        auto consider = [&](std::size_t index) {
            if (std::find(found.begin(), found.end(), index) != found.end()) return;
            const End& o = endList_[index];
            if (o.w->id == own.w->id) return;
            double best = kInfinity;
            for (Vec2 a : {o.joint(), o.reference()})
                for (Vec2 b : {own.joint(), own.reference()}) best = std::min(best, a.distance(b));
            if (best <= ctx_.tol) found.push_back(index);
        };
        ends_.query(own.joint(), consider);
        ends_.query(own.reference(), consider);
        // Document order among the gathered ends; the angle sort below is stable.
        std::sort(found.begin(), found.end());
        for (std::size_t index : found) out.push_back(endList_[index]);
    }

    double lim(const End& own, const PlanContext::Wall& other) const {
        return 8 * std::max(own.w->h, other.h) + ctx_.tol;
    }

    void mitre(const End& own, std::vector<End> ends, PlanContext::Join& j) const {
        std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
            return a.out().angle() < b.out().angle();
        });
        std::size_t i = 0;
        while (i < ends.size() && !(ends[i].w == own.w && ends[i].atStart == own.atStart)) ++i;
        if (i == ends.size()) i = 0;
        const End& next = ends[(i + 1) % ends.size()];
        const End& prev = ends[(i + ends.size() - 1) % ends.size()];
        const Vec2 u = own.out(), pJ = own.joint();
        const double hW = own.w->h;
        Vec2 pl = pJ + leftOf(u) * hW;
        if (std::fabs(u.cross(next.out())) >= 1e-6) {
            const Vec2 q = next.joint() - leftOf(next.out()) * next.w->h;
            if (auto x = intersect(pl, u, q, next.out()); x && x->distance(pJ) <= lim(own, *next.w)) pl = *x;
        }
        Vec2 pr = pJ - leftOf(u) * hW;
        if (std::fabs(prev.out().cross(u)) >= 1e-6) {
            const Vec2 q = prev.joint() + leftOf(prev.out()) * prev.w->h;
            if (auto x = intersect(pr, u, q, prev.out()); x && x->distance(pJ) <= lim(own, *prev.w)) pr = *x;
        }
        if (own.atStart) {
            j.startL = pl;
            j.startR = pr;
            j.startCap = false;
        } else {
            j.endL = pr;
            j.endR = pl;
            j.endCap = false;
        }
    }

    void tJunction(const End& own, PlanContext::Join& j) {
        const Vec2 pJ = own.joint(), u = own.out();
        const auto* w = own.w;
        const double sW = own.station();
        std::vector<std::size_t> candidates;
        bodies_.query(pJ, [&](std::size_t i) {
            if (std::find(candidates.begin(), candidates.end(), i) == candidates.end()) candidates.push_back(i);
        });
        std::sort(candidates.begin(), candidates.end());
        for (std::size_t index : candidates) {
            const auto* o = walls_[index];
            if (o->id == w->id || o->isCurved()) continue;
            // An end kept out of joins is no host at that end either.
            if (isNone({o, true}) && std::min(o->cs.distance(pJ), o->g.start.distance(pJ)) <= ctx_.tol) continue;
            if (isNone({o, false}) && std::min(o->ce.distance(pJ), o->g.end.distance(pJ)) <= ctx_.tol) continue;
            const Vec2 d = (o->ce - o->cs).normalized(), n = leftOf(d);
            const double s = (pJ - o->cs).dot(d), t = (pJ - o->cs).dot(n);
            if (!(s > -ctx_.tol && s < o->L + ctx_.tol && std::fabs(t) <= ctx_.tol + o->h)) continue;
            if (!(std::fabs(d.dot(u)) < 0.985)) continue;
            const double c = n.dot(u);
            const double sigma = std::fabs(c) < 1e-9 ? (t >= 0 ? 1 : -1) : (c >= 0 ? 1 : -1);
            const Vec2 faceP = o->cs + n * (sigma * o->h);
            const auto a = intersect(w->pos(sW) + w->left(sW) * w->h, w->tangent(sW), faceP, d);
            const auto b = intersect(w->pos(sW) - w->left(sW) * w->h, w->tangent(sW), faceP, d);
            if (!a || !b) continue;
            const double limit = lim(own, *o);
            if (!(a->distance(pJ) < limit && b->distance(pJ) < limit)) continue;
            if (own.atStart) {
                j.startL = *a;
                j.startR = *b;
                j.startCap = false;
            } else {
                j.endL = *a;
                j.endR = *b;
                j.endCap = false;
            }
            auto [it, added] = ctx_.joins.try_emplace(o->id, defaultJoin(*o));
            const double sa = (*a - o->cs).dot(d), sb = (*b - o->cs).dot(d);
            it->second.gaps.push_back({sigma, std::min(sa, sb), std::max(sa, sb)});
            return;
        }
    }

    PlanContext::Model& ctx_;
    std::vector<const PlanContext::Wall*> walls_;
    const std::map<std::int64_t, bool>& noneStart_;
    const std::map<std::int64_t, bool>& noneEnd_;
    std::vector<End> endList_;
    Grid ends_;
    Grid bodies_;
};

}  // namespace

// ---- wall frames -------------------------------------------------------------

std::optional<PlanContext::Wall> PlanContext::Wall::make(std::int64_t id, std::int64_t level, const WallGeom& g) {
    Wall w;
    w.id = id;
    w.level = level;
    w.g = g;
    w.h = g.thickness > 0 ? g.thickness / 2 : 0;
    w.cs = g.centerStart();
    w.ce = g.centerEnd();
    if (!(w.cs.distance(w.ce) > 1e-9)) return std::nullopt;
    if (std::fabs(g.bulge) > 1e-9) {
        const BulgeArc arc = GeometryOps::bulgeArc(w.cs, w.ce, g.bulge);
        w.arcC = arc.center;
        w.arcR = arc.radius;
        w.arcA0 = arc.start;
        w.arcSweep = arc.sweep;
        w.L = arc.radius * std::fabs(arc.sweep);
        if (!(w.L > 1e-9) || !std::isfinite(w.L)) return std::nullopt;
    } else {
        w.L = w.cs.distance(w.ce);
    }
    return w;
}

Vec2 PlanContext::Wall::pos(double s) const {
    if (!arcC) return cs + (ce - cs).normalized() * s;
    return *arcC + Vec2::polar(arcR, arcA0 + s * arcSweep / L);
}

Vec2 PlanContext::Wall::tangent(double s) const {
    if (!arcC) return (ce - cs).normalized();
    const double theta = arcA0 + s * arcSweep / L;
    const double k = arcSweep >= 0 ? 1 : -1;
    return Vec2{-std::sin(theta), std::cos(theta)} * k;
}

Vec2 PlanContext::Wall::left(double s) const { return leftOf(tangent(s)); }

std::vector<Vec2> PlanContext::Wall::face(double offset, double s0, double s1) const {
    if (!arcC) return {pos(s0) + left(s0) * offset, pos(s1) + left(s1) * offset};
    const double k = arcSweep >= 0 ? 1 : -1;
    const double rho = arcR - k * offset;
    const int n = std::max(1, GeometryOps::segments(std::max(1e-6, rho), std::fabs((s1 - s0) * arcSweep / L)));
    std::vector<Vec2> out;
    out.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double s = s0 + (s1 - s0) * i / n;
        out.push_back(pos(s) + left(s) * offset);
    }
    return out;
}

std::pair<double, double> PlanContext::Wall::project(Vec2 p) const {
    if (!arcC) {
        const Vec2 u = (ce - cs).normalized(), d = p - cs;
        return {d.dot(u), u.cross(d)};
    }
    const double alpha = std::atan2(p.y - arcC->y, p.x - arcC->x);
    double d = alpha - arcA0;
    if (arcSweep < 0) d = -d;
    double m = std::fmod(d, kTwoPi);
    if (m < 0) m += kTwoPi;
    const double sweep = std::fabs(arcSweep);
    if (m > sweep + (kTwoPi - sweep) / 2) m -= kTwoPi;
    const double s = m * arcR;
    return {s, (p - pos(s)).dot(left(s))};
}

// ---- the context -------------------------------------------------------------

PlanContext::PlanContext(const ZorvaDocument& d) : doc(d) {
    auto m = std::make_shared<Model>();
    m->tol = unitLength(d.units);
    auto& walls = m->walls;
    auto& openings = m->openings;
    std::map<std::int64_t, std::vector<const Wall*>> byLevel;
    std::map<std::int64_t, bool> noneStart, noneEnd;
    std::vector<std::int64_t> order;
    for (const BIMElement& e : doc.elements) {
        if (const auto* wallGeom = std::get_if<WallGeom>(&e.geometry.value)) {
            auto frame = Wall::make(e.id, e.level, *wallGeom);
            if (!frame || walls.count(e.id)) continue;
            walls.emplace(e.id, std::move(*frame));
            order.push_back(e.id);
            noneStart[e.id] = joinMode(e, true) == "none";
            noneEnd[e.id] = joinMode(e, false) == "none";
        } else if (const auto* opening = std::get_if<OpeningGeom>(&e.geometry.value)) {
            openings[opening->hostWall].push_back(e);
        }
    }
    // Curtain walls set into a wall cut it over their projected extent.
    for (const BIMElement& e : doc.elements) {
        const auto* cw = std::get_if<CurtainWallGeom>(&e.geometry.value);
        auto host = e.props.find("hostWall");
        if (!cw || host == e.props.end()) continue;
        const auto hostId = TextValues::integer(host->second);
        auto found = hostId ? walls.find(*hostId) : walls.end();
        if (found == walls.end() || !(cw->start.distance(cw->end) > 1e-9)) continue;
        const Wall* w = &found->second;
        const double a = w->project(cw->start).first, b = w->project(cw->end).first;
        const double s0 = std::max(0.0, std::min(a, b)), s1 = std::min(w->L, std::max(a, b));
        if (!(s1 - s0 > 1e-6)) continue;
        BIMElement cut;
        cut.id = e.id;
        cut.name = e.name;
        cut.layer = e.layer;
        cut.level = w->level;
        cut.props = {{"embeddedCurtainWall", "1"}};
        OpeningGeom g;
        g.kind = OpeningKind::opening;
        g.hostWall = w->id;
        g.offset = (s0 + s1) / 2;
        g.width = s1 - s0;
        g.height = cw->height;
        g.frameWidth = 50;
        cut.geometry = g;
        openings[w->id].push_back(std::move(cut));
    }
    for (std::int64_t id : order) {
        const Wall& w = walls.at(id);
        byLevel[w.level].push_back(&w);
    }
    for (auto& [level, list] : byLevel) Joiner(*m, list, noneStart, noneEnd).run();
    model = std::move(m);
}

PlanContext::PlanContext(const ZorvaDocument& d, std::shared_ptr<const Model> m) : doc(d), model(std::move(m)) {}

bool PlanContext::sameModelInputs(const ZorvaDocument& a, const ZorvaDocument& b) {
    return a.units == b.units && (a.levels.sharesStorageWith(b.levels) || *a.levels == *b.levels) &&
           a.elements.sameAs(b.elements, [](const BIMElement& x, const BIMElement& y) { return x == y; });
}

const std::vector<BIMElement>& PlanContext::openingsOf(std::int64_t wallId) const {
    static const std::vector<BIMElement> none;
    auto it = model->openings.find(wallId);
    return it == model->openings.end() ? none : it->second;
}

const PlanContext::Wall* PlanContext::wall(std::int64_t id) const {
    auto it = model->walls.find(id);
    return it == model->walls.end() ? nullptr : &it->second;
}

PlanContext::Join PlanContext::join(const Wall& w) const {
    auto it = model->joins.find(w.id);
    return it == model->joins.end() ? defaultJoin(w) : it->second;
}

std::vector<Vec2> PlanContext::outline(const Wall& w) const {
    const Join j = join(w);
    auto right = w.face(-w.h, 0, w.L);
    auto leftFace = w.face(w.h, 0, w.L);
    right.front() = j.startR;
    right.back() = j.endR;
    leftFace.front() = j.startL;
    leftFace.back() = j.endL;
    std::vector<Vec2> poly = right;
    poly.insert(poly.end(), leftFace.rbegin(), leftFace.rend());
    return RG::dedupe(poly, true, 1e-9);
}

std::vector<PlanContext::Cut> PlanContext::cuts(const Wall& w) const {
    const Join j = join(w);
    double lo = 0, hi = w.L;
    if (!w.isCurved()) {
        lo = std::max(0.0, std::max(w.project(j.startL).first, w.project(j.startR).first)) + 1e-6;
        hi = std::min(w.L, std::min(w.project(j.endL).first, w.project(j.endR).first)) - 1e-6;
    }
    struct Interval {
        double s0, s1;
        std::int64_t id;
    };
    std::vector<Interval> kept;
    {
        for (const BIMElement& e : openingsOf(w.id)) {
            const auto* g = std::get_if<OpeningGeom>(&e.geometry.value);
            if (!g || !(g->width > 0) || g->isNiche()) continue;
            double a0 = g->offset - g->width / 2, a1 = g->offset + g->width / 2;
            if (auto corner = e.props.find("cornerEnd"); corner != e.props.end()) {
                if (corner->second == "end") a1 = 4 * w.h + w.L + 1;
                if (corner->second == "start") a0 = -4 * w.h - 1;
            }
            const double s0 = a0 < -1e-9 ? a0 : std::max(a0, lo);
            const double s1 = a1 > w.L + 1e-9 ? a1 : std::min(a1, hi);
            if (s1 - s0 > 1e-6) kept.push_back({s0, s1, e.id});
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Interval& a, const Interval& b) { return a.s0 < b.s0; });
    std::vector<Cut> out;
    for (const auto& k : kept) {
        if (!out.empty() && k.s0 <= out.back().s1 + 1e-9) {
            out.back().s1 = std::max(out.back().s1, k.s1);
            out.back().ids.push_back(k.id);
        } else {
            out.push_back({k.s0, k.s1, {k.id}});
        }
    }
    return out;
}

std::vector<PlanContext::Piece> PlanContext::pieces(const Wall& w) const {
    const Join j = join(w);
    const auto c = cuts(w);
    struct Span {
        double a;
        bool aCut;
        double b;
        bool bCut;
    };
    std::vector<Span> spans;
    if (c.empty()) {
        spans.push_back({0, false, w.L, false});
    } else {
        spans.push_back({0, false, c.front().s0, true});
        for (std::size_t i = 1; i < c.size(); ++i) spans.push_back({c[i - 1].s1, true, c[i].s0, true});
        spans.push_back({c.back().s1, true, w.L, false});
    }
    std::vector<Piece> out;
    for (const Span& span : spans) {
        const bool whole = !span.aCut && !span.bCut;
        if (!span.aCut && span.bCut && span.b <= 1e-6) continue;
        if (span.aCut && !span.bCut && span.a >= w.L - 1e-6) continue;
        if (span.aCut && span.bCut && span.b - span.a < 1e-6) continue;
        auto right = w.face(-w.h, span.a, span.b);
        auto leftFace = w.face(w.h, span.a, span.b);
        if (!span.aCut) {
            right.front() = j.startR;
            leftFace.front() = j.startL;
        }
        if (!span.bCut) {
            right.back() = j.endR;
            leftFace.back() = j.endL;
        }
        if (!whole && right.front().distance(right.back()) < 1e-6 && leftFace.front().distance(leftFace.back()) < 1e-6)
            continue;
        std::vector<Vec2> poly = right;
        poly.insert(poly.end(), leftFace.rbegin(), leftFace.rend());
        poly = RG::dedupe(poly, true, 1e-9);
        if (poly.size() < 3) continue;
        out.push_back({std::move(poly), std::move(right), std::move(leftFace), span.a, span.b,
                       j.startCap || span.aCut, j.endCap || span.bCut});
    }
    return out;
}

}  // namespace zorva
