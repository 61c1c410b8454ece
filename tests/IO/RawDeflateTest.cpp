#include "engine/IO/Crc32.h"
#include "engine/IO/RawDeflate.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#if ZORVA_TEST_ZLIB
#include <zlib.h>
#endif

namespace zorva::testing {
namespace {

using RawDeflate::Corrupt;

// The reason a corrupt stream is refused with.
std::string failure(const Bytes& stream) {
    try {
        RawDeflate::inflatePortable(stream);
    } catch (const Corrupt& e) {
        EXPECT_EQ(std::string(e.what()), "Corrupt DEFLATE stream: " + e.reason());
        return e.reason();
    }
    return "no failure";
}

// Inputs every direction is checked on: empty, tiny, highly repetitive,
// text-like and random, up to several megabytes.
struct Sample {
    const char* name;
    Bytes data;
};

std::vector<Sample> samples() {
    Bytes run(300000, 'x');
    Bytes period;
    for (int i = 0; i < 100000; ++i) period.push_back(std::uint8_t("abcdefg"[i % 7]));
    return {
        {"empty", {}},
        {"one byte", bytes("a")},
        {"two bytes", bytes("ab")},
        {"three bytes", bytes("abc")},
        {"short text", bytes("The quick brown fox jumps over the lazy dog. The quick brown fox.")},
        {"run of one byte", run},
        {"period of seven", period},
        {"text 3 MB", sampleText(3 << 20)},
        {"random 2 MB", randomBytes(2 << 20, 7)},
        {"random 100 bytes", randomBytes(100, 8)},
    };
}

// ---- CRC-32 -----------------------------------------------------------------------------

TEST(Crc32Test, CheckValuesAndContinuation) {
    EXPECT_EQ(Crc32::of(bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32::of({}), 0u);
    EXPECT_EQ(Crc32::of(bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    Bytes data = randomBytes(1001, 3);
    auto split = std::span(data).subspan(0, 333);
    EXPECT_EQ(Crc32::update(Crc32::of(split), std::span(data).subspan(333)), Crc32::of(data));
#if ZORVA_TEST_ZLIB
    EXPECT_EQ(Crc32::of(data), ::crc32(0, data.data(), uInt(data.size())));
#endif
}

// ---- round trips and known streams ------------------------------------------------------

TEST(RawDeflateTest, PortableCoderRoundTripsEverySample) {
    for (const auto& s : samples()) {
        SCOPED_TRACE(s.name);
        Bytes packed = RawDeflate::deflatePortable(s.data);
        EXPECT_EQ(RawDeflate::inflatePortable(packed), s.data);
        EXPECT_EQ(RawDeflate::decompress(RawDeflate::compress(s.data)), s.data);
        // Incompressible input grows by at most one bit per byte and two bytes.
        EXPECT_LE(packed.size(), s.data.size() + s.data.size() / 8 + 2);
    }
}

TEST(RawDeflateTest, KnownEncodings) {
    EXPECT_EQ(RawDeflate::deflatePortable({}), (Bytes{0x03, 0x00}));
    EXPECT_TRUE(RawDeflate::inflatePortable(Bytes{0x03, 0x00}).empty());
    EXPECT_EQ(RawDeflate::deflatePortable(bytes("a")), (Bytes{0x4B, 0x04, 0x00}));
    // One literal, then copies at distance 1 for the rest of the run.
    Bytes run = RawDeflate::deflatePortable(Bytes(10, 'a'));
    EXPECT_EQ(run, (Bytes{0x4B, 0x84, 0x03, 0x00}));
    EXPECT_LT(RawDeflate::deflatePortable(Bytes(100000, 'a')).size(), 1000u);
}

TEST(RawDeflateTest, NeverUsesDistance32768) {
    // 32,768 random bytes repeated: the only exact earlier copy of the second
    // half is exactly 32,768 back, which the encoder must not use.
    Bytes half = randomBytes(32768, 11);
    Bytes data = half;
    data.insert(data.end(), half.begin(), half.end());
    Bytes packed = RawDeflate::deflatePortable(data);
    EXPECT_GT(packed.size(), data.size());  // nothing matched: all literals
    EXPECT_EQ(RawDeflate::inflatePortable(packed), data);
    // One byte less apart and it compresses.
    Bytes closer(half.begin(), half.end() - 1);
    closer.insert(closer.end(), half.begin(), half.end() - 1);
    EXPECT_LT(RawDeflate::deflatePortable(closer).size(), closer.size() * 3 / 4);
}

TEST(RawDeflateTest, StoredAndTrailingBytes) {
    // A stored block of length 0 (non-final), then a final stored "hi", then junk.
    Bytes stream = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i', 0xDE, 0xAD};
    EXPECT_EQ(text(RawDeflate::inflatePortable(stream)), "hi");
}

// ---- corrupt streams --------------------------------------------------------------------

// Builds test streams bit by bit: plain fields least significant bit first,
// Huffman codes most significant bit first, as RFC 1951 packs them.
class StreamBuilder {
public:
    StreamBuilder& put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bit((value >> i) & 1);
        return *this;
    }
    StreamBuilder& code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1);
        return *this;
    }
    // Fixed-code literal/length symbol.
    StreamBuilder& fixed(int s) {
        if (s < 144) return code(0x30 + s, 8);
        if (s < 256) return code(0x190 + s - 144, 9);
        if (s < 280) return code(s - 256, 7);
        return code(0xC0 + s - 280, 8);
    }
    Bytes done() const { return out_; }

private:
    void bit(std::uint32_t b) {
        if (n_ % 8 == 0) out_.push_back(0);
        out_.back() |= std::uint8_t(b << (n_ % 8));
        ++n_;
    }
    Bytes out_;
    int n_ = 0;
};

StreamBuilder fixedBlock(bool final = true) { return StreamBuilder().put(final, 1).put(1, 2); }

// A dynamic block header whose code-length code gives length 1 to the two
// code-length symbols named (symbol `a` gets code 0 when a < b).
StreamBuilder dynamicHeader(std::vector<std::uint32_t> firstFour) {
    StreamBuilder b;
    b.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4);  // HLIT 257, HDIST 1, HCLEN 4
    for (auto l : firstFour) b.put(l, 3);                 // lengths of symbols 16, 17, 18, 0
    return b;
}

TEST(RawDeflateTest, CorruptStreamsGiveTheirReasons) {
    struct Case {
        const char* what;
        Bytes stream;
        const char* reason;
    };
    const Case cases[] = {
        {"empty input", {}, "unexpected end of data"},
        {"block type 3", {0x07}, "invalid block type"},
        {"stored without LEN", {0x01, 0x05}, "short stored block"},
        {"stored NLEN wrong", {0x01, 0x02, 0x00, 0xFD, 0xFE, 'h', 'i'}, "stored length check"},
        {"stored past end", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'i'}, "stored block past end"},
        {"fixed block cut short", {0x4B}, "unexpected end of data"},
        {"distance too far", fixedBlock().fixed('a').fixed(257).code(1, 5).fixed(256).done(), "distance too far back"},
        {"length symbol 286", fixedBlock().fixed(286).done(), "bad length symbol"},
        {"length symbol 287", fixedBlock().fixed(287).done(), "bad length symbol"},
        {"distance symbol 30", fixedBlock().fixed('a').fixed(257).code(30, 5).done(), "bad distance symbol"},
        {"distance symbol 31", fixedBlock().fixed('a').fixed(257).code(31, 5).done(), "bad distance symbol"},
        // 30 bits, so two fill bits are left where a header needs three.
        {"last block not final, two bits left", fixedBlock(false).fixed('a').fixed(257).code(0, 5).fixed(256).done(),
         "unexpected end of data"},
        // 18 bits: the six fill bits read as a stored block header.
        {"last block not final, fill left", fixedBlock(false).fixed('a').fixed(256).done(), "short stored block"},
        {"repeat first", dynamicHeader({1, 0, 0, 1}).code(1, 1).done(), "repeat with no previous length"},
        {"too many lengths", dynamicHeader({0, 0, 1, 1}).code(1, 1).put(127, 7).code(1, 1).put(127, 7).done(),
         "too many lengths"},
        {"over-subscribed", dynamicHeader({1, 1, 1, 0}).done(), "over-subscribed Huffman code"},
        // Literal/length lengths all zero: no code matches within 15 bits.
        {"no codes", dynamicHeader({0, 0, 1, 1}).code(1, 1).put(127, 7).code(1, 1).put(109, 7).put(0xFFFF, 16).done(),
         "bad Huffman code"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.stream), c.reason) << c.what;
    // A valid stream from the same builder, so the cases above fail for the
    // reason they name rather than a builder mistake.
    EXPECT_EQ(text(RawDeflate::inflatePortable(fixedBlock().fixed('a').fixed(257).code(0, 5).fixed(256).done())), "aaaa");
}

