// JSON round trip of a large drawing's entities, and the cost of copying and
// comparing them (undo snapshots compare whole entity arrays).
//
// The entities are the plan mix of PlanMix.h.

#include "bench/PlanMix.h"
#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace zorva {
namespace {

std::vector<Entity> makeEntities() {
    std::vector<Entity> entities;
    entities.reserve(PlanMix::kEntityCount);
    for (int i = 0; i < PlanMix::kEntityCount; ++i) {
        Entity e;
        e.id = i + 1;
        e.layer = i % 3 == 0 ? "A-WALL" : "A-ANNO";
        e.color = i % 5 == 0 ? ColorRef::aci(1) : ColorRef::byLayer();
        if (i % 7 == 0) e.linetype = "DASHED";
        if (i % 11 == 0) e.lineweight = 0.35;
        e.geometry = PlanMix::geometry(i);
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
    state.SetItemsProcessed(state.iterations() * PlanMix::kEntityCount);
}
BENCHMARK(EntityJsonWrite)->Unit(benchmark::kMillisecond);

void EntityJsonRead(benchmark::State& state) {
    const std::string text = Json::write(toJson(entities()));
    for (auto _ : state) {
        auto read = Json::decode<std::vector<Entity>>(Json::parse(text));
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * PlanMix::kEntityCount);
}
BENCHMARK(EntityJsonRead)->Unit(benchmark::kMillisecond);

void EntityCopyAndCompare(benchmark::State& state) {
    const auto& all = entities();
    for (auto _ : state) {
        std::vector<Entity> copy = all;
        bool same = copy == all;
        benchmark::DoNotOptimize(same);
    }
    state.SetItemsProcessed(state.iterations() * PlanMix::kEntityCount);
    state.counters["sizeofEntity"] = sizeof(Entity);
}
BENCHMARK(EntityCopyAndCompare)->Unit(benchmark::kMillisecond);

void EntityHash(benchmark::State& state) {
    const auto& all = entities();
    for (auto _ : state) benchmark::DoNotOptimize(hashOf(all));
    state.SetItemsProcessed(state.iterations() * PlanMix::kEntityCount);
}
BENCHMARK(EntityHash)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
