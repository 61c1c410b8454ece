// Element geometry at scale: wall joins of 10,000 walls (candidates from
// the end-point grid and the body tree against the all-pairs rule), ear
// clipping of a 5,000-point outline with holes (the fast clipper against the
// literal one), and the mesh of a 100,000-object model built on one thread
// and on four.

#include "engine/Analysis/ParallelRegeneration.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/Triangulator.h"
#include "engine/BIM/WallJoins.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace zorva {
namespace {

// 2,500 rooms of four walls on a grid, every fifth room split by a wall
// that ends on its neighbours' bodies (T-junctions).
const std::vector<WallFrame>& joinFrames() {
    static const std::vector<WallFrame> frames = [] {
        std::vector<WallFrame> out;
        std::int64_t id = 1;
        auto add = [&](Vec2 a, Vec2 b, double t) {
            WallGeom g;
            g.start = a;
            g.end = b;
            g.thickness = t;
            if (auto f = WallFrame::make(id++, 0, g)) out.push_back(*f);
        };
        for (int room = 0; out.size() < 10000; ++room) {
            const Vec2 o{double(room % 50) * 6000, double(room / 50) * 6000};
            add(o, o + Vec2{5000, 0}, 200);
            add(o + Vec2{5000, 0}, o + Vec2{5000, 4000}, 200);
            add(o + Vec2{5000, 4000}, o + Vec2{0, 4000}, 200);
            if (room % 5 == 0) add(o + Vec2{2500, 0}, o + Vec2{2500, 4000}, 100);
            else add(o + Vec2{0, 4000}, o, 200);
        }
        out.resize(10000);
        return out;
    }();
    return frames;
}

std::unordered_map<std::int64_t, WallJoinInfo> joinAll(bool allPairs) {
    const auto& frames = joinFrames();
    std::vector<const WallFrame*> list;
    for (const auto& f : frames) list.push_back(&f);
    std::unordered_map<std::int64_t, WallJoinInfo> joins;
    WallJoins::compute(list, {}, 2, joins, allPairs);
    return joins;
}

void BM_WallJoins(benchmark::State& state) {
    if (joinAll(false) != joinAll(true)) state.SkipWithError("joins differ from the all-pairs rule");
    for (auto _ : state) benchmark::DoNotOptimize(joinAll(false));
}
BENCHMARK(BM_WallJoins)->Unit(benchmark::kMillisecond);

void BM_WallJoinsAllPairs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(joinAll(true));
}
BENCHMARK(BM_WallJoinsAllPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

// A wavy 5,000-point outline (deep bays, so many corners are reflex) with
// sixteen square and triangular holes.
const Triangulator::Bridged& clipLoop() {
    static const Triangulator::Bridged bridged = [] {
        std::vector<Vec2> outer;
        const int n = 4936;
        for (int i = 0; i < n; ++i) {
            const double a = kTwoPi * i / n;
            outer.push_back(Vec2::polar(10000 + 1500 * std::sin(40 * a) + 300 * std::sin(7 * a), a));
        }
        std::vector<std::vector<Vec2>> holes;
        for (int h = 0; h < 16; ++h) {
            const Vec2 c = Vec2::polar(5000, kTwoPi * h / 16);
            if (h % 2) holes.push_back({c, c + Vec2{600, 0}, c + Vec2{600, 600}, c + Vec2{0, 600}});
            else holes.push_back({c, c + Vec2{500, 800}, c + Vec2{900, 100}});
        }
        return Triangulator::bridge(outer, holes);
    }();
    return bridged;
}

void BM_EarClip(benchmark::State& state) {
    const auto& b = clipLoop();
    if (Triangulator::earClip(b.points, b.loop) != Triangulator::earClipReference(b.points, b.loop))
        state.SkipWithError("triangles differ from the literal clipper");
    state.counters["entries"] = double(b.loop.size());
    for (auto _ : state) benchmark::DoNotOptimize(Triangulator::earClip(b.points, b.loop));
}
BENCHMARK(BM_EarClip)->Unit(benchmark::kMillisecond);

void BM_EarClipLiteral(benchmark::State& state) {
    const auto& b = clipLoop();
    for (auto _ : state) benchmark::DoNotOptimize(Triangulator::earClipReference(b.points, b.loop));
}
BENCHMARK(BM_EarClipLiteral)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 objects in 10,000 cells: four joined walls with a door and a
// window, a floor slab, a hip roof, a stair and a drafting entity.
const ZorvaDocument& largeModel() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        for (int cell = 0; cell < 10000; ++cell) {
            const Vec2 o{double(cell % 100) * 8000, double(cell / 100) * 8000};
            const Vec2 corners[4] = {o, o + Vec2{6000, 0}, o + Vec2{6000, 5000}, o + Vec2{0, 5000}};
            std::int64_t first = 0;
            for (int k = 0; k < 4; ++k) {
                WallGeom w;
                w.start = corners[k];
                w.end = corners[(k + 1) % 4];
                w.thickness = 200;
                w.height = 2800;
                const auto id = d.addElement(w);
                if (k == 0) first = id;
            }
            OpeningGeom door;
            door.kind = OpeningKind::door;
            door.hostWall = first;
            door.offset = 1500;
            door.width = 900;
            door.height = 2100;
            door.frameWidth = 50;
            d.addElement(door);
            OpeningGeom window = door;
            window.kind = OpeningKind::window;
            window.offset = 4000;
            window.width = 1200;
            window.height = 1200;
            window.sill = 900;
            d.addElement(window);
            SlabGeom slab;
            slab.boundary = {corners[0], corners[1], corners[2], corners[3]};
            slab.thickness = 200;
            d.addElement(slab);
            RoofGeom roof;
            roof.boundary = slab.boundary;
            roof.kind = RoofKind::hip;
            roof.pitch = 30;
            roof.thickness = 200;
            roof.overhang = 300;
            roof.baseOffset = 2800;
            d.addElement(roof);
            StairGeom stair;
            stair.start = o + Vec2{1000, 1000};
            stair.width = 1000;
            stair.riserCount = 16;
            stair.treadDepth = 250;
            stair.totalRise = 2800;
            d.addElement(stair);
            Entity e;
            e.layer = "0";
            e.geometry = CircleGeom{o + Vec2{3000, 2500}, 300};
            e.props["thickness"] = "900";
            d.add(e);
        }
        return d;
    }();
    return doc;
}

void BM_ModelBuild(benchmark::State& state) {
    const auto& doc = largeModel();
    for (auto _ : state) benchmark::DoNotOptimize(MeshBuilder::build(doc));
}
BENCHMARK(BM_ModelBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ModelBuildParallel(benchmark::State& state) {
    const auto& doc = largeModel();
    if (ParallelMesh::build(doc, 4) != MeshBuilder::build(doc)) state.SkipWithError("groups differ from one thread");
    for (auto _ : state) benchmark::DoNotOptimize(ParallelMesh::build(doc, int(state.range(0))));
}
BENCHMARK(BM_ModelBuildParallel)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zorva
