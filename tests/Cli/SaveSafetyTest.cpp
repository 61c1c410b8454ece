// Saving as an unlucky user meets it: the program killed in the middle of a
// save, a file-size limit, and a drawing whose objects share ids.

#include "CliTesting.h"

#include "engine/IO/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <tuple>

extern char** environ;

namespace zorva::clitest {
namespace {

using SaveSafetyTest = CliFixture;

std::vector<std::string> hiddenTemporaries(const fs::path& folder, std::string_view of = "") {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("." + std::string(of)) && name.find(".tmp-") != std::string::npos) found.push_back(name);
    }
    return found;
}

// What a save may have begun on one file: a temporary file of its own beside
// it, or the file itself replaced or changed in size.
struct SaveWatch {
    fs::path folder;
    std::string target;  // "plan.bak", "plan.zorva"
    struct stat before {};
    bool existed = false;

    SaveWatch(fs::path f, std::string t) : folder(std::move(f)), target(std::move(t)) {
        existed = ::lstat((folder / target).c_str(), &before) == 0;
    }
    bool begun() const {
        if (!hiddenTemporaries(folder, target).empty()) return true;
        struct stat now {};
        const bool exists = ::lstat((folder / target).c_str(), &now) == 0;
        return exists != existed || (exists && (now.st_ino != before.st_ino || now.st_size != before.st_size));
    }
};

// Runs zorva-cli and kills it `delay` after a save to the watched file has
// begun. False when the program ended first.
bool killDuringSave(const std::vector<std::string>& args, const SaveWatch& watch, std::chrono::milliseconds delay) {
    std::vector<std::string> argv{ZORVA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, ZORVA_CLI_PATH, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start zorva-cli";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (watch.begun() || std::chrono::steady_clock::now() > deadline) {
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return WIFSIGNALED(status);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Every kill leaves the drawing whole, old or new, and its backup whole, old
// or the drawing as it was before that save; the next save clears what the
// killed saves left behind. The kills are aimed at the backup copy and at the
// drawing's write; wherever they land, the checks hold.
TEST_F(SaveSafetyTest, AKillDuringASaveLeavesEveryFileWholeOldOrNew) {
    writeDrawing(dir / "plan.zorva", 500);
    const std::string drawing = readText(dir / "plan.zorva");
    const std::size_t count = ZorvaFile::decode(drawing).entities.size();
    writeText(dir / "plan.bak", "an older backup");
    writeText(dir / "add.scr", "LINE 0,0 1,1 ;\n");
    const std::vector<std::string> save = {"plan.zorva", "-s", "add.scr", "-o", "plan.zorva"};
    // Aimed at the backup copy, trailing white space makes the old drawing
    // slow to copy but quick to read, so the kill lands inside the copy.
    const std::tuple<std::string, std::size_t, int> aims[] = {{"plan.bak", 8 << 20, 0}, {"plan.zorva", 0, 0}};
    int killed = 0;
    for (const auto& [target, padding, delay] : aims) {
        writeText(dir / "plan.zorva", drawing + std::string(padding, ' '));
        const std::string drawingBefore = readText(dir / "plan.zorva"), backupBefore = readText(dir / "plan.bak");
        killed += killDuringSave(save, SaveWatch(dir, target), std::chrono::milliseconds(delay)) ? 1 : 0;

        const std::string drawingAfter = readText(dir / "plan.zorva"), backupAfter = readText(dir / "plan.bak");
        if (drawingAfter != drawingBefore) EXPECT_EQ(ZorvaFile::decode(drawingAfter).entities.size(), count + 1) << target;
        EXPECT_TRUE(backupAfter == backupBefore || backupAfter == drawingBefore)
            << target << ": a backup of " << backupAfter.size() << " bytes";
    }
    EXPECT_GT(killed, 0);

    ChildProcess::Options plain;
    plain.executable = ZORVA_CLI_PATH;
    plain.arguments = save;
    ASSERT_TRUE(ChildProcess::run(plain).succeeded());
    EXPECT_EQ(hiddenTemporaries(dir), std::vector<std::string>{});
}

TEST_F(SaveSafetyTest, AFileSizeLimitReportsFileTooLargeAndKeepsTheOldFile) {
    writeDrawing(dir / "plan.zorva", 1);
    const std::string old = readText(dir / "plan.zorva");
    writeDrawing(dir / "big.zorva", 2000);  // far above the limit of 8 blocks of 512 bytes
    ChildProcess::Options limited;
    limited.executable = "/bin/sh";
    limited.arguments = {"-c", "ulimit -f 8 && exec \"$0\" big.zorva -o plan.zorva", ZORVA_CLI_PATH};
    const auto run = ChildProcess::run(limited);
    EXPECT_FALSE(run.signal) << "ended by signal " << run.signal.value_or(0);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("Cannot write " + path("plan.zorva") + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(readText(dir / "plan.zorva"), old);
    EXPECT_EQ(hiddenTemporaries(dir), std::vector<std::string>{});
}

TEST_F(SaveSafetyTest, ObjectsSharingAnIDAreErasedOneByOne) {
    ZorvaDocument doc;
    const auto first = doc.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {100, 0}}, false)), std::nullopt,
                               ColorRef::byLayer());
    doc.add(Geometry(PolylineGeom::fromPoints({{0, 500}, {100, 500}}, false)), std::nullopt, ColorRef::byLayer());
    doc.entities.mut(1).id = first;
    writeText(dir / "shared.zorva", ZorvaFile::encode(doc));

    auto r = cli({"shared.zorva"}, "ERASE W -10,-10 110,10 ;\n:save\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("1 object(s) erased."), std::string::npos) << r.out << r.err;
    const ZorvaDocument saved = ZorvaFile::decode(readText(dir / "shared.zorva"));
    ASSERT_EQ(saved.entities.size(), 1u);
    EXPECT_EQ(saved.entities[0].geometry, Geometry(PolylineGeom::fromPoints({{0, 500}, {100, 500}}, false)));
    EXPECT_NE(saved.entities[0].id, first);
}

}  // namespace
}  // namespace zorva::clitest
