// Point clouds: sampling a large LAS file in place (10,000,000 records, and
// 100,000,000 in a 2.6 GB file written once to the temporary folder: ten
// times the file at the same budget should take at most 1.5 times as long),
// building and querying the point octree (against a scan), and seeded plane
// detection.

#include "engine/Geometry/PlaneFit.h"
#include "engine/Geometry/PointOctree.h"
#include "engine/IO/LASReader.h"
#include "engine/IO/PointCloudStream.h"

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

}  // namespace
