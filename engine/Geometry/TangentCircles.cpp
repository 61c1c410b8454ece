// Circles tangent to points, lines and circles: the problem of Apollonius.
//
// Closed forms exist for every combination of points, lines and circles, but
// there are ten of them, each with its own degenerate cases. Instead every
// item becomes one residual that is zero when the circle touches it in a
// chosen way (passes through a point; has its centre on a chosen side of a
// line at distance r; touches a circle from outside, from inside, or around
// it), and a damped Newton iteration drives the residuals to zero. Running it
// for every combination of tangency options, from a dozen starting centres
// and three starting radii, finds every solution family; duplicates are
// merged.
//
// Example: the points (0, 0), (4, 0) and (0, 4) have one option combination,
// and every start that converges lands on the circumcircle, centre (2, 2) and
// radius 2√2, so one circle is returned.
//
// All tolerances scale with the size and position of the input (`scale`),
// so the same drawing gives the same answer in millimetres or in metres and
// far from the origin.

#include "engine/Geometry/Construct.h"

#include "engine/Geometry/Constraints.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorva::Construct {

namespace {

// The unknowns: centre x, centre y, and the radius unless it is given.
using Unknowns = std::array<double, 3>;
using Residuals = std::array<double, 3>;

const std::vector<int>& optionsOf(const TangentItem& item) {
    static const std::vector<int> point{0}, line{1, -1}, circle{0, 1, 2};
    switch (item.value.index()) {
        case 0: return point;
        case 1: return line;
        default: return circle;
    }
}

struct Problem {
    const std::vector<TangentItem>& items;
    std::optional<double> radius;

    int freeCount() const { return radius ? 2 : 3; }

    double radiusOf(const Unknowns& x) const { return radius ? *radius : x[2]; }

    double residual(const TangentItem& item, int option, const Unknowns& x) const {
        const Vec2 c{x[0], x[1]};
        const double r = radiusOf(x);
        if (const auto* p = std::get_if<TangentItem::Point>(&item.value)) return c.distance(p->p) - r;
        if (const auto* l = std::get_if<TangentItem::Line>(&item.value)) {
            const Vec2 u = (l->b - l->a).normalized();
            return option * u.cross(c - l->a) - r;
        }
        const auto& k = std::get<TangentItem::Circle>(item.value);
        const double d = c.distance(k.c);
        switch (option) {
            case 0: return d - k.radius - r;  // outside it
            case 1: return d + r - k.radius;  // inside it
            default: return d + k.radius - r;  // around it
        }
    }

    // One residual per item; items.size() is at most 3.
    Residuals residuals(const std::vector<int>& options, const Unknowns& x) const {
        Residuals out{};
        for (std::size_t i = 0; i < items.size(); ++i) out[i] = residual(items[i], options[i], x);
        return out;
    }

    double squaredNorm(const Residuals& f) const {
        double sum = 0;
        for (std::size_t i = 0; i < items.size(); ++i) sum += f[i] * f[i];
        return sum;
    }

    // The Newton step, or nothing when the linear system has no finite answer.
    std::optional<std::vector<double>> step(const std::vector<int>& options, const Unknowns& x,
                                            const Residuals& f) const {
        const std::size_t n = std::size_t(freeCount());
        const std::size_t rows = items.size();
        std::vector<std::vector<double>> jac(rows, std::vector<double>(n));
        for (std::size_t k = 0; k < n; ++k) {
            const double h = std::fabs(x[k]) >= 1 ? 1e-7 * std::fabs(x[k]) : 1e-7;
            Unknowns plus = x, minus = x;
            plus[k] += h;
            minus[k] -= h;
            const Residuals fp = residuals(options, plus), fm = residuals(options, minus);
            for (std::size_t i = 0; i < rows; ++i) jac[i][k] = (fp[i] - fm[i]) / (2 * h);
        }
        std::optional<std::vector<double>> delta;
        if (!radius) {
            std::vector<double> rhs(rows);
            for (std::size_t i = 0; i < rows; ++i) rhs[i] = -f[i];
            delta = Constraints::solveLinear(jac, rhs);
        } else {
            // Least squares through the normal equations JᵀJ·Δ = −Jᵀf.
            std::vector<std::vector<double>> normal(n, std::vector<double>(n, 0.0));
            std::vector<double> rhs(n, 0.0);
            for (std::size_t i = 0; i < rows; ++i)
                for (std::size_t a = 0; a < n; ++a) {
                    for (std::size_t b = 0; b < n; ++b) normal[a][b] += jac[i][a] * jac[i][b];
                    rhs[a] -= jac[i][a] * f[i];
                }
            delta = Constraints::solveLinear(normal, rhs);
        }
        if (!delta || delta->size() != n) return std::nullopt;
        for (double v : *delta)
            if (!std::isfinite(v)) return std::nullopt;
        return delta;
    }

    // Damped Newton from x: at most 60 steps, each halved up to 20 times
    // until the squared residual drops. The converged unknowns, or nothing
    // when the start stalls or diverges.
    std::optional<Unknowns> solve(const std::vector<int>& options, Unknowns x, double scale) const {
        constexpr int kMaxSteps = 60;
        constexpr int kMaxTries = 20;
        for (int stepCount = 1; stepCount <= kMaxSteps; ++stepCount) {
            const Residuals f = residuals(options, x);
            double worst = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // A NaN would slip through the maximum below as "converged".
                if (!std::isfinite(f[i])) return std::nullopt;
                worst = std::max(worst, std::fabs(f[i]));
            }
            if (worst < 1e-11 * scale) return x;

            const auto delta = step(options, x, f);
            if (!delta) return std::nullopt;
            const double e0 = squaredNorm(f);
            std::optional<Unknowns> next;
            double factor = 1;
            for (int tries = 0; tries < kMaxTries && !next; ++tries, factor /= 2) {
                Unknowns trial = x;
                for (std::size_t k = 0; k < delta->size(); ++k) trial[k] += factor * (*delta)[k];
                if (squaredNorm(residuals(options, trial)) < e0) next = trial;
            }
            if (!next) return std::nullopt;
            x = *next;
        }
        return std::nullopt;
    }
};

