// JSON round trip of a large drawing's entities, and the cost of copying and
// comparing them (undo snapshots compare whole entity arrays).
//
// The mix leans on what plans are made of: mostly lines and polylines, then
// arcs, circles, texts and dimensions, with a few hatches, block inserts and
// solids.

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace zorva {
namespace {

constexpr int kEntityCount = 100'000;

Geometry geometryFor(int i) {
    double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
    switch (i % 20) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
            return LineGeom{{x, y}, {x + 250.5, y + 0.25}};
        case 7: case 8: case 9: {
            PolylineGeom p;
            for (int k = 0; k < 6; ++k) p.vertices.push_back({{x + k * 12.5, y + (k % 2) * 7.0}, k == 3 ? 0.4 : 0.0});
            p.closed = i % 2 == 0;
            return p;
        }
        case 10: case 11:
            return ArcGeom{{x, y}, 75, 0.25, 2.5};
        case 12:
            return CircleGeom{{x, y}, 40};
        case 13: case 14:
            return TextGeom{{x, y}, 2.5, 0, "Room " + std::to_string(i), "Standard", HAlign::left, VAlign::baseline, 0};
        case 15: case 16:
            return DimensionGeom{DimKind::linear, {{x, y}, {x + 300, y}, {x + 150, y + 50}}, std::nullopt,
                                 std::nullopt, "ISO-25"};
        case 17:
            return HatchGeom{{{{{x, y}, 0}, {{x + 100, y}, 0}, {{x + 100, y + 100}, 0}, {{x, y + 100}, 0}}},
                             "ANSI31", 1, 0, std::nullopt};
        case 18:
            return InsertGeom{"Door-900", {x, y}, {1, 1}, 0, {{"TAG", "D" + std::to_string(i)}}};
        default: {
            SolidGeom s;
            s.kind = SolidGeom::Kind::box;
            s.origin = {x, y, 0};
            s.size = {200, 300, 2700};
            return s;
        }
    }
}

std::vector<Entity> makeEntities() {
    std::vector<Entity> entities;
    entities.reserve(kEntityCount);
    for (int i = 0; i < kEntityCount; ++i) {
        Entity e;
        e.id = i + 1;
        e.layer = i % 3 == 0 ? "A-WALL" : "A-ANNO";
        e.color = i % 5 == 0 ? ColorRef::aci(1) : ColorRef::byLayer();
        if (i % 7 == 0) e.linetype = "DASHED";
        if (i % 11 == 0) e.lineweight = 0.35;
        e.geometry = geometryFor(i);
        if (i % 13 == 0) e.props["phase"] = "New";
        entities.push_back(std::move(e));
    }
    return entities;
}

const std::vector<Entity>& entities() {
    static const std::vector<Entity> all = makeEntities();
    return all;
}

void EntityJsonWrite(benchmark::State& state) {
    const auto& all = entities();
    for (auto _ : state) {
        std::string text = Json::write(toJson(all));
        benchmark::DoNotOptimize(text.data());
        state.counters["bytes"] = static_cast<double>(text.size());
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(EntityJsonWrite)->Unit(benchmark::kMillisecond);

void EntityJsonRead(benchmark::State& state) {
    const std::string text = Json::write(toJson(entities()));
    for (auto _ : state) {
        auto read = Json::decode<std::vector<Entity>>(Json::parse(text));
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(EntityJsonRead)->Unit(benchmark::kMillisecond);

void EntityCopyAndCompare(benchmark::State& state) {
    const auto& all = entities();
    for (auto _ : state) {
        std::vector<Entity> copy = all;
        bool same = copy == all;
        benchmark::DoNotOptimize(same);
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
    state.counters["sizeofEntity"] = sizeof(Entity);
}
BENCHMARK(EntityCopyAndCompare)->Unit(benchmark::kMillisecond);

void EntityHash(benchmark::State& state) {
    const auto& all = entities();
    for (auto _ : state) benchmark::DoNotOptimize(hashOf(all));
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(EntityHash)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
