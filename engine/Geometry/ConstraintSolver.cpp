// The constraint solver: damped Gauss–Newton in minimum-norm form.
//
// Every step is the smallest weighted change of the unknowns that cancels
// the linearised residuals: s = W⁻¹Jᵀy with (J W⁻¹ Jᵀ + μI) y = −r. Heavy
// unknowns (weight 1e8: what the user just moved or asked to hold) barely
// move, infinite ones not at all. The first pass holds the preferred
// entities rigidly; when that cannot satisfy the constraints, a second pass
// lets them move at their heavy weight. A line search halves the step until
// the residual norm falls, and the damping grows when no step helps.
//
// Example: two points made coincident with the first preferred: the first
// pass freezes the first point and the step moves the second onto it.
//
// A solve that does not converge leaves the drawing's geometry as it was and
// says so in its report; the stored snapshot is refreshed either way, so the
// next edit is recognised against the geometry actually in the drawing.

#include "engine/Geometry/GeometricConstraints.h"

#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva::Constraints {

std::vector<std::vector<double>> jacobian(const ResidualFunction& f, const std::vector<double>& x,
                                          const std::vector<double>& r) {
    const std::size_t m = r.size(), n = x.size();
    std::vector<std::vector<double>> j(m, std::vector<double>(n, 0.0));
    std::vector<double> xp = x;
    for (std::size_t i = 0; i < n; ++i) {
        const double h = std::fabs(x[i]) >= 1 ? 1e-7 * std::fabs(x[i]) : 1e-7;
        xp[i] = x[i] + h;
        const auto plus = f(xp);
        xp[i] = x[i] - h;
        const auto minus = f(xp);
        xp[i] = x[i];
        if (plus.size() != m || minus.size() != m) continue;
        for (std::size_t k = 0; k < m; ++k) j[k][i] = (plus[k] - minus[k]) / (2 * h);
    }
    return j;
}

std::optional<std::vector<double>> minNormStep(const std::vector<std::vector<double>>& j,
                                               const std::vector<double>& r, const std::vector<double>& w,
                                               double lambda) {
    const std::size_t m = r.size(), n = w.size();
    if (m == 0) return std::vector<double>(n, 0.0);
    auto free = [&](std::size_t k) { return std::isfinite(w[k]); };
    std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t l = 0; l < m; ++l) {
            double sum = 0;
            for (std::size_t k = 0; k < n; ++k)
                if (free(k)) sum += j[i][k] * j[l][k] / w[k];
            a[i][l] = sum;
        }
    double diag = 0;
    for (std::size_t i = 0; i < m; ++i) diag = std::max(diag, a[i][i]);
    const double mu = lambda * std::max(1e-12, diag) + 1e-14;
    for (std::size_t i = 0; i < m; ++i) a[i][i] += mu;
    std::vector<double> rhs(m);
    for (std::size_t i = 0; i < m; ++i) rhs[i] = -r[i];
    const auto y = solveLinear(std::move(a), std::move(rhs));
    if (!y) return std::nullopt;
    std::vector<double> s(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        if (!free(k)) continue;
        double sum = 0;
        for (std::size_t i = 0; i < m; ++i) sum += j[i][k] * (*y)[i];
        s[k] = sum / w[k];
    }
    return s;
}

