// Replacing files: links followed to the file they name, read-only files
// refused, the leftovers of killed saves cleared, and the backup of a
// drawing written by the same route as the drawing.

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/Document.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

namespace zorva {
namespace {

namespace fs = std::filesystem;
using zorva::testing::ScratchDir;

void putText(const fs::path& p, std::string_view content) { testing::writeFile(p, testing::bytes(content)); }
std::string textOf(const fs::path& p) { return testing::text(testing::readFile(p)); }

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

ZorvaDocument drawingOf(int points) {
    ZorvaDocument doc;
    for (int i = 0; i < points; ++i) doc.add(Geometry(Vec2{double(i), 0}), std::nullopt, ColorRef::byLayer());
    return doc;
}

TEST(AtomicWriteTest, ALinkIsFollowedToTheFileItNames) {
    ScratchDir dir;
    fs::create_directory(dir / "store");
    DocumentIO::write(drawingOf(1), dir / "store" / "real.zorva");
    const std::string old = textOf(dir / "store" / "real.zorva");
    fs::create_symlink("store/real.zorva", dir / "hop.zorva");
    fs::create_symlink("hop.zorva", dir / "plan.zorva");  // a chain, relative at each step

    DocumentIO::write(drawingOf(2), dir / "plan.zorva");
    EXPECT_TRUE(fs::is_symlink(dir / "plan.zorva"));
    EXPECT_TRUE(fs::is_symlink(dir / "hop.zorva"));
    EXPECT_EQ(textOf(dir / "store" / "real.zorva"), ZorvaFile::encode(drawingOf(2)));
    EXPECT_EQ(textOf(dir / "store" / "real.bak"), old);  // the backup sits beside the file saved
    EXPECT_FALSE(fs::exists(dir / "plan.bak"));

    // A dangling link names the file a save creates; a loop is refused.
    fs::create_symlink("store/new.zorva", dir / "ahead.zorva");
    AtomicWrite::writeFile(dir / "ahead.zorva", "x");
    EXPECT_TRUE(fs::is_symlink(dir / "ahead.zorva"));
    EXPECT_EQ(textOf(dir / "store" / "new.zorva"), "x");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_NE(errorOf([&] { AtomicWrite::writeFile(dir / "loop-a", "x"); }).find("Cannot follow the links of"),
              std::string::npos);
}

TEST(AtomicWriteTest, AReadOnlyFileIsRefusedAndKept) {
    ScratchDir dir;
    const fs::path plan = dir / "plan.zorva";
    putText(plan, "old");
    fs::permissions(plan, fs::perms::owner_read | fs::perms::group_read);
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { AtomicWrite::writeFile(plan, "new"); }, [&] { DocumentIO::write(drawingOf(1), plan); }}) {
        EXPECT_EQ(errorOf(write), "Cannot replace the read-only file \"" + plan.string() + "\": Permission denied");
        EXPECT_EQ(textOf(plan), "old");
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"plan.zorva"}));  // no backup, no temporary file
    }
    // A link to it is refused the same way.
    fs::create_symlink("plan.zorva", dir / "link.zorva");
    EXPECT_NE(errorOf([&] { AtomicWrite::writeFile(dir / "link.zorva", "new"); }).find("read-only"),
              std::string::npos);
    EXPECT_EQ(textOf(plan), "old");
}

TEST(AtomicWriteTest, LeftoversOfKilledSavesGoOnTheNextSaveThere) {
    ScratchDir dir;
    const std::set<std::string> kept = {
        ".plan.zorva.tmp-abc",      // not six letters or digits
        ".plan.zorva.tmp-ab_d12",   // not letters or digits
        "plan.zorva.tmp-Ab3dE9",    // not hidden
        ".other.zorva.tmp-Ab3dE9",  // another target's
        ".plan.zorva.tmp-Held01",   // a save in progress holds it locked
    };
    for (const std::string& name : kept) putText(dir / name, "keep");
    for (const char* name : {".plan.zorva.tmp-Ab3dE9", ".plan.zorva.tmp-000000", ".plan.bak.tmp-zZ9yY8"})
        putText(dir / name, std::string(1000, 'x'));
    fs::create_directory(dir / ".plan.zorva.tmp-Dir001");  // not a file
    const int held = ::open((dir / ".plan.zorva.tmp-Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    putText(dir / "plan.zorva", "old");
    DocumentIO::write(drawingOf(1), dir / "plan.zorva");  // writes plan.bak, then plan.zorva
    ::close(held);
    std::set<std::string> expected = kept;
    expected.insert({"plan.zorva", "plan.bak", ".plan.zorva.tmp-Dir001"});
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(textOf(dir / "plan.bak"), "old");
}

TEST(AtomicWriteTest, CopyReplacesALinkAtTheDestinationAndKeepsTheSourceMode) {
    ScratchDir dir;
    putText(dir / "source", std::string((1 << 20) + 100, 's'));  // more than one piece
    fs::permissions(dir / "source", fs::perms::owner_read | fs::perms::owner_write);
    putText(dir / "elsewhere", "untouched");
    fs::create_symlink("elsewhere", dir / "copy");
    AtomicWrite::copyFile(dir / "source", dir / "copy");
    EXPECT_FALSE(fs::is_symlink(dir / "copy"));
    EXPECT_EQ(textOf(dir / "copy"), textOf(dir / "source"));
    EXPECT_EQ(textOf(dir / "elsewhere"), "untouched");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(errorOf([&] { AtomicWrite::copyFile(dir / "absent", dir / "copy"); }).find("Cannot read"),
              std::string::npos);
}

}  // namespace
}  // namespace zorva
