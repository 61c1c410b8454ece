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
//
// This file holds what every solve does before and after its passes
// (loading, pruning, weights, targets, writing back, the snapshot, the
// report) and the passes as first written, on dense matrices of the whole
// system: `solveReference`, kept as the yardstick of tests and benchmarks.
// `solve` runs the same passes component by component (ConstraintSystem.cpp).

#include "engine/Geometry/GeometricConstraints.h"

#include "engine/Geometry/ConstraintResiduals.h"
#include "engine/Geometry/ConstraintStore.h"
#include "engine/Geometry/ConstraintSystem.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zorva::Constraints {

std::vector<std::vector<double>> jacobian(const ResidualFunction& f, const std::vector<double>& x,
                                          const std::vector<double>& r) {
    const std::size_t m = r.size(), n = x.size();
    std::vector<std::vector<double>> j(m, std::vector<double>(n, 0.0));
    std::vector<double> xp = x;
    for (std::size_t i = 0; i < n; ++i) {
        const double h = differenceStep(x[i]);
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

double residualNorm(const std::vector<double>& r) {
    double s = 0;
    for (double v : r) s += v * v;
    return std::sqrt(s);
}

bool paramsDiffer(const std::vector<double>& a, const std::vector<double>& b, double tol) {
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= tol)) return true;
    return false;
}

// An entity that the stored constraints name, looked up once per solve.
struct NamedEntity {
    const Geometry* geometry = nullptr;         // null when there is none
    std::optional<std::vector<double>> params;  // nothing when missing or not constrainable
};

// The stored set and its entities as the drawing has them now.
struct StoredLookup {
    std::shared_ptr<const StoredConstraints> stored;
    std::vector<NamedEntity> named;  // one per entity of stored->index->referenced

    explicit StoredLookup(const ZorvaDocument& doc) : stored(storedConstraints(doc)) {
        named.reserve(referenced().size());
        for (std::int64_t id : referenced()) {
            NamedEntity e;
            if (const auto index = doc.entityIndex(id)) {
                e.geometry = &doc.entities[*index].geometry;
                e.params = params(*e.geometry);
            }
            named.push_back(std::move(e));
        }
    }
    const std::vector<std::int64_t>& referenced() const { return stored->index->referenced; }
    // A solve is needed when a constrained entity is gone, cannot be
    // constrained, or moved since the last solve.
    bool changedSinceLastSolve() const {
        for (std::size_t i = 0; i < named.size(); ++i) {
            const std::vector<double>* last = stored->snapshotOfReferenced[i];
            if (!named[i].params || !last || paramsDiffer(*last, *named[i].params, 1e-9)) return true;
        }
        return false;
    }
};

// Everything a solve works on, before any pass.
struct SolveSetup {
    StoredLookup lookup;
    ConstraintList constraints;  // the stored ones, or those left after pruning
    bool wasPruned = false;
    std::vector<std::uint32_t> kept;  // the stored constraints left, by position
    std::vector<const GeoConstraint*> active;
    // The entities of the active constraints, ascending, by place in the
    // lookup, and where each one's parameters begin in the unknowns.
    std::vector<std::uint32_t> places;
    std::vector<std::size_t> offsets;
    Unknowns unknowns;
    std::vector<double> weights;
    std::vector<std::optional<double>> targets;
    double scale = 1;  // S
    double tol = 0;
    std::optional<ConstraintSet> expressionSet;  // what expressions see, made when one is evaluated

    explicit SolveSetup(StoredLookup l) : lookup(std::move(l)) {}
    const StoredConstraints& stored() const { return *lookup.stored; }
    const ConstraintIndex& index() const { return *lookup.stored->index; }
    std::int64_t idAt(std::uint32_t place) const { return lookup.referenced()[place]; }
    // The places of the entities that the constraints left name, ascending.
    std::vector<std::uint32_t> placesNamed() const {
        std::vector<std::uint32_t> out;
        if (!wasPruned) {
            out.resize(lookup.named.size());
            std::iota(out.begin(), out.end(), 0u);
            return out;
        }
        for (std::uint32_t i : kept)
            out.insert(out.end(), index().refPosition.begin() + index().refStart[i],
                       index().refPosition.begin() + index().refStart[i + 1]);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
};

// Loads, prunes and weighs. Nothing when there is nothing to solve; a set
// that lost constraints is then saved with an empty snapshot.
std::optional<SolveSetup> prepareSolve(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                                       StoredLookup lookup) {
    SolveSetup s(std::move(lookup));
    const StoredConstraints& stored = s.stored();
    const ConstraintIndex& index = s.index();
    const std::vector<GeoConstraint>& list = *stored.constraints;

    // Prune the constraints that name an entity that is gone or cannot be constrained.
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        bool usable = true;
        for (std::uint32_t k = index.refStart[i]; k < index.refStart[i + 1]; ++k)
            usable = usable && s.lookup.named[index.refPosition[k]].params.has_value();
        if (usable) s.kept.push_back(i);
    }
    s.wasPruned = s.kept.size() != list.size();
    s.constraints = stored.constraints;
    if (s.wasPruned) {
        auto left = std::make_shared<std::vector<GeoConstraint>>();
        left->reserve(s.kept.size());
        for (std::uint32_t i : s.kept) left->push_back(list[i]);
        s.constraints = std::move(left);
    }

    for (std::size_t j = 0; j < s.kept.size(); ++j) {
        const GeoConstraint& c = (*s.constraints)[j];
        if (c.reference) continue;
        s.active.push_back(&c);
        if (!s.wasPruned) continue;
        const std::uint32_t i = s.kept[j];
        s.places.insert(s.places.end(), index.refPosition.begin() + index.refStart[i],
                        index.refPosition.begin() + index.refStart[i + 1]);
    }
    if (s.wasPruned) {
        std::sort(s.places.begin(), s.places.end());
        s.places.erase(std::unique(s.places.begin(), s.places.end()), s.places.end());
    } else {
        s.places = index.activePlaces;
    }
    if (s.places.empty()) {
        if (s.wasPruned) saveConstraints(doc, s.constraints, stored.nextID, stored.parameters, {});
        return std::nullopt;
    }
    for (std::uint32_t place : s.places) {
        const NamedEntity& e = s.lookup.named[place];
        s.offsets.push_back(s.unknowns.x.size());
        appendUnknowns(s.unknowns, s.idAt(place), *e.geometry, *e.params);
    }
    const std::size_t n = s.unknowns.x.size();

    s.weights.assign(n, 1.0);
    for (std::size_t i = 0; i < s.places.size(); ++i) {
        const std::vector<double>& current = *s.lookup.named[s.places[i]].params;
        bool heavy;
        if (prefer) {
            heavy = prefer->contains(s.idAt(s.places[i]));
        } else {
            // What the user moved since the last solve is held.
            const std::vector<double>* last = stored.snapshotOfReferenced[s.places[i]];
            heavy = last && paramsDiffer(*last, current, 1e-9);
        }
        if (!heavy) continue;
        for (std::size_t k = s.offsets[i]; k < s.offsets[i] + current.size() && k < n; ++k) s.weights[k] = 1e8;
    }

    s.targets = targetsOf(
        s.active,
        [&]() -> const ConstraintSet& {
            // Expressions see the dimensions that are left.
            if (!s.expressionSet) {
                s.expressionSet = stored.set();
                if (s.wasPruned) s.expressionSet->constraints = *s.constraints;
            }
            return *s.expressionSet;
        },
        doc);
    // The scale of the drawing from its finite parameters: one infinite
    // coordinate would make every tolerance infinite and report a solve
    // that changed nothing as converged.
    for (double v : s.unknowns.x)
        if (std::isfinite(v)) s.scale = std::max(s.scale, std::fabs(v));
    s.tol = 1e-10 * s.scale;
    return s;
}

// How the passes are run: the component solver, or the literal dense one.
enum class SolveMethod { components, dense };

