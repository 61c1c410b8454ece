// Plan views of a generated 20-storey building (10,000 elements): the plain
// plan of one storey, the same plan with a view range, 20 plan regions, 10
// category overrides and 5 filter rules (first and repeated), and meshing
// each element once for comparison. Also the occluder of elevations against
// testing every triangle, and the delimited-text reader on 50 MB.

#include "engine/BIM/MeshBuilder.h"
#include "engine/Commands/ArchitectureCommands.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/PlanViewHooks.h"
#include "engine/Render/ViewGraphics.h"
#include "engine/Render/ViewRange.h"
#include "engine/Render/VisibilityGraphics.h"

#include <benchmark/benchmark.h>

#include <random>

namespace zorva {
namespace {

constexpr int kPlanViewStoreys = 20;
constexpr int kPlanViewWallsPerStorey = 500;

ZorvaDocument planViewBuilding(bool withViewGraphics) {
    ZorvaDocument d;
    d.levels.mut().clear();
    for (int s = 0; s < kPlanViewStoreys; ++s) {
        Level l;
        l.id = s;
        l.name = "Storey " + std::to_string(s);
        l.elevation = s * 3000.0;
        l.height = 3000;
        d.levels.mut().push_back(l);
    }
    for (int s = 0; s < kPlanViewStoreys; ++s)
        for (int i = 0; i < kPlanViewWallsPerStorey; ++i) {
            WallGeom w;
            const double x = (i % 25) * 4000.0, y = (i / 25) * 4000.0;
            w.start = {x, y};
            w.end = i % 2 ? Vec2(x + 3800, y) : Vec2(x, y + 3800);
            w.thickness = 200;
            w.height = 3000;
            d.addElement(w, s);
        }
    if (!withViewGraphics) return d;
    ViewRange::store(ViewRange::Range{2300, 1200, 0, -1200}, d);
    for (int r = 0; r < 20; ++r) {
        const double x = (r % 5) * 20000.0, y = (r / 5) * 20000.0;
        PlanRegions::add({{x, y}, {x + 8000, y}, {x + 8000, y + 8000}, {x, y + 8000}}, ViewRange::Range{3000, 1500, 0, -500},
                         r % kPlanViewStoreys, d);
    }
    VisibilityGraphics::CategoryOverrides overrides;
    const char* words[] = {"wall", "door", "window", "slab", "room", "column", "beam", "roof", "stair", "railing"};
    for (const char* w : words) overrides[w] = GraphicOverride{std::nullopt, RGBA(0.2, 0.4, 0.9, 1), 0.35, std::nullopt};
    VisibilityGraphics::setCategoryOverrides(overrides, d);
    std::vector<ViewFilterRule> rules;
    for (int r = 0; r < 5; ++r)
        rules.push_back({"rule " + std::to_string(r), {"wall"}, "id", ">", std::to_string(r * 1000),
                         GraphicOverride{std::nullopt, std::nullopt, std::nullopt, true}, true});
    VisibilityGraphics::setFilters(rules, d);
    return d;
}

void BM_PlanViewPlain(benchmark::State& state) {
    PlanViewHooks::install();
    const auto doc = planViewBuilding(false);
    DrawOptions options;
    options.level = 10;
    for (auto _ : state) benchmark::DoNotOptimize(DrawListBuilder::entries(doc, options));
}
BENCHMARK(BM_PlanViewPlain)->Unit(benchmark::kMillisecond);

void BM_PlanViewRepeat(benchmark::State& state) {
    PlanViewHooks::install();
    const auto doc = planViewBuilding(true);
    DrawOptions options;
    options.level = 10;
    benchmark::DoNotOptimize(DrawListBuilder::entries(doc, options));
    for (auto _ : state) benchmark::DoNotOptimize(DrawListBuilder::entries(doc, options));
}
BENCHMARK(BM_PlanViewRepeat)->Unit(benchmark::kMillisecond);

// A fresh document content each time, so contexts and extents start cold.
void BM_PlanViewFirst(benchmark::State& state) {
    PlanViewHooks::install();
    auto doc = planViewBuilding(true);
    DrawOptions options;
    options.level = 10;
    int round = 0;
    for (auto _ : state) {
        doc.setVariable("BENCHROUND", std::to_string(++round));
        doc.elements.mut(0).name = std::to_string(round);
        benchmark::DoNotOptimize(DrawListBuilder::entries(doc, options));
    }
}
BENCHMARK(BM_PlanViewFirst)->Unit(benchmark::kMillisecond);

void BM_PlanViewMeshEachElementOnce(benchmark::State& state) {
    auto doc = planViewBuilding(true);
    int round = 0;
    for (auto _ : state) {
        doc.elements.mut(0).name = std::to_string(++round);
        const auto ctx = PlanRepresentation::context(doc);
        for (const auto& e : doc.elements) benchmark::DoNotOptimize(MeshBuilder::groups(e, *ctx));
    }
}
BENCHMARK(BM_PlanViewMeshEachElementOnce)->Unit(benchmark::kMillisecond);

struct OccluderBenchData {
    std::vector<std::pair<std::vector<Vec2>, double>> prims;
    std::vector<std::pair<Vec2, double>> queries;
};

const OccluderBenchData& occluderBenchData() {
    static const OccluderBenchData data = [] {
        OccluderBenchData out;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> at(0, 100000), size(10, 400), depth(0, 1000);
        for (int i = 0; i < 100'000; ++i) {
            const Vec2 p{at(rng), at(rng)};
            const double s = size(rng);
            out.prims.push_back({{p, p + Vec2(s, 0), p + Vec2(0, s)}, depth(rng)});
        }
        for (int i = 0; i < 1'000'000; ++i) out.queries.push_back({{at(rng), at(rng)}, depth(rng)});
        return out;
    }();
    return data;
}

void BM_OccluderGrid(benchmark::State& state) {
    const auto& data = occluderBenchData();
    const auto occluder = ViewGraphics::Occluder::make(data.prims);
    for (auto _ : state) {
        std::size_t hidden = 0;
        for (const auto& [p, d] : data.queries) hidden += occluder.isHidden(p, d, 0.5);
        benchmark::DoNotOptimize(hidden);
    }
}
BENCHMARK(BM_OccluderGrid)->Unit(benchmark::kMillisecond);

// Every triangle for every query: the answers the grid must match.
void BM_OccluderEveryTriangle(benchmark::State& state) {
    const auto& data = occluderBenchData();
    const auto occluder = ViewGraphics::Occluder::make(data.prims);
    const auto everyTriangle = [&](Vec2 p, double depth) {
        for (const auto& t : occluder.tris) {
            if (!(t.depth < depth - 0.5)) continue;
            auto crossOf = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
            const double e1 = crossOf(t.b - t.a, p - t.a), e2 = crossOf(t.c - t.b, p - t.b), e3 = crossOf(t.a - t.c, p - t.c);
            if ((e1 > 0.0005 && e2 > 0.0005 && e3 > 0.0005) || (e1 < -0.0005 && e2 < -0.0005 && e3 < -0.0005)) return true;
        }
        return false;
    };
    for (auto _ : state) {
        std::size_t hidden = 0, differ = 0;
        for (std::size_t i = 0; i < data.queries.size(); i += 1000) {  // a sample: the full run takes minutes
            const auto [p, d] = data.queries[i];
            const bool slow = everyTriangle(p, d);
            hidden += slow;
            differ += slow != occluder.isHidden(p, d, 0.5);
        }
        if (differ) state.SkipWithError("the grid and the full test disagree");
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["queries"] = double(data.queries.size() / 1000);
}
BENCHMARK(BM_OccluderEveryTriangle)->Unit(benchmark::kMillisecond);

void BM_ParseCSV50MB(benchmark::State& state) {
    std::string text;
    text.reserve(50u << 20);
    for (int row = 0; text.size() < (50u << 20); ++row)
        text += std::to_string(row) + ",Wall,\"Brick, 215\";" + std::to_string(row * 0.25) + ",\"say \"\"x\"\"\"\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(ArchitectureCommands::parseCSV(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseCSV50MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
