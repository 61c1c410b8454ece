// Draw lists of a large drawing: building the list of a 100,000-entity plan,
// asking for the cached plan context again, and writing the list as SVG.

#include "engine/IO/SvgExport.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanRepresentation.h"

#include <benchmark/benchmark.h>

namespace zorva {
namespace {

// A plan of 100,000 drafting entities of the common kinds, in a grid of
// 100 by 100 cells, with a block of furniture and a walled building.
const ZorvaDocument& planDrawing() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        d.ensureLayer("DRAFT");
        Block chair;
        chair.name = "CHAIR";
        for (int i = 0; i < 4; ++i) {
            Entity e;
            e.layer = "0";
            e.color = ColorRef::byBlock();
            e.geometry = LineGeom{Vec2::polar(300, i * kPi / 2), Vec2::polar(300, (i + 1) * kPi / 2)};
            chair.entities.push_back(e);
        }
        d.blocks.mut()["CHAIR"] = chair;
        for (int i = 0; i < 100'000; ++i) {
            const Vec2 at{double(i % 316) * 1000, double(i / 316) * 1000};
            Geometry g;
            switch (i % 10) {
            case 0: case 1: case 2: g = LineGeom{at, at + Vec2(800, 300)}; break;
            case 3: g = CircleGeom{at, 250}; break;
            case 4: g = ArcGeom{at, 400, 0, 2}; break;
            case 5: g = PolylineGeom{{{at, 0}, {at + Vec2(500, 0), 0.4}, {at + Vec2(500, 500), 0}}, false, 0}; break;
            case 6: {
                TextGeom t;
                t.position = at;
                t.height = 200;
                t.content = "Room " + std::to_string(i);
                t.style = "Standard";
                g = t;
                break;
            }
            case 7: {
                InsertGeom insert;
                insert.block = "CHAIR";
                insert.position = at;
                insert.rotation = 0.3;
                g = insert;
                break;
            }
            case 8: {
                HatchGeom h;
                h.loops = {{{at, 0}, {at + Vec2(600, 0), 0}, {at + Vec2(600, 600), 0}, {at + Vec2(0, 600), 0}}};
                h.pattern = i % 20 == 8 ? "SOLID" : "ANSI31";
                h.scale = 20;
                g = h;
                break;
            }
            default: g = DimensionGeom{DimKind::aligned, {at, at + Vec2(900, 0), at + Vec2(450, 200)}, {}, {}, "Standard"};
            }
            d.add(g, "DRAFT", ColorRef::byLayer());
        }
        for (int i = 0; i < 200; ++i) {
            WallGeom w;
            const double x = double(i % 20) * 5000, y = double(i / 20) * 5000;
            w.start = {x, y};
            w.end = i % 2 ? Vec2{x + 5000, y} : Vec2{x, y + 5000};
            w.thickness = 200;
            w.height = 2700;
            d.addElement(w);
        }
        return d;
    }();
    return doc;
}

void BM_DrawListEntries(benchmark::State& state) {
    const auto& doc = planDrawing();
    for (auto _ : state) benchmark::DoNotOptimize(DrawListBuilder::entries(doc));
    state.SetItemsProcessed(state.iterations() * std::int64_t(doc.entities.size() + doc.elements.size()));
}
BENCHMARK(BM_DrawListEntries)->Unit(benchmark::kMillisecond);

// The context of an unchanged document comes from the cache.
void BM_BIMContextCached(benchmark::State& state) {
    const auto& doc = planDrawing();
    PlanRepresentation::context(doc);
    for (auto _ : state) benchmark::DoNotOptimize(PlanRepresentation::context(doc));
}
BENCHMARK(BM_BIMContextCached)->Unit(benchmark::kMicrosecond);

void BM_SvgExport(benchmark::State& state) {
    const auto& doc = planDrawing();
    const auto entries = DrawListBuilder::entries(doc);
    BBox2 box;
    for (const auto& e : entries) box.add(e.bounds);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto svg = SVGExporter::exportLayered(doc, entries, box, std::nullopt, 0.1);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}
BENCHMARK(BM_SvgExport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
