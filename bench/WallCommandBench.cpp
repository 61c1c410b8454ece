// The wall commands on large plans: WALLJOIN over 10,000 walls of one level,
// its grid of wall ends against trying every pair, and WALLBYLINES turning
// 10,000 polyline segments into chained walls.

#include "engine/Commands/WallCommands.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace zorva {
namespace {

// L corners on a 4 m grid, each left open by 100 mm, so every pair of
// walls of a cell has a join to clean up.
std::pair<ZorvaDocument, std::vector<std::int64_t>> gappedCorners(int walls) {
    ZorvaDocument doc;
    std::vector<std::int64_t> ids;
    const int side = 71;
    for (int cell = 0; static_cast<int>(ids.size()) < walls; ++cell) {
        const Vec2 corner{(cell % side) * 4000.0, (cell / side) * 4000.0};
        WallGeom w;
        w.thickness = 200;
        w.height = 3000;
        w.start = corner;
        w.end = corner + Vec2(3500, 0);
        ids.push_back(doc.addElement(BIMGeometry(w)));
        w.start = corner + Vec2(0, 100);
        w.end = corner + Vec2(0, 3500);
        ids.push_back(doc.addElement(BIMGeometry(w)));
    }
    return {std::move(doc), std::move(ids)};
}

void BM_WallJoinGrid(benchmark::State& state) {
    const auto [doc, ids] = gappedCorners(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZorvaDocument copy = doc;
        benchmark::DoNotOptimize(WallCommands::joinEnds(copy, ids));
    }
}
BENCHMARK(BM_WallJoinGrid)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: every pair tried, as the clean-up is written down.
void BM_WallJoinAllPairs(benchmark::State& state) {
    const auto [doc, ids] = gappedCorners(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZorvaDocument copy = doc;
        benchmark::DoNotOptimize(WallCommands::joinEndsAllPairs(copy, ids));
    }
}
BENCHMARK(BM_WallJoinAllPairs)->Arg(10000)->Unit(benchmark::kMillisecond);

// One open polyline zigzagging through 10,000 segments, some of them arcs.
void BM_WallsFromPolylineSegments(benchmark::State& state) {
    ZorvaDocument doc;
    PolylineGeom poly;
    for (int i = 0; i <= state.range(0); ++i) poly.vertices.push_back({{i * 1000.0, (i % 2) * 800.0}, i % 5 == 0 ? 0.3 : 0});
    const std::int64_t id = doc.add(Geometry(poly), std::nullopt, ColorRef::byLayer());
    WallCommands::WallsFromCurves options;
    for (auto _ : state) {
        ZorvaDocument copy = doc;
        benchmark::DoNotOptimize(WallCommands::wallsFromCurves(copy, {id}, options, nullptr));
    }
}
BENCHMARK(BM_WallsFromPolylineSegments)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
