// Solving the constraint system component by component, with sparse matrices.
//
// The original method (ConstraintSolver.cpp keeps it unchanged, as
// `solveReference`) forms the Jacobian of every residual by every unknown
// and the m×m matrix J W⁻¹ Jᵀ densely; 200 chained lines cost seconds. But a
// constraint reads only the few parameters of the entities it names, so:
//
// - Entities joined by constraints form connected components (union-find
//   over the entities each constraint reads). The matrices are
//   block-diagonal by component: each block is formed and solved alone.
// - A constraint's Jacobian is taken by central differences over the
//   parameters it reads only, with the very steps of `jacobian`, so every
//   entry equals the whole-system one bit for bit (a column the constraint
//   does not read is exactly zero there). Analytic derivatives would differ
//   from those in the ninth digit, and in an under-constrained or degenerate
//   drawing such a difference moves the solution sideways by more than that.
// - Each block of J W⁻¹ Jᵀ + μI is summed in the same order and eliminated
//   with the same pivots as `solveLinear` treats the dense matrix
//   (NormalBlock), on sparse rows: the steps are the dense ones bit for
//   bit, in time proportional to the chain rather than its cube.
// - The components advance in lockstep: one damping λ, one line search on
//   the norm of all residuals (summed in equation order), one stopping test,
//   μ from the largest diagonal entry of all blocks, as the whole-system
//   pass does. A solve of a drawing whose components all start outside the
//   tolerance therefore ends exactly where the dense solver ends.
// - A component that already meets the tolerance when the pass starts is
//   left where it is: after an edit only the components it touched are
//   solved again. (The dense solver steps those too; where they meet their
//   constraints exactly or well that moves nothing, and in degenerate ones it
//   nudges them within the tolerance.)
// - Rank analysis runs per component with forward elimination on sparse
//   rows. It keeps the pivot columns and the reduced rows of the dense
//   analysis (the same vectors; only the order of the arithmetic differs),
//   without the back-substitution that fills the basis of a chain densely.
//
// The Jacobian and rank of a component are cached by its content (its
// constraints, targets, entity shapes and parameters), so a drawing of
// thousands of untouched components pays for them once. The cache keeps
// what the last solve used and drops the rest when it grows past 4,096
// entries or 64 MiB.
//
// Example: three rectangles, each four lines held by coincident, horizontal
// and vertical constraints, are three components; after a grip moves a
// corner of one, twelve residual rows are solved again and the other two
// rectangles only lend their cached diagonal to μ.

#include "engine/Geometry/ConstraintSystem.h"

#include "engine/Geometry/ConstraintResiduals.h"
#include "engine/Geometry/ConstraintNormalBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <queue>
#include <string>
#include <unordered_map>

namespace zorva::Constraints {

double largestResidual(const std::vector<double>& r) {
    double m = 0;
    for (double v : r) m = std::max(m, std::fabs(v));
    return m;
}

namespace {

// ---- the cache of component Jacobians and ranks ----------------------------------------

struct ComponentFacts {
    std::vector<double> jacobian;  // the component's blocks, in its layout
    // For each value: its row, and the entity whose parameter it differentiates
    // by (its place among the component's entities).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rowAndEntity;
    // The largest diagonal entry of J Jᵀ (every weight 1), and whether every value is finite.
    double unitDiagonal = 0;
    bool finite = true;
    bool ranked = false;
    std::int64_t rank = 0;
    std::vector<std::uint32_t> redundant;  // positions among the component's equations
};

class ComponentFactsCache {
public:
    static ComponentFactsCache& shared() {
        static ComponentFactsCache cache;
        return cache;
    }

    std::uint64_t beginSolve() {
        std::lock_guard lock(mutex_);
        return ++generation_;
    }

    std::shared_ptr<const ComponentFacts> find(const std::string& key, std::uint64_t generation) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        it->second.lastUse = generation;
        return it->second.facts;
    }

    void store(const std::string& key, std::shared_ptr<const ComponentFacts> facts, std::uint64_t generation) {
        std::lock_guard lock(mutex_);
        auto& entry = entries_[key];
        bytes_ -= entry.bytes;
        entry.bytes = key.size() + facts->jacobian.size() * sizeof(double) +
                      facts->rowAndEntity.size() * sizeof(facts->rowAndEntity[0]) +
                      facts->redundant.size() * sizeof(std::uint32_t) + sizeof(ComponentFacts) + 64;
        bytes_ += entry.bytes;
        entry.facts = std::move(facts);
        entry.lastUse = generation;
    }

