// The constraint solver: the original dense solve against the component
// solver on one chain of constrained lines, the component solver on longer
// chains and on 5,000 constrained entities in 1,250 groups among 100,000
// entities, and the document updater after an edit of one of those groups.

#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Geometry/GeometricConstraints.h"
#include "engine/Model/Document.h"
#include "tests/Geometry/ConstraintTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

namespace zorva {
namespace {

using testing::appendConstraint;

// `count` lines, each starting where the previous one ends, horizontal and
// vertical in turn, with fixed lengths; the first one fixed. One component.
ZorvaDocument constrainedChain(int count) {
    ZorvaDocument doc;
    ConstraintSet set;
    for (int i = 0; i < count; ++i) {
        Entity e;
        e.id = i + 1;
        e.geometry = LineGeom{{i * 10.0, 1.0 * (i % 3)}, {i * 10.0 + 9, 2.0}};
        doc.entities.push_back(e);
        appendConstraint(set, i % 2 ? ConstraintKind::vertical : ConstraintKind::horizontal, {{i + 1, 0}});
        appendConstraint(set, ConstraintKind::length, {{i + 1, 0}}, 10);
        if (i == 0)
            appendConstraint(set, ConstraintKind::fixed, {{1, 0}}, std::nullopt, Vec2{0, 0});
        else
            appendConstraint(set, ConstraintKind::coincident, {{i, 1}, {i + 1, 0}});
    }
    doc.nextID = count + 1;
    set.save(doc);
    return doc;
}

void BM_SolveReferenceChain(benchmark::State& state) {
    const ZorvaDocument base = constrainedChain(int(state.range(0)));
    for (auto _ : state) {
        ZorvaDocument doc = base;
        benchmark::DoNotOptimize(Constraints::solveReference(doc, std::nullopt, 100));
    }
}
BENCHMARK(BM_SolveReferenceChain)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SolveChain(benchmark::State& state) {
    const ZorvaDocument base = constrainedChain(int(state.range(0)));
    {
        ZorvaDocument doc = base;
        const auto report = Constraints::solve(doc, std::nullopt, 100);
        if (!report || !report->converged) throw std::logic_error("the chain does not solve");
        state.counters["iterations"] = double(report->iterations);
    }
    for (auto _ : state) {
        ZorvaDocument doc = base;
        benchmark::DoNotOptimize(Constraints::solve(doc, std::nullopt, 100));
    }
}
BENCHMARK(BM_SolveChain)->Arg(200)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// 1,250 rectangles of four constrained lines (5,000 constrained entities),
// every other one with its height fixed too, drawn slightly out of shape
// among 95,000 free lines and circles.
const ZorvaDocument& unsolvedRectangles() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        ConstraintSet set;
        std::vector<Entity> list;
        std::int64_t id = 1;
        for (int r = 0; r < 1250; ++r) {
            const double x = (r % 50) * 400.0, y = (r / 50) * 400.0, w = 200, h = 120;
            const Vec2 corners[] = {{x, y}, {x + w + 3, y + 1}, {x + w - 2, y + h + 4}, {x + 1, y + h}};
            const std::int64_t first = id;
            for (int k = 0; k < 4; ++k) {
                Entity e;
                e.id = id++;
                e.geometry = LineGeom{corners[k], corners[(k + 1) % 4]};
                list.push_back(e);
            }
            for (int k = 0; k < 4; ++k)
                appendConstraint(set, ConstraintKind::coincident, {{first + k, 1}, {first + (k + 1) % 4, 0}});
            appendConstraint(set, ConstraintKind::horizontal, {{first, 0}});
            appendConstraint(set, ConstraintKind::vertical, {{first + 1, 0}});
            appendConstraint(set, ConstraintKind::horizontal, {{first + 2, 0}});
            appendConstraint(set, ConstraintKind::vertical, {{first + 3, 0}});
            appendConstraint(set, ConstraintKind::length, {{first, 0}}, w);
            appendConstraint(set, ConstraintKind::fixed, {{first, 0}}, std::nullopt, Vec2{x, y});
            if (r % 2) appendConstraint(set, ConstraintKind::length, {{first + 1, 0}}, h);
        }
        for (int i = 0; list.size() < 100000; ++i) {
            Entity e;
            e.id = id++;
            const double x = (i % 300) * 70.0, y = 30000 + (i / 300) * 70.0;
            if (i % 2)
                e.geometry = LineGeom{{x, y}, {x + 40, y + 25}};
            else
                e.geometry = CircleGeom{{x + 20, y + 30}, 12};
            list.push_back(e);
        }
        d.entities = SharedList<Entity>(std::move(list));
        d.nextID = id;
        set.save(d);
        return d;
    }();
    return doc;
}

// The rectangles solved once, so every constraint holds.
const ZorvaDocument& rectanglesDrawing() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d = unsolvedRectangles();
        const auto report = Constraints::solve(d, std::nullopt, 100);
        if (!report || !report->converged) throw std::logic_error("the rectangles do not solve");
        return d;
    }();
    return doc;
}

// The whole drawing solved: 1,250 components of 16 unknowns each.
void BM_SolveRectangles(benchmark::State& state) {
    const ZorvaDocument& base = unsolvedRectangles();
    for (auto _ : state) {
        ZorvaDocument doc = base;
        benchmark::DoNotOptimize(Constraints::solve(doc, std::nullopt, 100));
    }
}
BENCHMARK(BM_SolveRectangles)->Unit(benchmark::kMillisecond);

// One grip edit: the far corner of one rectangle moves, and the updater
// pipeline (its constraint slot) brings that rectangle back into shape.
void BM_UpdaterAfterOneEdit(benchmark::State& state) {
    const ZorvaDocument& base = rectanglesDrawing();
    const UpdaterTable saved = DocumentUpdaters::table();
    UpdaterTable onlyConstraints;
    onlyConstraints.constraints = saved.constraints;
    DocumentUpdaters::table() = onlyConstraints;
    std::int64_t edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZorvaDocument doc = base;
        const std::size_t rectangle = std::size_t(edit * 37 % 1250);
        const std::size_t index = rectangle * 4 + 1;  // its right side
        const double offset = 5 + double(edit % 11);
        ++edit;
        auto& line = std::get<LineGeom>(doc.entities.mut(index).geometry.value);
        line.b = line.b + Vec2{offset, offset};
        state.ResumeTiming();
        if (!DocumentUpdaters::run(doc)) throw std::logic_error("the edit was not solved");
    }
    DocumentUpdaters::table() = saved;
}
BENCHMARK(BM_UpdaterAfterOneEdit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
