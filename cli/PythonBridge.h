#pragma once
// The Python bridge: the module `zorva` (zorva.py), which drives a drawing
// by starting `zorva-cli --mcp` and calling its tools, and the runner of
// Python 3 scripts with that module importable.

#include "cli/CliStreams.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::PythonBridge {

// The text of zorva.py.
std::string_view moduleSource();

// Writes zorva.py into the folder (which must exist) and returns the written
// file's path; throws std::runtime_error when it cannot be written.
std::string writeModule(const std::string& folder);

// Runs the script with python3 found on PATH, the module importable, and the
// environment ZORVA_CLI (this program), ZORVA_FILE (the drawing, when one is
// given), ZORVA_AUTOSAVE "1" and PYTHONUNBUFFERED "1". The script's output is
// passed on to `io.out` and `io.err`. Returns the script's exit status, or 1
// after a message on `io.err` when the module cannot be written or python3
// cannot be started. `program` is the zorva-cli the module starts (this
// program when absent).
int run(const std::string& script, const std::optional<std::string>& file, const std::vector<std::string>& args,
        const CliStreams& io, const std::optional<std::string>& program = std::nullopt);

}  // namespace zorva::PythonBridge
