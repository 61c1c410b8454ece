#pragma once
// The services program start hands whole runs to: the one-shot file and
// documentation options, batch conversion, batch jobs and folder watching.
// Their engines belong to later parts of the system; until one is there, its
// entry says so on standard error and ends the run with status 1, so a
// script relying on it fails loudly instead of silently doing nothing.

#include "cli/CliStreams.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::FileOptions {

// The one-shot options, looked for in this order: --license, --upgrade,
// --verify, --metadata, --api-reference, --docs, --verify-download,
// --check-update, --validate, --run-samples. The first one present is carried
// out and its status returned; none present gives nothing.
std::optional<int> fileLifecycleOptions(const std::vector<std::string>& args, const CliStreams& io);

// Writes each input file as `format` next to it or into `outDir`, named after
// the input with the format's extension; one line per file on `out` ("<input>
// -> <output>", or the input and why it failed), then "Converted N of M
// file(s).". A failed file leaves nothing behind and the others go on. An
// output that would replace an input of the run, or a file an earlier input
// of the run wrote, is refused on its line. Status 1 when any file failed.
int batchConvert(const std::vector<std::string>& files, const std::string& format,
                 const std::optional<std::string>& outDir, const CliStreams& io);

// The jobs of a JSON batch file (already expanded). Status 2 for a file that
// cannot be read or parsed, 1 when a job failed.
int runBatchFile(const std::string& path, const CliStreams& io);

// Folder automation: passes over `folder` by the rules file; one pass only
// with `once`. Status 2 for bad rules, 1 when a single pass had failures.
int runWatch(const std::string& folder, const std::string& rules, bool once, const CliStreams& io);

// "<what> is not available yet." on standard error; status 1.
int notAvailableYet(std::string_view what, const CliStreams& io);

}  // namespace zorva::FileOptions
