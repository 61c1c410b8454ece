// The component solver against the original dense solver (solveReference)
// on a corpus of random and hand-made constrained drawings, bad ones
// included: the same reports, the same unknowns within 1e-9, the same
// unsatisfied constraints; after an edit the updater re-solves what changed
// and lands where the dense solve of the whole drawing lands.

#include "engine/Geometry/GeometricConstraints.h"

#include "engine/Geometry/ConstraintNormalBlock.h"
#include "engine/Geometry/Constraints.h"
#include "engine/Model/Document.h"
#include "tests/Geometry/ConstraintTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>

namespace zorva::constraint_components_test {
namespace {

using K = ConstraintKind;

// A small deterministic generator (the corpus must not depend on the
// standard library's distributions).
struct CorpusRandom {
    std::uint64_t state;
    explicit CorpusRandom(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) / double(1ull << 53); }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }
};

struct CorpusDrawing {
    std::string name;
    bool random = false;
    ZorvaDocument doc;
    ConstraintSet set;

    std::int64_t add(Geometry g) { return testing::addEntity(doc, std::move(g)); }
    GeoConstraint& constrain(K kind, std::vector<CRef> refs, std::optional<double> value = std::nullopt,
                             std::optional<Vec2> anchor = std::nullopt) {
        return testing::appendConstraint(set, kind, std::move(refs), value, anchor);
    }
    void save() { set.save(doc); }
};

// ---- random drawings ------------------------------------------------------------------

// References of each sort that an entity offers.
struct CorpusEntity {
    std::int64_t id = 0;
    Geometry geometry;
};

std::vector<CRef> pointRefs(const CorpusEntity& e) {
    std::vector<CRef> out;
    for (const auto& [part, p] : Constraints::points(e.geometry)) out.push_back({e.id, part});
    return out;
}
std::vector<CRef> segmentRefs(const CorpusEntity& e) {
    if (e.geometry.as<LineGeom>()) return {{e.id, 0}};
    std::vector<CRef> out;
    if (const auto* poly = e.geometry.as<PolylineGeom>()) {
        const auto n = std::int64_t(poly->vertices.size());
        for (std::int64_t i = 0; i < (poly->closed ? n : n - 1); ++i) out.push_back({e.id, i});
    }
    return out;
}
std::vector<CRef> circleRefs(const CorpusEntity& e) {
    if (e.geometry.as<CircleGeom>() || e.geometry.as<ArcGeom>()) return {{e.id, 0}};
    return {};
}

Geometry randomGeometry(CorpusRandom& rng, Vec2 around) {
    auto near = [&](double spread) {
        return around + Vec2{rng.uniform(-spread, spread), rng.uniform(-spread, spread)};
    };
    switch (rng.below(6)) {
    case 0: return Geometry(near(12));
    case 1:
    case 2: return Geometry(LineGeom{near(10), near(10)});
    case 3: return Geometry(CircleGeom{near(10), rng.uniform(2, 8)});
    case 4: {
        const double start = rng.uniform(0, 6);
        return Geometry(ArcGeom{near(10), rng.uniform(2, 8), start, start + rng.uniform(0.5, 4)});
    }
    default: {
        std::vector<Vec2> points;
        const int count = 3 + rng.below(2);
        for (int i = 0; i < count; ++i) points.push_back(near(12));
        return Geometry(PolylineGeom::fromPoints(points, rng.chance(0.4)));
    }
    }
}

template <class T>
const T& pick(CorpusRandom& rng, const std::vector<T>& list) {
    return list[std::size_t(rng.below(int(list.size())))];
}

