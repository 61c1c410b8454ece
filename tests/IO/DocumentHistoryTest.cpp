// Native saves with a backup of the file they replace.

#include "engine/IO/ZorvaFile.h"
#include "engine/Model/Document.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace zorva {
namespace {

namespace fs = std::filesystem;

class NativeSaveBackup : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorva-save-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static ZorvaDocument drawing(int n) {
        ZorvaDocument doc;
        doc.currentLayer = "L" + std::to_string(n);
        return doc;
    }
    static std::string contents(const fs::path& p) { return testing::text(testing::readFile(p)); }

    fs::path dir_;
};

TEST_F(NativeSaveBackup, BackupNameReplacesTheLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"plan.zorva", "plan.bak"}, {"a.b.zorva", "a.b.bak"}, {"plan", "plan.bak"}, {"dir.x/plan.zorva", "dir.x/plan.bak"}};
    for (const auto& [file, bak] : cases) EXPECT_EQ(ZorvaFile::backupURL(file), fs::path(bak)) << file;
}

TEST_F(NativeSaveBackup, OneGenerationBesideTheDrawing) {
    const fs::path plan = dir_ / "plan.zorva", bak = dir_ / "plan.bak";
    ZorvaFile::save(drawing(1), plan, true);
    EXPECT_FALSE(fs::exists(bak));  // nothing to keep yet
    ZorvaFile::save(drawing(2), plan, true);
    ZorvaFile::save(drawing(3), plan, true);
    EXPECT_EQ(contents(plan), ZorvaFile::encode(drawing(3)));
    EXPECT_EQ(contents(bak), ZorvaFile::encode(drawing(2)));
    EXPECT_FALSE(fs::exists(dir_ / "plan.zorva.bak"));
    ZorvaFile::save(drawing(4), plan, false);  // without backup: the old one stays
    EXPECT_EQ(contents(bak), ZorvaFile::encode(drawing(2)));

    ZorvaFile::PreviewImage preview{{0x89, 'P', 'N', 'G'}, 2, 1};
    ZorvaFile::save(drawing(5), plan, true, preview);
    EXPECT_EQ(ZorvaFile::preview(contents(plan)), preview);
}

TEST_F(NativeSaveBackup, FolderAtTheBackupPlaceStopsTheSaveAndStays) {
    const fs::path plan = dir_ / "plan.zorva", bak = dir_ / "plan.bak";
    ZorvaFile::save(drawing(1), plan, true);
    fs::create_directories(bak / "inside");
    EXPECT_THROW(ZorvaFile::save(drawing(2), plan, true), std::system_error);
    EXPECT_TRUE(fs::exists(bak / "inside"));
    EXPECT_EQ(contents(plan), ZorvaFile::encode(drawing(1)));
}

TEST_F(NativeSaveBackup, LinkAtTheBackupPlaceIsReplacedNotFollowed) {
    const fs::path plan = dir_ / "plan.zorva", bak = dir_ / "plan.bak", other = dir_ / "other.txt";
    testing::writeFile(other, testing::bytes("keep me"));
    fs::create_symlink(other, bak);
    ZorvaFile::save(drawing(1), plan, true);
    ZorvaFile::save(drawing(2), plan, true);
    EXPECT_EQ(contents(other), "keep me");
    EXPECT_FALSE(fs::is_symlink(bak));
    EXPECT_EQ(contents(bak), ZorvaFile::encode(drawing(1)));
}

}  // namespace
}  // namespace zorva
