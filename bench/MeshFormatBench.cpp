// Mesh files at building scale. Writers: a generated 20-storey building of
// 5,000 elements with about 400 triangles each plus imported furniture
// (about 2,000,000 triangles, meshing excluded) as GLB, OBJ with MTL and 3MF,
// and the same at a tenth of the size to see the growth. Readers: 1,000,000
// triangles of OBJ, binary STL, GLB and 3MF, with the peak memory each read
// adds (compare `assimp info` of the same files, written to the temporary
// folder by the first run).

#include "ProcessMemory.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/PackageFormats.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>

namespace zorva {
namespace {

// A box of 10 × 10 × 2 quads per side pair: 400 triangles with shared corners.
Mesh benchElementMesh(Vec3 at, Vec3 size) {
    Mesh m;
    const int n = 10;
    auto face = [&](Vec3 o, Vec3 u, Vec3 v) {
        const auto base = std::uint32_t(m.positions.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                m.positions.push_back(o + u * (double(i) / n) + v * (double(j) / n));
                m.normals.push_back(u.cross(v).normalized());
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const std::uint32_t a = base + std::uint32_t(j * (n + 1) + i), b = a + 1, c = a + n + 1, d = c + 1;
                m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
            }
    };
    face(at, {size.x, 0, 0}, {0, 0, size.z});
    face(at + Vec3{0, size.y, 0}, {0, 0, size.z}, {size.x, 0, 0});
    return m;
}

std::vector<MeshGroup> benchBuilding(int elements) {
    std::vector<MeshGroup> groups;
    groups.reserve(std::size_t(elements));
    const char* kinds[] = {"wall", "slab", "column", "furniture"};
    const char* materials[] = {"Concrete", "Brick", "Glass", "Oak"};
    for (int e = 0; e < elements; ++e) {
        const int storey = e % 20, k = e / 20;
        const Vec3 at{double(k % 25) * 4000, double(k / 25) * 4000, storey * 3000.0};
        groups.emplace_back(std::int64_t(e + 1), kinds[e % 4], materials[e % 4],
                            benchElementMesh(at, {3800, 200, 2800}), std::vector<std::vector<Vec3>>{});
    }
    return groups;
}

const std::vector<MeshGroup>& benchGroups(int elements) {
    static std::map<int, std::vector<MeshGroup>> cache;
    auto it = cache.find(elements);
    if (it == cache.end()) it = cache.emplace(elements, benchBuilding(elements)).first;
    return it->second;
}

void BM_WriteGLB(benchmark::State& state) {
    const auto& groups = benchGroups(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(GLTFExporter::exportGLB(groups, {}, 1));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 400);
}
BENCHMARK(BM_WriteGLB)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_WriteOBJ(benchmark::State& state) {
    const auto& groups = benchGroups(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OBJExporter::exportOBJ(groups, {}, "model.mtl", 1));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 400);
}
BENCHMARK(BM_WriteOBJ)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Write3MF(benchmark::State& state) {
    const auto& groups = benchGroups(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ThreeMFExporter::exportPackage(groups, {}, "Bench", 1));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 400);
}
BENCHMARK(BM_Write3MF)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// 2,500 elements of 400 triangles: 1,000,000 triangles in each format,
// written once to the temporary folder (where `assimp info` can read them).
const std::vector<std::uint8_t>& benchFile(const std::string& format) {
    static std::map<std::string, std::vector<std::uint8_t>> files;
    auto it = files.find(format);
    if (it != files.end()) return it->second;
    const auto& groups = benchGroups(2500);
    std::vector<std::uint8_t> bytes;
    if (format == "obj") {
        const std::string text = OBJExporter::exportOBJ(groups, {}, std::nullopt, 1).obj;
        bytes.assign(text.begin(), text.end());
    } else if (format == "stl") {
        // Binary STL: 80 bytes of header, the count, 50 bytes per facet.
        bytes.resize(84, 0);
        std::uint32_t count = 0;
        for (const MeshGroup& g : groups)
            for (std::size_t t = 0; t < g.mesh.indices.size(); t += 3, ++count) {
                bytes.resize(bytes.size() + 12, 0);
                for (int c = 0; c < 3; ++c) {
                    const Vec3 p = g.mesh.positions[g.mesh.indices[t + std::size_t(c)]];
                    for (float f : {float(p.x), float(p.y), float(p.z)}) {
                        const auto* raw = reinterpret_cast<const std::uint8_t*>(&f);
                        bytes.insert(bytes.end(), raw, raw + 4);
                    }
                }
                bytes.insert(bytes.end(), {0, 0});
            }
        std::memcpy(bytes.data() + 80, &count, 4);
    } else if (format == "glb") {
        bytes = GLTFExporter::exportGLB(groups, {}, 1);
    } else {
        bytes = ThreeMFExporter::exportPackage(groups, {}, "Bench", 1);
    }
    std::ofstream(std::filesystem::temp_directory_path() / ("zorva-bench-1m." + format), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return files.emplace(format, std::move(bytes)).first->second;
}

template <class Read>
void benchRead(benchmark::State& state, const std::string& format, Read read) {
    const auto& bytes = benchFile(format);
    ProcessMemory::resetPeak();
    const std::int64_t before = ProcessMemory::statusKilobytes("VmRSS:");
    for (auto _ : state) benchmark::DoNotOptimize(read(bytes));
    state.counters["peak_MB_added"] = double(ProcessMemory::statusKilobytes("VmHWM:") - before) / 1024;
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_ReadOBJ(benchmark::State& state) {
    benchRead(state, "obj", [](const std::vector<std::uint8_t>& b) {
        return MeshImporter::obj(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()),
                                 MeshImportOptions::obj());
    });
}
BENCHMARK(BM_ReadOBJ)->Unit(benchmark::kMillisecond);

void BM_ReadSTL(benchmark::State& state) {
    benchRead(state, "stl", [](const std::vector<std::uint8_t>& b) { return MeshImporter::stl(b, MeshImportOptions::stl()); });
}
BENCHMARK(BM_ReadSTL)->Unit(benchmark::kMillisecond);

void BM_ReadGLB(benchmark::State& state) {
    benchRead(state, "glb", [](const std::vector<std::uint8_t>& b) {
        return GLTFImporter::entities(b, std::nullopt, 1000, "IMPORT-GLTF");
    });
}
BENCHMARK(BM_ReadGLB)->Unit(benchmark::kMillisecond);

void BM_Read3MF(benchmark::State& state) {
    benchRead(state, "3mf", [](const std::vector<std::uint8_t>& b) { return ThreeMFImporter::entities(b, "IMPORT-3MF", 1); });
}
BENCHMARK(BM_Read3MF)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
