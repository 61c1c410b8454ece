#pragma once
// Opening a file as one whole drawing and saving a drawing to a file, by
// extension or by an explicit format word: the open-and-save entry of the
// command-line program, the agent servers, batch jobs and the engine host.
//
//   read:  "dxf", "zorva", "json" (native), "zorvaz", "zorvat" here;
//          every other extension through FileImport::load.
//   write: "zorva" (with a ".bak" of the previous file), "json", "zorvaz",
//          "zorvat", "dxf", "svg", "ifc", "obj", "stl", "glb"/"gltf", "csv",
//          "png", "csv:<kind>", "xlsx:<kind>", "takeoff", "pdf" here; every
//          other word through FileImport::exportDocument.
//
// Formats whose reader or writer is not part of this build answer with
// FileImport::FormatUnavailable; their modules fill their rows with
// registerWriter / registerReader at start-up.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorva {

struct ZorvaDocument;

namespace DocumentIO {

// The one error of its own: "unsupported output format '<word>'".
class IOError : public std::runtime_error {
public:
    explicit IOError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The document in `file`, chosen by its lower-cased extension. Throws the
// reader's error: ImportError ("Cannot read <path>", "Unsupported import
// format ..."), FormatUnavailable, ZorvaFile::FileError, std::system_error...
ZorvaDocument read(const std::filesystem::path& file);

// Writes `doc` to `file` in the format of `format` when given, else of the
// file's extension (lower-cased either way). Creates the missing folders
// first. `level` is the level the plan outputs draw (none: the current one).
// Nothing is written on failure: every file is replaced atomically.
void write(const ZorvaDocument& doc, const std::filesystem::path& file,
           const std::optional<std::string>& format = std::nullopt,
           std::optional<std::int64_t> level = std::nullopt);

// A writer of this table's own words ("dxf", "ifc", "obj", "stl", "glb",
// "gltf", "csv", "png", "takeoff", "pdf", "zorvaz") or of a prefix row
// ("csv:", "xlsx:"; the writer gets the whole word). Writes atomically.
using Writer = std::function<void(const ZorvaDocument& doc, const std::filesystem::path& file,
                                  const std::string& word, std::optional<std::int64_t> level)>;
void registerWriter(const std::string& word, Writer writer);

// The package reader ("zorvaz"): the whole document from the file.
using Reader = std::function<ZorvaDocument(const std::filesystem::path& file)>;
void registerReader(const std::string& word, Reader reader);

// The file extension an output of `format` (any case) takes: the word itself,
// except for words that name a variant of a file type ("dxf2018", "r12" ->
// "dxf", "usd" -> "usda", "csv:doors" -> "csv", "svglayers" -> "svg"...).
std::string outputExtension(std::string_view format);

// Whether the word (any case) can be written in this build, by this table or
// by the export dispatch; prefix words ("csv:doors") by their prefix row.
bool canWrite(std::string_view format);

}  // namespace DocumentIO
}  // namespace zorva
