#include "engine/IO/Rhino3DMReader.h"

#include "engine/IO/RasterImage.h"
#include "engine/IO/RawDeflate.h"
#include "engine/Math/Utf8.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdio>

namespace zorva {

namespace {

[[noreturn]] void r3Truncated() { throw Rhino3DMError("Truncated 3DM data."); }

// The longest string a 3DM record may hold, in UTF-16 code units.
constexpr std::int32_t kR3MaxStringUnits = 0xFFFFFF;

}  // namespace

std::uint32_t R3Reader::u32() {
    if (remaining() < 4) r3Truncated();
    const std::uint8_t* b = d.data() + p;
    p += 4;
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

std::uint8_t R3Reader::byte() {
    if (remaining() < 1) r3Truncated();
    return d[p++];
}

double R3Reader::f64() {
    if (remaining() < 8) r3Truncated();
    std::uint64_t lo = u32();
    std::uint64_t hi = u32();
    return std::bit_cast<double>(lo | (hi << 32));
}

void R3Reader::skip(std::size_t n) {
    if (remaining() < n) r3Truncated();
    p += n;
}

std::optional<std::uint32_t> R3Reader::peek() const {
    if (remaining() < 4) return std::nullopt;
    R3Reader probe = *this;
    return probe.u32();
}

R3Chunk R3Reader::chunk() {
    R3Chunk c;
    c.tc = u32();
    if (big) {
        std::uint64_t lo = u32();
        std::uint64_t hi = u32();
        c.value = static_cast<std::int64_t>(lo | (hi << 32));
    } else {
        c.value = static_cast<std::int32_t>(u32());
    }
    if ((c.tc & 0x80000000u) != 0) return c;
    if (c.value < 0 || static_cast<std::uint64_t>(c.value) > remaining()) {
        char tc[16];
        std::snprintf(tc, sizeof tc, "%X", c.tc);
        throw Rhino3DMError("Bad chunk length " + std::to_string(c.value) + " in 3DM data (typecode " + tc +
                            ").");
    }
    const auto length = static_cast<std::size_t>(c.value);
    std::size_t bodyEnd = p + length;
    if ((c.tc & 0x8000u) != 0 && length >= 4) bodyEnd -= 4;
    R3Reader body(d, p, bodyEnd, big);
    body.inflateBudget = inflateBudget;
    c.body = body;
    p += length;
    return c;
}

std::string R3Reader::string() {
    const std::int32_t count = i32();
    if (count < 1) return {};
    if (count > kR3MaxStringUnits) throw Rhino3DMError("Bad string length in 3DM data.");
    const auto units = static_cast<std::size_t>(count);
    if (remaining() < 2 * units) r3Truncated();
    const std::uint8_t* b = d.data() + p;
    p += 2 * units;
    std::size_t n = units;
    while (n > 0 && b[2 * (n - 1)] == 0 && b[2 * (n - 1) + 1] == 0) --n;
    std::string out;
    out.reserve(n);
    auto unitAt = [b](std::size_t i) { return char16_t(b[2 * i] | (b[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = unitAt(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
            const char16_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                Utf8::append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                ++i;
                continue;
            }
        }
        // Lone surrogates are ill-formed: U+FFFD.
        Utf8::append(out, (u >= 0xD800 && u < 0xE000) ? char32_t(0xFFFD) : char32_t(u));
    }
    return out;
}

std::string R3Reader::uuid() {
    if (remaining() < 16) r3Truncated();
    const std::uint8_t* b = d.data() + p;
    p += 16;
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        const std::uint8_t v = b[kOrder[i]];
        out.push_back(kHex[v >> 4]);
        out.push_back(kHex[v & 15]);
    }
    return out;
}

std::vector<std::int32_t> R3Reader::intArray() {
    const std::int32_t count = i32();
    if (count < 0 || static_cast<std::size_t>(count) > remaining() / 4)
        throw Rhino3DMError("Bad array length in 3DM data.");
    std::vector<std::int32_t> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) out.push_back(i32());
    return out;
}

std::vector<double> R3Reader::doubleArray() {
    const std::int32_t count = i32();
    if (count < 0 || static_cast<std::size_t>(count) > remaining() / 8)
        throw Rhino3DMError("Bad array length in 3DM data.");
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) out.push_back(f64());
    return out;
}

Vec3 R3Reader::vec() {
    if (remaining() < 24) r3Truncated();
    const double x = f64();
    const double y = f64();
    return {x, y, f64()};
}

namespace R3Zlib {

std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> slice, std::size_t limit) {
    if (slice.size() < 3) return std::nullopt;
    const auto afterHeader = slice.subspan(2);
    // First without the Adler-32 trailer, then everything after the header:
    // writers that cut the trailer off still decode.
    for (std::size_t trim : {std::size_t(4), std::size_t(0)}) {
        if (afterHeader.size() <= trim) continue;
        const auto candidate = afterHeader.first(afterHeader.size() - trim);
        try {
            return RawDeflate::decompress(candidate, limit);
        } catch (const RawDeflate::Corrupt&) {
        }
        try {
            return RawDeflate::inflatePortable(candidate, limit);
        } catch (const RawDeflate::Corrupt&) {
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> deflate(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out{0x78, 0x9C};
    const auto raw = RawDeflate::compress(data);
    out.insert(out.end(), raw.begin(), raw.end());
    const std::uint32_t adler = PNGFile::adler32(data);
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

}  // namespace R3Zlib

Vec3 R3Xform::apply(const Vec3& q) const {
    double x = m[0] * q.x + m[1] * q.y + m[2] * q.z + m[3];
    double y = m[4] * q.x + m[5] * q.y + m[6] * q.z + m[7];
    double z = m[8] * q.x + m[9] * q.y + m[10] * q.z + m[11];
    const double w = m[12] * q.x + m[13] * q.y + m[14] * q.z + m[15];
    if (std::fabs(w) > 1e-300 && std::fabs(w - 1) > 1e-15) {
        x /= w;
        y /= w;
        z /= w;
    }
    return {x, y, z};
}

R3Xform operator*(const R3Xform& a, const R3Xform& b) {
    R3Xform r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = a.m[i * 4] * b.m[j] + a.m[i * 4 + 1] * b.m[4 + j] + a.m[i * 4 + 2] * b.m[8 + j] +
                             a.m[i * 4 + 3] * b.m[12 + j];
    return r;
}

}  // namespace zorva
