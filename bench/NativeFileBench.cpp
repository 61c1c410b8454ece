// Opening and saving a large drawing as a native file, with python3's json
// module loading the same file and ezdxf reading the same drawing as DXF in
// the same run for comparison, and the peak memory an open needs relative to
// the file's size.
//
// The drawing holds 100,000 entities in the mix plans are made of (mostly
// lines and polylines, then arcs, circles, texts and dimensions, a few
// hatches, inserts and solids) and 2,000 walls: about 54 MB of JSON.

#include "bench/PlanMix.h"
#include "bench/ProcessMemory.h"
#include "engine/IO/ChildProcess.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Model/WallRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zorva {
namespace {

constexpr int kWallCount = 2'000;

const ZorvaDocument& largeDocument() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        std::vector<Entity> entities;
        entities.reserve(PlanMix::kEntityCount);
        for (int i = 0; i < PlanMix::kEntityCount; ++i) {
            Entity e;
            e.id = i + 1;
            e.layer = i % 3 == 0 ? "A-WALL" : "A-ANNO";
            e.color = i % 5 == 0 ? ColorRef::aci(1) : ColorRef::byLayer();
            if (i % 7 == 0) e.linetype = "DASHED";
            if (i % 11 == 0) e.lineweight = 0.35;
            e.geometry = PlanMix::geometry(i);
            if (i % 13 == 0) e.props["phase"] = "New";
            entities.push_back(std::move(e));
        }
        d.entities = SharedList<Entity>(std::move(entities));
        d.nextID = PlanMix::kEntityCount + 1;
        for (int i = 0; i < kWallCount; ++i) {
            WallGeom w;
            w.start = {i * 100.0, 0};
            w.end = {i * 100.0, 3000};
            w.thickness = 200;
            w.height = 2700;
            d.addElement(w);
        }
        return d;
    }();
    return doc;
}

const std::string& largeFile() {
    static const std::string bytes = ZorvaFile::encode(largeDocument());
    return bytes;
}

void NativeFileSave(benchmark::State& state) {
    const auto& doc = largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(ZorvaFile::encode(doc));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(largeFile().size()));
}
BENCHMARK(NativeFileSave)->Unit(benchmark::kMillisecond);

