// The binary FBX reader: headers of both widths, every property type,
// compressed arrays, lookups, and damaged files.

#include "ArchiveTestSupport.h"
#include "engine/IO/FBX.h"
#include "engine/IO/RawDeflate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zorva::testing {
namespace {

// Little-endian pieces of a hand-made file.
struct FbxBytes {
    Bytes b;
    FbxBytes& le(std::uint64_t v, int n) {
        for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        return *this;
    }
    FbxBytes& raw(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    FbxBytes& raw(const Bytes& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

Bytes fbxHeader(std::uint32_t version) {
    FbxBytes f;
    f.raw(FBX::magic).le(version, 4);
    return f.b;
}

// One node record at the end of `file` with the given property bytes and
// child bytes (closed by a null record when there are children).
void fbxNode(Bytes& file, bool wide, std::string_view name, int propertyCount, const Bytes& props,
             const Bytes& children = {}) {
    const int w = wide ? 8 : 4;
    const std::size_t nullSize = wide ? 25 : 13;
    const std::size_t end =
        file.size() + 3 * w + 1 + name.size() + props.size() + children.size() + (children.empty() ? 0 : nullSize);
    FbxBytes f{std::move(file)};
    f.le(end, w).le(propertyCount, w).le(props.size(), w).le(name.size(), 1).raw(name).raw(props).raw(children);
    if (!children.empty()) f.b.resize(f.b.size() + nullSize, 0);
    file = std::move(f.b);
}

Bytes fbxFile(std::uint32_t version, std::string_view name, int count, const Bytes& props) {
    Bytes file = fbxHeader(version);
    fbxNode(file, version >= 7500, name, count, props);
    file.resize(file.size() + (version >= 7500 ? 25 : 13), 0);
    return file;
}

FBXValue onlyValue(const Bytes& props) {
    const auto nodes = FBX::readBinary(fbxFile(7400, "N", 1, props));
    return nodes.at(0)->props.at(0);
}

TEST(FbxBinary, PropertyTypes) {
    const Bytes compressedInts = [] {
        FbxBytes data;
        data.le(7, 4).le(std::uint32_t(-3), 4);
        const Bytes deflated = RawDeflate::compress(data.b);
        FbxBytes z;
        z.raw("\x78\x9C").raw(deflated);  // no checksum: the second attempt reads it
        return z.b;
    }();
    struct Case {
        Bytes props;
        FBXValue expected;
    };
    const Case cases[] = {
        {FbxBytes().raw("C").le(0x59, 1).b, FBXValue::b(true)},
        {FbxBytes().raw("C").le(0, 1).b, FBXValue::b(false)},
        {FbxBytes().raw("I").le(0xFFFFFFFF, 4).b, FBXValue::i(-1)},
        {FbxBytes().raw("Y").le(0xFFFF, 2).b, FBXValue::i(-1)},
        {FbxBytes().raw("L").le(std::uint64_t(-5), 8).b, FBXValue::i(-5)},
        {FbxBytes().raw("F").le(0x3F800000, 4).b, FBXValue::d(1.0)},
        {FbxBytes().raw("D").le(0x4000000000000000, 8).b, FBXValue::d(2.0)},
        {FbxBytes().raw("S").le(5, 4).raw(std::string_view("a\0\x01" "b\xFF", 5)).b,
         FBXValue::s(std::string("a\0\x01" "b\xEF\xBF\xBD", 7))},
        {FbxBytes().raw("R").le(2, 4).raw(std::string_view("\xFF\x00", 2)).b, FBXValue::raw(std::string("\xFF\0", 2))},
        {FbxBytes().raw("b").le(2, 4).le(0, 4).le(2, 4).raw(std::string_view("\x00\xFF", 2)).b, FBXValue::ia({0, 255})},
        {FbxBytes().raw("f").le(3, 4).le(0, 4).le(16, 4).le(0x3F800000, 4).le(0, 4).le(0xBF800000, 4).le(9, 4).b,
         FBXValue::da({1, 0, -1})},
        {FbxBytes().raw("i").le(2, 4).le(1, 4).le(compressedInts.size(), 4).raw(compressedInts).b, FBXValue::ia({7, -3})},
    };
    for (const Case& c : cases) EXPECT_EQ(onlyValue(c.props), c.expected) << int(c.expected.kind);
}

TEST(FbxBinary, HeadersChildrenAndLookups) {
    for (std::uint32_t version : {7499u, 7500u}) {
        const bool wide = version >= 7500;
        Bytes entries;
        {
            Bytes p = FbxBytes().raw("S").le(6, 4).raw("UpAxis").raw("S").le(3, 4).raw("int").raw("S").le(7, 4)
                          .raw("Integer").raw("S").le(0, 4).raw("I").le(2, 4).b;
            // Child records carry absolute offsets: build them in place.
            Bytes file = fbxHeader(version);
            const std::size_t outerStart = file.size();
            const int w = wide ? 8 : 4;
            const std::size_t headerSize = 3 * w + 1;
            Bytes table;  // "Properties70" with one "P"
            Bytes pRecord;
            const std::size_t pStart = outerStart + headerSize + 8 + headerSize + 12;
            pRecord = Bytes(pStart, 0);
            fbxNode(pRecord, wide, "P", 5, p);
            pRecord.erase(pRecord.begin(), pRecord.begin() + pStart);
            const std::size_t tableStart = outerStart + headerSize + 8;
            table = Bytes(tableStart, 0);
            fbxNode(table, wide, "Properties70", 0, {}, pRecord);
            table.erase(table.begin(), table.begin() + tableStart);
            fbxNode(file, wide, "Settings", 0, {}, table);
            file.resize(file.size() + (wide ? 25 : 13), 0);
            const auto nodes = FBX::readBinary(file);
            ASSERT_EQ(nodes.size(), 1u) << version;
            EXPECT_EQ(nodes[0]->name, "Settings");
            EXPECT_EQ(nodes[0]->p70("UpAxis"), (std::vector<FBXValue>{FBXValue::i(2)})) << version;
            EXPECT_EQ(nodes[0]->p70("Other"), std::nullopt);
            EXPECT_EQ(nodes[0]->all("Properties70").size(), 1u);
            EXPECT_EQ(nodes[0]->child("P"), nullptr);
        }
    }
    // The smallest files.
    Bytes empty = fbxHeader(7400);
    empty.resize(40, 0);
    EXPECT_TRUE(FBX::readBinary(empty).empty());
    Bytes odd = empty;
    odd[21] = 'x';
    odd[22] = 'y';
    EXPECT_TRUE(FBX::readBinary(odd).empty());
    // A node without a null record after its properties, then a sibling.
    Bytes two = fbxHeader(7400);
    fbxNode(two, false, "A", 1, FbxBytes().raw("C").le(1, 1).b);
    fbxNode(two, false, "B", 0, {});
    two.resize(two.size() + 13, 0);
    const auto nodes = FBX::readBinary(two);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1]->name, "B");
}

TEST(FbxBinary, Accessors) {
    EXPECT_EQ(FBXValue::d(-2.7).asInt(), -2);
    EXPECT_EQ(FBXValue::s("x").asInt(), std::nullopt);
    EXPECT_EQ(FBXValue::d(std::nan("")).asInt(), std::nullopt);
    EXPECT_EQ(FBXValue::d(1e300).asInt(), std::nullopt);
    EXPECT_EQ(FBXValue::ia({1, 2}).doubles(), (std::vector<double>{1, 2}));
    EXPECT_TRUE(FBXValue::b(true).ints().empty());
    EXPECT_EQ(FBXValue::da({1.9, std::nan(""), -1e300, -3.5}).ints(), (std::vector<std::int64_t>{1, -3}));
    EXPECT_FALSE(FBXValue::d(std::nan("")) == FBXValue::d(std::nan("")));
}

TEST(FbxBinary, DamagedFiles) {
    Bytes short27 = fbxHeader(7400);
    struct Case {
        Bytes file;
        std::string message;
    };
    Bytes backward = fbxHeader(7400);
    {
        FbxBytes f{backward};
        f.le(10, 4).le(0, 4).le(0, 4).le(1, 1).raw("N");
        f.b.resize(f.b.size() + 13, 0);
        backward = f.b;
    }
    Bytes deep = fbxHeader(7400);
    {
        // Nested records whose end offsets all point at the end of the file.
        const std::size_t levels = 2000, total = 27 + levels * 14 + 13;
        FbxBytes f{deep};
        for (std::size_t k = 0; k < levels; ++k) f.le(total, 4).le(0, 4).le(0, 4).le(1, 1).raw("N");
        f.b.resize(total, 0);
        deep = f.b;
    }
    const Case cases[] = {
        {short27, "Not a binary FBX file."},
        {bytes("Kaydara FBX ASCII...... and more bytes here"), "Not a binary FBX file."},
        {fbxFile(7400, "N", 1, FbxBytes().raw("c").b), "Unknown FBX property type c."},
        {fbxFile(7400, "N", 1, FbxBytes().raw("E").b), "Unknown FBX property type E."},
        {fbxFile(7400, "N", 1, FbxBytes().raw("i").le(1, 4).le(1, 4).le(6, 4).raw("\x78\x9C\x01\x02\x03\x04").b),
         "Cannot inflate an FBX array."},
        {fbxFile(7400, "N", 1, FbxBytes().raw("i").le(1, 4).le(1, 4).le(8, 4).raw("\x78\x9C\xFF\xFF\xFF\xFF\xFF\xFF").b),
         "Cannot inflate an FBX array."},
        {fbxFile(7400, "N", 1, FbxBytes().raw("f").le(3, 4).le(0, 4).le(8, 4).le(0, 8).b), "Bad FBX array."},
        // Four billion elements claimed by a small compressed stream.
        {fbxFile(7400, "N", 1, [] {
             const Bytes zeros(1 << 20, 0);
             FbxBytes z;
             z.raw("\x78\x9C").raw(RawDeflate::compress(zeros)).le(0, 4);
             return FbxBytes().raw("d").le(0xFFFFFFFF, 4).le(1, 4).le(z.b.size(), 4).raw(z.b).b;
         }()),
         "Bad FBX array."},
        {fbxFile(7400, "N", 1, FbxBytes().raw("S").le(100, 4).raw("abc").b), "Truncated FBX."},
        // The second property's code is the null record's first byte, a NUL,
        // where what() ends.
        {fbxFile(7400, "N", 2, FbxBytes().raw("C").le(1, 1).b), "Unknown FBX property type "},
        {backward, "Truncated FBX node."},
        {deep, "FBX nodes nest too deeply."},
    };
    for (const Case& c : cases) EXPECT_EQ(messageOf([&] { FBX::readBinary(c.file); }), c.message) << c.message;
    // A name or end offset past the end of the file.
    Bytes past = fbxFile(7400, "Name", 0, {});
    past[27] = 0xFF;
    past[28] = 0xFF;
    EXPECT_EQ(messageOf([&] { FBX::readBinary(past); }), "Truncated FBX node.");
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        Bytes noise = fbxHeader(seed % 2 ? 7400 : 7500);
        const Bytes tail = randomBytes(200, seed);
        noise.insert(noise.end(), tail.begin(), tail.end());
        try {
            FBX::readBinary(noise);
        } catch (const FBX::FBXError&) {
        }
    }
}

}  // namespace
}  // namespace zorva::testing