// One random constraint among the entities, valued near what the drawing
// measures now (so most can be met); false when the entities offer none of
// the references the kind wants.
bool addRandomConstraint(CorpusRandom& rng, CorpusDrawing& d, const std::vector<CorpusEntity>& entities) {
    std::vector<CRef> points, segments, circles;
    for (const auto& e : entities) {
        for (const auto& r : pointRefs(e)) points.push_back(r);
        for (const auto& r : segmentRefs(e)) segments.push_back(r);
        for (const auto& r : circleRefs(e)) circles.push_back(r);
    }
    std::vector<CRef> lengths = segments;
    lengths.insert(lengths.end(), circles.begin(), circles.end());
    const auto kind = K(rng.below(22));
    auto measured = [&](const GeoConstraint& c) { return Constraints::measure(c, d.doc).value_or(1.0); };
    auto needs = [&](std::size_t p, std::size_t s, std::size_t c) {
        return points.size() >= p && segments.size() >= s && circles.size() >= c;
    };
    std::vector<CRef> refs;
    switch (kind) {
    case K::coincident:
    case K::distance:
    case K::horizontalDistance:
    case K::verticalDistance:
        if (!needs(2, 0, 0)) return false;
        refs = {pick(rng, points), pick(rng, points)};
        break;
    case K::horizontal:
    case K::vertical:
        if (rng.chance(0.5) && needs(0, 1, 0))
            refs = {pick(rng, segments)};
        else if (needs(2, 0, 0))
            refs = {pick(rng, points), pick(rng, points)};
        else
            return false;
        break;
    case K::parallel:
    case K::perpendicular:
    case K::collinear:
    case K::angle:
        if (!needs(0, 2, 0)) return false;
        refs = {pick(rng, segments), pick(rng, segments)};
        break;
    case K::equal:
        if (rng.chance(0.5) && needs(0, 0, 2))
            refs = {pick(rng, circles), pick(rng, circles)};
        else if (needs(0, 2, 0))
            refs = {pick(rng, segments), pick(rng, segments)};
        else
            return false;
        break;
    case K::fixed:
        if (!needs(1, 0, 0)) return false;
        refs = {pick(rng, points)};
        break;
    case K::concentric:
    case K::radius:
    case K::diameter:
        if (!needs(0, 0, kind == K::concentric ? 2 : 1)) return false;
        refs = {pick(rng, circles), pick(rng, circles)};
        if (kind != K::concentric) refs.pop_back();
        break;
    case K::tangent:
        if (rng.chance(0.5) && needs(0, 1, 1))
            refs = {pick(rng, segments), pick(rng, circles)};
        else if (needs(0, 0, 2))
            refs = {pick(rng, circles), pick(rng, circles)};
        else
            return false;
        break;
    case K::pointOnCurve:
        if (rng.chance(0.5) && needs(1, 1, 0))
            refs = {pick(rng, points), pick(rng, segments)};
        else if (needs(1, 0, 1))
            refs = {pick(rng, points), pick(rng, circles)};
        else
            return false;
        break;
    case K::midpoint:
        if (!needs(1, 1, 0)) return false;
        refs = {pick(rng, points), pick(rng, segments)};
        break;
    case K::symmetric:
        if (!needs(2, 1, 0)) return false;
        refs = {pick(rng, points), pick(rng, points), pick(rng, segments)};
        break;
    case K::length:
        if (!needs(0, 1, 0) && circles.empty()) return false;
        refs = {rng.chance(0.7) && !segments.empty() ? pick(rng, segments) : pick(rng, lengths)};
        break;
    case K::ratio:
    case K::lengthDifference:
        if (lengths.size() < 2) return false;
        refs = {pick(rng, lengths), pick(rng, lengths)};
        break;
    }
    GeoConstraint& c = d.constrain(kind, refs);
    if (kind == K::fixed) {
        const auto p = *Constraints::point(d.doc.entity(refs[0].entity)->geometry, refs[0].part);
        c.anchor = p + Vec2{rng.uniform(-2, 2), rng.uniform(-2, 2)};
    } else if (kind == K::tangent) {
        if (rng.chance(0.3)) c.value = 1;
    } else if (isDimensional(kind)) {
        const double now = measured(c);
        if (kind == K::angle)
            c.value = now + rng.uniform(-0.3, 0.3);
        else if (kind == K::ratio)
            c.value = now * rng.uniform(0.8, 1.2);
        else
            c.value = now + rng.uniform(-2, 2);
        if (rng.chance(0.1)) c.reference = true;
    }
    return true;
}

CorpusDrawing randomDrawing(std::uint64_t seed) {
    CorpusRandom rng(seed);
    CorpusDrawing d;
    d.name = "random " + std::to_string(seed);
    d.random = true;
    const int groups = 1 + rng.below(4);
    std::vector<std::vector<CorpusEntity>> all;
    for (int g = 0; g < groups; ++g) {
        const Vec2 around{rng.uniform(-40, 40), rng.uniform(-40, 40)};
        std::vector<CorpusEntity> entities;
        const int count = 1 + rng.below(3);
        for (int i = 0; i < count; ++i) {
            CorpusEntity e;
            e.geometry = randomGeometry(rng, around);
            e.id = d.add(e.geometry);
            entities.push_back(e);
        }
        const int constraints = 1 + rng.below(5);
        for (int k = 0, tries = 0; k < constraints && tries < 40; ++tries)
            k += addRandomConstraint(rng, d, entities);
        all.push_back(entities);
    }
    // Now and then a constraint that joins two groups.
    if (groups > 1 && rng.chance(0.3)) {
        std::vector<CorpusEntity> joined = all[0];
        joined.insert(joined.end(), all[1].begin(), all[1].end());
        for (int tries = 0; tries < 20 && !addRandomConstraint(rng, d, joined); ++tries) {
        }
    }
    d.save();
    return d;
}

