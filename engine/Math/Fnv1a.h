#pragma once
// The FNV-1a hashes (the published offset basis and prime): a stable
// fingerprint of bytes that other programs can compute too, unlike Hasher,
// whose values are this program's own.

#include <cstdint>
#include <string_view>

namespace zorva {

inline std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t state = 0xcbf29ce484222325ULL) {
    for (unsigned char c : bytes) {
        state ^= c;
        state *= 0x100000001b3ULL;
    }
    return state;
}

// The 32-bit form (offset basis 2166136261, prime 16777619).
inline std::uint32_t fnv1a32(std::string_view bytes, std::uint32_t state = 2166136261U) {
    for (unsigned char c : bytes) {
        state ^= c;
        state *= 16777619U;
    }
    return state;
}

}  // namespace zorva
