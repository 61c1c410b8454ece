#include "engine/IO/LAZConverter.h"

#include "engine/IO/ChildProcess.h"
#include "engine/IO/ConverterRun.h"
#include "engine/IO/FormatDetection.h"
#include "engine/Math/PathSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace zorva::LAZConverter {

namespace fs = std::filesystem;

namespace {

std::string lazLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

const char* const guidance =
    "LAZ files are compressed LAS. Install LASzip (brew install laszip) or PDAL (brew install pdal), or set the "
    "LAZCONVERTER variable to laszip, pdal or las2las; alternatively decompress the file to .las and import that.";

const std::vector<std::string>& dirs() {
    static const std::vector<std::string> folders = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "~/bin",
                                                     "/Applications/LAStools/bin"};
    return folders;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> programs = {"laszip", "laszip64", "laszip-cli", "pdal", "las2las", "las2las64"};
    return programs;
}

std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::pdal: return "pdal";
        case Kind::las2las: return "las2las";
        case Kind::laszip: break;
    }
    return "laszip";
}

std::optional<Kind> parseKind(std::string_view text) {
    if (text == "laszip") return Kind::laszip;
    if (text == "pdal") return Kind::pdal;
    if (text == "las2las") return Kind::las2las;
    return std::nullopt;
}

std::optional<Tool> tool(const std::string& path) {
    const std::string expanded = PathSupport::expandHome(path);
    if (!ConverterRun::isExecutable(expanded)) return std::nullopt;
    const std::string name = lazLower(fs::path(expanded).filename().string());
    const Kind kind = name.starts_with("pdal") ? Kind::pdal : name.starts_with("las2las") ? Kind::las2las : Kind::laszip;
    return Tool{kind, expanded};
}

std::optional<Tool> find(const std::optional<std::string>& override,
                         const std::map<std::string, std::string>& environment) {
    std::vector<std::string> candidates;
    if (override && !override->empty()) candidates.push_back(*override);
    if (auto it = environment.find("ZORVA_LAZ_CONVERTER"); it != environment.end() && !it->second.empty())
        candidates.push_back(it->second);
    for (const std::string& candidate : candidates)
        if (auto found = tool(candidate)) return found;
    for (const std::string& name : names())
        for (const std::string& dir : dirs())
            if (auto found = tool(dir + "/" + name)) return found;
    return std::nullopt;
}

std::vector<std::string> arguments(const Tool& tool, const fs::path& input, const fs::path& output) {
    if (tool.kind == Kind::pdal) return {"translate", input.string(), output.string()};
    return {"-i", input.string(), "-o", output.string()};
}

std::string decompress(const fs::path& file, const std::optional<std::string>& converter, double timeoutSeconds) {
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv("ZORVA_LAZ_CONVERTER")) environment["ZORVA_LAZ_CONVERTER"] = value;
    const std::optional<Tool> found = find(converter, environment);
    if (!found) throw LAZError(guidance);

    const ConverterRun::TemporaryFolder folder("zorva-laz-");  // throws the file system's error
    const fs::path output = folder.path() / (file.stem().string() + ".las");

    ChildProcess::Result result;
    try {
        result = ConverterRun::run(found->path, arguments(*found, file, output), timeoutSeconds);
    } catch (const ChildProcessError& e) {
        // Its message already reads "Cannot start <path>: <reason>".
        throw LAZError(e.what());
    }
    if (result.timedOut)
        throw LAZError(kindName(found->kind) + " did not finish within " + ConverterRun::wholeSeconds(timeoutSeconds) + " s");

    std::error_code ec;
    if (fs::is_regular_file(output, ec) && fs::file_size(output, ec) > 226 && !ec) {
        try {
            return FileImport::readBytes(output);
        } catch (const std::exception&) {
        }
    }
    // What the program printed is its log.
    const std::string log = ConverterRun::logExcerpt(result);
    if (!log.empty()) throw LAZError("LAZ decompression failed: " + log);
    throw LAZError("LAZ decompression failed (exit code " + std::to_string(result.exitStatus) + ")");
}

}  // namespace zorva::LAZConverter
