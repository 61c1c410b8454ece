#pragma once
// LAZ files (compressed LAS) through an installed decompressor: LASzip,
// PDAL or LAStools' las2las, found by an explicit path (the drawing's
// LAZCONVERTER variable), the ZORVA_LAZ_CONVERTER environment variable or a
// search of the usual program folders. The program runs from an argument
// vector (no shell) and writes a LAS file into a private temporary folder,
// which is removed whatever the outcome; its bytes go to the LAS reader.

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva::LAZConverter {

enum class Kind { laszip, pdal, las2las };
// "laszip", "pdal", "las2las"; the kind names the program in messages.
std::string kindName(Kind kind);
std::optional<Kind> parseKind(std::string_view text);

struct Tool {
    Kind kind = Kind::laszip;
    std::string path;  // "~" already expanded
    friend bool operator==(const Tool&, const Tool&) = default;
};

// what() is the message itself.
class LAZError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char* const guidance;
const std::vector<std::string>& dirs();
const std::vector<std::string>& names();

// A tool when `path` (after "~") names an executable regular file; the kind
// from its file name ("pdal...", "las2las...", anything else laszip).
std::optional<Tool> tool(const std::string& path);
// The override, then ZORVA_LAZ_CONVERTER of `environment`, then every
// folder for each program name in turn. Candidates that are not executable
// are passed over.
std::optional<Tool> find(const std::optional<std::string>& override,
                         const std::map<std::string, std::string>& environment);
std::vector<std::string> arguments(const Tool& tool, const std::filesystem::path& input,
                                   const std::filesystem::path& output);

// The LAS bytes of a LAZ file. Throws LAZError (guidance, "Cannot start ...",
// "<kind> did not finish within <s> s", "LAZ decompression failed...") or
// the file system's error when the temporary folder cannot be made.
std::string decompress(const std::filesystem::path& file, const std::optional<std::string>& converter,
                       double timeoutSeconds);

}  // namespace zorva::LAZConverter
