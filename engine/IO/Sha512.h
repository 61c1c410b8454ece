#pragma once
// SHA-512 (FIPS 180-4), the hash inside Ed25519.

#include <array>
#include <cstdint>
#include <span>

namespace zorva::SHA512 {

using Digest = std::array<std::uint8_t, 64>;

// Hashes data given in pieces: hash(a ++ b) is Hasher().update(a).update(b).finish().
class Hasher {
public:
    Hasher();
    Hasher& update(std::span<const std::uint8_t> data);
    Digest finish();  // the hasher is spent afterwards

private:
    std::array<std::uint64_t, 8> state_;
    std::array<std::uint8_t, 128> block_{};
    std::size_t used_ = 0;   // bytes waiting in block_
    std::uint64_t total_ = 0;  // message bytes so far
};

Digest hash(std::span<const std::uint8_t> data);

}  // namespace zorva::SHA512
