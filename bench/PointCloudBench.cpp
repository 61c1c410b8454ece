// Point clouds: sampling a large LAS file in place (10,000,000 records, and
// 100,000,000 in a 2.6 GB file written once to the temporary folder: ten
// times the file at the same budget should take at most 1.5 times as long),
// building and querying the point octree (against a scan), and seeded plane
// detection; reading a text point file, making point entities, and the PLY
// and E57 writers (ten times the points should take at most twelve times as
// long).

#include "engine/Geometry/PlaneFit.h"
#include "engine/Geometry/PointOctree.h"
#include "engine/BIM/Mesh.h"
#include "engine/IO/E57.h"
#include "engine/IO/LASReader.h"
#include "engine/IO/PointCloud.h"
#include "engine/IO/PointCloudStream.h"
#include "engine/Model/Materials.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace zorva;

// A LAS 1.2 file of `records` format-2 records, written once per size in the
// temporary folder.
std::filesystem::path benchLasFile(std::int64_t records) {
    const auto path = std::filesystem::temp_directory_path() / ("zorva-bench-" + std::to_string(records) + ".las");
    if (std::filesystem::exists(path)) return path;
    std::vector<CloudPoint> chunk;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(0, 100);
    for (int i = 0; i < 100000; ++i) chunk.emplace_back(Vec3(d(rng), d(rng), d(rng) / 10));
    std::string head = LASReader::write(chunk, 0.001);
    // Repeat the records of one chunk and declare the full count.
    const std::string body = head.substr(227);
    const auto count = static_cast<std::uint32_t>(records);
    for (int k = 0; k < 4; ++k) head[107 + k] = char((count >> (8 * k)) & 0xFF);
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), 227);
    for (std::int64_t written = 0; written < records; written += 100000)
        out.write(body.data(), std::streamsize(std::min<std::int64_t>(100000, records - written) * 26));
    return path;
}

void BM_SampleLargeLas(benchmark::State& state) {
    const auto path = benchLasFile(state.range(0));
    for (auto _ : state) {
        auto sample = PointCloudStream::sample(path, 200000);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_SampleLargeLas)->Arg(1000000)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond);

std::vector<Vec3> benchCloud(std::size_t n) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> d(0, 100);
    std::vector<Vec3> points(n);
    for (auto& p : points) p = Vec3(d(rng), d(rng), d(rng));
    return points;
}

void BM_OctreeBuild(benchmark::State& state) {
    const auto points = benchCloud(1000000);
    for (auto _ : state) benchmark::DoNotOptimize(PointOctree(points, 256, 12));
}
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond);

void BM_OctreeNearest(benchmark::State& state) {
    const PointOctree tree(benchCloud(1000000), 256, 12);
    const auto queries = benchCloud(10000);
    for (auto _ : state)
        for (const Vec3& q : queries) benchmark::DoNotOptimize(tree.nearest(q, false, 1e9));
}
BENCHMARK(BM_OctreeNearest)->Unit(benchmark::kMillisecond);

// The scan the octree must beat by 20 times (100 queries, so scale by 100).
void BM_NearestByScan(benchmark::State& state) {
    const auto points = benchCloud(1000000);
    const auto queries = benchCloud(100);
    for (auto _ : state)
        for (const Vec3& q : queries) {
            double best = 1e300;
            for (const Vec3& p : points) {
                const Vec3 v = p - q;
                best = std::min(best, v.x * v.x + v.y * v.y + v.z * v.z);
            }
            benchmark::DoNotOptimize(best);
        }
}
BENCHMARK(BM_NearestByScan)->Unit(benchmark::kMillisecond);

void BM_DetectPlanes(benchmark::State& state) {
    std::vector<Vec3> points;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(0, 10);
    for (int i = 0; i < 10000; ++i) points.emplace_back(d(rng), d(rng), 0);
    for (int i = 0; i < 10000; ++i) points.emplace_back(d(rng), 0, d(rng));
    for (int i = 0; i < 10000; ++i) points.emplace_back(d(rng), d(rng), d(rng));
    for (auto _ : state) benchmark::DoNotOptimize(PlaneFit::detect(points, 0.02, 100, 20, 400, 42));
}
BENCHMARK(BM_DetectPlanes)->Unit(benchmark::kMillisecond);

// "x y z r g b" lines of `n` random points.
std::string benchXyzText(std::int64_t n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(0, 100);
    std::string text;
    text.reserve(std::size_t(n) * 40);
    for (std::int64_t i = 0; i < n; ++i)
        text += std::to_string(d(rng)) + " " + std::to_string(d(rng)) + " " + std::to_string(d(rng)) + " 10 20 30\n";
    return text;
}

void BM_ParseXyzText(benchmark::State& state) {
    const std::string text = benchXyzText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(PointCloud::parseText(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseXyzText)->Arg(500000)->Arg(5000000)->Unit(benchmark::kMillisecond);

void BM_PointEntities(benchmark::State& state) {
    const std::vector<CloudPoint> points = PointCloud::parseText(benchXyzText(state.range(0)));
    PointCloudOptions options;
    options.maxPoints = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PointCloud::entities(points, options));
}
BENCHMARK(BM_PointEntities)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_WritePLY(benchmark::State& state) {
    Mesh mesh;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> d(0, 100);
    for (std::int64_t i = 0; i < state.range(0); ++i) mesh.positions.emplace_back(d(rng), d(rng), d(rng));
    for (std::uint32_t i = 0; i + 2 < mesh.positions.size(); i += 3) mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
    const std::vector<MeshGroup> groups{MeshGroup(std::nullopt, "wall", "Concrete", mesh, {})};
    for (auto _ : state) benchmark::DoNotOptimize(PointCloud::exportPLY(groups, {}));
}
BENCHMARK(BM_WritePLY)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_WriteE57(benchmark::State& state) {
    std::vector<CloudPoint> points = PointCloud::parseText(benchXyzText(state.range(0)));
    for (auto& p : points) p.intensity = 0.5;
    const std::vector<E57::Scan> scans{E57::Scan{"bench", std::move(points)}};
    for (auto _ : state) benchmark::DoNotOptimize(E57::write(scans, "guid"));
}
BENCHMARK(BM_WriteE57)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
