// A drafter's LINE must cost the same in a full drawing as in an empty one.
// One run types 10,000 LINE commands into one drawing, with undo recording
// on as in the program, and times the 100 commands that bring the drawing to
// 1,000 entities and the 100 that bring it to 10,000. The counters give the
// time per command in each window and their ratio (goal: at most 1.5).

#include "engine/Commands/EngineStartup.h"
#include "engine/Commands/Editor.h"
#include "engine/Math/Format.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace zorva {
namespace {

constexpr int kCommands = 10'000;
constexpr int kWindowCommands = 100;

std::string lineCommand(int i) {
    const double x = double(i % 100) * 10, y = double(i / 100) * 10;
    return "LINE " + fmt(x, 4) + "," + fmt(y, 4) + " " + fmt(x + 5, 4) + "," + fmt(y + 5, 4) + " ";
}

void BM_LineCommandsIntoOneDrawing(benchmark::State& state) {
    EngineStartup::install();
    double perCommandAt1k = 0, perCommandAt10k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CommandRegistry registry;
        registry.ensureBuiltins();
        auto ed = std::make_unique<Editor>(ZorvaDocument(), registry);
        auto& ex = Executor::main();
        state.ResumeTiming();
        using Clock = std::chrono::steady_clock;
        Clock::time_point windowStart;
        for (int i = 0; i < kCommands; ++i) {
            const int made = i + 1;  // entities once this command has run
            if (made == 1'000 - kWindowCommands + 1 || made == kCommands - kWindowCommands + 1) windowStart = Clock::now();
            auto out = ex.blockOn(ed->run(lineCommand(i)));
            benchmark::DoNotOptimize(out);
            const double micros = std::chrono::duration<double, std::micro>(Clock::now() - windowStart).count();
            if (made == 1'000) perCommandAt1k += micros / kWindowCommands;
            if (made == kCommands) perCommandAt10k += micros / kWindowCommands;
        }
        if (ed->doc().entities.size() != std::size_t(kCommands)) state.SkipWithError("a LINE command drew nothing");
        state.PauseTiming();
        ed.reset();
        ex.runUntilIdle();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["us/cmd at 1k"] = perCommandAt1k / runs;
    state.counters["us/cmd at 10k"] = perCommandAt10k / runs;
    state.counters["10k/1k"] = perCommandAt1k > 0 ? perCommandAt10k / perCommandAt1k : 0;
}
BENCHMARK(BM_LineCommandsIntoOneDrawing)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
