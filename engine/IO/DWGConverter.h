#pragma once
// DWG files through an installed converter program: the ODA File Converter
// or LibreDWG's dwg2dxf and dxf2dwg. Reading converts the DWG file to DXF
// and reads that; writing writes R2000 DXF and converts it to DWG. The
// program is found by an explicit path (the drawing's DWGCONVERTER, only
// when the user chose that value in this session), the ZORVA_DWG_CONVERTER
// environment variable or the usual install places; it runs from an
// argument vector (no shell) in a private working folder that is removed
// whatever the outcome, and is killed with everything it started when it
// runs past its time limit.

#include "engine/IO/ConverterRun.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace DWGConverter {

enum class Kind { oda, libredwg };
// "oda", "libredwg".
std::string kindName(Kind kind);
// "ODA File Converter", "LibreDWG": the name the commands show.
std::string displayName(Kind kind);

struct Tool {
    Kind kind = Kind::oda;
    std::string path;  // for LibreDWG always the dwg2dxf program; dxf2dwg sits beside it
    friend bool operator==(const Tool&, const Tool&) = default;
};

// what() is the description the user sees: "DWG conversion failed: <reason>"
// or, when no converter is found, the guidance text.
class DWGError : public std::runtime_error {
public:
    static DWGError failed(const std::string& reason);
    static DWGError noConverter();
    bool isNoConverter() const { return noConverter_; }

private:
    DWGError(const std::string& description, bool noConverter);
    bool noConverter_ = false;
};

extern const char* const guidance;
const std::vector<std::string>& odaCandidates();
const std::vector<std::string>& libreCandidates();
// Every conversion, reading and writing alike.
inline constexpr double timeoutSeconds = 120;

// A tool when `path` (after "~") names an executable regular file: LibreDWG
// when its name, lower-cased, begins with "dwg2dxf", "dxf2dwg" or "dwgread"
// (the tool's path is then dwg2dxf in that folder, whether or not it
// exists), else the ODA File Converter.
std::optional<Tool> tool(const std::string& path);
// The override, then ZORVA_DWG_CONVERTER of `environment` (each skipped when
// absent, empty or not executable), then the ODA and LibreDWG places.
std::optional<Tool> find(const std::optional<std::string>& override,
                         const std::map<std::string, std::string>& environment);

// The drawing's DWGCONVERTER when the user set that value in this session
// (DWGCONVERTER or SETVAR), else nothing: a path that arrived inside a
// received drawing is passed over like one that names no program.
std::optional<std::string> storedOverride(const ZorvaDocument& doc);

// "2004", "acad 2004" -> "ACAD2004"; unknown words -> "ACAD2018".
std::string odaVersion(std::string_view word);

struct CommandLine {
    std::string executable;
    std::vector<std::string> arguments;
    std::filesystem::path output;  // the file the converter is expected to write
};
CommandLine arguments(const Tool& tool, const std::filesystem::path& input, const std::filesystem::path& outputDir,
                      bool toDWG, std::string_view version);

// A converted file and the working folder it lies in; the folder goes with
// the value.
struct Conversion {
    std::unique_ptr<ConverterRun::TemporaryFolder> folder;
    std::filesystem::path file;
};

// Copies `input` into a fresh "zorva-dwg-<uuid>" working folder ("in",
// "out"), runs the converter and gives the file it wrote. Throws DWGError
// (cannot start, time limit, no output) or the file system's error; the
// working folder is removed on every failure.
Conversion convert(const std::filesystem::path& input, bool toDWG, const Tool& tool, std::string_view version,
                   double timeout);

// A DWG file as a new document (converted to DXF 2018 and read).
ZorvaDocument read(const std::filesystem::path& file, const std::optional<std::string>& converter);
// Writes the document (R2000 DXF of the current level, converted) to
// `target`, replacing an existing file only once the conversion succeeded.
void write(const ZorvaDocument& doc, const std::filesystem::path& target, std::string_view version,
           const std::optional<std::string>& converter);

// The "dwg" rows of the import and export dispatch.
void install();

}  // namespace DWGConverter
}  // namespace zorva
