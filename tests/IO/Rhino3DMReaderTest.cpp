// The 3DM chunk cursor and primitives: chunk framing of both value widths,
// strings, UUIDs, arrays, the zlib wrapper and transforms.

#include "engine/IO/Rhino3DMReader.h"
#include "tests/IO/Rhino3DMTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#if ZORVA_TEST_ZLIB
#include <zlib.h>
#endif

namespace zorva::testing {
namespace {

R3Reader r3ReaderOver(const R3Bytes& bytes) { return R3Reader(bytes.b, 0, bytes.b.size(), bytes.big); }

std::string r3Failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const Rhino3DMError& e) {
        return e.what();
    }
    return "no failure";
}

TEST(Rhino3DMReaderTest, ChunkLengthsAreBoundedByTheBytesLeft) {
    R3Bytes exact;
    exact.u32(0x20008070).value(3).zeros(3);
    R3Reader r = r3ReaderOver(exact);
    R3Chunk c = r.chunk();
    ASSERT_TRUE(c.body);
    EXPECT_EQ(c.body->remaining(), 3u);
    EXPECT_EQ(r.p, exact.b.size());

    R3Bytes over;
    over.u32(0x20008070).value(4).zeros(3);
    R3Reader r2 = r3ReaderOver(over);
    EXPECT_EQ(r3Failure([&] { r2.chunk(); }), "Bad chunk length 4 in 3DM data (typecode 20008070).");

    R3Bytes negative;
    negative.u32(0x20008070).u32(0xFFFFFFFF);
    R3Reader r3 = r3ReaderOver(negative);
    EXPECT_EQ(r3Failure([&] { r3.chunk(); }), "Bad chunk length -1 in 3DM data (typecode 20008070).");

    // Typecodes print without leading zeros.
    R3Bytes small;
    small.u32(0x7FFF).value(9);
    R3Reader r4 = r3ReaderOver(small);
    EXPECT_EQ(r3Failure([&] { r4.chunk(); }), "Bad chunk length 9 in 3DM data (typecode 7FFF).");
}

TEST(Rhino3DMReaderTest, BigValuesShortChunksAndCRCs) {
    R3Bytes big;
    big.big = true;
    big.u32(0x80000001).u32(0).u32(1);  // low word first
    R3Reader r = r3ReaderOver(big);
    R3Chunk c = r.chunk();
    EXPECT_EQ(c.value, 4294967296LL);
    EXPECT_FALSE(c.body);

    // A short chunk never fails on its value.
    R3Bytes hostile;
    hostile.u32(0xFFFFFFFF).u32(0x7FFFFFFF);
    R3Reader r2 = r3ReaderOver(hostile);
    EXPECT_EQ(r2.chunk().value, 0x7FFFFFFF);

    for (auto [length, bodySize] : {std::pair{3, 3u}, std::pair{4, 0u}, std::pair{10, 6u}}) {
        R3Bytes crc;
        crc.u32(0x20008040).value(length).zeros(std::size_t(length));
        R3Reader r3 = r3ReaderOver(crc);
        R3Chunk withCrc = r3.chunk();
        EXPECT_EQ(withCrc.body->remaining(), bodySize) << length;
        EXPECT_EQ(r3.p, crc.b.size());
    }
}