RankResult rankAnalysis(const std::vector<GeoConstraint>& constraints, const std::vector<double>& x,
                        const Access& access, const std::vector<std::optional<double>>& targets) {
    struct Pivot {
        std::size_t pivot;
        std::vector<double> v;
    };
    std::vector<Pivot> basis;
    RankResult out;
    for (std::size_t ci = 0; ci < constraints.size(); ++ci) {
        const GeoConstraint& c = constraints[ci];
        const std::optional<double> t = ci < targets.size() ? targets[ci] : std::nullopt;
        const auto r = residuals(c, x, access, t);
        if (!r || r->empty()) continue;
        const ResidualFunction own = [&](const std::vector<double>& at) {
            return residuals(c, at, access, t).value_or(std::vector<double>{});
        };
        bool added = false;
        for (std::vector<double> row : jacobian(own, x, *r)) {
            double scale = 0;
            for (double e : row) scale = std::max(scale, std::fabs(e));
            for (const Pivot& p : basis) {
                const double e = row[p.pivot];
                if (e != 0)
                    for (std::size_t k = 0; k < row.size(); ++k) row[k] -= e * p.v[k];
            }
            std::size_t q = 0;
            for (std::size_t k = 1; k < row.size(); ++k)
                if (std::fabs(row[k]) > std::fabs(row[q])) q = k;
            if (row.empty()) continue;
            const double g = row[q];
            if (!(std::fabs(g) > 1e-6 * std::max(scale, 1e-12))) continue;
            for (double& e : row) e /= g;
            row[q] = 1;
            for (Pivot& p : basis) {
                const double e = p.v[q];
                if (e == 0) continue;
                for (std::size_t k = 0; k < row.size(); ++k) p.v[k] -= e * row[k];
                p.v[q] = 0;
            }
            basis.push_back({q, std::move(row)});
            added = true;
        }
        if (!added) out.redundant.push_back(c.id);
    }
    out.rank = std::int64_t(basis.size());
    return out;
}

namespace {

double largest(const std::vector<double>& r) {
    double m = 0;
    for (double v : r) m = std::max(m, std::fabs(v));
    return m;
}

double norm(const std::vector<double>& r) {
    double s = 0;
    for (double v : r) s += v * v;
    return std::sqrt(s);
}

bool differs(const std::vector<double>& a, const std::vector<double>& b, double tol) {
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= tol)) return true;
    return false;
}

std::optional<std::vector<double>> currentParams(const ZorvaDocument& doc, std::int64_t id) {
    const auto e = doc.entity(id);
    if (!e) return std::nullopt;
    return params(e->geometry);
}

std::vector<std::optional<double>> targetsOf(const std::vector<GeoConstraint>& cs, const ConstraintSet& set,
                                             const ZorvaDocument& doc) {
    std::vector<std::optional<double>> out;
    for (const auto& c : cs) out.push_back(target(c, set, doc));
    return out;
}

}  // namespace

