// DEFLATE throughput on prose-like text and on drawing records, the common
// contents of ZIP archives, and on incompressible bytes.

#include "engine/IO/Crc32.h"
#include "engine/IO/RawDeflate.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zorva {
namespace {

// Prose-like text: words of two to four syllables from a vocabulary of a
// few thousand, drawn with Zipf-like frequencies (a few words very common,
// most rare), with punctuation and line breaks, as in notes and reports.
std::vector<std::uint8_t> textInput(std::size_t n) {
    static const char* syllables[] = {"ar", "chi", "tec", "ture", "wall", "door", "win", "dow", "le", "vel", "slab",
                                      "beam", "co", "lumn", "roof", "stair", "con", "crete", "steel", "tim", "ber",
                                      "in", "su", "la", "tion", "fin", "ish", "plan", "sec", "el", "e", "va", "ground",
                                      "floor", "ce", "il", "ing", "foun", "da", "struc", "tu", "ral", "grid", "line"};
    std::mt19937 rng(42);
    std::vector<std::string> vocabulary;
    for (int w = 0; w < 4000; ++w) {
        std::string word;
        for (int k = 0, parts = 2 + int(rng() % 3); k < parts; ++k) word += syllables[rng() % std::size(syllables)];
        vocabulary.push_back(word);
    }
    for (const char* common : {"the", "of", "and", "to", "a", "in", "is", "for", "on", "with"}) vocabulary.insert(vocabulary.begin(), common);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string s;
    while (s.size() < n) {
        // Zipf-like rank: heavy head, long tail.
        auto rank = std::size_t(std::pow(double(vocabulary.size()), unit(rng))) - 1;
        s += vocabulary[rank];
        unsigned r = rng() % 40;
        s += r == 0 ? ".\n" : r < 3 ? ", " : " ";
    }
    s.resize(n);
    return {s.begin(), s.end()};
}

// Drawing records as the native file holds them: JSON objects with ids,
// layer names and coordinates.
std::vector<std::uint8_t> drawingJsonInput(std::size_t n) {
    static const char* layers[] = {"A-WALL", "A-DOOR", "A-GLAZ", "S-COLS", "S-BEAM", "A-ANNO-TEXT", "0"};
    static const char* kinds[] = {"line", "arc", "polyline", "text", "dimension", "hatch"};
    std::mt19937 rng(5);
    std::string s = "{\"entities\":[\n";
    for (int id = 1; s.size() < n; ++id) {
        s += "  {\"id\":" + std::to_string(id) + ",\"kind\":\"" + kinds[rng() % std::size(kinds)] + "\",\"layer\":\"" +
             layers[rng() % std::size(layers)] + "\",\"start\":[" + std::to_string(rng() % 20000) + "." +
             std::to_string(rng() % 100) + "," + std::to_string(rng() % 20000) + "],\"end\":[" +
             std::to_string(rng() % 20000) + "," + std::to_string(rng() % 20000) + "." + std::to_string(rng() % 10) +
             "],\"lineweight\":0.25},\n";
    }
    s.resize(n);
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> randomInput(std::size_t n) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b) x = std::uint8_t(rng());
    return b;
}

constexpr std::size_t kSize = 8 << 20;

void BM_DeflateText(benchmark::State& state) {
    auto in = textInput(kSize);
    for (auto _ : state) benchmark::DoNotOptimize(RawDeflate::compress(in));
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}
BENCHMARK(BM_DeflateText)->Unit(benchmark::kMillisecond);

void BM_InflateText(benchmark::State& state) {
    auto in = textInput(kSize);
    auto packed = RawDeflate::compress(in);
    for (auto _ : state) benchmark::DoNotOptimize(RawDeflate::decompress(packed));
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}
BENCHMARK(BM_InflateText)->Unit(benchmark::kMillisecond);

void BM_DeflateDrawingJson(benchmark::State& state) {
    auto in = drawingJsonInput(kSize);
    for (auto _ : state) benchmark::DoNotOptimize(RawDeflate::compress(in));
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}
BENCHMARK(BM_DeflateDrawingJson)->Unit(benchmark::kMillisecond);

void BM_InflateDrawingJson(benchmark::State& state) {
    auto in = drawingJsonInput(kSize);
    auto packed = RawDeflate::compress(in);
    for (auto _ : state) benchmark::DoNotOptimize(RawDeflate::decompress(packed));
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}
BENCHMARK(BM_InflateDrawingJson)->Unit(benchmark::kMillisecond);

void BM_DeflateRandom(benchmark::State& state) {
    auto in = randomInput(kSize);
    for (auto _ : state) benchmark::DoNotOptimize(RawDeflate::compress(in));
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}
BENCHMARK(BM_DeflateRandom)->Unit(benchmark::kMillisecond);

void BM_Crc32(benchmark::State& state) {
    auto in = randomInput(kSize);
    for (auto _ : state) benchmark::DoNotOptimize(Crc32::of(in));
    state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
