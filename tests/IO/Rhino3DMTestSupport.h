#pragma once
// Hand-built 3DM bytes for the reader tests: little-endian values, chunks of
// either value width and the pieces of records, so each test states exactly
// the bytes it feeds in.

#include "engine/IO/Rhino3DMReader.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::testing {

struct R3Bytes {
    std::vector<std::uint8_t> b;
    bool big = false;

    R3Bytes& u8(std::uint8_t v) { b.push_back(v); return *this; }
    R3Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    R3Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    R3Bytes& f64(double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    R3Bytes& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    R3Bytes& vec(double x, double y, double z) { return f64(x).f64(y).f64(z); }
    R3Bytes& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
    R3Bytes& raw(const std::vector<std::uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); return *this; }
    // The value field of a chunk header, 4 or 8 bytes wide.
    R3Bytes& value(std::int64_t v) {
        u32(static_cast<std::uint32_t>(v));
        if (big) u32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
        return *this;
    }
    R3Bytes& shortChunk(std::uint32_t tc, std::int64_t v) { return u32(tc).value(v); }
    // A long chunk; a typecode with bit 15 gets a 4-byte CRC (zeros: never checked).
    R3Bytes& chunk(std::uint32_t tc, const R3Bytes& body) {
        const bool crc = (tc & 0x8000u) != 0;
        u32(tc).value(static_cast<std::int64_t>(body.b.size() + (crc ? 4 : 0)));
        raw(body.b);
        if (crc) zeros(4);
        return *this;
    }
    // ASCII text as a counted UTF-16 string with its terminating zero.
    R3Bytes& str(std::string_view s) {
        i32(static_cast<std::int32_t>(s.size() + 1));
        for (char c : s) u8(static_cast<std::uint8_t>(c)).u8(0);
        return u8(0).u8(0);
    }
    // The bytes whose text form is `text` ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX").
    R3Bytes& uuid(std::string_view text) {
        std::string hex;
        for (char c : text)
            if (c != '-') hex.push_back(c);
        std::uint8_t v[16];
        for (int i = 0; i < 16; ++i) v[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        std::uint8_t stored[16];
        for (int i = 0; i < 16; ++i) stored[kOrder[i]] = v[i];
        b.insert(b.end(), stored, stored + 16);
        return *this;
    }
    R3Bytes sub() const { R3Bytes s; s.big = big; return s; }
};

// The UUID text numbered n, distinct for every n.
inline std::string r3TestUUID(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-0000-4000-8000-%012X", n, n * 7 + 1);
    return buf;
}

// A class chunk around class data, as records hold one.
inline R3Bytes r3ClassChunk(const R3Bytes& data, std::string_view classUUID) {
    R3Bytes id = data.sub();
    id.uuid(classUUID);
    R3Bytes inner = data.sub();
    inner.chunk(0x0002FFFB, id).chunk(0x0002FFFC, data).shortChunk(0x80027FFF, 0);
    R3Bytes out = data.sub();
    out.chunk(0x00027FFA, inner);
    return out;
}

// A 32-byte header for `version` followed by the given chunks.
inline std::vector<std::uint8_t> r3File(int version, const R3Bytes& chunks) {
    std::string head = "3D Geometry File Format ";
    std::string v = std::to_string(version);
    head += std::string(8 - v.size(), ' ') + v;
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), chunks.b.begin(), chunks.b.end());
    return out;
}

}  // namespace zorva::testing
