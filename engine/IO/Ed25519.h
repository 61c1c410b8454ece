#pragma once
// Ed25519 signatures (RFC 8032, pure Ed25519: no context, no pre-hashing).
// Seeds (private keys) and public keys are 32 bytes, signatures 64 (R then S).

#include <array>
#include <cstdint>
#include <span>

namespace zorva::Ed25519 {

using Seed = std::array<std::uint8_t, 32>;
using PublicKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

// 32 bytes from the system's cryptographically secure random source.
Seed generateSeed();

PublicKey publicKey(const Seed& seed);

// Deterministic: the same message and seed always give the same signature.
Signature sign(std::span<const std::uint8_t> message, const Seed& seed);

// True when `signature` is a valid signature of `message` by `publicKey`.
// Anything else is false, never an error: wrong lengths, a public key that is
// not a canonical curve point or has small order, an S part of L or more.
bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> publicKey);

}  // namespace zorva::Ed25519
