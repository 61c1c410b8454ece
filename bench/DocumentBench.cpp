// Undo snapshots of a large drawing: what one step costs in memory, and how
// long the "did the command change anything" test takes.

#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Live heap bytes, counted by the replaced global allocation functions below.
std::atomic<long long> liveBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    liveBytes += static_cast<long long>(size);
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - 16;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(base));
    std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace zorva {
namespace {

ZorvaDocument drawingWith(int count) {
    ZorvaDocument doc;
    for (int i = 0; i < count; ++i) {
        Entity e;
        e.layer = "0";
        e.geometry = Geometry(LineGeom{{double(i), 0}, {double(i) + 100, 50}});
        doc.add(e);
    }
    return doc;
}

void moveOne(ZorvaDocument& doc, std::size_t i) {
    auto& line = std::get<LineGeom>(doc.entities.mut(i).geometry.value);
    line.a.x += 10;
    line.b.x += 10;
}

// Records 300 steps that each move one entity of a 100,000-entity drawing.
void BM_UndoStepMemory(benchmark::State& state) {
    ZorvaDocument doc = drawingWith(static_cast<int>(state.range(0)));
    long long perStep = 0;
    for (auto _ : state) {
        UndoHistory history;
        long long before = liveBytes.load();
        for (int step = 0; step < 300; ++step) {
            history.record("MOVE", doc);
            moveOne(doc, static_cast<std::size_t>(step) * 331 % doc.entities.size());
        }
        perStep = (liveBytes.load() - before) / 300;
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes_per_step"] = static_cast<double>(perStep);
    state.counters["entity_bytes"] = static_cast<double>(sizeof(Entity));
}
BENCHMARK(BM_UndoStepMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The change test after a command that moved one entity.
void BM_ChangeTest(benchmark::State& state) {
    ZorvaDocument before = drawingWith(static_cast<int>(state.range(0)));
    ZorvaDocument after = before;
    moveOne(after, after.entities.size() / 2);
    for (auto _ : state) benchmark::DoNotOptimize(after.sameContent(before));
}
BENCHMARK(BM_ChangeTest)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Full value equality walks every entity; shown for comparison.
void BM_FullEquality(benchmark::State& state) {
    ZorvaDocument before = drawingWith(static_cast<int>(state.range(0)));
    ZorvaDocument after = before;
    moveOne(after, after.entities.size() / 2);
    for (auto _ : state) benchmark::DoNotOptimize(after == before);
}
BENCHMARK(BM_FullEquality)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_IdLookup(benchmark::State& state) {
    ZorvaDocument doc = drawingWith(static_cast<int>(state.range(0)));
    std::int64_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.entityIndex(id));
        id = id % static_cast<std::int64_t>(doc.entities.size()) + 7;
    }
}
BENCHMARK(BM_IdLookup)->Arg(100000);

}  // namespace
}  // namespace zorva