TEST(RawDeflateTest, OutputLimitStopsABomb) {
    Bytes bomb = RawDeflate::deflatePortable(Bytes(1 << 20, 0));
    EXPECT_EQ(RawDeflate::inflatePortable(bomb, 1 << 20).size(), std::size_t(1) << 20);
    try {
        RawDeflate::inflatePortable(bomb, 4096);
        FAIL() << "limit ignored";
    } catch (const Corrupt& e) {
        EXPECT_EQ(e.reason(), "output larger than the limit of 4096 bytes");
    }
}

TEST(RawDeflateTest, TruncatedAndMutatedStreamsFailCleanly) {
    Bytes data = sampleText(20000, 5);
    Bytes packed = RawDeflate::deflatePortable(data);
    for (std::size_t cut : {std::size_t(1), packed.size() / 2, packed.size() - 1})
        EXPECT_THROW(RawDeflate::inflatePortable(std::span(packed).first(cut)), Corrupt) << cut;
    std::mt19937 rng(9);
    for (int i = 0; i < 200; ++i) {
        Bytes bad = packed;
        bad[rng() % bad.size()] ^= std::uint8_t(1u << (rng() % 8));
        try {
            RawDeflate::inflatePortable(bad);
        } catch (const Corrupt&) {
        }
    }
}

