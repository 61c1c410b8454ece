// The DEFLATE encoder: greedy LZ77 into one fixed-Huffman block.
//
// Matches are found with hash chains over the last 32 KiB: `head` holds the
// latest position whose next three bytes hash to a value, `prev` links each
// position to the previous one with the same hash. At every position the chain
// is walked (at most 64 entries) for the longest earlier copy, nearest first;
// a candidate is compared in full only when the byte just past the best match
// so far agrees, since otherwise it cannot be longer. The first match of three
// or more bytes is taken at once (no lazy look-ahead), which keeps the coder
// simple and fast at some cost in ratio.
//
// The fixed code of RFC 1951 §3.2.6 needs no table in the stream, so the whole
// output is one block: header bits 1 (BFINAL) and 01 (fixed), the symbols, and
// the end-of-block code. Codes are precomputed bit-reversed together with
// their extra bits, so each literal or copy is one or two writes.
//
// Example: "aaaaaaaaaa" becomes the literal 'a' and a copy of length 9 at
// distance 1: 4B 84 03 00.

#include "engine/IO/DeflateCodes.h"
#include "engine/IO/RawDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zorva::RawDeflate {
namespace {

constexpr int kWindow = 32768;
constexpr int kMaxDistance = kWindow - 1;  // 32,768 is legal but never written
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;

// A code ready to write: `bits` in stream order, `count` of them.
struct Code {
    std::uint32_t bits = 0;
    std::uint8_t count = 0;
};

std::uint32_t reverseBits(std::uint32_t v, int n) {
    std::uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((v >> i) & 1u) << (n - 1 - i);
    return r;
}

struct FixedCodes {
    std::array<Code, 257> literal{};  // bytes and end of block
    std::array<Code, kMaxMatch + 1> length{};  // symbol and extra bits per length 3..258
    std::array<std::uint8_t, 512> distSymbol{};  // distances 1..256 at d-1, larger at 256 + ((d-1) >> 7)

    FixedCodes() {
        using namespace DeflateCodes;
        auto symbolCode = [](int s) {
            int n = fixedLiteralLength(s);
            std::uint32_t c = s < 144 ? 0x30 + s : s < 256 ? 0x190 + (s - 144) : s < 280 ? s - 256 : 0xC0 + (s - 280);
            return Code{reverseBits(c, n), std::uint8_t(n)};
        };
        for (int s = 0; s <= 256; ++s) literal[s] = symbolCode(s);
        for (int len = kMinMatch; len <= kMaxMatch; ++len) {
            int k = 28;  // the largest code whose base does not exceed the length
            while (lengthBase[k] > len) --k;
            Code c = symbolCode(257 + k);
            c.bits |= std::uint32_t(len - lengthBase[k]) << c.count;
            c.count = std::uint8_t(c.count + lengthExtra[k]);
            length[len] = c;
        }
        for (int d = 1; d <= kMaxDistance; ++d) {
            int k = 29;
            while (distBase[k] > d) --k;
            if (d <= 256) distSymbol[d - 1] = std::uint8_t(k);
            else distSymbol[256 + ((d - 1) >> 7)] = std::uint8_t(k);
        }
    }

    Code distance(int d) const {
        using namespace DeflateCodes;
        int k = d <= 256 ? distSymbol[d - 1] : distSymbol[256 + ((d - 1) >> 7)];
        return Code{reverseBits(std::uint32_t(k), 5) | std::uint32_t(d - distBase[k]) << 5, std::uint8_t(5 + distExtra[k])};
    }
};

const FixedCodes& fixedCodes() {
    static const FixedCodes codes;
    return codes;
}

class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : p_(out) {}

    void put(Code c) {
        buf_ |= std::uint64_t(c.bits) << count_;
        count_ += c.count;
        if (count_ >= 32) {
            std::uint32_t low = std::uint32_t(buf_);
            if constexpr (std::endian::native == std::endian::big) low = __builtin_bswap32(low);
            std::memcpy(p_, &low, 4);
            p_ += 4;
            buf_ >>= 32;
            count_ -= 32;
        }
    }

    // Writes the held bits, the last byte filled up with zero bits; returns
    // the end of the output.
    std::uint8_t* finish() {
        while (count_ > 0) {
            *p_++ = std::uint8_t(buf_);
            buf_ >>= 8;
            count_ -= 8;
        }
        return p_;
    }

private:
    std::uint8_t* p_;
    std::uint64_t buf_ = 0;
    int count_ = 0;
};

