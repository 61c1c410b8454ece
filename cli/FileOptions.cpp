#include "cli/FileOptions.h"

#include <algorithm>
#include <fstream>

namespace zorva::FileOptions {

namespace {

// The last path component, as messages about a named file show it.
std::string fileName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readable(const std::string& path) { return bool(std::ifstream(path, std::ios::binary)); }

}  // namespace

int notAvailableYet(std::string_view what, const CliStreams& io) {
    io.eprint(std::string(what) + " is not available yet.");
    return 1;
}

std::optional<int> fileLifecycleOptions(const std::vector<std::string>& args, const CliStreams& io) {
    static const char* const kOrder[] = {"--license",         "--upgrade",      "--verify",   "--metadata",
                                         "--api-reference",   "--docs",         "--verify-download",
                                         "--check-update",    "--validate",     "--run-samples"};
    for (const char* option : kOrder)
        if (std::find(args.begin(), args.end(), option) != args.end()) return notAvailableYet(option, io);
    return std::nullopt;
}

int batchConvert(const std::vector<std::string>&, const std::string&, const std::optional<std::string>&,
                 const CliStreams& io) {
    return notAvailableYet("Batch conversion (--convert)", io);
}

int runBatchFile(const std::string& path, const CliStreams& io) {
    if (!readable(path)) {
        io.eprint("Batch file " + fileName(path) + ": The file cannot be read.");
        return 2;
    }
    return notAvailableYet("Batch jobs (--batch)", io);
}

int runWatch(const std::string&, const std::string& rules, bool, const CliStreams& io) {
    if (!readable(rules)) {
        io.eprint("Rules " + fileName(rules) + ": The file cannot be read.");
        return 2;
    }
    return notAvailableYet("Folder watching (--watch)", io);
}

}  // namespace zorva::FileOptions