// ---- against zlib and Python ------------------------------------------------------------

#if ZORVA_TEST_ZLIB
Bytes zlibDeflate(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes zlibInflate(const Bytes& stream, std::size_t expected) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    Bytes out(expected + 1);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}
#endif

TEST(RawDeflateOracleTest, ZlibReadsOursAndWeReadZlibs) {
#if ZORVA_TEST_ZLIB
    for (const auto& s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(zlibInflate(RawDeflate::compress(s.data), s.data.size()), s.data);
        EXPECT_EQ(zlibInflate(RawDeflate::deflatePortable(s.data), s.data.size()), s.data);
        // Stored blocks (level 0), fixed codes, and dynamic codes at two levels.
        EXPECT_EQ(RawDeflate::decompress(zlibDeflate(s.data, 0)), s.data);
        EXPECT_EQ(RawDeflate::decompress(zlibDeflate(s.data, 6, Z_FIXED)), s.data);
        EXPECT_EQ(RawDeflate::decompress(zlibDeflate(s.data, 1)), s.data);
        EXPECT_EQ(RawDeflate::decompress(zlibDeflate(s.data, 9)), s.data);
        EXPECT_EQ(RawDeflate::decompress(zlibDeflate(s.data, 6, Z_HUFFMAN_ONLY)), s.data);
    }
#else
    GTEST_SKIP() << "zlib not available";
#endif
}

TEST(RawDeflateOracleTest, PythonZlibReadsOursAndWritesForUs) {
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 not available";
    ScratchDir dir;
    auto all = samples();
    for (std::size_t k = 0; k < all.size(); ++k) {
        writeFile(dir / ("plain" + std::to_string(k)), all[k].data);
        writeFile(dir / ("ours" + std::to_string(k)), RawDeflate::compress(all[k].data));
    }
    const std::string script =
        "import zlib,sys\n"
        "d,n=sys.argv[1],int(sys.argv[2])\n"
        "for k in range(n):\n"
        "    plain=open(f'{d}/plain{k}','rb').read()\n"
        "    assert zlib.decompress(open(f'{d}/ours{k}','rb').read(),-15)==plain, k\n"
        "    c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
        "    open(f'{d}/theirs{k}','wb').write(c.compress(plain)+c.flush())\n";
    writeFile(dir / "check.py", bytes(script));
    ASSERT_TRUE(run("python3 '" + (dir / "check.py").string() + "' '" + dir.path().string() + "' " +
                    std::to_string(all.size())));
    for (std::size_t k = 0; k < all.size(); ++k)
        EXPECT_EQ(RawDeflate::decompress(readFile(dir / ("theirs" + std::to_string(k)))), all[k].data) << all[k].name;
}

}  // namespace
}  // namespace zorva::testing
