// Table-driven CRC-32, eight bytes per step ("slicing by eight"): table k holds
// the CRC contribution of a byte that still has k zero bytes to pass through,
// so eight lookups XOR-ed together advance the register by eight bytes. Table
// 0 is the classic byte-at-a-time table.

#include "engine/IO/Crc32.h"

#include <array>
#include <cstring>

namespace zorva::Crc32 {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

Tables buildTables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][b] = c;
    }
    for (std::uint32_t b = 0; b < 256; ++b)
        for (int k = 1; k < 8; ++k) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}

// Built once, thread-safely, on first use.
const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

}  // namespace

std::uint32_t update(std::uint32_t crc, std::span<const std::uint8_t> data) {
    const Tables& t = tables();
    std::uint32_t c = ~crc;
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    while (n >= 8) {
        // Little-endian assembly keeps the byte order independent of the host.
        std::uint32_t lo = (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24) ^ c;
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    return ~c;
}

std::uint32_t of(std::span<const std::uint8_t> data) { return update(0, data); }

}  // namespace zorva::Crc32
