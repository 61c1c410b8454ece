#pragma once
// CRC-32 as ZIP, PNG and gzip use it (ISO-HDLC: reflected polynomial
// 0xEDB88320, initial value and final XOR 0xFFFFFFFF). The check value of the
// nine ASCII digits "123456789" is 0xCBF43926.

#include <cstdint>
#include <span>

namespace zorva::Crc32 {

// The CRC of `data`.
std::uint32_t of(std::span<const std::uint8_t> data);

// Continues a CRC over more data: of(a ++ b) == update(of(a), b), and
// update(0, a) == of(a).
std::uint32_t update(std::uint32_t crc, std::span<const std::uint8_t> data);

}  // namespace zorva::Crc32
