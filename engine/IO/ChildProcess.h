#pragma once
// Running another program and collecting what it prints.
//
// The program is started with posix_spawn from an argument vector (never a
// shell line, so no argument is ever re-split or expanded), standard input
// from /dev/null, and standard output and standard error each on their own
// pipe. Both pipes are drained together, so a child that fills one of them
// never stalls; a child that runs past its time limit is killed.

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {

// The program could not be started at all (missing, not executable, out of
// processes). A program that starts and then fails is a normal result.
class ChildProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ChildProcess {

struct Options {
    std::string executable;              // a path; PATH is not searched
    std::vector<std::string> arguments;  // without the program name
    // Variables set on top of this process's environment (an existing value
    // of the same name is replaced).
    std::map<std::string, std::string> environment;
    std::chrono::milliseconds timeout{std::chrono::minutes(5)};
    // Starts the program as the leader of a process group of its own, so
    // that running past the time limit kills everything it started (a
    // wrapper script and the programs it runs), not only the program.
    bool ownProcessGroup = false;
};

struct Result {
    int exitStatus = -1;                 // the child's exit status; -1 when it was ended by a signal
    std::optional<int> signal;           // the signal that ended it, if any
    bool timedOut = false;               // killed because it ran past the time limit
    std::string out;
    std::string err;

    bool succeeded() const { return exitStatus == 0 && !signal && !timedOut; }
};

// Starts the program, waits for it to end and returns its output; throws
// ChildProcessError only when it cannot be started.
Result run(const Options& options);

}  // namespace ChildProcess
}  // namespace zorva
