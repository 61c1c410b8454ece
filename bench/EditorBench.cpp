// The cost of one command must not grow with the drawing: a LINE-like
// command (prompts answered from the line, one new entity, the work after
// the command and one undo step) into drawings of 1,000 and 100,000
// entities should take about the same time.

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Model/CurveRecords.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zorva {
namespace {

Task<void> benchLine(Editor& ed) {
    std::string first = "Specify first point";
    Vec2 a = co_await ed.requirePoint(first, std::nullopt, nullptr);
    for (;;) {
        std::string next = "Specify next point";
        Task<Editor::PointAnswer> prompt = ed.getPoint(next, a, {}, nullptr);
        Editor::PointAnswer answer = co_await std::move(prompt);
        auto b = answer.point();
        if (!b) co_return;
        Vec2 from = a, to = *b;
        ed.editDoc([&](ZorvaDocument& d) { d.add(Geometry(LineGeom{from, to}), std::nullopt, ColorRef::byLayer()); });
        a = *b;
    }
}

ZorvaDocument drawingOf(std::int64_t count) {
    ZorvaDocument doc;
    for (std::int64_t i = 0; i < count; ++i) {
        double x = double(i % 1000) * 10, y = double(i / 1000) * 10;
        doc.add(Geometry(LineGeom{{x, y}, {x + 5, y + 5}}), std::nullopt, ColorRef::byLayer());
    }
    return doc;
}

void BM_LineCommand(benchmark::State& state) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    registry.registerCommand(CommandDef("BLINE", {}, "Draw", "Bench line.", true, benchLine));
    auto ed = std::make_unique<Editor>(drawingOf(state.range(0)), registry);
    auto& ex = Executor::main();
    for (auto _ : state) {
        auto out = ex.blockOn(ed->run("BLINE 0,0 100,0 100,100"));
        benchmark::DoNotOptimize(out);
    }
    state.counters["undo steps"] = double(ed->history.undoStack.size());
}
BENCHMARK(BM_LineCommand)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_UndoRedo(benchmark::State& state) {
    CommandRegistry registry;
    registry.ensureBuiltins();
    registry.registerCommand(CommandDef("BLINE", {}, "Draw", "Bench line.", true, benchLine));
    auto ed = std::make_unique<Editor>(drawingOf(state.range(0)), registry);
    auto& ex = Executor::main();
    ex.blockOn(ed->run("BLINE 0,0 100,0"));
    for (auto _ : state) {
        ed->undo();
        ed->redo();
    }
}
BENCHMARK(BM_UndoRedo)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorva
