// Hatch pattern lines: every family of a pattern laid over the loops.
//
// Each family is handled in its own frame, u along its lines and v across
// them, so that line k of the family is the horizontal v = k·dy. The loop
// edges are sorted by their lower v once, and the lines are swept upwards
// with an active edge list; the crossings of one line, sorted by u, pair up
// into the inside intervals (even-odd), and the dash pattern, whose phase
// starts at the line's own base point k·dx, cuts each interval into pieces.
//
//   family 45°, spacing 3.175:  lines v = 0, ±3.175, ±6.35 ... that cross
//   the loops' box; a square of side 10 gets four or five pieces.
//
// A tiny scale over a huge area would ask for millions of lines; the count is
// known before any is made, and past kMaxPieces the pattern gives nothing.

#include "engine/Render/HatchPatterns.h"

#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>

namespace zorva::HatchPatterns {

namespace {

struct Edge {
    double v0, v1;  // v0 < v1
    double u0, u1;  // u at v0 and at v1
};

using Loops = std::vector<std::vector<Vec2>>;

class FamilyLayer {
public:
    FamilyLayer(const Loops& loops, double angle, Vec2 origin) : origin_(origin) {
        dir_ = Vec2::polar(1, angle);
        perp_ = dir_.perp();
        for (const auto& loop : loops) {
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const Vec2 a = frame(loop[i]), b = frame(loop[(i + 1) % loop.size()]);
                if (a.y == b.y) continue;
                edges_.push_back(a.y < b.y ? Edge{a.y, b.y, a.x, b.x} : Edge{b.y, a.y, b.x, a.x});
                vmin_ = std::min(vmin_, std::min(a.y, b.y));
                vmax_ = std::max(vmax_, std::max(a.y, b.y));
            }
        }
        std::sort(edges_.begin(), edges_.end(), [](const Edge& x, const Edge& y) { return x.v0 < y.v0; });
    }

    // Lays lines v = k·dy (base u = k·dx) with the dash pattern; false when
    // the pieces would pass the budget.
    bool lay(double dx, double dy, const std::vector<double>& dashes, std::size_t& budget, Loops& out) const {
        if (edges_.empty()) return true;
        const double step = std::fabs(dy);
        const double kFirst = std::ceil(vmin_ / step), kLast = std::floor(vmax_ / step);
        if (!(kLast - kFirst < double(budget))) return false;
        double period = 0;
        for (double d : dashes) period += std::fabs(d);
        const bool continuous = dashes.empty();
        if (!continuous && !(period > 1e-12)) return true;  // dots with no spacing: nothing drawable

        std::vector<const Edge*> active;
        std::vector<double> xs;
        std::size_t next = 0;
        for (double kv = kFirst; kv <= kLast; kv += 1) {
            const double v = kv * step;
            // Line number along the family's own stepping, for the dash phase.
            const double k = dy > 0 ? kv : -kv;
            while (next < edges_.size() && edges_[next].v0 <= v) active.push_back(&edges_[next++]);
            std::erase_if(active, [v](const Edge* e) { return e->v1 <= v; });
            xs.clear();
            for (const Edge* e : active) xs.push_back(e->u0 + (v - e->v0) * (e->u1 - e->u0) / (e->v1 - e->v0));
            std::sort(xs.begin(), xs.end());
            const double base = k * dx;
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const double ua = xs[i], ub = xs[i + 1];
                if (continuous) {
                    if (!emit({ua, v}, {ub, v}, budget, out)) return false;
                    continue;
                }
                // Dash elements this interval needs, checked before walking them.
                if (!((ub - ua) / period * double(dashes.size()) < double(budget) + double(dashes.size())))
                    return false;
                double t = base + std::floor((ua - base) / period) * period;
                while (t <= ub) {
                    for (double d : dashes) {
                        const double len = std::fabs(d);
                        if (d > 0) {
                            const double a = std::max(t, ua), b = std::min(t + len, ub);
                            if (a < b && !emit({a, v}, {b, v}, budget, out)) return false;
                        } else if (d == 0 && t >= ua && t <= ub) {
                            if (budget == 0) return false;
                            --budget;
                            out.push_back({world({t, v})});
                        }
                        t += len;
                        if (t > ub) break;
                    }
                }
            }
        }
        return true;
    }

private:
    Vec2 frame(Vec2 p) const {
        const Vec2 d = p - origin_;
        return {d.dot(dir_), d.dot(perp_)};
    }
    Vec2 world(Vec2 q) const { return origin_ + dir_ * q.x + perp_ * q.y; }

