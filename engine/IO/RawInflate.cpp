// The DEFLATE inflater (RFC 1951).
//
// A stream is a chain of blocks, each stored, fixed-Huffman or
// dynamic-Huffman. Huffman codes are packed most significant bit first inside
// a least-significant-bit-first bit stream, so the first bit read is the
// code's top bit. Decoding is canonical: a table lists the symbols in code
// order, and a code of length L is the (code − first code of length L)-th
// symbol of that length.
//
// Speed comes from one lookup table per code: the next 10 input bits, as they
// sit in the bit buffer, index the symbol and the code length directly, which
// covers nearly every literal and length code in practice. Longer codes,
// unused bit patterns of incomplete codes and the last bits of the input fall
// back to the bit-at-a-time canonical walk, which also gives the precise
// failure ("bad Huffman code", "unexpected end of data").
//
// Example: the fixed block 4B 04 00 holds the literal 'a' (code 10010001,
// eight bits) and the end-of-block code (seven zero bits) after the
// three-bit header BFINAL=1, BTYPE=01.
//
// Hostile input is bounded: code-length sets that over-subscribe the code
// space are refused before a table is built (the canonical walk would index
// past the symbol table), distances are checked against the bytes produced so
// far, and the output never grows past the caller's limit.

#include "engine/IO/DeflateCodes.h"
#include "engine/IO/RawDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zorva::RawDeflate {

Corrupt::Corrupt(std::string reason)
    : std::runtime_error("Corrupt DEFLATE stream: " + reason), reason_(std::move(reason)) {}

namespace {

[[noreturn]] void fail(std::string reason) { throw Corrupt(std::move(reason)); }

constexpr int kFastBits = 10;
constexpr int kMaxSymbols = 288;

class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> in) : data_(in.data()), size_(in.size()) {}

    // Tops the buffer up with whole bytes, as many as fit.
    void refill() {
        if (size_ - pos_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data_ + pos_, 8);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            int bytes = (63 - count_) >> 3;
            buf_ |= (word & ((std::uint64_t(1) << (bytes * 8)) - 1)) << count_;
            pos_ += bytes;
            count_ += bytes * 8;
        } else {
            while (count_ <= 56 && pos_ < size_) {
                buf_ |= std::uint64_t(data_[pos_++]) << count_;
                count_ += 8;
            }
        }
    }

    // The next n bits (n <= 16), least significant first; 0 for n == 0.
    std::uint32_t bits(int n) {
        if (count_ < n) {
            refill();
            if (count_ < n) fail("unexpected end of data");
        }
        auto v = std::uint32_t(buf_ & ((std::uint64_t(1) << n) - 1));
        buf_ >>= n;
        count_ -= n;
        return v;
    }

    // Drops the rest of the current byte and hands whole buffered bytes back
    // to the input, so the reader continues at a byte boundary.
    void alignToByte() {
        pos_ -= std::size_t(count_ >> 3);
        buf_ = 0;
        count_ = 0;
    }

    std::size_t remaining() const { return size_ - pos_; }
    const std::uint8_t* cursor() const { return data_ + pos_; }
    void skip(std::size_t n) { pos_ += n; }

    std::uint64_t buffer() const { return buf_; }
    int count() const { return count_; }
    void consume(int n) {
        buf_ >>= n;
        count_ -= n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint64_t buf_ = 0;  // bits above count_ are always zero
    int count_ = 0;
};

struct Huffman {
    std::array<std::uint16_t, 16> counts{};  // codes of each length; counts[0] is 0
    std::array<std::uint16_t, kMaxSymbols> symbols{};  // symbols in canonical code order
    // Indexed by the next kFastBits buffered bits: symbol | length << 9, or 0
    // when no code of at most kFastBits bits starts with them.
    std::array<std::uint16_t, 1 << kFastBits> fast{};

    explicit Huffman(std::span<const std::uint8_t> lengths) {
        for (std::uint8_t l : lengths) ++counts[l];
        counts[0] = 0;
        int left = 1;
        for (int len = 1; len <= 15; ++len) {
            left = (left << 1) - counts[len];
            if (left < 0) fail("over-subscribed Huffman code");
        }
        std::array<std::uint16_t, 16> offset{};
        for (int len = 1; len < 15; ++len) offset[len + 1] = std::uint16_t(offset[len] + counts[len]);
        for (std::size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s]) symbols[offset[lengths[s]]++] = std::uint16_t(s);

        unsigned code = 0;  // first code of the current length
        int index = 0;
        for (int len = 1; len <= kFastBits; ++len) {
            for (int k = 0; k < counts[len]; ++k) {
                unsigned reversed = 0;
                for (int b = 0; b < len; ++b) reversed |= ((code + k) >> b & 1u) << (len - 1 - b);
                auto entry = std::uint16_t(symbols[index + k] | len << 9);
                for (unsigned j = reversed; j < (1u << kFastBits); j += 1u << len) fast[j] = entry;
            }
            index += counts[len];
            code = (code + counts[len]) << 1;
        }
    }
};

// The canonical walk, one bit at a time.
int decodeSlow(BitReader& in, const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
        code |= int(in.bits(1));
        int count = h.counts[len];
        if (code - first < count) return h.symbols[index + code - first];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    fail("bad Huffman code");
}

inline int decode(BitReader& in, const Huffman& h) {
    if (in.count() < 15) in.refill();
    unsigned entry = h.fast[in.buffer() & ((1u << kFastBits) - 1)];
    int len = int(entry >> 9);
    if (entry != 0 && len <= in.count()) {
        in.consume(len);
        return int(entry & 511);
    }
    return decodeSlow(in, h);
}

// The growing output. It is a vector from the start so that handing it back
// costs no copy; growth doubles, so the copying adds up to at most the
// output's size.
class Output {
public:
    Output(std::size_t limit, std::size_t initial) : limit_(limit) { bytes_.resize(std::min(initial, limit) + kSlack); }

    // Makes room for k more bytes plus the slack that 8-byte copies overrun.
    std::uint8_t* room(std::size_t k) {
        if (k > limit_ - n_) fail("output larger than the limit of " + std::to_string(limit_) + " bytes");
        if (n_ + k + kSlack > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, n_ + k + kSlack));
        return bytes_.data() + n_;
    }
    void advance(std::size_t k) { n_ += k; }
    std::size_t size() const { return n_; }

    std::vector<std::uint8_t> take() {
        bytes_.resize(n_);
        return std::move(bytes_);
    }

private:
    static constexpr std::size_t kSlack = 8;
    std::vector<std::uint8_t> bytes_;
    std::size_t n_ = 0;
    std::size_t limit_;
};

void inflateCodes(BitReader& in, Output& out, const Huffman& lit, const Huffman& dist) {
    using namespace DeflateCodes;
    for (;;) {
        int sym = decode(in, lit);
        if (sym < 256) {
            *out.room(1) = std::uint8_t(sym);
            out.advance(1);
            continue;
        }
        if (sym == 256) return;
        if (sym > 285) fail("bad length symbol");
        sym -= 257;
        std::size_t length = lengthBase[sym] + in.bits(lengthExtra[sym]);
        int ds = decode(in, dist);
        if (ds > 29) fail("bad distance symbol");
        std::size_t distance = distBase[ds] + in.bits(distExtra[ds]);
        if (distance > out.size()) fail("distance too far back");
        std::uint8_t* dst = out.room(length);
        const std::uint8_t* src = dst - distance;
        if (distance >= 8) {
            // Chunks never overlap themselves and read only finished bytes.
            for (std::size_t k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 8);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            for (std::size_t k = 0; k < length; ++k) dst[k] = src[k];
        }
        out.advance(length);
    }
}

void inflateStored(BitReader& in, Output& out) {
    in.alignToByte();
    if (in.remaining() < 4) fail("short stored block");
    const std::uint8_t* p = in.cursor();
    unsigned len = p[0] | p[1] << 8;
    unsigned nlen = p[2] | p[3] << 8;
    in.skip(4);
    if (len != (~nlen & 0xFFFFu)) fail("stored length check");
    if (in.remaining() < len) fail("stored block past end");
    std::memcpy(out.room(len), in.cursor(), len);
    out.advance(len);
    in.skip(len);
}

struct FixedTables {
    Huffman lit, dist;
};

std::array<std::uint8_t, kMaxSymbols> fixedLiteralLengths() {
    std::array<std::uint8_t, kMaxSymbols> l{};
    for (int s = 0; s < kMaxSymbols; ++s) l[s] = std::uint8_t(DeflateCodes::fixedLiteralLength(s));
    return l;
}

const FixedTables& fixedTables() {
    static const FixedTables tables = [] {
        auto lit = fixedLiteralLengths();
        // All 32 five-bit codes exist, so symbols 30 and 31 decode and are
        // then refused as distance symbols.
        std::array<std::uint8_t, 32> dist;
        dist.fill(5);
        return FixedTables{Huffman(lit), Huffman(dist)};
    }();
    return tables;
}

void inflateDynamic(BitReader& in, Output& out) {
    static constexpr std::array<std::uint8_t, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned hlit = in.bits(5) + 257;
    unsigned hdist = in.bits(5) + 1;
    unsigned hclen = in.bits(4) + 4;
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (unsigned i = 0; i < hclen; ++i) codeLengthLengths[order[i]] = std::uint8_t(in.bits(3));
    Huffman codeLengths(codeLengthLengths);

    std::array<std::uint8_t, 288 + 32> lengths{};
    unsigned total = hlit + hdist, got = 0;
    while (got < total) {
        int sym = decode(in, codeLengths);
        if (sym < 16) {
            lengths[got++] = std::uint8_t(sym);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            if (got == 0) fail("repeat with no previous length");
            value = lengths[got - 1];
            repeat = 3 + in.bits(2);
        } else if (sym == 17) {
            repeat = 3 + in.bits(3);
        } else {
            repeat = 11 + in.bits(7);
        }
        if (got + repeat > total) fail("too many lengths");
        std::fill_n(lengths.begin() + got, repeat, value);
        got += repeat;
    }
    Huffman lit(std::span(lengths.data(), hlit));
    Huffman dist(std::span(lengths.data() + hlit, hdist));
    inflateCodes(in, out, lit, dist);
}

}  // namespace

std::vector<std::uint8_t> inflatePortable(std::span<const std::uint8_t> stream, std::size_t limit) {
    BitReader in(stream);
    Output out(limit, stream.size() * 3);
    bool last;
    do {
        last = in.bits(1) != 0;
        switch (in.bits(2)) {
        case 0: inflateStored(in, out); break;
        case 1: inflateCodes(in, out, fixedTables().lit, fixedTables().dist); break;
        case 2: inflateDynamic(in, out); break;
        default: fail("invalid block type");
        }
    } while (!last);
    return out.take();
}

std::vector<std::uint8_t> decompress(std::span<const std::uint8_t> stream, std::size_t limit) {
    return inflatePortable(stream, limit);
}

}  // namespace zorva::RawDeflate
