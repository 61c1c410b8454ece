// The transform, array, property and edit commands on drawings of 1,000 and
// 100,000 entities, run as a user types them. One-object commands (ROTATE,
// BREAK, LENGTHEN) must cost about the same in both; the bulk ones (arrays
// of 100,000 cells, SELECTALL, BREAKALL, JOIN, CLIPPOLY) have budgets of
// their own. Each run starts from the same drawing: the timer is paused
// while it is put back.

#include "engine/Commands/Editor.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/Model/CurveRecords.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace zorva {
namespace {

// Short lines on a grid, 1,000 to a row, 10 apart.
ZorvaDocument gridOfLines(std::int64_t count) {
    ZorvaDocument doc;
    std::vector<Entity> entities;
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = double(i % 1000) * 10, y = double(i / 1000) * 10;
        Entity e;
        e.id = doc.allocateID();
        e.layer = "0";
        e.geometry = LineGeom{{x, y}, {x + 5, y + 5}};
        entities.push_back(std::move(e));
    }
    doc.entities = SharedList<Entity>(std::move(entities));
    return doc;
}

struct Bench {
    CommandRegistry registry;
    std::unique_ptr<Editor> ed;

    explicit Bench(ZorvaDocument doc) {
        EngineStartup::install();
        registry.ensureBuiltins();
        ed = std::make_unique<Editor>(std::move(doc), registry);
        ed->history.limit = 2;  // snapshots are cheap, but keep the run's memory flat
    }
    void run(const std::string& line) {
        auto out = Executor::main().blockOn(ed->run(line));
        benchmark::DoNotOptimize(out);
    }
    std::set<std::int64_t> allIds() const {
        std::set<std::int64_t> out;
        for (const Entity& e : ed->doc().entities) out.insert(e.id);
        return out;
    }
};

// The drawing put back between iterations, outside the timer.
template <class F>
void timedRuns(benchmark::State& state, Bench& b, const ZorvaDocument& start, F&& body) {
    for (auto _ : state) {
        state.PauseTiming();
        b.ed->setDoc(start);
        b.ed->setSelection({});
        state.ResumeTiming();
        body();
    }
}

void BM_RotateOneLine(benchmark::State& state) {
    Bench b(gridOfLines(state.range(0)));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] { b.run("ROTATE #5 ; 0,0 10"); });
}
BENCHMARK(BM_RotateOneLine)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_BreakPick(benchmark::State& state) {
    Bench b(gridOfLines(state.range(0)));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] { b.run("BREAK 51,1 53,3"); });
}
BENCHMARK(BM_BreakPick)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_LengthenPick(benchmark::State& state) {
    Bench b(gridOfLines(state.range(0)));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] { b.run("LENGTHEN DE 1 54,4 ;"); });
}
BENCHMARK(BM_LengthenPick)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// 100 rows × 1,000 columns of one line; range(1): 1 associative, 0 plain copies.
void BM_ArrayRect100x1000(benchmark::State& state) {
    ZorvaDocument doc = gridOfLines(state.range(0));
    doc.setVariable("ARRAYASSOCIATIVITY", state.range(1) ? "1" : "0");
    Bench b(std::move(doc));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] { b.run("ARRAYRECT #5 ; 100 1000 20 20"); });
    state.counters["entities"] = double(b.ed->doc().entities.size());
}
BENCHMARK(BM_ArrayRect100x1000)
    ->Args({1'000, 1})
    ->Args({100'000, 1})
    ->Args({1'000, 0})
    ->Args({100'000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state) {
    Bench b(gridOfLines(state.range(0)));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] { b.run("SELECTALL"); });
}
BENCHMARK(BM_SelectAll)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// 10,000 random lines 100 long in a square of 2,000: each crosses a few others.
void BM_BreakAll10000(benchmark::State& state) {
    ZorvaDocument doc = gridOfLines(state.range(0));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0, 2000), turn(0, 2 * kPi);
    std::set<std::int64_t> chosen;
    for (int i = 0; i < 10'000; ++i) {
        const Vec2 a{at(random) - 30'000, at(random)};
        Entity e;
        e.layer = "0";
        e.geometry = LineGeom{a, a + Vec2::polar(100, turn(random))};
        chosen.insert(doc.add(std::move(e)));
    }
    Bench b(std::move(doc));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] {
        b.ed->setSelection(chosen);
        b.run("BREAKALL");
    });
    state.counters["entities"] = double(b.ed->doc().entities.size());
}
BENCHMARK(BM_BreakAll10000)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One chain of 100,000 segments, stored in a scrambled order.
void BM_JoinChain100000(benchmark::State& state) {
    ZorvaDocument doc = gridOfLines(state.range(0));
    const int n = 100'000;
    std::set<std::int64_t> chosen;
    for (int i = 0; i < n; ++i) {
        const int k = int((std::int64_t(i) * 7919) % n);
        Entity e;
        e.layer = "0";
        e.geometry = LineGeom{{double(k), -100.0 - double(k % 2)}, {double(k + 1), -100.0 - double((k + 1) % 2)}};
        chosen.insert(doc.add(std::move(e)));
    }
    Bench b(std::move(doc));
    const ZorvaDocument start = b.ed->doc();
    timedRuns(state, b, start, [&] {
        b.ed->setSelection(chosen);
        b.run("JOIN");
    });
}
BENCHMARK(BM_JoinChain100000)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Every entity of the drawing clipped by a circle in its middle.
void BM_ClipPoly(benchmark::State& state) {
    ZorvaDocument doc = gridOfLines(state.range(0));
    Entity circle;
    circle.layer = "0";
    circle.geometry = CircleGeom{{5000, double(state.range(0) / 2000) * 10}, 2000};
    const std::int64_t boundary = doc.add(std::move(circle));
    Bench b(std::move(doc));
    const ZorvaDocument start = b.ed->doc();
    const std::set<std::int64_t> all = b.allIds();
    const Vec2 on = Vec2{5000, double(state.range(0) / 2000) * 10} + Vec2{2000, 0};
    const std::string pick = std::to_string(on.x) + "," + std::to_string(on.y);
    timedRuns(state, b, start, [&] {
        b.ed->setSelection(all);
        b.run("CLIPPOLY " + pick + " ; I");
    });
    (void)boundary;
}
BENCHMARK(BM_ClipPoly)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
