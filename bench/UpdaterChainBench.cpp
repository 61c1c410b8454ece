// The associative updater chain as every command and every view rebuild pays
// for it: the test for anything to maintain on a large plain drawing, and
// the memo hit of an unchanged building model.

#include "engine/BIM/BIMUpdaters.h"
#include "engine/Model/Document.h"
#include "engine/Model/ProjectViews.h"

#include "PlanMix.h"

#include <benchmark/benchmark.h>

namespace zorva {
namespace {

// The 100,000-entity plan drawing: nothing in it is associative, so the test
// scans everything.
void BM_HasAssociativePlainDrawing(benchmark::State& state) {
    ZorvaDocument doc;
    for (int i = 0; i < PlanMix::kEntityCount; ++i) {
        Entity e;
        e.layer = "0";
        e.geometry = PlanMix::geometry(i);
        doc.add(e);
    }
    for (auto _ : state) benchmark::DoNotOptimize(BIMUpdaters::hasAssociative(doc));
}
BENCHMARK(BM_HasAssociativePlainDrawing)->Unit(benchmark::kMicrosecond);

// Twenty storeys of 250 elements (walls, slabs, openings) with a plan view
// per storey, asked again unchanged: the memo answers.
void BM_RegeneratedHitOnUnchangedModel(benchmark::State& state) {
    ZorvaDocument doc;
    doc.levels.mut().clear();
    for (int storey = 0; storey < 20; ++storey) {
        Level l;
        l.id = storey + 1;
        l.name = "Level " + std::to_string(storey);
        l.elevation = storey * 3000.0;
        doc.levels.mut().push_back(l);
        ProjectView view;
        view.name = l.name;
        doc.views.mut().push_back(view);
        for (int k = 0; k < 125; ++k) {
            WallGeom w;
            w.start = {k * 1000.0, 0};
            w.end = {k * 1000.0 + 900, 0};
            w.thickness = 200;
            w.height = 2800;
            const auto wall = doc.addElement(w, l.id);
            OpeningGeom o;
            o.kind = k % 2 ? OpeningKind::window : OpeningKind::door;
            o.hostWall = wall;
            o.offset = 450;
            o.width = 600;
            o.height = 1200;
            doc.addElement(o, l.id);
        }
    }
    benchmark::DoNotOptimize(BIMUpdaters::regenerated(doc));
    for (auto _ : state) benchmark::DoNotOptimize(BIMUpdaters::regenerated(doc));
}
BENCHMARK(BM_RegeneratedHitOnUnchangedModel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorva
