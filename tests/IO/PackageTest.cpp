// Transmittal packages and the drawing package file.

#include "IO/ArchiveTestSupport.h"

#include "engine/Commands/EngineStartup.h"
#include "engine/IO/DocumentHistory.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ETransmit.h"
#include "engine/IO/ZipArchive.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/AnnotationRecords.h"

#include <fstream>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

void writePackageFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::int64_t addImage(ZorvaDocument& doc, const std::string& path) {
    ImageGeom image;
    image.path = path;
    image.size = {10, 10};
    return doc.add(Geometry(image), std::nullopt, ColorRef::byLayer());
}

std::string imagePath(const ZorvaDocument& doc, std::size_t i) {
    return std::get<ImageGeom>(doc.entities[i].geometry.value).path;
}

std::vector<std::string> entryNames(const std::vector<std::uint8_t>& archive) {
    std::vector<std::string> names;
    for (const auto& e : ZipArchive::read(archive)) names.push_back(e.name);
    return names;
}

TEST(TransmittalTest, ADrawingWithoutReferencesHoldsTheDrawingAndTheList) {
    ZorvaDocument doc;
    auto package = ETransmit::pack(doc, std::nullopt, "site");
    EXPECT_EQ(entryNames(package.data), (std::vector<std::string>{"site/site.zorva", "site/transmittal.txt"}));
    const std::string text = package.report.text();
    EXPECT_TRUE(text.starts_with("Transmittal \u2014 Velquara Zorva Tool\nCreated: "));
    EXPECT_NE(text.find("\n\nIncluded files:\n  (none besides the drawing)\n\nFonts used by text styles"), std::string::npos);
    EXPECT_EQ(text.find("Missing"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n"));
}

TEST(TransmittalTest, EachFileIsPackedOnceUnderANameOfItsOwn) {
    ScratchDir dir;
    writePackageFile(dir / "a.png", "A");
    writePackageFile(dir / "Plan.png", "P1");
    writePackageFile(dir / "sub/plan.PNG", "P2");
    writePackageFile(dir / "other/PLAN.png", "P3");
    writePackageFile(dir / "notes", "N1");
    writePackageFile(dir / "more/notes", "N2");
    ZorvaDocument doc;
    for (const char* path : {"a.png", "./a.png", "Plan.png", "sub/plan.PNG", "other/PLAN.png", "notes", "more/notes",
                             "gone.png", "gone.png", ""})
        addImage(doc, path);
    Material brick;
    brick.name = "Brick";
    brick.texture = (dir / "sub/../a.png").string();
    doc.materials.mut().push_back(brick);
    doc.setVariable("XREFS", R"([{"name":"b","path":"Plan.png"},{"name":"a","path":"missing.zorva","extra":1}])");

    auto package = ETransmit::pack(doc, dir / "House.zorva", "House");
    const auto& report = package.report;
    std::vector<std::string> packaged;
    for (const auto& f : report.files) packaged.push_back(f.packaged);
    EXPECT_EQ(packaged, (std::vector<std::string>{"files/a.png", "files/Plan.png", "files/plan_1.PNG",
                                                  "files/PLAN_2.png", "files/notes", "files/notes_1."}));
    EXPECT_EQ(report.files[0].source, (dir / "a.png").string());
    EXPECT_EQ(report.missing, (std::vector<std::string>{"gone.png", "missing.zorva"}));
    EXPECT_EQ(doc.entities.size(), 10u);
    EXPECT_EQ(imagePath(doc, 0), "a.png") << "the caller's document is not changed";

    auto entries = ZipArchive::read(package.data);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[2].name, "House/files/Plan.png");
    EXPECT_EQ(std::string(entries[2].data.begin(), entries[2].data.end()), "P1");
    EXPECT_EQ(entries.back().name, "House/transmittal.txt");
    const std::string text(entries.back().data.begin(), entries.back().data.end());
    EXPECT_NE(text.find("  files/plan_1.PNG  \u2190  " + (dir / "sub/plan.PNG").string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nMissing (not packaged):\n  gone.png\n  missing.zorva\n"), std::string::npos);

    const ZorvaDocument packed = ZorvaFile::decode(std::string(entries[0].data.begin(), entries[0].data.end()));
    EXPECT_EQ(imagePath(packed, 0), "files/a.png");
    EXPECT_EQ(imagePath(packed, 1), "files/a.png");
    EXPECT_EQ(imagePath(packed, 7), "gone.png");
    EXPECT_EQ(imagePath(packed, 9), "");
    EXPECT_EQ(packed.materials.back().texture, "files/a.png");
    EXPECT_EQ(packed.variable("XREFS"),
              R"([{"name":"a","path":"missing.zorva","extra":1},{"name":"b","path":"files/Plan.png"}])");
}

TEST(TransmittalTest, UnpackingStaysInsideItsFolder) {
    ScratchDir dir;
    auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const std::string drawing = ZorvaFile::encode(ZorvaDocument());
    const auto archive = ZipArchive::write({{"N/../evil.txt", bytes("x")},
                                            {"/abs.txt", bytes("x")},
                                            {"N\\back.txt", bytes("x")},
                                            {"N/files/x.zorva", bytes(drawing)},
                                            {"N/N.zorva", bytes(drawing)},
                                            {"N/files/a.png", bytes("A")}});
    const fs::path out = dir / "out";
    EXPECT_EQ(ETransmit::unpack(archive, out), out / "N/N.zorva");
    EXPECT_TRUE(fs::exists(out / "N/files/a.png"));
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    EXPECT_FALSE(fs::exists(out / "N\\back.txt"));

    const auto deep = ZipArchive::write({{"a/b/c/d.zorva", bytes(drawing)}, {"a/readme.txt", bytes("r")}});
    try {
        ETransmit::unpack(deep, dir / "deep");
        ADD_FAILURE() << "a drawing three folders deep is not the package's drawing";
    } catch (const DocumentIO::IOError& e) {
        EXPECT_STREQ(e.what(), "the package contains no .zorva drawing");
    }
    EXPECT_TRUE(fs::exists(dir / "deep/a/readme.txt"));
    EXPECT_THROW(ETransmit::unpack(bytes("not a zip"), dir / "bad"), ZipArchive::ZipError);
}

TEST(DrawingPackageTest, WritesAndReadsBackWithReferencesRepointed) {
    EngineStartup::install();
    ScratchDir dir;
    writePackageFile(dir / "photo.png", "PNG");
    ZorvaDocument doc;
    addImage(doc, "photo.png");
    for (const char* kept : {"/data/photo.png", "~/photo.png", "\\\\server\\photo.png", "C:\\photo.png", ""})
        addImage(doc, kept);
    doc.setVariable("XREFS", R"([{"name":"z","path":"photo.png"},{"name":"m","path":"/abs/m.zorva"}])");
    const fs::path file = dir / "site.zorvaz";
    DocumentIO::write(doc, file);
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + file.string() + "' >/dev/null").c_str()), 0);
    }

    const fs::path folder = dir / "F";
    const ZorvaDocument back = ZorvaPackage::read(file, folder);
    EXPECT_EQ(imagePath(back, 0), (folder / "site/files/photo.png").string());
    EXPECT_TRUE(fs::exists(imagePath(back, 0)));
    EXPECT_EQ(imagePath(back, 1), "/data/photo.png");
    EXPECT_EQ(imagePath(back, 2), "~/photo.png");
    EXPECT_EQ(imagePath(back, 3), "\\\\server\\photo.png");
    EXPECT_EQ(imagePath(back, 4), "C:\\photo.png");
    EXPECT_EQ(imagePath(back, 5), "");
    EXPECT_EQ(back.variable("XREFS"), R"([{"name":"m","path":"/abs/m.zorva"},{"name":"z","path":")" +
                                          (folder / "site/files/photo.png").string() + R"("}])");

    // Without a folder: the cache folder, named by the bytes.
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::optional<std::string> savedCache = oldCache ? std::optional<std::string>(oldCache) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    const ZorvaDocument opened = DocumentIO::read(file);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path unpacked =
        dir / "cache/Velquara Zorva Tool/Packages" / ("site-" + DocumentVersions::fingerprint(bytes));
    EXPECT_EQ(imagePath(opened, 0), (unpacked / "site/files/photo.png").string());
    if (savedCache) ::setenv("XDG_CACHE_HOME", savedCache->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace zorva::testing
