// Family instances after every command: the instance updater over a drawing
// of 100,000 elements holding 10,000 instances of 20 families (the first
// pass, then a pass after one wall moved, which should cost under a tenth
// of the first as every evaluation is memoised), and 100,000 instances
// against 10,000 (within about 12 times); the mesh of 1,000 instances.

#include "engine/BIM/FamilyEngine.h"
#include "engine/BIM/FamilyTemplates.h"
#include "engine/Model/Document.h"
#include "engine/Modeling/MeshTools.h"

#include <benchmark/benchmark.h>

namespace zorva {
namespace {

ZorvaDocument familyBenchDrawing(int instances, int walls) {
    ZorvaDocument doc;
    auto& families = doc.families.mut();
    for (int f = 0; f < 20; ++f)
        families.push_back(f % 2 ? FamilyTemplates::door("Door " + std::to_string(f), "DoubleGlazed", 900 + f, 2100)
                                 : FamilyTemplates::familyTemplate("Box " + std::to_string(f), "Furniture"));
    for (int i = 0; i < walls; ++i) {
        WallGeom w;
        w.start = {0, i * 1000.0};
        w.end = {5000, i * 1000.0};
        w.thickness = 200;
        w.height = 3000;
        doc.addElement(w);
    }
    for (int i = 0; i < instances; ++i) {
        ComponentGeom g;
        g.family = families[std::size_t(i % 20)].name;
        g.position = {i * 10.0, 0};
        g.size = {1, 1, 1};
        const auto id = doc.addElement(g);
        if (i % 7 == 0) doc.elements.mut(*doc.elementIndex(id)).props["fp.Width"] = std::to_string(500 + i % 5);
    }
    return doc;
}

void BM_FamilyUpdateFirstPass(benchmark::State& state) {
    MeshTools::installHooks();
    const ZorvaDocument base = familyBenchDrawing(int(state.range(0)), 100000 - int(state.range(0)));
    for (auto _ : state) {
        ZorvaDocument doc = base;
        doc.families.mut().front().description = std::to_string(state.iterations());  // a fresh memo key
        benchmark::DoNotOptimize(FamilyInstances::updateAll(doc));
    }
}
BENCHMARK(BM_FamilyUpdateFirstPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FamilyUpdateAfterWallMove(benchmark::State& state) {
    MeshTools::installHooks();
    ZorvaDocument doc = familyBenchDrawing(10000, 90000);
    FamilyInstances::updateAll(doc);
    for (auto _ : state) {
        auto& wall = std::get<WallGeom>(doc.elements.mut(0).geometry.value);
        wall.end.x += 1;
        benchmark::DoNotOptimize(FamilyInstances::updateAll(doc));
    }
}
BENCHMARK(BM_FamilyUpdateAfterWallMove)->Unit(benchmark::kMillisecond);

void BM_FamilyMeshGroups(benchmark::State& state) {
    MeshTools::installHooks();
    const ZorvaDocument doc = familyBenchDrawing(1000, 0);
    for (auto _ : state) {
        std::size_t groups = 0;
        for (const BIMElement& e : doc.elements) {
            const auto& g = std::get<ComponentGeom>(e.geometry.value);
            groups += FamilyEngine::meshGroups(*Families::family(doc, g.family), e, g, doc, 0).size();
        }
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_FamilyMeshGroups)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
