// The drafting feature commands that change every selected object (COLORBOOK
// Apply, DIMTOLERANCE, XCLIP, MTEXTCOLUMNS): one pass, each object found
// through the id index, so 100,000 cost about a hundred times 1,000. Also
// one ARRAYEDIT change of a 300 x 300 array and the monitor's compare after a
// command with 10,000 variables in the drawing.

#include "engine/Commands/Editor.h"
#include "engine/Commands/SysVarMonitor.h"
#include "engine/Drafting/AssocArray.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/CurveRecords.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

namespace zorva {
namespace {

// `count` objects of one kind, all selected when the command starts.
ZorvaDocument draftFeatureDrawing(std::int64_t count, Geometry::Kind kind) {
    ZorvaDocument doc;
    doc.blocks.mut()["B"] = Block{"B", {0, 0}, {}, ""};
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = double(i % 1000) * 10, y = double(i / 1000) * 10;
        Geometry g;
        switch (kind) {
        case Geometry::Kind::dimension: g = DimensionGeom{DimKind::linear, {{x, y}, {x + 5, y}, {x, y + 2}}}; break;
        case Geometry::Kind::insert: g = InsertGeom{"B", {x, y}, {1, 1}, 0, {}}; break;
        case Geometry::Kind::text: {
            TextGeom t;
            t.position = {x, y};
            t.height = 2.5;
            t.width = 50;
            t.content = "Text";
            g = t;
            break;
        }
        default: g = LineGeom{{x, y}, {x + 5, y + 5}}; break;
        }
        doc.add(std::move(g), "0", ColorRef::byLayer());
    }
    return doc;
}

void runOnAll(benchmark::State& state, Geometry::Kind kind, const std::string& line) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    const ZorvaDocument prepared = draftFeatureDrawing(state.range(0), kind);
    std::set<std::int64_t> all;
    for (const Entity& e : prepared.entities) all.insert(e.id);
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<Editor>(prepared, registry);
        ed->setSelection(all);
        state.ResumeTiming();
        auto out = Executor::main().blockOn(ed->run(line));
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        ed.reset();
        state.ResumeTiming();
    }
}

void BM_ColorBookApply(benchmark::State& state) {
    runOnAll(state, Geometry::Kind::line, "COLORBOOK A \"Web Named$Red\" ;");
}
BENCHMARK(BM_ColorBookApply)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_DimTolerance(benchmark::State& state) { runOnAll(state, Geometry::Kind::dimension, "DIMTOLERANCE ; S 0.1"); }
BENCHMARK(BM_DimTolerance)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_Xclip(benchmark::State& state) { runOnAll(state, Geometry::Kind::insert, "XCLIP ; ; R 0,0 5,5"); }
BENCHMARK(BM_Xclip)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_TextColumns(benchmark::State& state) { runOnAll(state, Geometry::Kind::text, "MTEXTCOLUMNS ; S 2 1"); }
BENCHMARK(BM_TextColumns)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ArrayEditRows(benchmark::State& state) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    ZorvaDocument prepared;
    const auto source = prepared.add(Geometry(LineGeom{{0, 0}, {5, 0}}), "0", ColorRef::byLayer());
    ArrayParams p(ArrayParams::Kind::rect);
    p.rows = p.columns = 300;
    p.rowSpacing = p.columnSpacing = 10;
    const auto array = AssocArray::create({source}, p, prepared);
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<Editor>(prepared, registry);
        state.ResumeTiming();
        auto out = Executor::main().blockOn(ed->run("ARRAYEDIT #" + std::to_string(*array) + " C 299 ; ;"));
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        ed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArrayEditRows)->Unit(benchmark::kMillisecond);

void BM_MonitorCompare(benchmark::State& state) {
    ZorvaDocument before;
    for (int i = 0; i < 10'000; ++i) before.setVariable("VAR" + std::to_string(i), std::to_string(i));
    SysVarMonitor::setWatched({"OSMODE", "LTSCALE", "VAR17"}, before);
    ZorvaDocument after = before;
    after.setVariable("VAR17", "changed");
    for (auto _ : state) benchmark::DoNotOptimize(SysVarMonitor::changes(before, after));
}
BENCHMARK(BM_MonitorCompare)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorva
