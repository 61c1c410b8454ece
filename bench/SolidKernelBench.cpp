// The solid kernel at scale: the BSP boolean of two offset spheres of about
// 8,000 triangles and a wall cut by 40 openings in turn; weld, feature
// edges, repair and decimation of 2,000,000 corners (and of a tenth of them,
// to see that ten times the input costs about ten times the time); the
// Delaunay triangulation of 100,000 survey points, and the literal scan it
// replaced at 3,000.

#include "engine/Model/Solid.h"
#include "engine/Modeling/CSGSolids.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/Terrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace zorva {
namespace {

SolidGeom solidKernelSphere(Vec3 centre) {
    SolidGeom g;
    g.kind = SolidGeom::Kind::sphere;
    g.origin = centre;
    g.size = {5000, 5000, 5000};  // the finest tessellation: 96 × 48
    return g;
}

SolidGeom solidKernelBox(Vec3 origin, Vec3 size) {
    SolidGeom g;
    g.kind = SolidGeom::Kind::box;
    g.origin = origin;
    g.size = size;
    return g;
}

void BM_CSGSpheres(benchmark::State& state) {
    const TriangleSoup a = MeshTools::triangles(MeshTools::mesh(solidKernelSphere({0, 0, 0})));
    const TriangleSoup b = MeshTools::triangles(MeshTools::mesh(solidKernelSphere({2000, 1000, 500})));
    for (auto _ : state) benchmark::DoNotOptimize(CSG::apply(CSG::Operation::unite, a, b));
    state.counters["triangles"] = double(a.size());
}
BENCHMARK(BM_CSGSpheres)->Unit(benchmark::kMillisecond);

void BM_CSGWallOpenings(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<SolidGeom> wall = solidKernelBox({0, 0, 0}, {40000, 200, 3000});
        for (int i = 0; i < 40 && wall; ++i)
            wall = CSG::apply(CSG::Operation::subtract, *wall, solidKernelBox({i * 1000.0 + 100, -50, 900}, {800, 300, 1200}));
        benchmark::DoNotOptimize(wall);
    }
}
BENCHMARK(BM_CSGWallOpenings)->Unit(benchmark::kMillisecond);

// A closed box of n × n quads per face, as a soup: 36 n² corners.
TriangleSoup solidKernelGridSoup(int n) {
    TriangleSoup out;
    auto face = [&](Vec3 o, Vec3 u, Vec3 v) {
        auto at = [&](int i, int j) { return o + u * (double(i) / n) + v * (double(j) / n); };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                out.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    };
    face({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    face({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    face({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    face({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    face({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    face({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    return out;
}

// 236² × 36 ≈ 2,000,000 corners; 75² × 36 ≈ 200,000.
int solidKernelGridSide(const benchmark::State& state) { return int(state.range(0)); }

void BM_Weld(benchmark::State& state) {
    const TriangleSoup soup = solidKernelGridSoup(solidKernelGridSide(state));
    for (auto _ : state) benchmark::DoNotOptimize(MeshTools::weld(soup, 1e-9));
    state.counters["corners"] = double(soup.size() * 3);
}
BENCHMARK(BM_Weld)->Arg(75)->Arg(236)->Unit(benchmark::kMillisecond);

void BM_FeatureEdges(benchmark::State& state) {
    const IndexedMesh m = MeshTools::weld(solidKernelGridSoup(solidKernelGridSide(state)), 1e-9);
    for (auto _ : state) benchmark::DoNotOptimize(MeshTools::featureEdges(m.vertices, m.triangles, 30));
}
BENCHMARK(BM_FeatureEdges)->Arg(75)->Arg(236)->Unit(benchmark::kMillisecond);

void BM_Repair(benchmark::State& state) {
    const IndexedMesh m = MeshTools::weld(solidKernelGridSoup(solidKernelGridSide(state)), 1e-9);
    for (auto _ : state) benchmark::DoNotOptimize(MeshTools::repair(m.vertices, m.triangles, 1e-9, true));
}
BENCHMARK(BM_Repair)->Arg(75)->Arg(236)->Unit(benchmark::kMillisecond);

void BM_Decimate(benchmark::State& state) {
    const IndexedMesh m = MeshTools::weld(solidKernelGridSoup(solidKernelGridSide(state)), 1e-9);
    for (auto _ : state) benchmark::DoNotOptimize(MeshTools::decimate(m.vertices, m.triangles, 0.1));
}
BENCHMARK(BM_Decimate)->Arg(75)->Arg(236)->Unit(benchmark::kMillisecond);

std::vector<Vec2> terrainBenchPoints(std::int64_t count) {
    std::mt19937 random(71);
    std::uniform_real_distribution<double> coordinate(0, 100000);
    std::vector<Vec2> points(static_cast<std::size_t>(count));
    for (Vec2& p : points) p = {coordinate(random), coordinate(random)};
    return points;
}

void BM_TerrainDelaunay(benchmark::State& state) {
    const auto points = terrainBenchPoints(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Terrain::delaunay(points));
}
BENCHMARK(BM_TerrainDelaunay)->Arg(3000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The literal scan of every triangle for every point, O(n²).
void BM_TerrainDelaunayScan(benchmark::State& state) {
    const auto points = terrainBenchPoints(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Terrain::delaunayScan(points));
}
BENCHMARK(BM_TerrainDelaunayScan)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