    // After a solve: when the cache holds much more than that solve used, by
    // count or by size, only what it used stays. The size counts too: the
    // entry of one long chain is megabytes (its key holds every parameter),
    // and each edit of it adds another.
    void endSolve(std::uint64_t generation) {
        std::lock_guard lock(mutex_);
        std::size_t used = 0, usedBytes = 0;
        for (const auto& [key, entry] : entries_)
            if (entry.lastUse == generation) ++used, usedBytes += entry.bytes;
        if (entries_.size() <= std::max<std::size_t>(4096, 3 * used) &&
            bytes_ <= std::max<std::size_t>(kByteBudget, 3 * usedBytes))
            return;
        std::erase_if(entries_, [&](const auto& item) { return item.second.lastUse != generation; });
        bytes_ = usedBytes;
    }

private:
    static constexpr std::size_t kByteBudget = std::size_t(64) << 20;
    struct Entry {
        std::shared_ptr<const ComponentFacts> facts;
        std::uint64_t lastUse = 0;
        std::size_t bytes = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t bytes_ = 0;  // of every entry
    std::uint64_t generation_ = 0;
};

// ---- the parts of the system -----------------------------------------------------------

// An active constraint that gives equations.
struct SystemEquation {
    std::size_t constraint = 0;  // position in the active list
    ConstraintSlots slots{};
    std::array<std::uint32_t, kConstraintSlots> entity{};  // entity positions of the slots
    std::optional<double> target;
    int rows = 0;
    std::size_t depsBegin = 0, depsEnd = 0;  // its columns in `deps` (global, ascending)
    std::size_t component = 0;
    std::size_t firstRow = 0;  // within its component
    std::size_t values = 0;    // its first Jacobian value within its component (rows × columns)
    std::array<double, 2> r0{};
};

struct SystemComponent {
    std::vector<std::size_t> equations;  // ascending, so in set order
    std::vector<std::uint32_t> entities;  // ascending positions
    std::size_t rows = 0;
    bool settled = false;  // within the tolerance at the start

    // The layout of its Jacobian and normal matrix, made for the components
    // that move and, when their facts are not cached, for the others.
    bool laidOut = false;
    std::vector<std::size_t> columns;     // global columns, ascending
    std::vector<std::uint32_t> localDeps;  // each equation's columns as local indices, in equation order
    std::size_t jacobianSize = 0;
    // The Jacobian entries of each local column: (row, value index), rows ascending.
    std::vector<std::size_t> columnStart;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columnEntries;