// ---- hand-made drawings -----------------------------------------------------------------

std::vector<CorpusDrawing> handMadeDrawings() {
    std::vector<CorpusDrawing> out;
    auto make = [&](std::string name, const std::function<void(CorpusDrawing&)>& build) {
        CorpusDrawing d;
        d.name = std::move(name);
        build(d);
        d.save();
        out.push_back(std::move(d));
    };
    make("chain of 12 lines", [](CorpusDrawing& d) {
        for (int i = 0; i < 12; ++i) {
            const auto id = d.add(LineGeom{{i * 10.0, 1.0 * (i % 3)}, {i * 10.0 + 9, 2.0}});
            d.constrain(i % 2 ? K::vertical : K::horizontal, {{id, 0}});
            d.constrain(K::length, {{id, 0}}, 10);
            if (i == 0)
                d.constrain(K::fixed, {{id, 0}}, std::nullopt, Vec2{0, 0});
            else
                d.constrain(K::coincident, {{id - 1, 1}, {id, 0}});
        }
    });
    make("three rectangles, one under-constrained", [](CorpusDrawing& d) {
        for (int r = 0; r < 3; ++r) {
            const double x = r * 50.0;
            const Vec2 c[] = {{x, 0}, {x + 22, 1}, {x + 19, 14}, {x + 1, 12}};
            std::int64_t first = 0;
            for (int k = 0; k < 4; ++k) {
                const auto id = d.add(LineGeom{c[k], c[(k + 1) % 4]});
                if (k == 0) first = id;
            }
            for (int k = 0; k < 4; ++k) d.constrain(K::coincident, {{first + k, 1}, {first + (k + 1) % 4, 0}});
            d.constrain(K::horizontal, {{first, 0}});
            d.constrain(K::vertical, {{first + 1, 0}});
            d.constrain(K::horizontal, {{first + 2, 0}});
            d.constrain(K::vertical, {{first + 3, 0}});
            if (r != 1) d.constrain(K::fixed, {{first, 0}}, std::nullopt, Vec2{x, 0});
            if (r == 2) d.constrain(K::length, {{first, 0}}, 20);
        }
    });
    make("redundant horizontals", [](CorpusDrawing& d) {
        const auto line = d.add(LineGeom{{0, 0}, {10, 1}});
        d.constrain(K::horizontal, {{line, 0}});
        d.constrain(K::horizontal, {{line, 0}, {line, 1}});
        d.constrain(K::coincident, {{line, 0}, {line, 0}});
    });
    make("conflicting length and fixed ends", [](CorpusDrawing& d) {
        const auto line = d.add(LineGeom{{0, 0}, {10, 0}});
        d.constrain(K::length, {{line, 0}}, 10);
        d.constrain(K::fixed, {{line, 0}}, std::nullopt, Vec2{0, 0});
        d.constrain(K::fixed, {{line, 1}}, std::nullopt, Vec2{30, 0});
        const auto other = d.add(LineGeom{{5, 5}, {9, 7}});
        d.constrain(K::horizontal, {{other, 0}});
    });
    make("zero-length lines", [](CorpusDrawing& d) {
        const auto a = d.add(LineGeom{{3, 3}, {3, 3}});
        const auto b = d.add(LineGeom{{0, 0}, {5, 1}});
        const auto c = d.add(CircleGeom{{3, 3}, 2});
        d.constrain(K::parallel, {{a, 0}, {b, 0}});
        d.constrain(K::perpendicular, {{a, 0}, {b, 0}});
        d.constrain(K::tangent, {{a, 0}, {c, 0}});
        d.constrain(K::angle, {{a, 0}, {b, 0}}, 0.5);
        d.constrain(K::ratio, {{b, 0}, {a, 0}}, 2);
    });
    make("coincident centres", [](CorpusDrawing& d) {
        const auto a = d.add(CircleGeom{{4, 4}, 3});
        const auto b = d.add(CircleGeom{{4, 4}, 5});
        const auto p = d.add(Geometry(Vec2{4, 4}));
        d.constrain(K::tangent, {{a, 0}, {b, 0}});
        d.constrain(K::pointOnCurve, {{p, 0}, {a, 0}});
        d.constrain(K::concentric, {{a, 0}, {b, 0}});
    });
    make("NaN in stored geometry", [](CorpusDrawing& d) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const auto a = d.add(LineGeom{{0, 0}, {nan, 2}});
        const auto b = d.add(LineGeom{{0, 0}, {4, 4}});
        d.constrain(K::perpendicular, {{a, 0}, {b, 0}});
        const auto c = d.add(LineGeom{{10, 0}, {14, 1}});
        d.constrain(K::horizontal, {{c, 0}});
    });
    make("an infinite radius", [](CorpusDrawing& d) {
        const auto a = d.add(CircleGeom{{0, 0}, std::numeric_limits<double>::infinity()});
        const auto b = d.add(CircleGeom{{3, 1}, 2});
        d.constrain(K::equal, {{a, 0}, {b, 0}});
        d.constrain(K::concentric, {{a, 0}, {b, 0}});
        const auto c = d.add(LineGeom{{10, 0}, {14, 1}});
        d.constrain(K::horizontal, {{c, 0}});
    });
    make("huge and tiny coordinates", [](CorpusDrawing& d) {
        const auto a = d.add(LineGeom{{1e6, 0}, {1e6 + 1e-3, 2e-3}});
        const auto b = d.add(LineGeom{{0, 0}, {1, 0}});
        d.constrain(K::collinear, {{a, 0}, {b, 0}});
        d.constrain(K::pointOnCurve, {{b, 1}, {a, 0}});
    });
    make("arcs and polylines", [](CorpusDrawing& d) {
        const auto arc = d.add(ArcGeom{{0, 0}, 5, 0.3, 2.0});
        const auto poly = d.add(PolylineGeom::fromPoints({{6, 0}, {12, 1}, {11, 7}, {5, 6}}, true));
        const auto line = d.add(LineGeom{{-3, -6}, {4, -7}});
        d.constrain(K::coincident, {{arc, 1}, {poly, 0}});
        d.constrain(K::length, {{arc, 0}}, 8);
        d.constrain(K::tangent, {{line, 0}, {arc, 0}});
        d.constrain(K::parallel, {{poly, 0}, {poly, 2}});
        d.constrain(K::symmetric, {{poly, 1}, {poly, 3}, {line, 0}});
        d.constrain(K::lengthDifference, {{poly, 1}, {arc, 0}}, 1);
        d.constrain(K::midpoint, {{arc, 0}, {line, 0}});
    });
    make("dimensions driven by a parameter", [](CorpusDrawing& d) {
        d.set.parameters["w"] = "12";
        const auto a = d.add(LineGeom{{0, 0}, {10, 0}});
        const auto b = d.add(LineGeom{{0, 5}, {9, 6}});
        auto& len = d.constrain(K::length, {{a, 0}}, 10);
        len.expression = "w";
        len.name = "d1";
        auto& other = d.constrain(K::distance, {{b, 0}, {b, 1}}, 1);
        other.expression = "d1/2";
        d.constrain(K::parallel, {{a, 0}, {b, 0}});
        auto& driven = d.constrain(K::angle, {{a, 0}, {b, 0}}, 0);
        driven.reference = true;
    });
    make("a constraint on an erased entity", [](CorpusDrawing& d) {
        const auto a = d.add(LineGeom{{0, 0}, {10, 1}});
        d.constrain(K::horizontal, {{a, 0}});
        d.constrain(K::coincident, {{a, 0}, {999, 0}});
    });
    return out;
}

