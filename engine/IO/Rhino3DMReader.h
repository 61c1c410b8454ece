#pragma once
// The bottom layer of the Rhino 3DM reader: a bounded cursor over the file's
// bytes that reads typed chunks and the primitive values their bodies hold,
// the reader's one error type, the zlib wrapper of compressed buffers and the
// 4 x 4 transform of block placements.
//
// A 3DM file is a 32-byte header followed by nested chunks: a 32-bit typecode,
// then a value that is 4 bytes wide before file version 50 and 8 bytes from 50
// on. Typecode bit 31 marks a short chunk whose value is the payload; any
// other chunk's value is its body length, and bit 15 says the body ends in a
// 4-byte CRC (never checked here). Every number is little-endian.
//
// Readers never read past their `end` and never allocate more than the bytes
// left could hold, whatever counts the file claims.

#include "engine/Math/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {

// Every failure of the 3DM reader; what() is the message the user sees.
class Rhino3DMError : public std::runtime_error {
public:
    explicit Rhino3DMError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

struct R3Chunk;

// A cursor over the bytes of one file. Sub-readers over chunk bodies share the
// caller's bytes, which must outlive every reader made from them.
struct R3Reader {
    std::span<const std::uint8_t> d;
    std::size_t p = 0;
    std::size_t end = 0;
    // Chunk values are 8 bytes wide (files of version 50 and later).
    bool big = false;
    // Bytes that compressed buffers of this file may still inflate to; shared
    // by every sub-reader of one read, absent for no limit.
    std::uint64_t* inflateBudget = nullptr;

    R3Reader() = default;
    R3Reader(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to, bool bigValues)
        : d(bytes), p(from), end(to), big(bigValues) {}

    std::size_t remaining() const { return end > p ? end - p : 0; }

    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint8_t byte();
    double f64();
    void skip(std::size_t n);
    // The next 32-bit value without moving, or nothing when fewer than 4 bytes
    // remain.
    std::optional<std::uint32_t> peek() const;
    R3Chunk chunk();
    // A counted UTF-16LE string as UTF-8 text, trailing zero units removed.
    std::string string();
    // The 36-character upper-case text form; the first three groups are
    // little-endian numbers, the last two bytes in stored order.
    std::string uuid();
    std::vector<std::int32_t> intArray();
    std::vector<double> doubleArray();
    Vec3 vec();
};

// One chunk header: the typecode, the value (a length or, for a short chunk,
// the payload) and, for a long chunk, the cursor over its body (CRC excluded).
struct R3Chunk {
    std::uint32_t tc = 0;
    std::int64_t value = 0;
    std::optional<R3Reader> body;
};

namespace R3Zlib {

// The bytes of a zlib stream decompressed, or nothing when it cannot be read
// (header dropped, Adler-32 never checked). Output past `limit` counts as a
// failed decoding rather than exhausting memory.
std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> slice,
                                                 std::size_t limit = std::size_t(1) << 30);
// A complete zlib stream: header 78 9C, raw DEFLATE, Adler-32 big-endian.
std::optional<std::vector<std::uint8_t>> deflate(std::span<const std::uint8_t> data);

}  // namespace R3Zlib

// A 4 x 4 transform, row-major: the translation is m[3], m[7], m[11] and the
// last row is the projective row (0 0 0 1 when affine).
struct R3Xform {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static R3Xform identity() { return {}; }
    // Divides by w only where w is neither 0 nor 1 (within 1e-300 and 1e-15).
    Vec3 apply(const Vec3& point) const;
    // Applying a * b applies b first, then a.
    friend R3Xform operator*(const R3Xform& a, const R3Xform& b);
    friend bool operator==(const R3Xform&, const R3Xform&) = default;
};

}  // namespace zorva
