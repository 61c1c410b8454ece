#pragma once
// The native drawing file, ".zorva": a UTF-8 JSON object, the envelope,
//
//   { "app": "Velquara Zorva Tool", "document": {...}, "formatVersion": 6,
//     "preview": { "height": 96, "png": "<Base64>", "width": 128 } }
//
// written pretty-printed with keys sorted at every level, slashes unescaped and
// non-finite numbers as "inf", "-inf" and "nan". `preview` is optional and,
// because keys are sorted, always last: preview() finds it by scanning the
// tail of the file without reading the drawing.
//
// Reading takes a fast path for current files (one typed decoding) and falls
// back to a migrating slow path for older, newer, bare or damaged files. The
// namespace works on byte buffers only; callers do the file input and output
// (AtomicWrite for saving).

#include <boost/json/fwd.hpp>

#include <filesystem>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
class JsonError;

namespace ZorvaFile {

inline constexpr std::string_view fileExtension = "zorva";
inline constexpr std::string_view appName = "Velquara Zorva Tool";
inline constexpr std::int64_t currentFormatVersion = 6;

struct PreviewImage {
    std::vector<std::uint8_t> png;  // the bytes of a PNG file
    std::int64_t width = 0;         // pixels
    std::int64_t height = 0;        // pixels

    friend bool operator==(const PreviewImage&, const PreviewImage&) = default;
};

// Why a native file could not be read. what() is the user-facing message.
class FileError : public std::runtime_error {
public:
    enum class Kind { newerVersion, corrupt, notAnZorvaFile };

    static FileError newerVersion(std::int64_t found, std::int64_t supported);
    static FileError corrupt(std::string message);
    static FileError notAnZorvaFile();

    Kind kind() const { return kind_; }
    std::int64_t found() const { return found_; }          // newerVersion only
    std::int64_t supported() const { return supported_; }  // newerVersion only
    const std::string& message() const { return message_; }  // corrupt only

    friend bool operator==(const FileError& a, const FileError& b) {
        return a.kind_ == b.kind_ && a.found_ == b.found_ && a.supported_ == b.supported_ &&
               a.message_ == b.message_;
    }

private:
    FileError(Kind kind, std::int64_t found, std::int64_t supported, std::string message);

    Kind kind_;
    std::int64_t found_ = 0;
    std::int64_t supported_ = 0;
    std::string message_;
};

// A step that turns a document object of one format version into the next.
using Migration = std::function<boost::json::object(boost::json::object)>;

// The steps by source version, built once on first use and read-only after.
const std::map<std::int64_t, Migration>& migrations();

std::string encode(const ZorvaDocument& doc, const std::optional<PreviewImage>& preview = std::nullopt);

// Throws FileError, the error of a failing migration step, or JsonError when
// the migrated document cannot be written back.
ZorvaDocument decode(std::string_view bytes);
// The slow path of decode, usable on its own.
ZorvaDocument decodeMigrating(std::string_view bytes);

// Both readers above, on an envelope (or bare document) already parsed.
ZorvaDocument decodeValue(const boost::json::value& top);

// One line naming what a typed decoding found wrong and where:
// "missing key 'radius' at .entities[3].geometry".
std::string describe(const JsonError& error);

// The preview image, found without decoding the drawing; nothing on any problem.
std::optional<PreviewImage> preview(std::string_view bytes);

// Saves the document to `file`: encoded first (an encoding error leaves every
// file as it was), then, with `backup` and an existing file, that file copied
// to backupURL(file), then the new bytes written atomically. Links are
// followed to the file they name. The backup replaces a previous one (a file
// or link) in one step and never removes a folder: a folder in its place
// makes the save fail with "Cannot back up ..." before the drawing is touched.
// Throws std::system_error naming the path on any file-system failure.
void save(const ZorvaDocument& doc, const std::filesystem::path& file, bool backup,
          const std::optional<PreviewImage>& preview = std::nullopt);

// The backup of a drawing: its name with the last extension replaced by
// "bak" (plan.zorva -> plan.bak, a.b.zorva -> a.b.bak, plan -> plan.bak).
std::filesystem::path backupURL(const std::filesystem::path& file);

}  // namespace ZorvaFile
}  // namespace zorva
