// Selection over a 100,000-object drawing: window, crossing, fence and lasso
// selection through the selection geometry, and quick select and filter
// commands run through an editor as a user types them.
//
// The shape selections run both through the box index and as a plain walk
// over every entity, on the same drawing and shapes, so one run shows what
// the index saves.

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/SelectionCommands.h"
#include "engine/Drafting/ObjectQuery.h"
#include "engine/Drafting/SelectionGeometry.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace zorva {
namespace {

// Lines, circles and small open polylines on a grid, over four layers, one of
// them locked: 100,000 entities.
const ZorvaDocument& layeredGridDrawing() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        for (const char* name : {"A-WALL", "A-DOOR", "S-GRID"})
            d.layers.mut().push_back(Layer{.name = name, .visible = true});
        d.layers.mut().push_back(Layer{.name = "LOCKED", .visible = true, .locked = true});
        const char* layers[] = {"A-WALL", "A-DOOR", "S-GRID", "LOCKED"};
        std::vector<Entity> list;
        list.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            Entity e;
            e.id = i + 1;
            e.layer = layers[i % 4];
            const double x = (i % 316) * 100.0, y = (i / 316) * 100.0;
            switch (i % 3) {
            case 0: e.geometry = LineGeom{{x, y}, {x + 60, y + 30}}; break;
            case 1: e.geometry = CircleGeom{{x + 20, y + 50}, 10.0 + (i % 7) * 5}; break;
            default: e.geometry = PolylineGeom::fromPoints({{x, y}, {x + 30, y + 10}, {x + 40, y + 40}}, false); break;
            }
            list.push_back(std::move(e));
        }
        d.entities = SharedList<Entity>(std::move(list));
        d.nextID = 100001;
        return d;
    }();
    return doc;
}

const BBox2 kSelectionWindow{{10000, 10000}, {14000, 14000}};
const std::vector<Vec2> kFence{{0, 5000}, {31600, 25000}, {31600, 26000}};
// Counter-clockwise, so a lasso takes what it crosses.
const std::vector<Vec2> kLasso{{12000, 12000}, {16000, 13000}, {17000, 17000}, {13000, 16500}, {11500, 14000}};

// Each shape twice in one run: through the box index snapping shares
// (Indexed) and testing every entity in turn (Scan). The index is built
// before the timing starts, as it is once a drawing has been snapped over.
using RectangleSelect = std::vector<std::int64_t> (*)(const ZorvaDocument&, const BBox2&, bool);
using PolygonSelect = std::vector<std::int64_t> (*)(const ZorvaDocument&, const std::vector<Vec2>&,
                                                    SelectionGeometry::Mode, std::int64_t);

void warmIndex(const ZorvaDocument& doc) { benchmark::DoNotOptimize(ObjectSelection::select(doc, kSelectionWindow, false)); }

void rectangle(benchmark::State& state, RectangleSelect run, bool crossing) {
    const auto& doc = layeredGridDrawing();
    warmIndex(doc);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto ids = run(doc, kSelectionWindow, crossing);
        found = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["selected"] = double(found);
}

void polygon(benchmark::State& state, PolygonSelect run, const std::vector<Vec2>& shape, SelectionGeometry::Mode mode) {
    const auto& doc = layeredGridDrawing();
    warmIndex(doc);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto ids = run(doc, shape, mode, doc.currentLevel);
        found = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["selected"] = double(found);
}

SelectionGeometry::Mode lasso() {
    const auto mode = SelectionGeometry::lassoMode(kLasso);
    if (mode != SelectionGeometry::Mode::crossingPolygon) throw std::logic_error("the lasso should cross");
    return *mode;
}

void BM_SelectWindowIndexed(benchmark::State& s) { rectangle(s, &ObjectSelection::select, false); }
void BM_SelectWindowScan(benchmark::State& s) { rectangle(s, &ObjectSelection::selectByScan, false); }
void BM_SelectCrossingIndexed(benchmark::State& s) { rectangle(s, &ObjectSelection::select, true); }
void BM_SelectCrossingScan(benchmark::State& s) { rectangle(s, &ObjectSelection::selectByScan, true); }
void BM_SelectFenceIndexed(benchmark::State& s) {
    polygon(s, &SelectionGeometry::select, kFence, SelectionGeometry::Mode::fence);
}
void BM_SelectFenceScan(benchmark::State& s) {
    polygon(s, &SelectionGeometry::selectByScan, kFence, SelectionGeometry::Mode::fence);
}
void BM_SelectLassoIndexed(benchmark::State& s) { polygon(s, &SelectionGeometry::select, kLasso, lasso()); }
void BM_SelectLassoScan(benchmark::State& s) { polygon(s, &SelectionGeometry::selectByScan, kLasso, lasso()); }
BENCHMARK(BM_SelectWindowIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectWindowScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCrossingIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCrossingScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectFenceIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectFenceScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectLassoIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectLassoScan)->Unit(benchmark::kMillisecond);

// Building the index from nothing, which the first selection or snap after
// every change of the drawing pays.
void BM_SelectWindowColdIndex(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ZorvaDocument doc = layeredGridDrawing();
        doc.entities.mut(0).layer = "A-WALL";  // new storage: the cached index no longer matches
        state.ResumeTiming();
        const auto ids = ObjectSelection::select(doc, kSelectionWindow, false);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_SelectWindowColdIndex)->Unit(benchmark::kMillisecond);

// The candidate walk every selection command starts from.
void BM_SelectionCandidates(benchmark::State& state) {
    const auto& doc = layeredGridDrawing();
    for (auto _ : state) {
        const auto ids = SelectionCommands::candidates(doc);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_SelectionCandidates)->Unit(benchmark::kMillisecond);

// Whole commands, prompts answered from the typed line.
void runCommand(benchmark::State& state, const char* line) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    auto ed = std::make_unique<Editor>(layeredGridDrawing(), registry);
    auto& ex = Executor::main();
    for (auto _ : state) {
        ed->setSelection({});
        auto out = ex.blockOn(ed->run(line));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["selected"] = double(ed->selection().size());
    ed.reset();
    ex.runUntilIdle();
}

void BM_QuickSelectCommand(benchmark::State& state) { runCommand(state, "QSELECT Circle radius > 25"); }
BENCHMARK(BM_QuickSelectCommand)->Unit(benchmark::kMillisecond);

void BM_FilterCommand(benchmark::State& state) { runCommand(state, "FILTER type=circle&radius>25|layer=A-D*"); }
BENCHMARK(BM_FilterCommand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