std::optional<SolveReport> solve(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                                 std::int64_t maxIterations) {
    ConstraintSet set = ConstraintSet::load(doc);
    const std::size_t before = set.constraints.size();
    std::erase_if(set.constraints, [&](const GeoConstraint& c) {
        return std::any_of(c.refs.begin(), c.refs.end(), [&](const CRef& r) { return !currentParams(doc, r.entity); });
    });
    const bool pruned = set.constraints.size() != before;

    std::vector<GeoConstraint> active;
    for (const auto& c : set.constraints)
        if (!c.reference) active.push_back(c);
    std::set<std::int64_t> ids;
    for (const auto& c : active)
        for (const CRef& r : c.refs) ids.insert(r.entity);
    const auto unknowns = ids.empty() ? std::nullopt : vector(doc, ids);
    if (!unknowns) {
        if (pruned) {
            set.snapshot.clear();
            set.save(doc);
        }
        return std::nullopt;
    }
    const std::vector<double>& x0 = unknowns->x;
    const Access& access = unknowns->access;
    const std::size_t n = x0.size();

    std::vector<double> weights(n, 1.0);
    for (std::int64_t id : ids) {
        bool heavy;
        if (prefer) {
            heavy = prefer->contains(id);
        } else {
            auto it = set.snapshot.find(std::to_string(id));
            heavy = it != set.snapshot.end() && differs(it->second, *currentParams(doc, id), 1e-9);
        }
        if (!heavy) continue;
        const auto o = std::size_t(access.offsets.at(id));
        const auto count = currentParams(doc, id)->size();
        for (std::size_t k = o; k < o + count && k < n; ++k) weights[k] = 1e8;
    }

    const auto targets = targetsOf(active, set, doc);
    const ResidualFunction F = [&](const std::vector<double>& x) {
        std::vector<double> out;
        for (std::size_t i = 0; i < active.size(); ++i)
            if (auto r = residuals(active[i], x, access, targets[i])) out.insert(out.end(), r->begin(), r->end());
        return out;
    };
    double S = 1;
    for (double v : x0) S = std::max(S, std::fabs(v));
    const double tol = 1e-10 * S;
    const auto ok = [&](const std::vector<double>& r) { return largest(r) <= std::max(1e-7 * S, tol); };

    struct Pass {
        std::vector<double> x, r;
        std::int64_t iterations = 0;
    };
    const auto iterate = [&](const std::vector<double>& w) {
        Pass p{x0, F(x0), 0};
        double rn = norm(p.r);
        if (maxIterations < 1) return p;
        double lambda = 1e-9;
        for (;;) {
            if (largest(p.r) <= tol) return p;
            ++p.iterations;
            const auto j = jacobian(F, p.x, p.r);
            const auto s = minNormStep(j, p.r, w, lambda);
            if (!s) return p;
            bool accepted = false;
            double alpha = 1;
            for (int tries = 0; tries < 30; ++tries, alpha /= 2) {
                std::vector<double> xt = p.x;
                for (std::size_t k = 0; k < n; ++k) xt[k] += alpha * (*s)[k];
                auto rt = F(xt);
                const double nt = norm(rt);
                if (nt < rn || nt <= tol) {
                    p.x = std::move(xt), p.r = std::move(rt), rn = nt;
                    lambda = std::max(1e-12, lambda / 10);
                    accepted = true;
                    break;
                }
            }
            if (!accepted) {
                lambda = 100 * lambda + 1e-6;
                if (lambda > 1e6) return p;
            }
            if (p.iterations >= maxIterations) return p;
        }
    };

    std::vector<double> rigid = weights;
    bool anyHeavy = false;
    for (double& w : rigid)
        if (w > 1) w = kInfinity, anyHeavy = true;
    Pass result = iterate(rigid);
    if (!ok(result.r) && anyHeavy) result = iterate(weights);
    const bool converged = ok(result.r);
    const RankResult rank = rankAnalysis(active, result.x, access, targets);

    if (converged) {
        for (std::int64_t id : ids) {
            const auto index = doc.entityIndex(id);
            if (!index) continue;
            const auto current = *params(doc.entities[*index].geometry);
            const auto o = std::size_t(access.offsets.at(id));
            const std::vector<double> slice(result.x.begin() + std::ptrdiff_t(o),
                                            result.x.begin() + std::ptrdiff_t(o + current.size()));
            if (differs(current, slice, 1e-12))
                doc.entities.mut(*index).geometry = apply(slice, doc.entities[*index].geometry);
        }
    }
    set.snapshot.clear();
    for (const auto& c : set.constraints)
        for (const CRef& r : c.refs)
            if (auto p = currentParams(doc, r.entity)) set.snapshot[std::to_string(r.entity)] = *p;
    set.save(doc);

    SolveReport report;
    report.converged = converged;
    report.residual = largest(result.r);
    report.iterations = result.iterations;
    report.parameters = std::int64_t(n);
    report.dof = std::int64_t(n) - rank.rank;
    report.equations = std::int64_t(result.r.size());
    report.redundant = rank.redundant;
    return report;
}

bool updateAll(ZorvaDocument& doc) {
    if (!doc.variable(ConstraintSet::variable)) return false;
    const ConstraintSet set = ConstraintSet::load(doc);
    if (set.constraints.empty()) return false;
    bool needed = false;
    for (const auto& c : set.constraints)
        for (const CRef& r : c.refs) {
            if (needed) break;
            const auto p = currentParams(doc, r.entity);
            auto it = set.snapshot.find(std::to_string(r.entity));
            needed = !p || it == set.snapshot.end() || differs(it->second, *p, 1e-9);
        }
    if (!needed) return false;
    const ZorvaDocument copy = doc;
    solve(doc, std::nullopt, 100);
    return !(doc == copy);
}

