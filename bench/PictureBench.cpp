// Pictures: the plan image export and the JPEG decoder on large inputs.
//
//   PlanPng          PlanImageExport::render and the PNG bytes of the
//                    100,000-entity plan mix in metres (held to 9000 pixels
//                    on the long side); compare with `rsvg-convert -w 9000` of
//                    the same plan's SVG, written by this benchmark to
//                    $TMPDIR/zorva-picture-bench.svg
//   JpegDecode       JPEGDecoder::decode of a 4000 × 3000 baseline JPEG made
//                    by cjpeg at $TMPDIR/zorva-picture-bench.jpg; compare with
//                    `djpeg -dct float` of the same file

#include "bench/PlanMix.h"
#include "engine/IO/JPEGDecoder.h"
#include "engine/IO/PlanImageExport.h"
#include "engine/IO/SvgExport.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zorva {
namespace {

std::filesystem::path pictureBenchFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

const ZorvaDocument& pictureBenchPlan() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        d.units = Units::meters;
        std::vector<Entity> entities;
        entities.reserve(PlanMix::kEntityCount);
        for (int i = 0; i < PlanMix::kEntityCount; ++i) {
            Entity e;
            e.id = i + 1;
            e.layer = "0";
            e.geometry = PlanMix::geometry(i);
            entities.push_back(std::move(e));
        }
        d.entities = SharedList<Entity>(std::move(entities));
        d.nextID = PlanMix::kEntityCount + 1;
        std::ofstream(pictureBenchFile("zorva-picture-bench.svg")) << SVGExporter::plan(d, {});
        return d;
    }();
    return doc;
}

void PlanPng(benchmark::State& state) {
    const ZorvaDocument& doc = pictureBenchPlan();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = PlanImageExport::render(doc, std::nullopt, 300).pngData(false).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(PlanPng)->Unit(benchmark::kMillisecond);

void JpegDecode(benchmark::State& state) {
    const auto ppm = pictureBenchFile("zorva-picture-bench.ppm"), jpg = pictureBenchFile("zorva-picture-bench.jpg");
    if (!std::filesystem::exists(jpg)) {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n4000 3000\n255\n";
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) out << char(x * 255 / 3999) << char(y * 255 / 2999) << char((x ^ y) & 255);
        out.close();
        if (std::system(("cjpeg -quality 90 " + ppm.string() + " > " + jpg.string()).c_str()) != 0) {
            state.SkipWithError("cjpeg is not installed");
            return;
        }
    }
    std::ifstream in(jpg, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) benchmark::DoNotOptimize(JPEGDecoder::decode(bytes).rgb.data());
}
BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
