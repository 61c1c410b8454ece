#pragma once
// The standard streams of one zorva-cli run. Results go to `out` one whole
// line at a time, diagnostics to `err`; tests hand in string streams, the
// program its own standard streams.

#include <iosfwd>
#include <string_view>

namespace zorva {

struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // `in` is a terminal: the loop shows its banner and prompt.
    bool interactive = false;
    // These are the process's own standard streams, so modes that take over
    // the file descriptors (the agent server) may do so.
    bool processStdio = false;

    // One line of results, flushed at once (standard output is line-buffered).
    void print(std::string_view line) const;
    // One diagnostic line to `err`, unbuffered.
    void eprint(std::string_view line) const;
};

}  // namespace zorva