std::vector<CorpusDrawing> corpus() {
    std::vector<CorpusDrawing> out = handMadeDrawings();
    for (std::uint64_t seed = 1; seed <= 36; ++seed) out.push_back(randomDrawing(seed));
    return out;
}

// ---- comparing ------------------------------------------------------------------------

// The constraints that do not hold in a drawing, by the convergence test.
std::vector<std::int64_t> unsatisfied(const ZorvaDocument& doc) {
    const ConstraintSet set = ConstraintSet::load(doc);
    std::set<std::int64_t> ids;
    for (const auto& c : set.constraints)
        for (const CRef& r : c.refs) ids.insert(r.entity);
    const auto u = Constraints::vector(doc, ids);
    if (!u) return {};
    double scale = 1;
    for (double v : u->x) scale = std::max(scale, std::fabs(v));
    std::vector<std::int64_t> out;
    for (const auto& c : set.constraints) {
        if (c.reference) continue;
        const auto r = Constraints::residuals(c, u->x, u->access, Constraints::target(c, set, doc));
        if (r && !(std::fabs(*std::max_element(r->begin(), r->end(), [](double a, double b) {
                      return std::fabs(a) < std::fabs(b);
                  })) <= 1e-7 * scale))
            out.push_back(c.id);
    }
    return out;
}

