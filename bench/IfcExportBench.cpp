// IFC export of a generated 20-storey building of about 5,000 elements
// (walls with 2,100 openings, slabs, columns, beams, spaces, roofs, stairs,
// railings, curtain walls and 700 components with box meshes) in each
// schema, and the same at a tenth of the size to see the growth. The file
// size is reported beside the time.

#include "tests/IO/IfcTestSupport.h"

#include <benchmark/benchmark.h>

namespace zorva {
namespace {

const testing::IfcSampleModel& ifcBenchModel(int bays) {
    static std::map<int, testing::IfcSampleModel> models;
    auto it = models.find(bays);
    if (it == models.end()) it = models.emplace(bays, testing::ifcSampleBuilding(20, bays)).first;
    return it->second;
}

void BM_IfcExport(benchmark::State& state) {
    const auto& model = ifcBenchModel(static_cast<int>(state.range(1)));
    IFCExportOptions options;
    options.schema = static_cast<IFCExportOptions::Schema>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        IFCBuilder builder(model.doc, model.meshes);
        builder.options = options;
        builder.clock = [] { return std::int64_t(0); };
        const std::string text = builder.build();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["elements"] = double(model.doc.elements.size());
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetLabel(std::string(IFCExportOptions::rawValue(options.schema)));
}

// Schema (0 IFC2X3, 1 IFC4, 2 IFC4X3) and bays per storey (35: 5,020 elements; 3: 540).
BENCHMARK(BM_IfcExport)
    ->Args({1, 35})
    ->Args({0, 35})
    ->Args({2, 35})
    ->Args({1, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
