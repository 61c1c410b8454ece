// Element details at scale: the mesh of a model with shaped walls, three-ply
// walls at fine detail, typed slabs, typed roofs with eaves and shafts,
// against the same model at coarse detail without shapes, types and shafts
// (the target is within 2x); the same at ten times the size (within 12x of
// the small detailed model); and the straight skeleton of random simple
// outlines of 20 and 200 vertices.

#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/Shafts.h"
#include "engine/BIM/StraightSkeleton.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace zorva {
namespace {

// `scale` blocks of 10,000 walls (1,000 slanted, 2,000 of a three-ply type),
// 1,000 slabs, 200 hip roofs and 200 shafts, or the plain twin.
ZorvaDocument detailModel(int scale, bool detailed) {
    ZorvaDocument doc;
    WallType wallType;
    wallType.name = "Cavity";
    wallType.plies = {{"Brick", 100, "Finish"}, {"Insulation", 50, "Thermal"}, {"Block", 100, "Structure"}};
    doc.wallTypes.mut().push_back(wallType);
    SlabType slabType;
    slabType.name = "Floor";
    slabType.plies = {{"Screed", 50, "Finish"}, {"Concrete", 200, "Structure"}};
    doc.slabTypes.mut().push_back(slabType);
    if (detailed) doc.variables.mut()["DETAILLEVEL"] = "fine";
    else doc.variables.mut()["DETAILLEVEL"] = "coarse";
    int wall = 0;
    for (int room = 0; wall < 10000 * scale; ++room) {
        const Vec2 o{double(room % 100) * 6000, double(room / 100) * 6000};
        const Vec2 corners[] = {o, o + Vec2{5000, 0}, o + Vec2{5000, 4000}, o + Vec2{0, 4000}};
        for (int k = 0; k < 4; ++k, ++wall) {
            WallGeom g;
            g.start = corners[k];
            g.end = corners[(k + 1) % 4];
            g.thickness = 250;
            g.height = 3000;
            if (detailed && wall % 10 == 0) g.slant = 5;
            if (detailed && wall % 5 == 1) g.wallType = "Cavity";
            doc.addElement(g);
        }
        if (room % 2 == 0) {
            SlabGeom s;
            s.boundary = {corners[0], corners[1], corners[2], corners[3]};
            s.thickness = 250;
            doc.addElement(s);
            if (detailed) doc.elements.mut(doc.elements.size() - 1).props["slabType"] = "Floor";
        }
        if (room % 10 == 0) {
            RoofGeom r;
            r.boundary = {corners[0], corners[1], corners[2], corners[3]};
            r.kind = RoofKind::hip;
            r.pitch = 30;
            r.thickness = 250;
            r.overhang = 400;
            r.baseOffset = 3000;
            doc.addElement(r);
            if (detailed)
                doc.elements.mut(doc.elements.size() - 1).props = {
                    {"roofType", "Floor"}, {"fascia", "200"}, {"gutter", "150"}, {"soffit", "1"}};
            if (detailed)
                Shafts::add({o + Vec2{1000, 1000}, o + Vec2{1600, 1000}, o + Vec2{1600, 1600}, o + Vec2{1000, 1600}},
                            std::nullopt, std::nullopt, std::nullopt, doc);
        }
    }
    return doc;
}

void BM_DetailedModelMesh(benchmark::State& state) {
    ElementShapes::install();
    const ZorvaDocument doc = detailModel(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(MeshBuilder::build(doc));
}
BENCHMARK(BM_DetailedModelMesh)->Args({1, 0})->Args({1, 1})->Args({10, 1})->Unit(benchmark::kMillisecond);

// A random simple outline: a star of n rays with random radii.
std::vector<Vec2> skeletonBenchOutline(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(40, 100);
    std::vector<Vec2> out;
    for (int i = 0; i < n; ++i) out.push_back(Vec2::polar(radius(rng), kTwoPi * i / n));
    return out;
}

void BM_StraightSkeleton(benchmark::State& state) {
    const auto outline = skeletonBenchOutline(int(state.range(0)), 31);
    for (auto _ : state) benchmark::DoNotOptimize(StraightSkeleton::faces(outline));
}
BENCHMARK(BM_StraightSkeleton)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
