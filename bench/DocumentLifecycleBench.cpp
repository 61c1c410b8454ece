// The document lifecycle on a 100,000-entity drawing: a journal record after
// a one-entity edit (only the changed chunks are written) and when nothing
// changed, RECOVER of a truncated file beside a normal open, the round-trip
// check beside a save, and the object-by-object comparison of two versions.

#include "bench/PlanMix.h"
#include "engine/IO/DocumentCompare.h"
#include "engine/IO/DocumentHistory.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace zorva {
namespace {

const ZorvaDocument& lifecycleDocument() {
    static const ZorvaDocument doc = [] {
        ZorvaDocument d;
        std::vector<Entity> entities;
        entities.reserve(PlanMix::kEntityCount);
        for (int i = 0; i < PlanMix::kEntityCount; ++i) {
            Entity e;
            e.id = i + 1;
            e.layer = i % 3 == 0 ? "A-WALL" : "A-ANNO";
            e.geometry = PlanMix::geometry(i);
            entities.push_back(std::move(e));
        }
        d.entities = SharedList<Entity>(std::move(entities));
        d.nextID = PlanMix::kEntityCount + 1;
        return d;
    }();
    return doc;
}

const std::string& lifecycleFile() {
    static const std::string bytes = ZorvaFile::encode(lifecycleDocument());
    return bytes;
}

std::filesystem::path lifecycleJournalPath() {
    return std::filesystem::temp_directory_path() / ("zorva-bench-journal-" + std::to_string(::getpid()) + ".zorvajournal");
}

void BM_JournalRecordOneEntityEdit(benchmark::State& state) {
    const auto url = lifecycleJournalPath();
    DocumentJournal journal(url, lifecycleDocument());
    ZorvaDocument doc = lifecycleDocument();
    double x = 0;
    for (auto _ : state) {
        doc.entities.mut(500).layer = "EDIT-" + std::to_string(x++);
        benchmark::DoNotOptimize(journal.record(doc));
    }
    journal.discard();
}
BENCHMARK(BM_JournalRecordOneEntityEdit)->Unit(benchmark::kMicrosecond);

void BM_JournalRecordUnchanged(benchmark::State& state) {
    const auto url = lifecycleJournalPath();
    DocumentJournal journal(url, lifecycleDocument());
    for (auto _ : state) benchmark::DoNotOptimize(journal.record(lifecycleDocument()));
    journal.discard();
}
BENCHMARK(BM_JournalRecordUnchanged)->Unit(benchmark::kMicrosecond);

void BM_OpenNativeFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ZorvaFile::decode(lifecycleFile()));
}
BENCHMARK(BM_OpenNativeFile)->Unit(benchmark::kMillisecond);

// Cut in the middle of the entity list, as a crash during a save leaves it.
void BM_RecoverTruncatedFile(benchmark::State& state) {
    const std::string_view truncated(lifecycleFile().data(), lifecycleFile().size() / 2);
    for (auto _ : state) benchmark::DoNotOptimize(ZorvaFile::recover(truncated));
}
BENCHMARK(BM_RecoverTruncatedFile)->Unit(benchmark::kMillisecond);

void BM_SaveNativeFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ZorvaFile::encode(lifecycleDocument()));
}
BENCHMARK(BM_SaveNativeFile)->Unit(benchmark::kMillisecond);

// SAVECHECK's work: a save and an open, then the comparison of the two values.
void BM_RoundTripCheck(benchmark::State& state) {
    for (auto _ : state) {
        ZorvaDocument back = ZorvaFile::decode(ZorvaFile::encode(lifecycleDocument()));
        benchmark::DoNotOptimize(back == lifecycleDocument());
    }
}
BENCHMARK(BM_RoundTripCheck)->Unit(benchmark::kMillisecond);

void BM_CompareVersionsOneEdit(benchmark::State& state) {
    ZorvaDocument newer = lifecycleDocument();
    newer.entities.mut(500).layer = "EDIT";
    for (auto _ : state) benchmark::DoNotOptimize(DocumentCompare::compare(lifecycleDocument(), newer, false));
}
BENCHMARK(BM_CompareVersionsOneEdit)->Unit(benchmark::kMillisecond);

// Every object redrawn under a new id: all pairing is by geometry.
void BM_CompareVersionsRedrawn(benchmark::State& state) {
    ZorvaDocument newer = lifecycleDocument();
    for (std::size_t i = 0; i < newer.entities.size(); ++i) newer.entities.mut(i).id += PlanMix::kEntityCount;
    for (auto _ : state) benchmark::DoNotOptimize(DocumentCompare::compare(lifecycleDocument(), newer, true));
}
BENCHMARK(BM_CompareVersionsRedrawn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
