// Opening DXF drawings of 10,000 and 100,000 entities (bench/DxfBenchFile),
// and ezdxf's readfile of the same file in the same run for comparison: time
// and peak memory side by side.
//
//   DxfOpen/N            read the file from disk and build the document
//   DxfOpenVsEzdxf/N     both readers on one file; counters: our and ezdxf's
//                        best time, the speed-up, both peak memories and
//                        their ratio

#include "bench/DxfBenchFile.h"
#include "bench/ProcessMemory.h"
#include "engine/IO/ChildProcess.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/FormatDetection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zorva {
namespace {

const std::filesystem::path& benchFile(int entities) {
    static std::map<int, std::filesystem::path> files;
    auto& path = files[entities];
    if (path.empty()) {
        path = std::filesystem::temp_directory_path() /
               ("zorva-dxf-bench-" + std::to_string(::getpid()) + "-" + std::to_string(entities) + ".dxf");
        std::ofstream(path, std::ios::binary) << DxfBenchFile::write(entities);
        std::atexit([] {
            for (const auto& [n, p] : files) std::filesystem::remove(p);
        });
    }
    return path;
}

ZorvaDocument openDxf(const std::filesystem::path& file) { return DXFReader::read(FileImport::readText(file)); }

void DxfOpen(benchmark::State& state) {
    const auto& file = benchFile(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(openDxf(file));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(DxfOpen)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Peak resident memory an open adds, in megabytes; Linux resets the peak
// (VmHWM) when 5 is written to clear_refs, elsewhere this reads -1.
double ourPeakMegabytes(const std::filesystem::path& file) {
    const bool reset = ProcessMemory::resetPeak();
    const std::int64_t before = ProcessMemory::statusKilobytes("VmRSS:");
    {
        auto doc = openDxf(file);
        benchmark::DoNotOptimize(doc);
    }
    const std::int64_t peak = ProcessMemory::statusKilobytes("VmHWM:");
    return reset && before >= 0 && peak >= 0 ? static_cast<double>(peak - before) / 1024 : -1;
}

// ezdxf times its own readfile (the best of `runs`) and reports the peak
// memory it added over the interpreter with ezdxf loaded (VmHWM reset first:
// a spawned child's rusage peak still counts the parent's memory). Debian's
// python3-ezdxf lives with the system interpreter.
std::optional<std::pair<double, double>> ezdxfRead(const std::filesystem::path& file, int runs, std::string& error) {
    ChildProcess::Options options;
    options.executable = "/usr/bin/python3";
    options.arguments = {"-c",
                         "import sys, time\n"
                         "import ezdxf\n"
                         "def kb(field):\n"
                         "    return int(next(l for l in open('/proc/self/status') if l.startswith(field)).split()[1])\n"
                         "open('/proc/self/clear_refs', 'w').write('5')\n"
                         "base = kb('VmRSS:')\n"
                         "best = 1e9\n"
                         "for _ in range(int(sys.argv[2])):\n"
                         "    t = time.perf_counter(); doc = ezdxf.readfile(sys.argv[1]); best = min(best, time.perf_counter() - t)\n"
                         "    del doc\n"
                         "print(best, (kb('VmHWM:') - base) / 1024)\n",
                         file.string(), std::to_string(runs)};
    options.timeout = std::chrono::seconds(1800);
    const auto result = ChildProcess::run(options);
    if (!result.succeeded()) {
        error = "ezdxf failed (is python3-ezdxf installed?): " + result.err;
        return std::nullopt;
    }
    std::istringstream in(result.out);
    double seconds = 0, megabytes = 0;
    in >> seconds >> megabytes;
    return std::pair{seconds, megabytes};
}

void DxfOpenVsEzdxf(benchmark::State& state) {
    const auto& file = benchFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double ours = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(openDxf(file));
            ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::string error;
        const auto theirs = ezdxfRead(file, state.range(0) > 10'000 ? 1 : 3, error);
        if (!theirs) {
            state.SkipWithError(error.c_str());
            break;
        }
        const double ourPeak = ourPeakMegabytes(file);
        state.SetIterationTime(ours);
        state.counters["ours_ms"] = ours * 1e3;
        state.counters["ezdxf_ms"] = theirs->first * 1e3;
        state.counters["speedup"] = theirs->first / ours;
        state.counters["ours_peak_MB"] = ourPeak;
        state.counters["ezdxf_peak_MB"] = theirs->second;
        state.counters["peak_ratio"] = ourPeak / theirs->second;
    }
}
BENCHMARK(DxfOpenVsEzdxf)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace zorva