    bool emit(Vec2 a, Vec2 b, std::size_t& budget, Loops& out) const {
        if (budget == 0) return false;
        --budget;
        out.push_back({world(a), world(b)});
        return true;
    }

    Vec2 origin_;
    Vec2 dir_, perp_;
    std::vector<Edge> edges_;
    double vmin_ = kInfinity, vmax_ = -kInfinity;
};

// Batt insulation: one zigzag across the band of the loops, its teeth half
// as long as the band is deep, so the symbol reads the same at any size.
Loops insulation(const Loops& loops, double angle) {
    const Vec2 dir = Vec2::polar(1, angle), perp = dir.perp();
    double umin = kInfinity, umax = -kInfinity, vmin = kInfinity, vmax = -kInfinity;
    for (const auto& loop : loops)
        for (Vec2 p : loop) {
            umin = std::min(umin, p.dot(dir));
            umax = std::max(umax, p.dot(dir));
            vmin = std::min(vmin, p.dot(perp));
            vmax = std::max(vmax, p.dot(perp));
        }
    const double depth = vmax - vmin;
    if (!(depth > 1e-9) || !(umax > umin)) return {};
    const double step = depth / 2;
    const double teeth = std::ceil((umax - umin) / step);
    if (!(teeth < double(kMaxPieces))) return {};
    std::vector<Vec2> zigzag;
    zigzag.reserve(std::size_t(teeth) + 2);
    for (double i = 0; i <= teeth; i += 1) {
        const double u = umin + i * step;
        const double v = std::fmod(i, 2.0) == 0 ? vmin : vmax;
        zigzag.push_back(dir * u + perp * v);
    }
    return RG::clipPolyline(zigzag, loops);
}

}  // namespace

std::vector<std::vector<Vec2>> lines(const std::vector<std::vector<Vec2>>& loops, std::string_view pattern,
                                     double scale, double angle, Vec2 origin) {
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y))
        return {};
    const std::string name = TextCase::upper(pattern);
    if (name == "SOLID") return {};
    Loops local;
    for (const auto& loop : loops) {
        if (loop.size() < 3) continue;
        std::vector<Vec2> moved;
        moved.reserve(loop.size());
        for (Vec2 p : loop) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
            moved.push_back(p - origin);
        }
        local.push_back(std::move(moved));
    }
    if (local.empty()) return {};

    Loops out;
    if (name == "INSUL") {
        out = insulation(local, angle);
    } else {
        const auto fams = find(name);
        if (!fams) return {};
        std::size_t budget = kMaxPieces;
        for (const Family& f : *fams) {
            if (!(std::fabs(f.delta.y * scale) > 1e-12)) continue;
            const double a = rad(f.angle) + angle;
            // The family's origin is a pattern point, so it turns with the hatch.
            const FamilyLayer layer(local, a, (f.origin * scale).rotated(angle));
            std::vector<double> dashes = f.dashes;
            for (double& d : dashes) d *= scale;
            if (!layer.lay(f.delta.x * scale, f.delta.y * scale, dashes, budget, out)) return {};
        }
    }
    for (auto& piece : out)
        for (Vec2& p : piece) p += origin;
    return out;
}

}  // namespace zorva::HatchPatterns
