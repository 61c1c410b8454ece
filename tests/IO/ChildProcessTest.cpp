#include "engine/IO/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace zorva {
namespace {

TEST(ChildProcessTest, CollectsBothStreamsAndTheStatus) {
    ChildProcess::Options options;
    options.executable = "/bin/sh";
    // A large output on both pipes at once must not stall either side.
    options.arguments = {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2; echo \"$ZV_X\" 1>&2; exit 3"};
    options.environment = {{"ZV_X", "a b;c"}};
    auto result = ChildProcess::run(options);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.out.size(), 300000u);
    EXPECT_EQ(result.err.size(), 200000u + 6u);
    EXPECT_TRUE(result.err.ends_with("a b;c\n"));
}

TEST(ChildProcessTest, ArgumentsAreNeverReinterpreted) {
    ChildProcess::Options options;
    options.executable = "/bin/echo";
    options.arguments = {"$(touch /tmp/zv-never)", "a;b", "*"};
    auto result = ChildProcess::run(options);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.out, "$(touch /tmp/zv-never) a;b *\n");
}

TEST(ChildProcessTest, InputIsEmptyAndSlowChildrenAreStopped) {
    ChildProcess::Options cat;
    cat.executable = "/bin/cat";
    auto read = ChildProcess::run(cat);
    EXPECT_TRUE(read.succeeded());
    EXPECT_EQ(read.out, "");

    ChildProcess::Options sleeper;
    sleeper.executable = "/bin/sleep";
    sleeper.arguments = {"30"};
    sleeper.timeout = std::chrono::milliseconds(100);
    auto stopped = ChildProcess::run(sleeper);
    EXPECT_TRUE(stopped.timedOut);
    EXPECT_FALSE(stopped.succeeded());
}

// zorva-cli ignores SIGXFSZ for its own saves; the programs it runs get the
// default back and still end on the signal past a file-size limit.
TEST(ChildProcessTest, ChildrenGetTheDefaultFileSizeSignalBack) {
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const std::string target =
        (std::filesystem::temp_directory_path() / ("zorva-xfsz-" + std::to_string(::getpid()))).string();
    ChildProcess::Options options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", "ulimit -f 1 && exec head -c 100000 /dev/zero > \"$0\"", target};
    const auto result = ChildProcess::run(options);
    std::signal(SIGXFSZ, previous);
    std::filesystem::remove(target);
    EXPECT_EQ(result.signal, SIGXFSZ) << result.exitStatus << " " << result.err;
}

TEST(ChildProcessTest, AMissingProgramCannotStart) {
    ChildProcess::Options options;
    options.executable = "/nonexistent/zorva-tool";
    EXPECT_THROW(ChildProcess::run(options), ChildProcessError);
}

}  // namespace
}  // namespace zorva
