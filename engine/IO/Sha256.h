#pragma once
// SHA-256 (FIPS 180-4), the content digest of detached file signatures.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zorva::SHA256 {

using Digest = std::array<std::uint8_t, 32>;

Digest hash(std::span<const std::uint8_t> data);

// The digest as 64 lower-case hexadecimal digits.
std::string hex(std::span<const std::uint8_t> data);

}  // namespace zorva::SHA256