bool near(double a, double b, double tol) {
    return a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= tol;
}

// Every parameter of every entity of the two drawings within `tol`.
void expectSameGeometry(const ZorvaDocument& a, const ZorvaDocument& b, double tol, const std::string& what) {
    ASSERT_EQ(a.entities.size(), b.entities.size()) << what;
    for (std::size_t i = 0; i < a.entities.size(); ++i) {
        const auto pa = Constraints::params(a.entities[i].geometry), pb = Constraints::params(b.entities[i].geometry);
        ASSERT_EQ(pa.has_value(), pb.has_value()) << what;
        if (!pa) continue;
        ASSERT_EQ(pa->size(), pb->size()) << what;
        for (std::size_t k = 0; k < pa->size(); ++k)
            EXPECT_PRED3(near, (*pa)[k], (*pb)[k], tol)
                << what << ": entity " << a.entities[i].id << " parameter " << k;
    }
}

void expectSameReport(const std::optional<SolveReport>& fast, const std::optional<SolveReport>& dense,
                      const std::string& what) {
    ASSERT_EQ(fast.has_value(), dense.has_value()) << what;
    if (!fast) return;
    EXPECT_EQ(fast->converged, dense->converged) << what;
    EXPECT_EQ(fast->parameters, dense->parameters) << what;
    EXPECT_EQ(fast->equations, dense->equations) << what;
    EXPECT_EQ(fast->dof, dense->dof) << what;
    EXPECT_EQ(fast->redundant, dense->redundant) << what;
    EXPECT_EQ(fast->iterations, dense->iterations) << what;
    const double tol = fast->converged ? 1e-9 : 1e-6 * std::max(1.0, std::fabs(dense->residual));
    EXPECT_PRED3(near, fast->residual, dense->residual, tol) << what;
}

void expectSameSet(const ZorvaDocument& fastDoc, const ZorvaDocument& denseDoc, const std::string& what,
                   double tol = 1e-9);

void expectSameSolve(ZorvaDocument fastDoc, ZorvaDocument denseDoc, const std::optional<std::set<std::int64_t>>& prefer,
                     std::int64_t maxIterations, const std::string& what) {
    const auto fast = Constraints::solve(fastDoc, prefer, maxIterations);
    const auto dense = Constraints::solveReference(denseDoc, prefer, maxIterations);
    expectSameReport(fast, dense, what);
    expectSameGeometry(fastDoc, denseDoc, 1e-9, what);
    EXPECT_EQ(unsatisfied(fastDoc), unsatisfied(denseDoc)) << what;
    expectSameSet(fastDoc, denseDoc, what);
}

TEST(ConstraintComponents, CorpusSolvesAsTheDenseSolver) {
    const auto drawings = corpus();
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        const CorpusDrawing& d = drawings[i];
        SCOPED_TRACE(d.name);
        // Random drawings often cannot be satisfied; a shorter limit keeps
        // their failing passes cheap and changes nothing compared.
        const std::int64_t limit = d.random ? 40 : 100;
        expectSameSolve(d.doc, d.doc, std::nullopt, limit, d.name);
        // In turn: as the constraint commands solve (everything held but
        // what the newest constraint names), as a drag attempt does (nothing
        // held, 60 iterations), and without iterations.
        switch (i % 3) {
        case 0: {
            std::set<std::int64_t> held;
            for (const auto& c : d.set.constraints)
                for (const CRef& r : c.refs) held.insert(r.entity);
            if (!d.set.constraints.empty())
                for (const CRef& r : d.set.constraints.back().refs) held.erase(r.entity);
            expectSameSolve(d.doc, d.doc, held, limit, d.name + " holding");
            break;
        }
        case 1: expectSameSolve(d.doc, d.doc, std::set<std::int64_t>{}, 60, d.name + " as a drag"); break;
        default: expectSameSolve(d.doc, d.doc, std::nullopt, 0, d.name + " without iterations");
        }
    }
}

