// Polygon booleans against Clipper (Angus Johnson's integer clipper, Debian
// libpolyclipping) on the same input: two star outlines of 10,000 edges each
// offset by half a spike, and two grids of 2,500 small squares each. Clipper
// works on integers, so its input is scaled by 1e6 and rounded beforehand;
// the conversion is not timed. Both use even-odd filling.

#include "engine/Geometry/PolygonBoolean.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>

namespace zorva {
namespace {

using PolygonBoolean::LoopSet;
using PolygonBoolean::Op;

constexpr double kClipperScale = 1e6;

PolygonBoolean::Loop star(Vec2 c, int tips, double outer, double inner, double phase) {
    PolygonBoolean::Loop loop;
    for (int i = 0; i < 2 * tips; ++i) loop.push_back(c + Vec2::polar(i % 2 ? inner : outer, phase + i * kPi / tips));
    return loop;
}

LoopSet squares(int perSide, Vec2 offset) {
    LoopSet set;
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j) {
            const Vec2 o = offset + Vec2{i * 2.0, j * 2.0};
            set.push_back({o, o + Vec2{1, 0}, o + Vec2{1, 1}, o + Vec2{0, 1}});
        }
    return set;
}

struct Input {
    LoopSet a;
    LoopSet b;
};

const Input& stars() {
    // 5,000 tips make 10,000 edges; the offset is about half a spike, so
    // every edge crosses a few of the other star's.
    static const Input input{{star({0, 0}, 5000, 100, 60, 0)}, {star({0.03, 0.01}, 5000, 100, 60, 0.0004)}};
    return input;
}

const Input& grids() {
    static const Input input{squares(50, {0, 0}), squares(50, {0.5, 0.5})};
    return input;
}

ClipperLib::Paths toClipper(const LoopSet& set) {
    ClipperLib::Paths paths;
    for (const auto& loop : set) {
        ClipperLib::Path path;
        for (Vec2 p : loop)
            path.push_back({ClipperLib::cInt(std::llround(p.x * kClipperScale)),
                            ClipperLib::cInt(std::llround(p.y * kClipperScale))});
        paths.push_back(std::move(path));
    }
    return paths;
}

constexpr Op kOps[] = {Op::unionWith, Op::subtract, Op::intersect};
constexpr ClipperLib::ClipType kClipperOps[] = {ClipperLib::ctUnion, ClipperLib::ctDifference,
                                                ClipperLib::ctIntersection};

void runZorva(benchmark::State& state, const Input& input) {
    const Op op = kOps[state.range(0)];
    state.SetLabel(std::string(enumName(op)));
    for (auto _ : state) benchmark::DoNotOptimize(PolygonBoolean::apply(op, input.a, input.b));
}

void runClipper(benchmark::State& state, const Input& input) {
    const auto type = kClipperOps[state.range(0)];
    state.SetLabel(std::string(enumName(kOps[state.range(0)])));
    const ClipperLib::Paths a = toClipper(input.a);
    const ClipperLib::Paths b = toClipper(input.b);
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(a, ClipperLib::ptSubject, true);
        clipper.AddPaths(b, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        clipper.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(out);
    }
}

void BM_StarsZorva(benchmark::State& state) { runZorva(state, stars()); }
void BM_StarsClipper(benchmark::State& state) { runClipper(state, stars()); }
void BM_SquaresZorva(benchmark::State& state) { runZorva(state, grids()); }
void BM_SquaresClipper(benchmark::State& state) { runClipper(state, grids()); }

BENCHMARK(BM_StarsZorva)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarsClipper)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquaresZorva)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquaresClipper)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