void NativeFileOpen(benchmark::State& state) {
    const auto& bytes = largeFile();
    for (auto _ : state) benchmark::DoNotOptimize(ZorvaFile::decode(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(NativeFileOpen)->Unit(benchmark::kMillisecond);

void NativeFileOpenAndSave(benchmark::State& state) {
    const auto& bytes = largeFile();
    for (auto _ : state) benchmark::DoNotOptimize(ZorvaFile::encode(ZorvaFile::decode(bytes)));
}
BENCHMARK(NativeFileOpenAndSave)->Unit(benchmark::kMillisecond);

// ---- peak memory of an open ------------------------------------------------------

// Peak resident memory of reading the file from disk and decoding it, over
// the file's size. Linux resets the peak (VmHWM) when 5 is written to
// clear_refs; elsewhere the counter reads -1.
void NativeFileOpenPeakMemory(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / ("zorva-bench-" + std::to_string(::getpid()) + ".zorva");
    std::ofstream(path, std::ios::binary) << largeFile();
    double ratio = -1;
    for (auto _ : state) {
        bool reset = ProcessMemory::resetPeak();
        std::int64_t before = ProcessMemory::statusKilobytes("VmRSS:");
        {
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto doc = ZorvaFile::decode(bytes);
            benchmark::DoNotOptimize(doc);
        }
        std::int64_t peak = ProcessMemory::statusKilobytes("VmHWM:");
        if (reset && before >= 0 && peak >= 0)
            ratio = static_cast<double>(peak - before) * 1024.0 / static_cast<double>(largeFile().size());
    }
    std::filesystem::remove(path);
    state.counters["peak_over_file"] = ratio;
}
BENCHMARK(NativeFileOpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- python3's json module on the same file --------------------------------------

std::optional<std::string> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        auto candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

// python3 times its own json.loads of the file's bytes, so interpreter start-up
// and file reading are left out; the fastest of five loads is reported.
void PythonJsonLoad(benchmark::State& state) {
    auto python = findOnPath("python3");
    if (!python) {
        state.SkipWithError("python3 not found");
        return;
    }
    auto path = std::filesystem::temp_directory_path() / ("zorva-bench-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path, std::ios::binary) << largeFile();
    ChildProcess::Options options;
    options.executable = *python;
    options.arguments = {"-c",
                         "import json, sys, time\n"
                         "data = open(sys.argv[1], 'rb').read()\n"
                         "best = 1e9\n"
                         "for _ in range(5):\n"
                         "    t = time.perf_counter(); json.loads(data); best = min(best, time.perf_counter() - t)\n"
                         "print(best)\n",
                         path.string()};
    for (auto _ : state) {
        auto result = ChildProcess::run(options);
        if (!result.succeeded()) {
            state.SkipWithError(("python3 failed: " + result.err).c_str());
            break;
        }
        state.SetIterationTime(std::stod(result.out));
    }
    std::filesystem::remove(path);
}
BENCHMARK(PythonJsonLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- ezdxf reading the same drawing as DXF ---------------------------------------

// The same 100,000 entities in the same mix, written as a DXF by ezdxf itself
// (there is no DXF writer of ours to compare with yet), then read back with
// ezdxf.readfile; only the read is timed. Debian's python3-ezdxf lives with the
// system interpreter, so that one is tried first.
void EzdxfRead(benchmark::State& state) {
    std::optional<std::string> python;
    for (const char* candidate : {"/usr/bin/python3"})
        if (::access(candidate, X_OK) == 0) python = candidate;
    if (!python) python = findOnPath("python3");
    if (!python) {
        state.SkipWithError("python3 not found");
        return;
    }
    auto path = std::filesystem::temp_directory_path() / ("zorva-bench-" + std::to_string(::getpid()) + ".dxf");
    ChildProcess::Options options;
    options.executable = *python;
    options.arguments = {"-c",
                         "import sys, time\n"
                         "import ezdxf\n"
                         "n = int(sys.argv[2])\n"
                         "doc = ezdxf.new('R2018'); msp = doc.modelspace()\n"
                         "blk = doc.blocks.new('Door-900'); blk.add_line((0, 0), (900, 0))\n"
                         "for i in range(n):\n"
                         "    x = (i % 1000) * 10.0; y = (i // 1000) * 10.0; k = i % 20\n"
                         "    if k <= 6: msp.add_line((x, y), (x + 250.5, y + 0.25))\n"
                         "    elif k <= 9: msp.add_lwpolyline([(x + j * 12.5, y + (j % 2) * 7.0, 0, 0, 0.4 if j == 3 else 0) "
                         "for j in range(6)], format='xyseb', close=(i % 2 == 0))\n"
                         "    elif k <= 11: msp.add_arc((x, y), 75, 14.3, 143.2)\n"
                         "    elif k == 12: msp.add_circle((x, y), 40)\n"
                         "    elif k <= 14: msp.add_text('Room %d' % i, height=2.5).set_placement((x, y))\n"
                         "    elif k <= 16: msp.add_linear_dim(base=(x + 150, y + 50), p1=(x, y), p2=(x + 300, y)).render()\n"
                         "    elif k == 17:\n"
                         "        h = msp.add_hatch(); h.set_pattern_fill('ANSI31', scale=1)\n"
                         "        h.paths.add_polyline_path([(x, y), (x + 100, y), (x + 100, y + 100), (x, y + 100)])\n"
                         "    elif k == 18: msp.add_blockref('Door-900', (x, y)).add_attrib('TAG', 'D%d' % i)\n"
                         "    else: msp.add_line((x, y), (x + 200, y + 300))\n"
                         "doc.saveas(sys.argv[1])\n"
                         "t = time.perf_counter(); ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t)\n",
                         path.string(), std::to_string(PlanMix::kEntityCount)};
    options.timeout = std::chrono::seconds(1800);
    for (auto _ : state) {
        auto result = ChildProcess::run(options);
        if (!result.succeeded()) {
            state.SkipWithError(("ezdxf failed (is python3-ezdxf installed?): " + result.err).c_str());
            break;
        }
        state.SetIterationTime(std::stod(result.out));
    }
    std::filesystem::remove(path);
}
BENCHMARK(EzdxfRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace zorva
