#include "engine/IO/ConverterRun.h"

#include "engine/Math/RandomUuid.h"
#include "engine/Math/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace zorva::ConverterRun {

namespace fs = std::filesystem;

namespace {

double converterSeconds(double timeoutSeconds) {
    return std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? std::min(timeoutSeconds, 1e9) : 0;
}

bool converterBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool isExecutable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    const fs::path candidate = fs::temp_directory_path() / (std::string(prefix) + randomUuid());
    // mkdir fails on an existing entry (a planted folder or link is never
    // taken over) and makes the folder private from the start.
    if (::mkdir(candidate.c_str(), 0700) != 0) {
        const int error = errno;
        throw fs::filesystem_error("cannot make the working folder", candidate,
                                   std::error_code(error, std::generic_category()));
    }
    path_ = candidate;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ChildProcess::Result run(const std::string& executable, std::vector<std::string> arguments, double timeoutSeconds) {
    ChildProcess::Options options;
    options.executable = executable;
    options.arguments = std::move(arguments);
    options.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(converterSeconds(timeoutSeconds) * 1000));
    options.ownProcessGroup = true;
    return ChildProcess::run(options);
}

std::map<std::string, std::string> processEnvironment() {
    std::map<std::string, std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        const std::size_t eq = text.find('=');
        if (eq != std::string_view::npos) out.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    return out;
}

std::string wholeSeconds(double timeoutSeconds) {
    return std::to_string(static_cast<std::int64_t>(converterSeconds(timeoutSeconds)));
}

std::string logExcerpt(const ChildProcess::Result& result) {
    const std::string log = Utf8::repaired(result.out + result.err);
    std::string_view s = log;
    while (!s.empty() && converterBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && converterBlank(s.back())) s.remove_suffix(1);
    std::size_t end = 0, characters = 0;
    while (end < s.size() && characters < 400) {
        ++end;
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        ++characters;
    }
    return std::string(s.substr(0, end));
}

}  // namespace zorva::ConverterRun
