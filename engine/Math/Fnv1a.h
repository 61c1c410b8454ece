#pragma once
// The 64-bit FNV-1a hash (the published offset basis and prime): a stable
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

}  // namespace zorva