inline std::uint32_t hash3(const std::uint8_t* p) { return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (kWindow - 1); }

// Equal leading bytes of a and b, at most max.
inline int matchLength(const std::uint8_t* a, const std::uint8_t* b, int max) {
    int n = 0;
    while (n + 8 <= max) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (std::uint64_t diff = x ^ y) {
            if constexpr (std::endian::native == std::endian::little) return n + std::countr_zero(diff) / 8;
            else return n + std::countl_zero(diff) / 8;
        }
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// How hard the match finder looks: at most `maxChain` chain entries per
// position, and a match of `niceLength` bytes ends the search early.
struct Effort {
    int maxChain;
    int niceLength;
};

std::vector<std::uint8_t> deflateWith(std::span<const std::uint8_t> data, Effort effort) {
    const FixedCodes& codes = fixedCodes();
    const std::uint8_t* in = data.data();
    const std::size_t n = data.size();

    // Worst case: nine bits per byte, the header and end code, one byte of
    // fill, and the four bytes a 32-bit store may run ahead.
    std::vector<std::uint8_t> out(n + n / 8 + 16);
    BitWriter w(out.data());
    w.put(Code{3, 3});  // BFINAL = 1, BTYPE = 01

    // head: latest position per hash, −1 for none. prev: per position (mod
    // the window), the distance back to the previous position with the same
    // hash, 0 when there is none within the window. Distances fit 16 bits,
    // which halves the table the chain walk chases through.
    std::vector<std::int32_t> head(kWindow, -1);
    std::vector<std::uint16_t> prev(kWindow, 0);
    auto insert = [&](std::size_t p) {
        std::uint32_t h = hash3(in + p);
        std::size_t back = head[h] < 0 ? 0 : p - std::size_t(head[h]);
        prev[p & (kWindow - 1)] = std::uint16_t(back <= std::size_t(kMaxDistance) ? back : 0);
        head[h] = std::int32_t(p);
    };

    std::size_t i = 0;
    while (i < n) {
        if (i + 2 < n) {
            const int maxLen = int(std::min<std::size_t>(kMaxMatch, n - i));
            const int enough = std::min(maxLen, effort.niceLength);
            int best = 0, bestDistance = 0;
            const std::int32_t first = head[hash3(in + i)];
            std::size_t distance = first < 0 ? 0 : i - std::size_t(first);
            for (int visited = 0; distance != 0 && visited < effort.maxChain; ++visited) {
                if (distance > std::size_t(kMaxDistance)) break;
                const std::uint8_t* candidate = in + i - distance;
                // The byte past the best match must agree for a longer one. While
                // the best is short, comparing the first eight bytes at once
                // costs no more and spares a hard-to-predict branch.
                if (best < 8 || candidate[best] == in[i + best]) {
                    int len = matchLength(candidate, in + i, maxLen);
                    if (len > best) {
                        best = len;
                        bestDistance = int(distance);
                        if (len >= enough) break;
                    }
                }
                std::uint16_t back = prev[(i - distance) & (kWindow - 1)];
                distance = back == 0 ? 0 : distance + back;
            }
            if (best >= kMinMatch) {
                w.put(codes.length[best]);
                w.put(codes.distance(bestDistance));
                std::size_t end = i + std::size_t(best);
                for (std::size_t p = i; p < end && p + 2 < n; ++p) insert(p);
                i = end;
                continue;
            }
            insert(i);
        }
        w.put(codes.literal[in[i]]);
        ++i;
    }
    w.put(codes.literal[256]);
    out.resize(std::size_t(w.finish() - out.data()));
    return out;
}

}  // namespace

// The reference coder: 64 chain entries, searching on until a match reaches
// the longest length possible.
std::vector<std::uint8_t> deflatePortable(std::span<const std::uint8_t> data) { return deflateWith(data, {64, kMaxMatch}); }

// This build has no platform codec; in its place the same coder looks less
// hard. In prose the chains of common three-letter groups ("the", "ing")
// are always full, and the last of 64 entries rarely beats the first few:
// 16 entries and stopping at a 32-byte match more than double the speed for
// a stream about 5% longer (measured on source text and generated prose).
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data) { return deflateWith(data, {16, 32}); }

}  // namespace zorva::RawDeflate