TEST(Rhino3DMReaderTest, Strings) {
    R3Bytes b;
    b.i32(0).i32(-5).i32(3).u8(0x41).u8(0).zeros(4);
    b.i32(2).u8(0x00).u8(0xD8).u8(0x42).u8(0);  // lone high surrogate, then B
    b.i32(2).u8(0x3D).u8(0xD8).u8(0x00).u8(0xDE);  // a surrogate pair: U+1F600
    R3Reader r = r3ReaderOver(b);
    EXPECT_EQ(r.string(), "");
    EXPECT_EQ(r.p, 4u);
    EXPECT_EQ(r.string(), "");
    EXPECT_EQ(r.string(), "A");
    EXPECT_EQ(r.string(), "\xEF\xBF\xBD" "B");
    EXPECT_EQ(r.string(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(r.remaining(), 0u);

    R3Bytes huge;
    huge.i32(16'777'216).zeros(64);
    R3Reader r2 = r3ReaderOver(huge);
    EXPECT_EQ(r3Failure([&] { r2.string(); }), "Bad string length in 3DM data.");
    R3Bytes cut;
    cut.i32(5).zeros(9);
    R3Reader r3 = r3ReaderOver(cut);
    EXPECT_EQ(r3Failure([&] { r3.string(); }), "Truncated 3DM data.");
}

TEST(Rhino3DMReaderTest, UUIDByteOrderAndArrays) {
    R3Bytes b;
    for (int i = 0; i < 16; ++i) b.u8(std::uint8_t(i));
    R3Reader r = r3ReaderOver(b);
    EXPECT_EQ(r.uuid(), "03020100-0504-0706-0809-0A0B0C0D0E0F");
    EXPECT_EQ(r3Failure([&] { r.uuid(); }), "Truncated 3DM data.");

    R3Bytes arrays;
    arrays.i32(0).i32(2).i32(-7).i32(9).i32(1).f64(2.5);
    R3Reader r2 = r3ReaderOver(arrays);
    EXPECT_TRUE(r2.intArray().empty());
    EXPECT_EQ(r2.p, 4u);
    EXPECT_EQ(r2.intArray(), (std::vector<std::int32_t>{-7, 9}));
    EXPECT_EQ(r2.doubleArray(), (std::vector<double>{2.5}));

    for (std::int32_t count : {3, -1}) {
        R3Bytes bad;
        bad.i32(count).zeros(11);
        R3Reader r3 = r3ReaderOver(bad);
        EXPECT_EQ(r3Failure([&] { r3.intArray(); }), "Bad array length in 3DM data.");
        EXPECT_EQ(r3.p, 4u);
    }
    R3Bytes doubles;
    doubles.i32(2).zeros(15);
    R3Reader r4 = r3ReaderOver(doubles);
    EXPECT_EQ(r3Failure([&] { r4.doubleArray(); }), "Bad array length in 3DM data.");

    R3Bytes v;
    v.vec(1, -2, 3.5).zeros(4);
    R3Reader r5 = r3ReaderOver(v);
    EXPECT_EQ(r5.vec(), Vec3(1, -2, 3.5));
    EXPECT_EQ(r3Failure([&] { r5.u32(); r5.u32(); }), "Truncated 3DM data.");
    EXPECT_EQ(r5.p, 28u);  // a failed u32 consumes nothing
    EXPECT_FALSE(r5.peek());
}

TEST(Rhino3DMReaderTest, ZlibStreams) {
    EXPECT_FALSE(R3Zlib::inflate(std::vector<std::uint8_t>{0x78, 0x9C}));
    const std::string text = "chunk after chunk after chunk of 3DM data";
    const std::vector<std::uint8_t> data(text.begin(), text.end());
    const auto stream = *R3Zlib::deflate(data);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0x9C);
    EXPECT_EQ(R3Zlib::inflate(stream), data);
    // Without its trailer the stream still reads (the second candidate).
    const std::vector<std::uint8_t> cut(stream.begin(), stream.end() - 4);
    EXPECT_EQ(R3Zlib::inflate(cut), data);
    // The empty input: header, an empty stream and Adler-32 of nothing.
    const auto empty = *R3Zlib::deflate({});
    EXPECT_EQ(std::vector<std::uint8_t>(empty.end() - 4, empty.end()), (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(R3Zlib::inflate(empty), std::vector<std::uint8_t>{});
    // Output past the limit is a failed decoding.
    EXPECT_FALSE(R3Zlib::inflate(stream, data.size() - 1));
    EXPECT_TRUE(R3Zlib::inflate(stream, data.size()));
    EXPECT_FALSE(R3Zlib::inflate(std::vector<std::uint8_t>{0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}));
#if ZORVA_TEST_ZLIB
    std::vector<std::uint8_t> out(data.size());
    uLongf outSize = out.size();
    ASSERT_EQ(uncompress(out.data(), &outSize, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(out, data);
#endif
}

TEST(Rhino3DMReaderTest, Transforms) {
    const Vec3 p{1, 2, 3};
    EXPECT_EQ(R3Xform::identity().apply(p), p);
    R3Xform projective;
    projective.m[15] = 2;
    EXPECT_EQ(projective.apply(p), Vec3(0.5, 1, 1.5));
    projective.m[15] = 0;
    EXPECT_EQ(projective.apply(p), p);  // w = 0: no division

    R3Xform move;
    move.m[3] = 10;
    R3Xform scale;
    scale.m[0] = 2;
    // scale * move moves first, then scales.
    EXPECT_EQ((scale * move).apply(p), Vec3(22, 2, 3));
    EXPECT_EQ((move * scale).apply(p), Vec3(12, 2, 3));
}

}  // namespace
}  // namespace zorva::testing