struct Frame {
    Vec2 center;
    double size = 0;
    double scale = 1;
};

Frame frameOf(const std::vector<TangentItem>& items) {
    BBox2 box;
    for (const auto& item : items) {
        if (const auto* p = std::get_if<TangentItem::Point>(&item.value)) {
            box.add(p->p);
        } else if (const auto* l = std::get_if<TangentItem::Line>(&item.value)) {
            box.add(l->a);
            box.add(l->b);
        } else {
            const auto& c = std::get<TangentItem::Circle>(item.value);
            box.add(c.c - Vec2{c.radius, c.radius});
            box.add(c.c + Vec2{c.radius, c.radius});
        }
    }
    Frame f;
    f.size = std::max({box.width(), box.height(), 1e-6});
    f.center = box.center();
    f.scale = std::max({1.0, f.size, std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x),
                        std::fabs(box.max.y)});
    return f;
}

Vec2 anchorOf(const TangentItem& item) {
    if (const auto* p = std::get_if<TangentItem::Point>(&item.value)) return p->p;
    if (const auto* l = std::get_if<TangentItem::Line>(&item.value)) return (l->a + l->b) / 2;
    return std::get<TangentItem::Circle>(item.value).c;
}

// Every combination of the items' options, the last item varying fastest.
std::vector<std::vector<int>> optionCombinations(const std::vector<TangentItem>& items) {
    std::vector<std::vector<int>> out{{}};
    for (const auto& item : items) {
        std::vector<std::vector<int>> grown;
        for (const auto& prefix : out)
            for (int option : optionsOf(item)) {
                grown.push_back(prefix);
                grown.back().push_back(option);
            }
        out = std::move(grown);
    }
    return out;
}

}  // namespace

std::vector<CircleGeom> apollonius(const std::vector<TangentItem>& items, std::optional<double> radius) {
    if (items.size() + (radius ? 1 : 0) != 3) return {};
    const Frame frame = frameOf(items);

    std::vector<Vec2> starts{frame.center};
    for (const auto& item : items) starts.push_back(anchorOf(item));
    for (int k = 0; k < 8; ++k)
        starts.push_back(frame.center + Vec2::polar(0.75 * frame.size, k * kPi / 4));
    const std::vector<double> guesses =
        radius ? std::vector<double>{*radius} : std::vector<double>{0.25 * frame.size, 0.6 * frame.size, 1.5 * frame.size};

    const Problem problem{items, radius};
    const double eps = 1e-7 * frame.scale;
    std::vector<CircleGeom> out;
    for (const auto& options : optionCombinations(items))
        for (Vec2 start : starts)
            for (double guess : guesses) {
                const auto x = problem.solve(options, {start.x, start.y, guess}, frame.scale);
                if (!x) continue;
                const CircleGeom c{{(*x)[0], (*x)[1]}, problem.radiusOf(*x)};
                if (!(c.radius > 1e-9 * frame.scale) || !(c.radius < 1e4 * frame.scale) ||
                    !std::isfinite(c.center.x) || !std::isfinite(c.center.y))
                    continue;
                const bool duplicate = std::any_of(out.begin(), out.end(), [&](const CircleGeom& o) {
                    return std::fabs(o.center.x - c.center.x) <= eps && std::fabs(o.center.y - c.center.y) <= eps &&
                           std::fabs(o.radius - c.radius) < eps;
                });
                if (!duplicate) out.push_back(c);
            }
    return out;
}

Vec2 touchPoint(const CircleGeom& circle, const TangentItem& item) {
    if (const auto* p = std::get_if<TangentItem::Point>(&item.value)) return p->p;
    if (const auto* l = std::get_if<TangentItem::Line>(&item.value)) return foot(circle.center, l->a, l->b);
    const auto& k = std::get<TangentItem::Circle>(item.value);
    Vec2 u = (circle.center - k.c).normalized();
    if (u == Vec2::zero) u = {1, 0};
    const Vec2 near = k.c + u * k.radius, far = k.c - u * k.radius;
    const double missNear = std::fabs(near.distance(circle.center) - circle.radius);
    const double missFar = std::fabs(far.distance(circle.center) - circle.radius);
    return missFar < missNear ? far : near;
}

std::optional<CircleGeom> best(const std::vector<CircleGeom>& candidates, const std::vector<TangentItem>& items,
                               const std::vector<std::optional<Vec2>>& picks) {
    if (candidates.empty()) return std::nullopt;
    std::optional<CircleGeom> chosen;
    double chosenScore = 0;
    for (const auto& c : candidates) {
        double score = 0;
        for (std::size_t i = 0; i < items.size() && i < picks.size(); ++i)
            if (picks[i]) score += touchPoint(c, items[i]).distance(*picks[i]);
        if (!chosen || score < chosenScore) {
            chosen = c;
            chosenScore = score;
        }
    }
    return chosen;
}

}  // namespace zorva::Construct