// The original pass, kept unchanged: dense central-difference Jacobians of
// the whole system and the dense minimum-norm step.
SolvePass densePass(const SolveSetup& s, const std::vector<double>& w, std::int64_t maxIterations) {
    const std::vector<double>& x0 = s.unknowns.x;
    const std::size_t n = x0.size();
    const ResidualFunction F = [&](const std::vector<double>& x) {
        std::vector<double> out;
        for (std::size_t i = 0; i < s.active.size(); ++i)
            if (auto r = residuals(*s.active[i], x, s.unknowns.access, s.targets[i]))
                out.insert(out.end(), r->begin(), r->end());
        return out;
    };
    SolvePass p{x0, F(x0), 0};
    double rn = residualNorm(p.r);
    if (maxIterations < 1) return p;
    double lambda = 1e-9;
    for (;;) {
        if (largestResidual(p.r) <= s.tol) return p;
        ++p.iterations;
        const auto j = jacobian(F, p.x, p.r);
        const auto step = minNormStep(j, p.r, w, lambda);
        if (!step) return p;
        bool accepted = false;
        double alpha = 1;
        for (int tries = 0; tries < 30; ++tries, alpha /= 2) {
            std::vector<double> xt = p.x;
            for (std::size_t k = 0; k < n; ++k) xt[k] += alpha * (*step)[k];
            auto rt = F(xt);
            const double nt = residualNorm(rt);
            if (nt < rn || nt <= s.tol) {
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
}

struct SolveRun {
    std::optional<SolveReport> report;
    bool changed = false;  // the document differs from before
};

SolveRun runSolve(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                  std::int64_t maxIterations, SolveMethod method, bool wantReport, StoredLookup lookup) {
    // Held, so the text before the solve stays readable after it (the
    // variables are copied on write).
    const Indirect<StringMap> variablesBefore = doc.variables;
    auto textChanged = [&]() {
        const std::string key(ConstraintSet::variable);
        auto before = variablesBefore->find(key);
        auto after = doc.variables->find(key);
        if ((before == variablesBefore->end()) != (after == doc.variables->end())) return true;
        return before != variablesBefore->end() && before->second != after->second;
    };
    SolveRun run;
    auto setup = prepareSolve(doc, prefer, std::move(lookup));
    if (!setup) {
        run.changed = textChanged();
        return run;
    }
    SolveSetup& s = *setup;
    const std::size_t n = s.unknowns.x.size();

    std::optional<ComponentSystem> system;
    if (method == SolveMethod::components) system.emplace(s.active, s.targets, s.unknowns, s.tol);
    auto iterate = [&](const std::vector<double>& w) {
        return system ? system->iterate(w, maxIterations) : densePass(s, w, maxIterations);
    };
    const auto ok = [&](const std::vector<double>& r) { return largestResidual(r) <= std::max(1e-7 * s.scale, s.tol); };

    // First the preferred entities held rigidly; when that cannot satisfy
    // the constraints, again with them merely heavy.
    std::vector<double> rigid = s.weights;
    bool anyHeavy = false;
    for (double& w : rigid)
        if (w > 1) w = kInfinity, anyHeavy = true;
    SolvePass result = iterate(rigid);
    if (!ok(result.r) && anyHeavy) result = iterate(s.weights);
    const bool converged = ok(result.r);
    RankResult rank;
    if (wantReport && system) {
        rank = system->rank(result.x);
    } else if (wantReport) {
        std::vector<GeoConstraint> list;
        for (const GeoConstraint* c : s.active) list.push_back(*c);
        rank = rankAnalysis(list, result.x, s.unknowns.access, s.targets);
    }

    std::vector<char> written(s.lookup.named.size(), 0);
    if (converged) {
        for (std::size_t i = 0; i < s.places.size(); ++i) {
            const std::vector<double>& current = *s.lookup.named[s.places[i]].params;
            const auto begin = std::ptrdiff_t(s.offsets[i]), end = begin + std::ptrdiff_t(current.size());
            // Unknowns that never moved still equal the parameters they came from.
            if (std::equal(result.x.begin() + begin, result.x.begin() + end, s.unknowns.x.begin() + begin)) continue;
            const std::vector<double> slice(result.x.begin() + begin, result.x.begin() + end);
            if (!paramsDiffer(current, slice, 1e-12)) continue;
            const std::size_t index = *doc.entityIndex(s.idAt(s.places[i]));
            const Geometry& geometry = doc.entities[index].geometry;
            Geometry solved = apply(slice, geometry);
            run.changed = run.changed || !(solved == geometry);
            doc.entities.mut(index).geometry = std::move(solved);
            written[s.places[i]] = 1;
        }
    }
    // The new snapshot: every entity the constraints left name, as it is now.
    Snapshot snapshot;
    for (std::uint32_t place : s.placesNamed()) {
        const std::int64_t id = s.idAt(place);
        if (written[place])
            snapshot.emplace(std::to_string(id), *params(doc.entities[*doc.entityIndex(id)].geometry));
        else if (s.lookup.named[place].params)
            snapshot.emplace(std::to_string(id), std::move(*s.lookup.named[place].params));
    }
    saveConstraints(doc, s.constraints, s.stored().nextID, s.stored().parameters, std::move(snapshot),
                    s.wasPruned ? nullptr : s.stored().index);
    run.changed = run.changed || textChanged();

    SolveReport report;
    report.converged = converged;
    report.residual = largestResidual(result.r);
    report.iterations = result.iterations;
    report.parameters = std::int64_t(n);
    report.dof = std::int64_t(n) - rank.rank;
    report.equations = std::int64_t(result.r.size());
    report.redundant = rank.redundant;
    run.report = report;
    return run;
}

// The rank of a list of constraints at the current geometry, component by
// component; nothing when their entities cannot all be constrained.
struct ListRank {
    std::int64_t unknowns = 0;
    RankResult rank;
};
std::optional<ListRank> rankOfList(const std::vector<const GeoConstraint*>& list, const StoredConstraints& stored,
                                   const ZorvaDocument& doc) {
    std::set<std::int64_t> ids;
    for (const GeoConstraint* c : list)
        for (const CRef& r : c->refs) ids.insert(r.entity);
    if (ids.empty()) return std::nullopt;
    const auto u = vector(doc, ids);
    if (!u) return std::nullopt;
    std::optional<ConstraintSet> set;
    const auto t = targetsOf(
        list,
        [&]() -> const ConstraintSet& {
            if (!set) set = stored.set();
            return *set;
        },
        doc);
    ComponentSystem system(list, t, *u, 0);
    return ListRank{std::int64_t(u->x.size()), system.rank(u->x)};
}

}  // namespace

std::optional<SolveReport> solve(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                                 std::int64_t maxIterations) {
    return runSolve(doc, prefer, maxIterations, SolveMethod::components, true, StoredLookup(doc)).report;
}

std::optional<SolveReport> solveReference(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& prefer,
                                          std::int64_t maxIterations) {
    return runSolve(doc, prefer, maxIterations, SolveMethod::dense, true, StoredLookup(doc)).report;
}

bool updateAll(ZorvaDocument& doc) {
    if (!doc.variables->contains(std::string(ConstraintSet::variable))) return false;
    StoredLookup lookup(doc);
    if (lookup.stored->constraints->empty() || !lookup.changedSinceLastSolve()) return false;
    // The report is not wanted here, so the rank analysis is left out.
    return runSolve(doc, std::nullopt, 100, SolveMethod::components, false, std::move(lookup)).changed;
}

Freedom freedom(const ZorvaDocument& doc) {
    const auto stored = storedConstraints(doc);
    std::vector<const GeoConstraint*> active;
    for (const auto& c : *stored->constraints)
        if (!c.reference) active.push_back(&c);
    const auto r = rankOfList(active, *stored, doc);
    if (!r) return {};
    return {r->unknowns - r->rank.rank, r->unknowns};
}

bool isRedundant(const GeoConstraint& candidate, const ZorvaDocument& doc) {
    const auto stored = storedConstraints(doc);
    std::vector<const GeoConstraint*> list;
    for (const auto& c : *stored->constraints)
        if (!c.reference) list.push_back(&c);
    list.push_back(&candidate);
    const auto r = rankOfList(list, *stored, doc);
    if (!r) return false;
    return std::find(r->rank.redundant.begin(), r->rank.redundant.end(), candidate.id) != r->rank.redundant.end();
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