// The freedom of every drawing, and whether its newest constraint would be
// redundant among the ones before it.
TEST(ConstraintComponents, FreedomAndRedundancyAsTheDenseAnalysis) {
    auto denseRank = [](const std::vector<GeoConstraint>& list, const ConstraintSet& set, const ZorvaDocument& doc)
        -> std::optional<std::pair<std::size_t, Constraints::RankResult>> {
        std::set<std::int64_t> ids;
        for (const auto& c : list)
            for (const CRef& r : c.refs) ids.insert(r.entity);
        const auto u = ids.empty() ? std::nullopt : Constraints::vector(doc, ids);
        if (!u) return std::nullopt;
        const auto targets = Constraints::targets(list, set, doc);
        return std::pair{u->x.size(), Constraints::rankAnalysis(list, u->x, u->access, targets)};
    };
    int redundant = 0, independent = 0;
    for (const CorpusDrawing& d : corpus()) {
        SCOPED_TRACE(d.name);
        std::vector<GeoConstraint> active;
        for (const auto& c : d.set.constraints)
            if (!c.reference) active.push_back(c);
        const auto dense = denseRank(active, d.set, d.doc);
        const Constraints::Freedom fast = Constraints::freedom(d.doc);
        if (!dense) {
            EXPECT_EQ(fast, Constraints::Freedom{});
            continue;
        }
        EXPECT_EQ(fast.parameters, std::int64_t(dense->first));
        EXPECT_EQ(fast.dof, std::int64_t(dense->first) - dense->second.rank);
        ZorvaDocument unsolved = d.doc;
        EXPECT_EQ(Constraints::solve(unsolved, std::nullopt, 0)->redundant, dense->second.redundant);

        if (active.empty()) continue;
        const GeoConstraint candidate = active.back();
        ConstraintSet before = d.set;
        std::erase_if(before.constraints, [&](const GeoConstraint& c) { return c.id == candidate.id; });
        ZorvaDocument doc = d.doc;
        before.save(doc);
        auto list = active;
        const auto withCandidate = denseRank(list, before, doc);
        if (!withCandidate) continue;
        const auto& ids = withCandidate->second.redundant;
        const bool expected = std::find(ids.begin(), ids.end(), candidate.id) != ids.end();
        EXPECT_EQ(Constraints::isRedundant(candidate, doc), expected);
        (expected ? redundant : independent) += 1;
    }
    EXPECT_GT(redundant, 3);
    EXPECT_GT(independent, 3);
}

void expectSameSet(const ZorvaDocument& fastDoc, const ZorvaDocument& denseDoc, const std::string& what,
                   double tol) {
    const ConstraintSet fs = ConstraintSet::load(fastDoc), ds = ConstraintSet::load(denseDoc);
    EXPECT_EQ(fs.constraints, ds.constraints) << what;
    EXPECT_EQ(fs.nextID, ds.nextID) << what;
    EXPECT_EQ(fs.parameters, ds.parameters) << what;
    ASSERT_EQ(fs.snapshot.size(), ds.snapshot.size()) << what;
    for (const auto& [key, values] : fs.snapshot) {
        ASSERT_TRUE(ds.snapshot.contains(key)) << what;
        ASSERT_EQ(values.size(), ds.snapshot.at(key).size()) << what;
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_PRED3(near, values[k], ds.snapshot.at(key)[k], tol) << what << ": snapshot " << key;
    }
}

