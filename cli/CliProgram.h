#pragma once
// Program start of zorva-cli: the arguments examined in a fixed order, one
// mode chosen, the editor prepared for the interactive modes, and the exit
// status returned. main() only connects the process's streams and calls run(),
// so tests drive the whole program in-process with string streams.
//
// Exit statuses: 0 for success (also when single command lines failed), 1
// when a file cannot be read or written or a mode fails, 2 for usage errors.

#include "cli/CliStreams.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorva::CliProgram {

inline constexpr std::string_view cliVersion = "1.0";

// The usage text printed by --help and after usage errors (no final line feed).
std::string_view usage();
// "zorva-cli 1.0 (Velquara Zorva Tool)".
std::string versionLine();

// One whole run: the arguments without the program name; returns the status.
int run(const std::vector<std::string>& args, const CliStreams& io);

// The process entry: line-buffered standard output, engine start-up, run().
int main(int argc, char** argv);

}  // namespace zorva::CliProgram
