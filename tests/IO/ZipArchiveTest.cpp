#include "engine/IO/ZipArchive.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace zorva::testing {
namespace {

using ZipArchive::Entry;
using ZipArchive::ZipError;

const std::filesystem::path kData = std::filesystem::path(ZORVA_TEST_DATA) / "zip";

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

std::string readError(const Bytes& archive) {
    try {
        ZipArchive::read(archive);
    } catch (const ZipError& e) {
        return e.what();
    }
    return "no error";
}

std::vector<Entry> sampleEntries() {
    return {
        {"readme.txt", bytes("A short note that does not shrink.")},
        {"model/walls.json", sampleText(50000)},
        {"empty.dat", {}},
        {"images/noise.bin", randomBytes(5000, 3)},
        {"plans/Café ÉTAGE 1.txt", bytes("Ground floor, ground floor, ground floor, ground floor.")},
    };
}

// ---- writing and reading back -----------------------------------------------------------

TEST(ZipArchiveTest, RoundTripKeepsNamesBytesAndOrder) {
    for (bool compress : {true, false}) {
        Bytes archive = ZipArchive::write(sampleEntries(), compress);
        EXPECT_EQ(ZipArchive::read(archive), sampleEntries());
    }
}

TEST(ZipArchiveTest, EmptyArchiveIsOnlyTheEndRecord) {
    Bytes archive = ZipArchive::write({});
    EXPECT_EQ(archive, (Bytes{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ZipArchive::read(archive).empty());
}

TEST(ZipArchiveTest, MethodsAndHeaderFields) {
    Bytes archive = ZipArchive::write({{"e", {}}, {"x", randomBytes(300, 1)}, {"t", Bytes(1000, 'a')}});
    // Local headers: empty entry stored with CRC 0 and sizes 0.
    EXPECT_EQ(le32(archive, 0), 0x04034B50u);
    EXPECT_EQ(le16(archive, 4), 20);
    EXPECT_EQ(le16(archive, 6), 0x0800);
    EXPECT_EQ(le16(archive, 8), 0);
    EXPECT_EQ(le16(archive, 12), 0x5821);
    EXPECT_EQ(le32(archive, 14), 0u);
    EXPECT_EQ(le32(archive, 18), 0u);
    // Random bytes do not shrink: stored.
    std::size_t second = 31;
    EXPECT_EQ(le16(archive, second + 8), 0);
    EXPECT_EQ(le32(archive, second + 18), 300u);
    // A run shrinks: deflated.
    std::size_t third = second + 31 + 300;
    EXPECT_EQ(le16(archive, third + 8), 8);
    EXPECT_LT(le32(archive, third + 18), 1000u);
    EXPECT_EQ(le32(archive, third + 22), 1000u);
    EXPECT_EQ(le32(archive, third + 14), ZipArchive::crc32(Bytes(1000, 'a')));
}

TEST(ZipArchiveTest, AlignmentPutsStoredDataOnBoundaries) {
    std::vector<Entry> entries;
    for (int i = 0; i < 12; ++i) entries.push_back({std::string(std::size_t(i + 1), 'n') + ".usdc", randomBytes(std::size_t(i * 37), i)});
    Bytes archive = ZipArchive::write(entries, false, 64);
    std::size_t at = 0;
    for (const auto& e : entries) {
        ASSERT_EQ(le32(archive, at), 0x04034B50u);
        std::size_t start = at + 30 + le16(archive, at + 26) + le16(archive, at + 28);
        EXPECT_EQ(start % 64, 0u) << e.name;
        at = start + e.data.size();
    }
    EXPECT_EQ(ZipArchive::read(archive), entries);
    // Deflated entries get no alignment field.
    Bytes packed = ZipArchive::write({{"a", Bytes(1000, 'a')}}, true, 64);
    EXPECT_EQ(le16(packed, 28), 0);
}

// ---- reading faults ---------------------------------------------------------------------

TEST(ZipArchiveTest, FaultsGiveTheirMessages) {
    Bytes good = ZipArchive::write({{"plan.txt", Bytes(1000, 'p')}});
    const std::size_t central = le32(good, good.size() - 6);

    Bytes wrongSize = good;  // central directory claims 999 bytes
    wrongSize[central + 24] = 0xE7;
    Bytes badCentral = good;
    badCentral[central] = 'X';
    Bytes badLocal = good;
    badLocal[0] = 'X';
    Bytes badName = good;  // name length runs past the end
    badName[central + 29] = 0xFF;
    Bytes badData = good;  // compressed size runs past the end
    badData[central + 23] = 0x7F;
    Bytes method12 = good;
    method12[central + 10] = 12;
    Bytes brokenStream = good;
    brokenStream[30 + 8] = 0xFF;  // first byte of the DEFLATE stream: block type 3

    struct Case {
        const char* what;
        Bytes archive;
        const char* message;
    };
    const Case cases[] = {
        {"21 bytes", Bytes(21, 0), "The file is not a ZIP package."},
        {"no end record", Bytes(4096, 'z'), "The file is not a ZIP package."},
        {"wrong size", wrongSize, "Corrupt ZIP entry plan.txt"},
        {"central signature", badCentral, "Corrupt ZIP entry central directory"},
        {"local signature", badLocal, "Corrupt ZIP entry plan.txt"},
        {"name past end", badName, "Corrupt ZIP entry name"},
        {"data past end", badData, "Corrupt ZIP entry plan.txt"},
        {"method 12", method12, "Unsupported ZIP feature: compression method 12"},
        {"broken stream", brokenStream, "Corrupt ZIP entry plan.txt"},
        {"real bzip2 archive", readFile(kData / "method-12-bzip2.zip"), "Unsupported ZIP feature: compression method 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(readError(c.archive), c.message) << c.what;
}

TEST(ZipArchiveTest, EndRecordFoundBehindAComment) {
    Bytes archive = ZipArchive::write({{"a.txt", bytes("alpha")}});
    std::string comment(65535, 'c');
    archive[archive.size() - 2] = 0xFF;
    archive[archive.size() - 1] = 0xFF;
    archive.insert(archive.end(), comment.begin(), comment.end());
    ASSERT_EQ(ZipArchive::read(archive).size(), 1u);
    archive.push_back('!');  // the record is now outside the searched window
    EXPECT_EQ(readError(archive), "The file is not a ZIP package.");
}

TEST(ZipArchiveTest, InvalidUtf8NamesAreReplaced) {
    Bytes archive = ZipArchive::write({{std::string("a\xFF" "b\xE2\x82" ".txt"), bytes("x")}});
    EXPECT_EQ(ZipArchive::read(archive)[0].name, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD.txt");
}

TEST(ZipArchiveTest, UnpackedSizeIsCapped) {
    // The same 1 MB of data listed many times over costs little space.
    Bytes archive = ZipArchive::write({{"zeros", Bytes(1 << 20, 0)}});
    const std::size_t central = le32(archive, archive.size() - 6);
    Bytes record(archive.begin() + std::ptrdiff_t(central), archive.end() - 22);
    Bytes many(archive.begin(), archive.begin() + std::ptrdiff_t(central));
    for (int i = 0; i < 40; ++i) many.insert(many.end(), record.begin(), record.end());
    Bytes end(archive.end() - 22, archive.end());
    end[8] = end[10] = 40;
    end[12] = std::uint8_t(record.size() * 40);
    end[13] = std::uint8_t(record.size() * 40 >> 8);
    many.insert(many.end(), end.begin(), end.end());
    EXPECT_EQ(ZipArchive::read(many).size(), 40u);
    try {
        ZipArchive::read(many, 8 << 20);
        FAIL() << "cap ignored";
    } catch (const ZipError& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported ZIP feature: archives that unpack to more than 8388608 bytes");
    }
}

TEST(ZipArchiveTest, SafeRelativePaths) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"docs/plan.txt", "docs/plan.txt"},
        {"docs/", "docs/"},
        {"./a//b/./c", "a/b/c"},
        {"a/../../etc/passwd", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"a\\..\\..\\x", std::nullopt},
        {"C:/Windows/x", std::nullopt},
        {"C:x", std::nullopt},
        {"", std::nullopt},
        {"./", std::nullopt},
        {"a..b/c..", "a..b/c.."},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ZipArchive::safeRelativePath(name), expected) << name;
    EXPECT_EQ(ZipArchive::safeRelativePath(std::string("a\0b", 3)), std::nullopt);
}

// ---- other programs ---------------------------------------------------------------------

std::vector<Entry> docsFixture() {
    Bytes data;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 256; ++i) data.push_back(std::uint8_t(i));
    std::string plan;
    for (int i = 0; i < 50; ++i) plan += "Ground floor plan\n";
    return {{"docs/plan.txt", bytes(plan)}, {"docs/data.bin", data}};
}

TEST(ZipArchiveOracleTest, ReadsArchivesOfZipAndPython) {
    auto docs = docsFixture();
    auto zipped = ZipArchive::read(readFile(kData / "made-by-zip.zip"));
    ASSERT_EQ(zipped.size(), 3u);
    EXPECT_EQ(zipped[0], (Entry{"docs/", {}}));
    EXPECT_EQ(zipped[1], docs[0]);
    EXPECT_EQ(zipped[2], docs[1]);
    // Written to a pipe: sizes follow the data in descriptors.
    EXPECT_EQ(ZipArchive::read(readFile(kData / "made-by-zip-streamed.zip")), docs);

    std::string wall;
    for (int i = 0; i < 100; ++i) wall += "{\"kind\":\"wall\"}";
    EXPECT_EQ(ZipArchive::read(readFile(kData / "python.zip")),
              (std::vector<Entry>{{"readme.txt", bytes("stored entry")}, {"model/wall.json", bytes(wall)}, {"café.txt", bytes("café")}}));
}

TEST(ZipArchiveOracleTest, ZipWritesWhatWeRead) {
    if (!haveProgram("zip")) GTEST_SKIP() << "zip not available";
    ScratchDir dir;
    std::filesystem::create_directories(dir / "in/sub");
    Bytes big = sampleText(300000), noise = randomBytes(70000, 2);
    writeFile(dir / "in/sub/big.txt", big);
    writeFile(dir / "in/noise.bin", noise);
    ASSERT_TRUE(run("cd '" + (dir / "in").string() + "' && zip -q -X -r ../out.zip sub/big.txt noise.bin"));
    EXPECT_EQ(ZipArchive::read(readFile(dir / "out.zip")), (std::vector<Entry>{{"sub/big.txt", big}, {"noise.bin", noise}}));
}

TEST(ZipArchiveOracleTest, UnzipTestsOurArchives) {
    if (!haveProgram("unzip")) GTEST_SKIP() << "unzip not available";
    ScratchDir dir;
    writeFile(dir / "packed.zip", ZipArchive::write(sampleEntries(), true));
    writeFile(dir / "aligned.zip", ZipArchive::write(sampleEntries(), false, 64));
    writeFile(dir / "empty.zip", ZipArchive::write({}));
    EXPECT_TRUE(run("unzip -tqq '" + (dir / "packed.zip").string() + "'"));
    EXPECT_TRUE(run("unzip -tqq '" + (dir / "aligned.zip").string() + "'"));
    // unzip reports an empty archive with status 1 ("zipfile is empty").
    EXPECT_EQ(std::system(("unzip -tqq '" + (dir / "empty.zip").string() + "' >/dev/null 2>&1").c_str()) >> 8, 1);
}

TEST(ZipArchiveOracleTest, UnzipExtractsUtf8NamesAndModes) {
    if (!haveProgram("unzip")) GTEST_SKIP() << "unzip not available";
    ScratchDir dir;
    writeFile(dir / "names.zip", ZipArchive::write({{"plans/", {}}, {"plans/Café ÉTAGE 1.txt", bytes("x")}}, false, 64));
    ASSERT_TRUE(run("cd '" + dir.path().string() + "' && unzip -qq names.zip"));
    auto file = dir / "plans" / "Café ÉTAGE 1.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::owner_read, std::filesystem::perms::owner_read);
    EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::owner_write);
}

TEST(ZipArchiveOracleTest, PythonZipfileReadsOurArchives) {
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 not available";
    ScratchDir dir;
    auto entries = sampleEntries();
    writeFile(dir / "packed.zip", ZipArchive::write(entries, true));
    writeFile(dir / "aligned.zip", ZipArchive::write(entries, false, 64));
    for (std::size_t k = 0; k < entries.size(); ++k) writeFile(dir / ("entry" + std::to_string(k)), entries[k].data);
    std::string names;
    for (const auto& e : entries) names += "'" + e.name + "',";
    const std::string script =
        "import zipfile,sys\n"
        "d=sys.argv[1]\n"
        "names=[" + names + "]\n"
        "for f in ('packed.zip','aligned.zip'):\n"
        "    z=zipfile.ZipFile(d+'/'+f)\n"
        "    assert z.testzip() is None\n"
        "    assert z.namelist()==names, z.namelist()\n"
        "    for k,n in enumerate(names):\n"
        "        assert z.read(n)==open(f'{d}/entry{k}','rb').read(), n\n";
    writeFile(dir / "check.py", bytes(script));
    EXPECT_TRUE(run("python3 '" + (dir / "check.py").string() + "' '" + dir.path().string() + "'"));
}

}  // namespace
}  // namespace zorva::testing