// After a full solve, one end of a constrained entity moves; the updater
// solves again and lands where the dense solver lands from the same drawing,
// within 1e-9 wherever that solve converges regularly. The updater leaves the
// groups the edit did not touch alone; the dense solver steps them too,
// which moves nothing where they meet their constraints well. In degenerate
// drawings it nudges them within its tolerance, and where a group crawls
// towards a singular solution (or cannot be solved) the last bits of every
// norm steer where it stops; there the two are held to the same unsatisfied
// constraints and to 1e-4. Moving an entity that no constraint names solves
// nothing.
TEST(ConstraintComponents, UpdaterAfterAnEditAsTheDenseSolver) {
    int edits = 0, regularEdits = 0;
    for (const CorpusDrawing& d : corpus()) {
        SCOPED_TRACE(d.name);
        ZorvaDocument settled = d.doc;
        const auto first = Constraints::solve(settled, std::nullopt, 100);
        if (!first || !first->converged) continue;
        EXPECT_FALSE(Constraints::updateAll(settled));
        std::set<std::int64_t> named;
        for (const auto& c : d.set.constraints)
            for (const CRef& r : c.refs) named.insert(r.entity);
        // The first and the last entity a constraint names, and one that none names.
        std::vector<std::size_t> moved;
        for (std::size_t i = 0; i < settled.entities.size(); ++i)
            if (named.contains(settled.entities[i].id) && moved.size() < 2) moved.push_back(i);
        for (std::size_t i = settled.entities.size(); i-- > 0;)
            if (named.contains(settled.entities[i].id)) {
                if (moved.size() == 2) moved.back() = i;
                break;
            }
        for (std::size_t i = 0; i < settled.entities.size(); ++i)
            if (!named.contains(settled.entities[i].id)) {
                moved.push_back(i);
                break;
            }
        for (std::size_t i : moved) {
            const Entity& e = settled.entities[i];
            const auto points = Constraints::points(e.geometry);
            if (points.empty()) continue;
            ZorvaDocument fastDoc = settled;
            fastDoc.entities.mut(i).geometry =
                Constraints::movePart(e.geometry, points.back().first, points.back().second + Vec2{0.7, -0.4});
            ZorvaDocument denseDoc = fastDoc;
            const std::string what = d.name + " after moving entity " + std::to_string(e.id);
            const bool changed = Constraints::updateAll(fastDoc);
            if (!named.contains(e.id)) {
                EXPECT_FALSE(changed) << what;
                EXPECT_TRUE(fastDoc.sameContent(denseDoc)) << what;
                continue;
            }
            const auto dense = Constraints::solveReference(denseDoc, std::nullopt, 100);
            ++edits;
            EXPECT_TRUE(changed) << what;
            bool nudged = false;
            for (std::size_t k = 0; k < fastDoc.entities.size(); ++k) {
                const auto fast = Constraints::params(fastDoc.entities[k].geometry).value_or(std::vector<double>{});
                const auto dense = Constraints::params(denseDoc.entities[k].geometry).value_or(std::vector<double>{});
                const auto before = Constraints::params(settled.entities[k].geometry);
                if (k == i || !before || *before != fast) continue;
                for (std::size_t q = 0; q < fast.size(); ++q) nudged = nudged || !near(fast[q], dense[q], 1e-12);
            }
            const bool regular = !nudged && dense && dense->converged && dense->iterations < 20;
            regularEdits += regular;
            expectSameGeometry(fastDoc, denseDoc, regular ? 1e-9 : 1e-4, what);
            expectSameSet(fastDoc, denseDoc, what, regular ? 1e-9 : 1e-4);
            EXPECT_EQ(unsatisfied(fastDoc), unsatisfied(denseDoc)) << what;
        }
    }
    EXPECT_GT(edits, 30);
    EXPECT_GT(regularEdits * 2, edits);
}

// A drawing solved over and over (the cache of component Jacobians in play)
// gives what a fresh dense solve gives, also after a group's constraint changes.
TEST(ConstraintComponents, CachedComponentsFollowTheirContent) {
    CorpusDrawing d = handMadeDrawings()[1];  // three rectangles
    for (int round = 0; round < 3; ++round) {
        expectSameSolve(d.doc, d.doc, std::nullopt, 100, "round " + std::to_string(round));
        // The rectangle without a fixed corner gets one, then a different one.
        ConstraintSet set = ConstraintSet::load(d.doc);
        set.constraints.push_back({set.nextID++, K::fixed, {{5, 0}}, std::nullopt, std::nullopt, std::nullopt, false,
                                   Vec2{50.0 + round, 0}});
        set.save(d.doc);
        ZorvaDocument solved = d.doc;
        Constraints::solve(solved, std::nullopt, 100);
        d.doc = solved;
    }
}

