#pragma once
// The format word of a file that comes in: a short lower-case word naming the
// reader to use ("dxf", "ifc", "pointcloud", "image"...). One rule decides it
// for every caller (opening, importing, dropping, validating), so a file is
// always classified the same way:
//
//   format("site.JSON")            -> "geojson" or "cityjson" (looks inside)
//   format("scan.xyz")             -> "csv" or "pointcloud"   (looks inside)
//   format("plan.dwg", "DXF")      -> "dxf"                   (override wins)
//
// Also here: the list of importable extensions, the errors of the import and
// export dispatch, and the file readers shared by the text and byte readers.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::FileImport {

// The extensions offered to users, 58 words in a fixed order; the
// `unsupported` message quotes all of them. Built once, never changed.
const std::vector<std::string>& importFormats();

// Why a file could not be imported. what() is the user-facing message.
class ImportError : public std::runtime_error {
public:
    enum class Kind {
        unsupported,  // no reader handles the word
        unreadable,   // the file's bytes cannot be read
    };

    // "Unsupported import format '<word>' (use: zorva, dxf, ...)"
    static ImportError unsupported(std::string word);
    // "Cannot read <path>"
    static ImportError unreadable(std::string path);

    Kind kind() const { return kind_; }
    // The word for `unsupported`, the path for `unreadable`.
    const std::string& value() const { return value_; }

private:
    ImportError(Kind kind, std::string value, const std::string& message);

    Kind kind_;
    std::string value_;
};

// A format the dispatch knows by name whose reader or writer is not part of
// this build yet. Readers and writers join the dispatch by registering
// themselves (ImportDispatch.h, ExportDispatch.h, DocumentIO.h).
class FormatUnavailable : public std::runtime_error {
public:
    enum class Direction { importing, exporting };

    // "<name> import is not available yet" / "<name> export is not available yet"
    FormatUnavailable(Direction direction, std::string word, std::string name);

    Direction direction() const { return direction_; }
    const std::string& word() const { return word_; }  // the format word asked for
    const std::string& name() const { return name_; }  // the format's display name, "DXF"

private:
    Direction direction_;
    std::string word_;
    std::string name_;
};

// The format word of `file`: `overrideWord` when given (even empty), else the
// path extension, lower-cased and with synonyms folded ("stp" -> "step",
// "glb" -> "gltf", "tif" -> "image"...). ".json", ".xml" and ".xyz" without
// an override are told apart by their content. Never fails: a file that
// cannot be read gets the default word of its rule and the chosen reader
// reports the error.
std::string format(const std::filesystem::path& file, const std::optional<std::string>& overrideWord = std::nullopt);

// The text after the last dot of the last path component, as written; empty
// when there is no dot.
std::string pathExtension(const std::filesystem::path& file);
// pathExtension lower-cased (ASCII; extensions are compared whole).
std::string lowerExtension(const std::filesystem::path& file);

// The whole file as bytes. Throws std::system_error "<path>: <reason>" when
// it cannot be opened or read (a folder included).
std::string readBytes(const std::filesystem::path& file);
// The whole file as UTF-8 text: decoded as UTF-8, else as ISO Latin-1.
// Throws ImportError::unreadable with the path when it cannot be read.
std::string readText(const std::filesystem::path& file);
// Bytes as UTF-8 text: unchanged when they are valid UTF-8, else each byte
// taken as an ISO Latin-1 character.
std::string decodeText(std::string bytes);

}  // namespace zorva::FileImport