Freedom freedom(const ZorvaDocument& doc) {
    const ConstraintSet set = ConstraintSet::load(doc);
    std::vector<GeoConstraint> active;
    std::set<std::int64_t> ids;
    for (const auto& c : set.constraints)
        if (!c.reference) {
            active.push_back(c);
            for (const CRef& r : c.refs) ids.insert(r.entity);
        }
    if (ids.empty()) return {};
    const auto u = vector(doc, ids);
    if (!u) return {};
    const auto rank = rankAnalysis(active, u->x, u->access, targetsOf(active, set, doc));
    return {std::int64_t(u->x.size()) - rank.rank, std::int64_t(u->x.size())};
}

bool isRedundant(const GeoConstraint& candidate, const ZorvaDocument& doc) {
    const ConstraintSet set = ConstraintSet::load(doc);
    std::vector<GeoConstraint> list;
    for (const auto& c : set.constraints)
        if (!c.reference) list.push_back(c);
    list.push_back(candidate);
    std::set<std::int64_t> ids;
    for (const auto& c : list)
        for (const CRef& r : c.refs) ids.insert(r.entity);
    const auto u = vector(doc, ids);
    if (!u) return false;
    const auto rank = rankAnalysis(list, u->x, u->access, targetsOf(list, set, doc));
    return std::find(rank.redundant.begin(), rank.redundant.end(), candidate.id) != rank.redundant.end();
}

std::optional<SolveReport> dragSolve(ZorvaDocument& doc, const CRef& ref, Vec2 to) {
    const auto index = doc.entityIndex(ref.entity);
    if (!index || !params(doc.entities[*index].geometry)) return std::nullopt;
    const auto p0 = point(doc.entities[*index].geometry, ref.part);
    if (!p0) return std::nullopt;
    const ConstraintSet set = ConstraintSet::load(doc);
    const bool constrained = std::any_of(set.constraints.begin(), set.constraints.end(), [&](const GeoConstraint& c) {
        return !c.reference && std::any_of(c.refs.begin(), c.refs.end(), [&](const CRef& r) { return r.entity == ref.entity; });
    });
    if (!constrained) {
        doc.entities.mut(*index).geometry = movePart(doc.entities[*index].geometry, ref.part, to);
        SolveReport report;
        report.converged = true;
        return report;
    }
    std::int64_t largestID = 0;
    for (const auto& c : set.constraints) largestID = std::max(largestID, c.id);
    // Checked: an id near the 64-bit limit must not wrap into a real one.
    const std::int64_t temporary = largestID > INT64_MAX - 1000000 ? INT64_MAX : largestID + 1000000;

    struct Attempt {
        ZorvaDocument doc;
        SolveReport report;
    };
    const auto attempt = [&](Vec2 p) -> std::optional<Attempt> {
        ZorvaDocument copy = doc;
        ConstraintSet withDrag = set;
        GeoConstraint fixed;
        fixed.id = temporary;
        fixed.kind = ConstraintKind::fixed;
        fixed.refs = {ref};
        fixed.anchor = p;
        withDrag.constraints.push_back(fixed);
        withDrag.save(copy);
        const auto report = solve(copy, std::set<std::int64_t>{}, 60);
        if (!report || !report->converged) return std::nullopt;
        ConstraintSet after = ConstraintSet::load(copy);
        std::erase_if(after.constraints, [&](const GeoConstraint& c) { return c.id == temporary; });
        after.save(copy);
        return Attempt{std::move(copy), *report};
    };
    if (auto direct = attempt(to)) {
        doc = std::move(direct->doc);
        return direct->report;
    }
    double lo = 0, hi = 1;
    std::optional<Attempt> last;
    for (int i = 0; i < 8; ++i) {
        const double mid = (lo + hi) / 2;
        if (auto a = attempt(*p0 + (to - *p0) * mid)) {
            last = std::move(a);
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (last) {
        doc = std::move(last->doc);
        return last->report;
    }
    SolveReport failed;
    failed.residual = kInfinity;
    return failed;
}

}  // namespace zorva::Constraints
