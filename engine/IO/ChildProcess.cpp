#include "engine/IO/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorva::ChildProcess {

namespace {

// Closes the descriptors it holds when it goes out of scope, so every early
// return and exception path leaves no pipe end open.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::string systemMessage(int error) { return std::strerror(error); }

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        std::string name(text.substr(0, equals));
        if (!overrides.contains(name)) result.emplace_back(text);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

// Kills the child when a start-up step after spawning throws, so no process
// is left behind unawaited.
void killAndReap(pid_t pid, bool group) {
    ::kill(group ? -pid : pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

Result run(const Options& options) {
    Fd outPipe[2], errPipe[2];
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw ChildProcessError("Cannot create a pipe: " + systemMessage(errno));
    outPipe[0].fd = fds[0];
    outPipe[1].fd = fds[1];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw ChildProcessError("Cannot create a pipe: " + systemMessage(errno));
    errPipe[0].fd = fds[0];
    errPipe[1].fd = fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copies, so only these two ends reach the child.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1].fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1].fd, 2);

    std::vector<std::string> argv{options.executable};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> envp = mergedEnvironment(options.environment);
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);

    // zorva-cli ignores SIGXFSZ so that its own saves fail cleanly under a
    // file-size limit; an ignored signal would pass to the programs it runs,
    // so they get the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (options.ownProcessGroup) {
        posix_spawnattr_setpgroup(&attributes, 0);  // the child's own id
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = 0;
    int spawnError = ::posix_spawn(&pid, options.executable.c_str(), &actions, &attributes, argvPointers.data(),
                                   envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0)
        throw ChildProcessError("Cannot start " + options.executable + ": " + systemMessage(spawnError));
    outPipe[1].reset();
    errPipe[1].reset();

    Result result;
    try {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + options.timeout;
        pollfd polls[2] = {{outPipe[0].fd, POLLIN, 0}, {errPipe[0].fd, POLLIN, 0}};
        std::string* sinks[2] = {&result.out, &result.err};
        int open = 2;
        char buffer[65536];
        while (open > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                result.timedOut = true;
                break;
            }
            int ready = ::poll(polls, 2, static_cast<int>(std::min<long long>(left, 1 << 30)));
            if (ready < 0) {
                if (errno == EINTR) continue;
                throw ChildProcessError("Cannot read from " + options.executable + ": " + systemMessage(errno));
            }
            for (int i = 0; i < 2; ++i) {
                if (polls[i].fd < 0 || polls[i].revents == 0) continue;
                ssize_t n = ::read(polls[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    polls[i].fd = -1;  // end of stream (or a broken pipe: nothing more will come)
                    --open;
                }
            }
        }
    } catch (...) {
        killAndReap(pid, options.ownProcessGroup);
        throw;
    }

    if (result.timedOut) ::kill(options.ownProcessGroup ? -pid : pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw ChildProcessError("Cannot wait for " + options.executable + ": " + systemMessage(errno));
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace zorva::ChildProcess