    // The pass in progress.
    std::vector<double> jacobian, r, trial, y, step, weights;
    std::unique_ptr<NormalBlock> normal;
    // Settled components: their Jacobian at the start.
    std::shared_ptr<const ComponentFacts> startFacts;
};

std::size_t componentRoot(std::vector<std::uint32_t>& parent, std::size_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

template <class T>
void appendKeyBytes(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

void appendKeyOptional(std::string& key, const std::optional<double>& v) {
    key.push_back(v ? '\1' : '\0');
    if (v) appendKeyBytes(key, *v);
}

}  // namespace

struct ComponentSystem::Impl {
    const std::vector<const GeoConstraint*>* active = nullptr;
    std::vector<double> x0;
    double tol = 0;
    std::vector<EntitySlot> slots;  // by entity position (ascending id)
    std::vector<SystemEquation> equations;
    std::vector<std::size_t> deps;
    std::vector<SystemComponent> components;
    std::vector<std::uint32_t> entityOfColumn;  // the entity position of every unknown
    std::vector<std::size_t> equationOf;  // per active constraint: its equation, or npos
    std::uint64_t generation = 0;

    static constexpr std::size_t npos = std::size_t(-1);

    void build(const std::vector<std::optional<double>>& targets, const Unknowns& u);
    void layOut(SystemComponent& comp);
    std::string key(const SystemComponent& comp, const std::vector<double>& x) const;

    bool evaluate(const SystemEquation& e, const std::vector<double>& x, ResidualValues& out) const {
        return residualsAt(*(*active)[e.constraint], x.data(), e.slots, e.target, out);
    }
    void residualsOf(SystemComponent& comp, const std::vector<double>& x, std::vector<double>& r) const;
    void jacobianOf(SystemComponent& comp, std::vector<double>& x, std::vector<double>& j) const;
    std::shared_ptr<const ComponentFacts> factsAt(SystemComponent& comp, std::vector<double>& x, bool ranked);
    void rankOf(const SystemComponent& comp, ComponentFacts& facts) const;
};

ComponentSystem::ComponentSystem(const std::vector<const GeoConstraint*>& active,
                                 const std::vector<std::optional<double>>& targets, const Unknowns& unknowns,
                                 double tol)
    : impl_(std::make_unique<Impl>()) {
    impl_->active = &active;
    impl_->x0 = unknowns.x;
    impl_->tol = tol;
    impl_->generation = ComponentFactsCache::shared().beginSolve();
    impl_->build(targets, unknowns);
}

ComponentSystem::~ComponentSystem() { ComponentFactsCache::shared().endSolve(impl_->generation); }

void ComponentSystem::Impl::build(const std::vector<std::optional<double>>& targets, const Unknowns& u) {
    std::vector<std::int64_t> ids;
    ids.reserve(u.access.offsets.size());
    // Both maps are ordered by id: walk them side by side.
    auto shape = u.access.shapes.begin();
    for (const auto& [id, offset] : u.access.offsets) {
        while (shape != u.access.shapes.end() && shape->first < id) ++shape;
        if (shape == u.access.shapes.end() || shape->first != id) continue;
        const auto slot = entitySlot(offset, shape->second, x0.size());
        if (!slot) continue;
        ids.push_back(id);
        slots.push_back(*slot);
    }
    auto positionOf = [&](std::int64_t id) -> std::optional<std::uint32_t> {
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        if (it == ids.end() || *it != id) return std::nullopt;
        return std::uint32_t(it - ids.begin());
    };

    std::vector<std::uint32_t> parent(slots.size());
    std::iota(parent.begin(), parent.end(), 0u);
    equationOf.assign(active->size(), npos);
    for (std::size_t i = 0; i < active->size(); ++i) {
        const GeoConstraint& c = *(*active)[i];
        SystemEquation e;
        e.constraint = i;
        e.target = i < targets.size() ? targets[i] : std::nullopt;
        std::size_t present = 0;
        for (std::size_t k = 0; k < kConstraintSlots && k < c.refs.size(); ++k)
            if (auto p = positionOf(c.refs[k].entity)) {
                e.slots[k] = &slots[*p];
                e.entity[k] = *p;
                if (present++ == 0) e.component = *p;
            }
        ResidualValues r;
        if (!residualsAt(c, x0.data(), e.slots, e.target, r)) continue;
        e.rows = r.count;
        e.r0 = r.v;
        // A constraint reads at least one entity; the guard keeps one that
        // did not from joining anything.
        if (present == 0) e.component = npos;
        for (std::size_t k = 0; k < kConstraintSlots; ++k)
            if (e.slots[k] && present > 0) {
                const std::size_t a = componentRoot(parent, e.component), b = componentRoot(parent, e.entity[k]);
                if (a != b) parent[std::max(a, b)] = std::uint32_t(std::min(a, b));
            }
        equationOf[i] = equations.size();
        equations.push_back(e);
    }

    // One component per root, in the order of their first equations.
    std::unordered_map<std::size_t, std::size_t> componentOfRoot;
    for (std::size_t q = 0; q < equations.size(); ++q) {
        SystemEquation& e = equations[q];
        const std::size_t root = e.component == npos ? npos - q : componentRoot(parent, e.component);
        auto [it, inserted] = componentOfRoot.try_emplace(root, components.size());
        if (inserted) components.emplace_back();
        e.component = it->second;
        components[it->second].equations.push_back(q);
    }
    for (std::uint32_t p = 0; p < slots.size(); ++p)
        if (auto it = componentOfRoot.find(componentRoot(parent, p)); it != componentOfRoot.end())
            components[it->second].entities.push_back(p);
    entityOfColumn.assign(x0.size(), 0);
    for (std::uint32_t p = 0; p < slots.size(); ++p)
        std::fill_n(entityOfColumn.begin() + std::ptrdiff_t(slots[p].offset), slots[p].size, p);
    for (SystemComponent& comp : components) {
        double largest = 0;
        for (std::size_t q : comp.equations) {
            const SystemEquation& e = equations[q];
            comp.rows += std::size_t(e.rows);
            for (int row = 0; row < e.rows; ++row) largest = std::max(largest, std::fabs(e.r0[std::size_t(row)]));
        }
        comp.settled = largest <= tol;
        if (!comp.settled) layOut(comp);
    }
}

void ComponentSystem::Impl::layOut(SystemComponent& comp) {
    if (comp.laidOut) return;
    comp.laidOut = true;
    comp.rows = 0;
    for (std::size_t q : comp.equations) {
        SystemEquation& e = equations[q];
        e.depsBegin = deps.size();
        dependentColumns(*(*active)[e.constraint], e.slots, deps);
        e.depsEnd = deps.size();
    }
    for (std::size_t q : comp.equations)
        comp.columns.insert(comp.columns.end(), deps.begin() + std::ptrdiff_t(equations[q].depsBegin),
                            deps.begin() + std::ptrdiff_t(equations[q].depsEnd));
    std::sort(comp.columns.begin(), comp.columns.end());
    comp.columns.erase(std::unique(comp.columns.begin(), comp.columns.end()), comp.columns.end());

    std::vector<std::size_t> counts(comp.columns.size() + 1, 0);
    for (std::size_t q : comp.equations) {
        SystemEquation& e = equations[q];
        e.firstRow = comp.rows;
        e.values = comp.jacobianSize;
        comp.rows += std::size_t(e.rows);
        comp.jacobianSize += std::size_t(e.rows) * (e.depsEnd - e.depsBegin);
        for (std::size_t d = e.depsBegin; d < e.depsEnd; ++d) {
            const auto local = std::uint32_t(std::lower_bound(comp.columns.begin(), comp.columns.end(), deps[d]) -
                                             comp.columns.begin());
            comp.localDeps.push_back(local);
            counts[local + 1] += std::size_t(e.rows);
        }
    }
    comp.columnStart.assign(comp.columns.size() + 1, 0);
    std::partial_sum(counts.begin(), counts.end(), comp.columnStart.begin());
    comp.columnEntries.resize(comp.columnStart.back());
    std::vector<std::size_t> fill(comp.columnStart.begin(), comp.columnStart.end() - 1);
    std::size_t local = 0;
    for (std::size_t q : comp.equations) {
        const SystemEquation& e = equations[q];
        const std::size_t width = e.depsEnd - e.depsBegin;
        // Rows in ascending order within every column: equations come in
        // order and an equation's rows follow one another.
        for (int row = 0; row < e.rows; ++row)
            for (std::size_t d = 0; d < width; ++d) {
                const std::uint32_t col = comp.localDeps[local + d];
                comp.columnEntries[fill[col]++] = {std::uint32_t(e.firstRow + std::size_t(row)),
                                                   std::uint32_t(e.values + std::size_t(row) * width + d)};
            }
        local += width;
    }

    comp.r.resize(comp.rows);
    for (std::size_t q : comp.equations) {
        const SystemEquation& e = equations[q];
        for (int row = 0; row < e.rows; ++row) comp.r[e.firstRow + std::size_t(row)] = e.r0[std::size_t(row)];
    }
}

// Everything the component's Jacobian and rank depend on: its constraints
// and targets, the shapes of its entities (references name them by their
// place in the component) and their parameters.
std::string ComponentSystem::Impl::key(const SystemComponent& comp, const std::vector<double>& x) const {
    std::string k;
    k.reserve(comp.equations.size() * 96 + comp.entities.size() * 64);
    for (std::size_t q : comp.equations) {
        const SystemEquation& e = equations[q];
        const GeoConstraint& c = *(*active)[e.constraint];
        appendKeyBytes(k, int(c.kind));
        appendKeyBytes(k, std::uint32_t(c.refs.size()));
        for (std::size_t s = 0; s < kConstraintSlots && s < c.refs.size(); ++s) {
            const auto place = std::lower_bound(comp.entities.begin(), comp.entities.end(), e.entity[s]);
            appendKeyBytes(k, e.slots[s] ? std::uint32_t(place - comp.entities.begin()) : std::uint32_t(-1));
            appendKeyBytes(k, c.refs[s].part);
        }
        appendKeyOptional(k, c.value);
        appendKeyOptional(k, c.anchor ? std::optional<double>(c.anchor->x) : std::nullopt);
        appendKeyOptional(k, c.anchor ? std::optional<double>(c.anchor->y) : std::nullopt);
        appendKeyOptional(k, e.target);
    }
    for (std::uint32_t p : comp.entities) {
        const EntitySlot& slot = slots[p];
        appendKeyBytes(k, int(slot.kind));
        appendKeyBytes(k, slot.vertexCount);
        appendKeyBytes(k, slot.closed);
        k.append(reinterpret_cast<const char*>(x.data() + slot.offset), slot.size * sizeof(double));
    }
    return k;
}

void ComponentSystem::Impl::residualsOf(SystemComponent& comp, const std::vector<double>& x,
                                        std::vector<double>& r) const {
    r.resize(comp.rows);
    ResidualValues v;
    for (std::size_t q : comp.equations) {
        const SystemEquation& e = equations[q];
        evaluate(e, x, v);
        for (int row = 0; row < e.rows; ++row) r[e.firstRow + std::size_t(row)] = v.v[std::size_t(row)];
    }
}

void ComponentSystem::Impl::jacobianOf(SystemComponent& comp, std::vector<double>& x, std::vector<double>& j) const {
    j.assign(comp.jacobianSize, 0.0);
    ResidualValues plus, minus;
    for (std::size_t q : comp.equations) {
        const SystemEquation& e = equations[q];
        const std::size_t width = e.depsEnd - e.depsBegin;
        for (std::size_t d = 0; d < width; ++d) {
            const std::size_t i = deps[e.depsBegin + d];
            const double xi = x[i];
            const double h = differenceStep(xi);
            x[i] = xi + h;
            const bool okPlus = evaluate(e, x, plus);
            x[i] = xi - h;
            const bool okMinus = evaluate(e, x, minus);
            x[i] = xi;
            if (!okPlus || !okMinus || plus.count != e.rows || minus.count != e.rows) continue;
            for (int row = 0; row < e.rows; ++row)
                j[e.values + std::size_t(row) * width + d] =
                    (plus.v[std::size_t(row)] - minus.v[std::size_t(row)]) / (2 * h);
        }
    }
}

std::shared_ptr<const ComponentFacts> ComponentSystem::Impl::factsAt(SystemComponent& comp, std::vector<double>& x,
                                                                    bool ranked) {
    auto& cache = ComponentFactsCache::shared();
    const std::string k = key(comp, x);
    auto found = cache.find(k, generation);
    if (found && (found->ranked || !ranked)) return found;
    layOut(comp);
    auto facts = std::make_shared<ComponentFacts>();
    if (found) {
        facts->jacobian = found->jacobian;
        facts->rowAndEntity = found->rowAndEntity;
    } else {
        jacobianOf(comp, x, facts->jacobian);
        facts->rowAndEntity.resize(facts->jacobian.size());
        for (std::size_t col = 0; col < comp.columns.size(); ++col) {
            const std::uint32_t entity = entityOfColumn[comp.columns[col]];
            const auto place = std::uint32_t(std::lower_bound(comp.entities.begin(), comp.entities.end(), entity) -
                                             comp.entities.begin());
            for (std::size_t t = comp.columnStart[col]; t < comp.columnStart[col + 1]; ++t)
                facts->rowAndEntity[comp.columnEntries[t].second] = {comp.columnEntries[t].first, place};
        }
    }
    if (!found) {
        std::vector<double> diag(comp.rows, 0.0);
        for (std::size_t t = 0; t < facts->jacobian.size(); ++t) {
            const double j = facts->jacobian[t];
            diag[facts->rowAndEntity[t].first] += j * j;
            facts->finite = facts->finite && std::isfinite(j);
        }
        for (double d : diag) facts->unitDiagonal = std::max(facts->unitDiagonal, d);
    } else {
        facts->unitDiagonal = found->unitDiagonal;
        facts->finite = found->finite;
    }
    if (ranked) rankOf(comp, *facts);
    cache.store(k, facts, generation);
    return facts;
}

// Forward elimination, row by row in set order. A basis row is normalised on
// its pivot and holds zeros in the pivot columns of the rows before it; a
// new row is reduced by the basis rows whose pivot it touches, in basis
// order (filling may touch later pivots, which then follow). What remains is
// zero in every pivot column: the same vector that the fully reduced basis of
// `rankAnalysis` leaves, so the same tests decide on it.
void ComponentSystem::Impl::rankOf(const SystemComponent& comp, ComponentFacts& facts) const {
    // Basis rows never change once made: all of them in one list, row b
    // from basisStart[b] to basisStart[b + 1].
    std::vector<std::uint32_t> basisPivot;
    std::vector<std::size_t> basisStart{0};
    std::vector<std::pair<std::uint32_t, double>> basisEntries;
    std::vector<std::int32_t> pivotOwner(comp.columns.size(), -1);
    std::vector<double> work(comp.columns.size(), 0.0);
    std::vector<char> marked(comp.columns.size(), 0);
    std::vector<std::uint32_t> touched;
    std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> pending;
    facts.rank = 0;
    facts.redundant.clear();

    std::size_t local = 0;
    for (std::size_t position = 0; position < comp.equations.size(); ++position) {
        const SystemEquation& e = equations[comp.equations[position]];
        const std::size_t width = e.depsEnd - e.depsBegin;
        bool added = false;
        for (int row = 0; row < e.rows; ++row) {
            touched.clear();
            double scale = 0;
            auto touch = [&](std::uint32_t col) {
                marked[col] = 1;
                touched.push_back(col);
                if (pivotOwner[col] >= 0) pending.push(pivotOwner[col]);
            };
            for (std::size_t d = 0; d < width; ++d) {
                const std::uint32_t col = comp.localDeps[local + d];
                const double v = facts.jacobian[e.values + std::size_t(row) * width + d];
                scale = std::max(scale, std::fabs(v));
                if (!marked[col]) touch(col);
                work[col] = v;
            }
            while (!pending.empty()) {
                const auto b = std::size_t(pending.top());
                pending.pop();
                const std::uint32_t pivot = basisPivot[b];
                const double f = work[pivot];
                if (f == 0) continue;
                for (std::size_t t = basisStart[b]; t < basisStart[b + 1]; ++t) {
                    const auto [col, v] = basisEntries[t];
                    if (!marked[col]) touch(col);
                    work[col] -= f * v;
                }
                work[pivot] = 0;
            }
            std::sort(touched.begin(), touched.end());
            double g = 0;
            std::uint32_t q = touched.empty() ? 0 : touched.front();
            for (std::uint32_t col : touched)
                if (std::fabs(work[col]) > std::fabs(g)) g = work[col], q = col;
            if (std::fabs(g) > 1e-6 * std::max(scale, 1e-12)) {
                for (std::uint32_t col : touched)
                    if (work[col] != 0) basisEntries.push_back({col, col == q ? 1.0 : work[col] / g});
                pivotOwner[q] = std::int32_t(basisPivot.size());
                basisPivot.push_back(q);
                basisStart.push_back(basisEntries.size());
                added = true;
            }
            for (std::uint32_t col : touched) work[col] = 0, marked[col] = 0;
        }
        if (!added) facts.redundant.push_back(std::uint32_t(position));
        local += width;
    }
    facts.rank = std::int64_t(basisPivot.size());
    facts.ranked = true;
}

SolvePass ComponentSystem::iterate(const std::vector<double>& w, std::int64_t maxIterations) {
    Impl& s = *impl_;
    SolvePass pass;
    pass.x = s.x0;
    auto free = [&](std::size_t k) { return std::isfinite(w[k]); };

    // Components already within the tolerance stay as they are; their
    // residuals count in every norm and test, their Jacobians in μ.
    double settledLargest = 0, settledSquares = 0;
    bool settledNonFinite = false;
    std::vector<SystemComponent*> moving;
    for (SystemComponent& comp : s.components) {
        if (comp.settled) {
            for (std::size_t q : comp.equations) {
                const SystemEquation& e = s.equations[q];
                for (int row = 0; row < e.rows; ++row) {
                    const double v = e.r0[std::size_t(row)];
                    settledSquares += v * v;
                    settledNonFinite = settledNonFinite || !std::isfinite(v);
                    settledLargest = std::max(settledLargest, std::fabs(v));
                }
            }
            continue;
        }
        moving.push_back(&comp);
        for (std::size_t q : comp.equations) {
            const SystemEquation& e = s.equations[q];
            for (int row = 0; row < e.rows; ++row) comp.r[e.firstRow + std::size_t(row)] = e.r0[std::size_t(row)];
        }
    }
    // Summed in the order of the equations, as the whole-system norm is, so
    // both take the same line-search decisions. Held components whose
    // residuals are exactly zero add nothing, so only the moving equations
    // are visited; otherwise the held ones are added up front (the
    // whole-system pass nudges such components, so it cannot be matched bit
    // for bit there anyway).
    std::vector<std::size_t> movingEquations;
    for (SystemComponent* comp : moving)
        movingEquations.insert(movingEquations.end(), comp->equations.begin(), comp->equations.end());
    std::sort(movingEquations.begin(), movingEquations.end());
    auto totalNorm = [&](bool trial) {
        double sum = settledSquares;
        for (std::size_t q : movingEquations) {
            const SystemEquation& e = s.equations[q];
            const SystemComponent& comp = s.components[e.component];
            const std::vector<double>& r = trial ? comp.trial : comp.r;
            for (int row = 0; row < e.rows; ++row) {
                const double v = r[e.firstRow + std::size_t(row)];
                sum += v * v;
            }
        }
        return std::sqrt(sum);
    };
    auto largestNow = [&]() {
        double m = settledLargest;
        for (SystemComponent* comp : moving) m = std::max(m, largestResidual(comp->r));
        return m;
    };
    auto finish = [&]() {
        pass.r.clear();
        for (std::size_t i = 0; i < s.equationOf.size(); ++i) {
            if (s.equationOf[i] == Impl::npos) continue;
            const SystemEquation& e = s.equations[s.equationOf[i]];
            const SystemComponent& comp = s.components[e.component];
            for (int row = 0; row < e.rows; ++row)
                pass.r.push_back(comp.settled ? e.r0[std::size_t(row)] : comp.r[e.firstRow + std::size_t(row)]);
        }
        return pass;
    };

    double rn = totalNorm(false);
    if (maxIterations < 1) return finish();

    // What the held components add to μ and to the finiteness test, taken
    // once: their unknowns never move in this pass.
    bool settledKnown = false;
    double settledDiagonal = 0;
    bool settledJacobianNonFinite = false;
    auto learnSettled = [&]() {
        settledKnown = true;
        for (SystemComponent& comp : s.components) {
            if (!comp.settled) continue;
            if (!comp.startFacts) comp.startFacts = s.factsAt(comp, pass.x, false);
            const ComponentFacts& facts = *comp.startFacts;
            // Mostly every weight is 1: then the diagonal is known.
            const bool unit = std::all_of(comp.entities.begin(), comp.entities.end(), [&](std::uint32_t p) {
                return s.slots[p].size == 0 || w[s.slots[p].offset] == 1.0;
            });
            if (unit) {
                settledDiagonal = std::max(settledDiagonal, facts.unitDiagonal);
                settledJacobianNonFinite = settledJacobianNonFinite || !facts.finite ||
                                           !std::isfinite(facts.unitDiagonal);
                continue;
            }
            std::vector<double> diag(comp.rows, 0.0);
            for (std::size_t t = 0; t < facts.jacobian.size(); ++t) {
                const auto [row, place] = facts.rowAndEntity[t];
                const double weight = w[s.slots[comp.entities[place]].offset];
                if (!std::isfinite(weight)) continue;
                const double j = facts.jacobian[t];
                diag[row] += j * j / weight;
                settledJacobianNonFinite = settledJacobianNonFinite || !std::isfinite(j);
            }
            for (double d : diag) {
                settledDiagonal = std::max(settledDiagonal, d);
                settledJacobianNonFinite = settledJacobianNonFinite || !std::isfinite(d);
            }
        }
    };

    // The minimum-norm step of every moving component; false when the
    // whole-system solve would have failed (an entry that is not finite).
    for (SystemComponent* comp : moving) {
        comp->weights.resize(comp->columns.size());
        for (std::size_t col = 0; col < comp->columns.size(); ++col) comp->weights[col] = w[comp->columns[col]];
    }
    auto computeStep = [&](double lambda) {
        if (!settledKnown) learnSettled();
        double largestDiagonal = settledDiagonal;
        bool nonFinite = settledNonFinite || settledJacobianNonFinite;
        for (SystemComponent* comp : moving) {
            if (!comp->normal) {
                comp->normal = std::make_unique<NormalBlock>();
                comp->normal->analyse(comp->rows, comp->columnStart, comp->columnEntries);
            }
            nonFinite = !comp->normal->form(comp->jacobian, comp->weights) || nonFinite;
            largestDiagonal = std::max(largestDiagonal, comp->normal->largestDiagonal());
            for (double v : comp->r) nonFinite = nonFinite || !std::isfinite(v);
        }
        if (nonFinite) return false;
        const double mu = lambda * std::max(1e-12, largestDiagonal) + 1e-14;
        // The regularisation threshold of the whole matrix.
        double scale = settledDiagonal + mu;
        for (SystemComponent* comp : moving) scale = std::max(scale, comp->normal->largestMagnitude(mu));
        const double threshold = scale <= 1e-30 ? 1e-43 : 1e-13 * scale;
        for (SystemComponent* comp : moving) {
            comp->y.resize(comp->rows);
            for (std::size_t i = 0; i < comp->rows; ++i) comp->y[i] = -comp->r[i];
            if (!comp->normal->solve(mu, threshold, comp->y)) return false;
            comp->step.assign(comp->columns.size(), 0.0);
            for (std::size_t col = 0; col < comp->columns.size(); ++col) {
                const std::size_t k = comp->columns[col];
                if (!free(k)) continue;
                double sum = 0;
                for (std::size_t t = comp->columnStart[col]; t < comp->columnStart[col + 1]; ++t) {
                    const auto [row, at] = comp->columnEntries[t];
                    sum += comp->jacobian[at] * comp->y[row];
                }
                comp->step[col] = sum / w[k];
            }
        }
        return true;
    };

    double lambda = 1e-9;
    std::vector<double> xt = pass.x;
    for (;;) {
        if (largestNow() <= s.tol) return finish();
        ++pass.iterations;
        for (SystemComponent* comp : moving) s.jacobianOf(*comp, pass.x, comp->jacobian);
        if (!computeStep(lambda)) return finish();
        bool accepted = false;
        double alpha = 1;
        for (int tries = 0; tries < 30; ++tries, alpha /= 2) {
            for (SystemComponent* comp : moving)
                for (std::size_t col = 0; col < comp->columns.size(); ++col) {
                    const std::size_t k = comp->columns[col];
                    xt[k] = pass.x[k] + alpha * comp->step[col];
                }
            for (SystemComponent* comp : moving) s.residualsOf(*comp, xt, comp->trial);
            const double nt = totalNorm(true);
            if (nt < rn || nt <= s.tol) {
                for (SystemComponent* comp : moving) {
                    for (std::size_t k : comp->columns) pass.x[k] = xt[k];
                    comp->r.swap(comp->trial);
                }
                rn = nt;
                lambda = std::max(1e-12, lambda / 10);
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            lambda = 100 * lambda + 1e-6;
            if (lambda > 1e6) return finish();
        }
        if (pass.iterations >= maxIterations) return finish();
    }
}

RankResult ComponentSystem::rank(const std::vector<double>& x) {
    Impl& s = *impl_;
    std::vector<double> at = x;
    std::vector<std::size_t> redundant;  // positions in the active list
    RankResult out;
    for (SystemComponent& comp : s.components) {
        const auto facts = s.factsAt(comp, at, true);
        out.rank += facts->rank;
        for (std::uint32_t position : facts->redundant)
            redundant.push_back(s.equations[comp.equations[position]].constraint);
    }
    std::sort(redundant.begin(), redundant.end());
    for (std::size_t i : redundant) out.redundant.push_back((*s.active)[i]->id);
    return out;
}

}  // namespace zorva::Constraints
