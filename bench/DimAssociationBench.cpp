// The association updater after one line moves: a drawing of N lines and
// N / 10 dimensions tied to line ends. The 100,000-entity case should stay
// within about 1.5x of the 1,000-entity one per dimension moved.

#include "engine/Drafting/AssociativeDimensions.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <benchmark/benchmark.h>

#include <string>

namespace zorva {
namespace {

ZorvaDocument associatedDrawing(int lineCount) {
    ZorvaDocument doc;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < lineCount; ++i) {
        const double x = (i % 300) * 100.0, y = (i / 300) * 100.0;
        ids.push_back(doc.add(Geometry(LineGeom{{x, y}, {x + 80, y}}), std::nullopt, ColorRef::byLayer()));
    }
    for (int i = 0; i + 9 < lineCount; i += 10) {
        Entity dim;
        const double x = (i % 300) * 100.0, y = (i / 300) * 100.0;
        DimensionGeom d;
        d.kind = DimKind::aligned;
        d.points = {{x, y}, {x + 80, y}, {x + 40, y - 20}};
        d.style = "Standard";
        dim.geometry = d;
        dim.props[std::string(DimAssociation::prop)] =
            "0=" + std::to_string(ids[std::size_t(i)]) + ":0;1=" + std::to_string(ids[std::size_t(i)]) + ":1";
        doc.add(dim);
    }
    return doc;
}

void BM_DimAssociationAfterOneMove(benchmark::State& state) {
    const ZorvaDocument base = associatedDrawing(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ZorvaDocument doc = base;
        auto& moved = doc.entities.mut(0);
        moved.geometry = Geometry(LineGeom{{5, 5}, {85, 5}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(DimAssociation::updateAll(doc));
    }
}
BENCHMARK(BM_DimAssociationAfterOneMove)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
