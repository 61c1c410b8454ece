#pragma once
// What the converter layers (DWG, LAZ) share: recognising an executable,
// a private working folder that never outlives the call, running the
// program with a time limit, and the excerpt of what it printed that a
// failure message quotes.

#include "engine/IO/ChildProcess.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::ConverterRun {

// True when `path` names a regular file this process may execute.
bool isExecutable(const std::string& path);

// A fresh folder "<prefix><uuid>" in the temporary directory, made
// exclusively (an existing entry of that name is an error, never reused) and
// readable by this user only (0700); removed with everything in it when the
// object goes, whatever the outcome. Throws std::filesystem::filesystem_error
// when it cannot be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs the program from an argument vector (no shell), standard input from
// /dev/null, both output pipes drained, in a process group of its own that
// is killed when it runs past `timeoutSeconds` (non-finite or negative
// counts as 0). Throws ChildProcessError only when it cannot be started.
ChildProcess::Result run(const std::string& executable, std::vector<std::string> arguments,
                         double timeoutSeconds);

// This process's environment variables, name to value.
std::map<std::string, std::string> processEnvironment();

// A time limit as whole seconds for messages ("within 120 s").
std::string wholeSeconds(double timeoutSeconds);

// What the program printed (standard output, then standard error), trimmed
// of blanks and line breaks, invalid UTF-8 replaced, cut to its first 400
// characters without splitting one.
std::string logExcerpt(const ChildProcess::Result& result);

}  // namespace zorva::ConverterRun
