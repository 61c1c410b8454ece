// The settings and layer commands that walk the whole drawing: each should
// take one pass over the objects, so 100,000 entities cost about a hundred
// times 1,000. Every run works on a copy of a prepared drawing (copies share
// storage, so the copy itself is cheap).

#include "engine/Commands/Editor.h"
#include "engine/Commands/SettingsCommands.h"
#include "engine/Drafting/LayerTools.h"
#include "engine/Drafting/LayerTranslation.h"
#include "engine/Model/CurveRecords.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zorva {
namespace {

// Half the entities on "Busy", the rest spread over twenty layers named in
// mixed case; a few unused layers and blocks for PURGE to find.
ZorvaDocument settingsDrawing(std::int64_t count) {
    ZorvaDocument doc;
    doc.ensureLayer("Busy");
    for (int i = 0; i < 20; ++i) doc.ensureLayer("Layer-" + std::to_string(i));
    for (int i = 0; i < 10; ++i) doc.ensureLayer("Unused-" + std::to_string(i));
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = double(i % 1000) * 10, y = double(i / 1000) * 10;
        const std::string layer = i % 2 ? "busy" : "LAYER-" + std::to_string(i % 20);
        doc.add(Geometry(LineGeom{{x, y}, {x + 5, y + 5}}), layer, ColorRef::byLayer());
    }
    return doc;
}

void BM_Laydel(benchmark::State& state) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<Editor>(prepared, registry);
        state.ResumeTiming();
        auto out = Executor::main().blockOn(ed->run("LAYDEL Busy Yes"));
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        ed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Laydel)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_Units(benchmark::State& state) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<Editor>(prepared, registry);
        state.ResumeTiming();
        auto out = Executor::main().blockOn(ed->run("UNITS me 2 Yes"));
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        ed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Units)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_Purge(benchmark::State& state) {
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    for (auto _ : state) {
        ZorvaDocument doc = prepared;
        auto removed = SettingsCommands::purge(doc, {"Blocks", "Layers", "LTypes", "Styles", "Dimstyles"});
        benchmark::DoNotOptimize(removed);
    }
}
BENCHMARK(BM_Purge)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_Audit(benchmark::State& state) {
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    for (auto _ : state) {
        ZorvaDocument doc = prepared;
        auto errors = SettingsCommands::audit(doc, true);
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_Audit)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_UsedLayers(benchmark::State& state) {
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SettingsCommands::usedLayers(prepared));
}
BENCHMARK(BM_UsedLayers)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_LayerTranslate(benchmark::State& state) {
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    const auto mappings = LayerTranslator::parseMappings("Layer-*=A-LINES\nbusy=A-BUSY");
    for (auto _ : state) {
        ZorvaDocument doc = prepared;
        auto result = LayerTranslator::translate(doc, mappings, {}, true, true);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LayerTranslate)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_LayerMerge(benchmark::State& state) {
    const ZorvaDocument prepared = settingsDrawing(state.range(0));
    std::vector<std::string> sources;
    for (int i = 0; i < 20; ++i) sources.push_back("Layer-" + std::to_string(i));
    for (auto _ : state) {
        ZorvaDocument doc = prepared;
        benchmark::DoNotOptimize(LayerMerge::merge(sources, "Merged", doc));
    }
}
BENCHMARK(BM_LayerMerge)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
