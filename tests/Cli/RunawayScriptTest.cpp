// Runaway JavaScript in the running program: Ctrl-C (SIGINT) stops the
// script with a message and a failure status, and the loop or the agent
// server it ran in carries on.

#include "CliTesting.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>

extern char** environ;

namespace zorva::clitest {
namespace {

// Sanitizer builds start JavaScriptCore slowly on a busy machine.
constexpr auto kPatience = std::chrono::seconds(120);

// zorva-cli as a child with its three standard streams on pipes.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& args) {
        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> all{ZORVA_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, ZORVA_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~RunningProgram() {
        closeInput();
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void write(const std::string& text) { EXPECT_EQ(::write(in_, text.data(), text.size()), ssize_t(text.size())); }
    void closeInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    void interrupt() { ::kill(pid_, SIGINT); }

    // The next whole line of standard output that contains `part`; none when
    // the output ends or time runs out first.
    std::optional<std::string> lineWith(const std::string& part) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                seen_ += line + "\n";
                if (line.find(part) != std::string::npos) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, std::size_t(n));
        }
    }
    // Waits for the end; the exit status, or none when a signal ended it.
    std::optional<int> exitStatus() {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end";
                return std::nullopt;
            }
            ::usleep(10000);
        }
        status_ = status;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }
    std::string errorText() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(err_, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        return text;
    }
    const std::string& outputSeen() const { return seen_; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string pending_, seen_;
    std::optional<int> status_;
};

constexpr const char* kEndless = "zorva.print('started');\nfor (;;) {}\n";

class RunawayScriptTest : public PrivateDataFixture {
protected:
    // A plugin whose command LOOPY never ends.
    void writeLoopingPlugin() {
        writePlugin(dir / "plugins" / "loopy", R"({"id": "test.loopy", "name": "Loopy", "commands": [{"name": "LOOPY"}]})",
                    std::string("function loopy() {\n") + kEndless + "}\n");
    }
};

TEST_F(RunawayScriptTest, InterruptEndsAJavaScriptFileWithAFailure) {
    writeText(path("loop.js"), kEndless);
    RunningProgram program({"--js", "loop.js", "--out", "out.zorva"});
    ASSERT_TRUE(program.lineWith("started"));
    program.interrupt();
    EXPECT_EQ(program.exitStatus(), 1);
    EXPECT_EQ(program.errorText(), "loop.js: The script was interrupted.\n");
    EXPECT_FALSE(fs::exists(dir / "out.zorva"));
}

TEST_F(RunawayScriptTest, InterruptStopsAPluginCommandAndTheLoopGoesOn) {
    writeLoopingPlugin();
    RunningProgram program({"--plugins", "plugins", "--out", "out.zorva"});
    program.write("LOOPY\n");
    ASSERT_TRUE(program.lineWith("started")) << program.outputSeen();
    program.interrupt();
    EXPECT_TRUE(program.lineWith("Loopy: The script was interrupted.")) << program.outputSeen();
    program.write("LINE 0,0 10,0 \n");
    program.closeInput();
    EXPECT_EQ(program.exitStatus(), 0);
    EXPECT_EQ(entityCount(dir / "out.zorva"), 1u);
}

TEST_F(RunawayScriptTest, InterruptStopsAPluginCommandAndTheAgentServerGoesOn) {
    writeLoopingPlugin();
    RunningProgram program({"--mcp", "--plugins", "plugins"});
    program.write(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"run_command",)"
                  R"("arguments":{"command":"LOOPY"},"_meta":{"progressToken":"p"}}})" "\n");
    ASSERT_TRUE(program.lineWith("started")) << program.outputSeen();
    program.interrupt();
    const auto answer = program.lineWith(R"("id":1)");
    ASSERT_TRUE(answer) << program.outputSeen();
    EXPECT_NE(answer->find("Loopy: The script was interrupted."), std::string::npos) << *answer;
    program.write(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"run_command",)"
                  R"("arguments":{"command":"LINE 0,0 10,0 "}}})" "\n");
    const auto next = program.lineWith(R"("id":2)");
    ASSERT_TRUE(next) << program.outputSeen();
    EXPECT_NE(next->find("Command: LINE"), std::string::npos) << *next;
    program.closeInput();
    EXPECT_EQ(program.exitStatus(), 0);
}

}  // namespace
}  // namespace zorva::clitest
