#include "cli/FileOptions.h"

#include "engine/IO/DocumentIO.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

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

namespace {

namespace fs = std::filesystem;

// One path for comparisons: absolute, "." and ".." resolved, links followed
// as far as the path exists.
fs::path comparablePath(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec).lexically_normal() : resolved;
}

// Whether two paths name one file: equal once resolved, or one file under two
// names (hard links; letter case on a case-insensitive volume).
bool sameFile(const fs::path& a, const fs::path& b) {
    if (comparablePath(a) == comparablePath(b)) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// The reason a conversion failed, without the file name an operating-system
// error repeats in front of it ("<path>: No such file or directory").
std::string convertFailure(const std::exception& e, const std::string& input) {
    std::string reason = e.what();
    const std::string prefix = input + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return reason;
}

}  // namespace

int batchConvert(const std::vector<std::string>& files, const std::string& format,
                 const std::optional<std::string>& outDir, const CliStreams& io) {
    const std::string extension = DocumentIO::outputExtension(format);
    std::vector<std::pair<fs::path, std::string>> written;  // output, the input it came from
    std::size_t converted = 0;
    for (const std::string& input : files) {
        const fs::path source(input);
        fs::path target = (outDir ? fs::path(*outDir) : source.parent_path()) / source.stem();
        target += "." + extension;
        // Never write over a file this run reads, nor over another input's
        // output: either would lose data the user still expects to find.
        auto clobbered = std::find_if(files.begin(), files.end(),
                                   [&](const std::string& other) { return sameFile(other, target); });
        if (clobbered != files.end()) {
            io.print(input + ": " +
                     (sameFile(*clobbered, source) ? std::string("the output would replace the input itself")
                                                : "the output would replace the input " + *clobbered) +
                     "; nothing written.");
            continue;
        }
        auto earlier = std::find_if(written.begin(), written.end(),
                                    [&](const auto& row) { return sameFile(row.first, target); });
        if (earlier != written.end()) {
            io.print(input + ": " + target.string() + " was already written from " + earlier->second +
                     "; not overwritten.");
            continue;
        }
        try {
            DocumentIO::write(DocumentIO::read(source), target, format);
        } catch (const std::exception& e) {
            io.print(input + ": " + convertFailure(e, input));
            continue;
        }
        written.emplace_back(target, input);
        ++converted;
        io.print(input + " -> " + target.string());
    }
    io.print("Converted " + std::to_string(converted) + " of " + std::to_string(files.size()) + " file(s).");
    return converted == files.size() ? 0 : 1;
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
