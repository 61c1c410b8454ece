// Saving drawings as DXF: the document read from the 10,000 and 100,000
// entity bench files (bench/DxfBenchFile) written again as R2000 and as R12,
// and the whole open-and-save road.
//
//   DxfSave/N        DXFWriter::write of the opened drawing (R2000 text)
//   DxfSaveR12/N     the R12 writer on the same drawing
//   DxfOpenSave/N    read the bench text, then write it (no disk)

#include "bench/DxfBenchFile.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfWriter.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <map>

namespace zorva {
namespace {

const std::string& dxfWriteBenchText(int entities) {
    static std::map<int, std::string> texts;
    auto& text = texts[entities];
    if (text.empty()) text = DxfBenchFile::write(entities);
    return text;
}

const ZorvaDocument& dxfWriteBenchDoc(int entities) {
    static std::map<int, ZorvaDocument> docs;
    auto it = docs.find(entities);
    if (it == docs.end()) it = docs.emplace(entities, DXFReader::read(dxfWriteBenchText(entities))).first;
    return it->second;
}

void DxfSave(benchmark::State& state) {
    const ZorvaDocument& doc = dxfWriteBenchDoc(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = DXFWriter::write(doc, DXFWriter::LevelFilter::all());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(DxfSave)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void DxfSaveR12(benchmark::State& state) {
    const ZorvaDocument& doc = dxfWriteBenchDoc(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DXFR12Writer::write(doc));
}
BENCHMARK(DxfSaveR12)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void DxfOpenSave(benchmark::State& state) {
    const std::string& text = dxfWriteBenchText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DXFWriter::write(DXFReader::read(text), DXFWriter::LevelFilter::all()));
}
BENCHMARK(DxfOpenSave)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