// Only the groups an edit touched are solved again: the other rectangles
// keep their geometry bit for bit, after a grip edit (through the updater)
// and after a dimension of one rectangle changes (through a solve). The
// second rectangle is left a hair (1e-9, inside the tolerance) off its
// constraints, where a step over the whole system would move it.
TEST(ConstraintComponents, UntouchedGroupsStayExactlyAsTheyWere) {
    CorpusDrawing d = handMadeDrawings()[1];  // three rectangles of four lines, ids 1-4, 5-8, 9-12
    ZorvaDocument doc = d.doc;
    ASSERT_TRUE(Constraints::solve(doc, std::nullopt, 100)->converged);
    {
        const std::size_t index = *doc.entityIndex(6);
        auto& line = std::get<LineGeom>(doc.entities.mut(index).geometry.value);
        line.b.y += 1e-9;
        ConstraintSet set = ConstraintSet::load(doc);
        set.snapshot["6"] = *Constraints::params(doc.entities[index].geometry);
        set.save(doc);
    }
    auto rectangle = [](const ZorvaDocument& of, int r) {
        std::vector<std::vector<double>> out;
        for (std::int64_t id = 4 * r + 1; id <= 4 * r + 4; ++id)
            out.push_back(*Constraints::params(of.entity(id)->geometry));
        return out;
    };
    const ZorvaDocument settled = doc;

    // A grip moves the far end of the first rectangle's right side.
    const Geometry right = doc.entity(2)->geometry;
    doc.entities.mut(*doc.entityIndex(2)).geometry =
        Constraints::movePart(right, 1, *Constraints::point(right, 1) + Vec2{3, 2});
    EXPECT_TRUE(Constraints::updateAll(doc));
    EXPECT_NE(rectangle(doc, 0), rectangle(settled, 0));
    EXPECT_EQ(rectangle(doc, 1), rectangle(settled, 1));
    EXPECT_EQ(rectangle(doc, 2), rectangle(settled, 2));
    EXPECT_TRUE(unsatisfied(doc).empty());
    EXPECT_FALSE(Constraints::updateAll(doc));

    // The third rectangle's length dimension goes from 20 to 26.
    ZorvaDocument edited = settled;
    ConstraintSet set = ConstraintSet::load(edited);
    auto length = std::find_if(set.constraints.begin(), set.constraints.end(),
                               [](const GeoConstraint& c) { return c.kind == K::length; });
    ASSERT_NE(length, set.constraints.end());
    length->value = 26;
    set.save(edited);
    const auto report = Constraints::solve(edited, std::nullopt, 100);
    ASSERT_TRUE(report && report->converged);
    EXPECT_EQ(rectangle(edited, 0), rectangle(settled, 0));
    EXPECT_EQ(rectangle(edited, 1), rectangle(settled, 1));
    const auto bottom = *Constraints::segment(edited.entity(9)->geometry, 0);
    EXPECT_NEAR(bottom.a.distance(bottom.b), 26, 1e-7);
}

// One block of the normal matrix solved sparsely gives bit for bit what the
// dense elimination gives for the same matrix: well conditioned, with a held
// column, with dependent rows that need the regularisation, and with rows
// that share nothing.
TEST(ConstraintNormalBlock, SolvesAsTheDenseElimination) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> j;  // rows × columns, zeros left out of the pattern
        std::vector<double> weights;
        double mu;
    };
    CorpusRandom rng(7);
    std::vector<std::vector<double>> banded(9, std::vector<double>(12, 0.0));
    for (std::size_t r = 0; r < 9; ++r)
        for (std::size_t c = r; c < r + 4 && c < 12; ++c) banded[r][c] = rng.uniform(-2, 2);
    auto dependent = banded;
    dependent[4] = dependent[2];
    dependent[7] = dependent[5];
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"banded", banded, std::vector<double>(12, 1.0), 1e-9},
        {"held column and heavy ones", banded, {1, inf, 1, 1e8, 1e8, 1, 1, 1, inf, 1, 1, 1}, 1e-12},
        {"dependent rows", dependent, std::vector<double>(12, 1.0), 0},
        {"rows sharing nothing", {{1, 0, 0}, {0, 2, 0}, {0, 0, 0}}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t rows = c.j.size(), cols = c.weights.size();
        std::vector<double> values;
        std::vector<std::size_t> columnStart{0};
        std::vector<std::pair<std::uint32_t, std::uint32_t>> columnEntries;
        for (std::size_t col = 0; col < cols; ++col) {
            for (std::size_t r = 0; r < rows; ++r)
                if (c.j[r][col] != 0) {
                    columnEntries.push_back({std::uint32_t(r), std::uint32_t(values.size())});
                    values.push_back(c.j[r][col]);
                }
            columnStart.push_back(columnEntries.size());
        }
        Constraints::NormalBlock block;
        block.analyse(rows, columnStart, columnEntries);
        ASSERT_TRUE(block.form(values, c.weights));

        std::vector<std::vector<double>> a(rows, std::vector<double>(rows, 0.0));
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t l = 0; l < rows; ++l)
                for (std::size_t k = 0; k < cols; ++k)
                    if (std::isfinite(c.weights[k])) a[i][l] += c.j[i][k] * c.j[l][k] / c.weights[k];
        for (std::size_t i = 0; i < rows; ++i) a[i][i] += c.mu;
        std::vector<double> b(rows);
        for (double& v : b) v = rng.uniform(-1, 1);
        double scale = 0;
        for (const auto& row : a)
            for (double v : row) scale = std::max(scale, std::fabs(v));
        EXPECT_EQ(block.largestMagnitude(c.mu), scale);
        const auto dense = Constraints::solveLinear(a, b);
        std::vector<double> sparse = b;
        ASSERT_TRUE(dense);
        ASSERT_TRUE(block.solve(c.mu, scale <= 1e-30 ? 1e-43 : 1e-13 * scale, sparse));
        EXPECT_EQ(sparse, *dense);
    }
}

}  // namespace
}  // namespace zorva::constraint_components_test
