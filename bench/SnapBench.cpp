// Plan object snap over a large drawing: the indexed search against a plain
// walk over every entity, on the same drawing and cursors.

#include "engine/Geometry/Snap.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace zorva {
namespace {

// A grid of short lines and circles, 100,000 entities in all.
const ZorvaDocument& snapGridDrawing() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        std::vector<Entity> list;
        for (int i = 0; i < 100000; ++i) {
            Entity e;
            e.id = i + 1;
            const double x = (i % 316) * 100.0, y = (i / 316) * 100.0;
            if (i % 2)
                e.geometry = LineGeom{{x, y}, {x + 60, y + 30}};
            else
                e.geometry = CircleGeom{{x + 20, y + 50}, 15};
            list.push_back(e);
        }
        d.entities = SharedList<Entity>(std::move(list));
        d.nextID = 100001;
        return d;
    }();
    return doc;
}

const Vec2 cursors[] = {{1603, 2015}, {15060, 8030}, {30000, 30000}, {7020, 16049}};

void BM_SnapIndexed(benchmark::State& state) {
    const auto& doc = snapGridDrawing();
    DraftSettings s;
    s.objectSnapTracking = false;
    Snap::find(cursors[0], doc, s, 10);  // builds the index once
    for (Vec2 c : cursors)
        if (Snap::find(c, doc, s, 10) != Snap::findByScan(c, doc, s, 10))
            throw std::logic_error("indexed and scanned snaps disagree");
    std::size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Snap::find(cursors[k++ % 4], doc, s, 10));
}
BENCHMARK(BM_SnapIndexed)->Unit(benchmark::kMicrosecond);

void BM_SnapScan(benchmark::State& state) {
    const auto& doc = snapGridDrawing();
    DraftSettings s;
    s.objectSnapTracking = false;
    std::size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Snap::findByScan(cursors[k++ % 4], doc, s, 10));
}
BENCHMARK(BM_SnapScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
