#pragma once
// Hash keys the mesh kernel shares: grid cells (three 64-bit integers) and
// vertex pairs (two 64-bit integers), with a hash good enough for grid
// coordinates that run in small steps.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zorva::MeshKeys {

struct Cell {
    std::int64_t x = 0, y = 0, z = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Pair {
    std::int64_t a = 0, b = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
};

inline std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        return std::size_t(mix64(std::uint64_t(c.x) * 0x9e3779b97f4a7c15ULL ^ mix64(std::uint64_t(c.y) + 0x632be59bd9b4e019ULL) ^
                                 (std::uint64_t(c.z) * 0xc2b2ae3d27d4eb4fULL)));
    }
};

struct PairHash {
    std::size_t operator()(const Pair& p) const {
        return std::size_t(mix64(std::uint64_t(p.a) * 0x9e3779b97f4a7c15ULL ^ mix64(std::uint64_t(p.b))));
    }
};

// The undirected key of an edge: smaller index first.
inline Pair undirected(std::int64_t a, std::int64_t b) { return a < b ? Pair{a, b} : Pair{b, a}; }

// A quotient as a grid coordinate, clamped to ±2^62 so that neighbouring
// keys (±1) never overflow; NaN gives 0. Clamped far-away points share keys
// and the distance test sorts them out.
inline std::int64_t gridCoordinate(double q) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(q == q)) return 0;
    if (q >= kLimit) return std::int64_t(kLimit);
    if (q <= -kLimit) return -std::int64_t(kLimit);
    return std::int64_t(q);
}

}  // namespace zorva::MeshKeys
