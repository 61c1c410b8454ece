// The geometry kernel on a large drawing: zoom-extents over 100,000 mixed
// entities, a crossing-window pass over all of them, and the regions of a
// hatch with many loops (text and tile hatches are like that).

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace zorva {
namespace {

Geometry mixedGeometry(int i) {
    const Vec2 at{double(i % 400) * 50, double(i / 400) * 50};
    switch (i % 5) {
    case 0: return LineGeom{at, at + Vec2(40, 20)};
    case 1: return CircleGeom{at, 20};
    case 2: return ArcGeom{at, 500, 0.2, 2.5};
    case 3: {
        PolylineGeom poly = PolylineGeom::fromPoints({at, at + Vec2(30, 0), at + Vec2(30, 30), at + Vec2(0, 30)}, true);
        poly.vertices[1].bulge = 0.4;
        return poly;
    }
    default: {
        TextGeom text;
        text.position = at;
        text.height = 5;
        text.content = "Room 101";
        return text;
    }
    }
}

const ZorvaDocument& mixedDrawing() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        for (int i = 0; i < 100000; ++i) d.add(mixedGeometry(i), std::string("0"), ColorRef());
        return d;
    }();
    return doc;
}

void DocumentExtents(benchmark::State& state) {
    const auto& doc = mixedDrawing();
    for (auto _ : state) benchmark::DoNotOptimize(GeometryOps::bounds(doc, false));
}
BENCHMARK(DocumentExtents)->Unit(benchmark::kMillisecond);

void CrossingWindow(benchmark::State& state) {
    const auto& doc = mixedDrawing();
    const BBox2 window({1000, 1000}, {3000, 2000});
    for (auto _ : state) {
        int hits = 0;
        for (const Entity& e : doc.entities) hits += GeometryOps::crosses(e.geometry, window) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(CrossingWindow)->Unit(benchmark::kMillisecond);

void HatchRegionsOfManyLoops(benchmark::State& state) {
    HatchGeom hatch;
    for (int i = 0; i < state.range(0); ++i) {
        const Vec2 at{double(i % 50) * 3, double(i / 50) * 3};
        hatch.loops.push_back({{at, 0}, {at + Vec2(2, 0), 0.3}, {at + Vec2(2, 2), 0}, {at + Vec2(0, 2), 0}});
    }
    for (auto _ : state) benchmark::DoNotOptimize(GeometryOps::hatchRegions(hatch));
}
BENCHMARK(HatchRegionsOfManyLoops)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
