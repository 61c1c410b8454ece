#include "engine/IO/FormatDetection.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <unicode/utf8.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <system_error>

namespace zorva::FileImport {

namespace fs = std::filesystem;

namespace {

// The sniffs look at the start of a file only: enough for the JSON "type"
// member or the ifcXML root, and cheap on files of any size.
constexpr std::size_t kSniffBytes = 4096;
// ifcXML marks its root within the first 2 KiB.
constexpr std::size_t kIfcXmlWindow = 2048;
// A survey point table has few columns and few rows; more of either is a scan.
constexpr std::size_t kXyzLinesExamined = 20;
constexpr std::size_t kXyzPointCloudColumns = 6;
constexpr std::size_t kXyzPointCloudLines = 5001;

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ", ";
        out += w;
    }
    return out;
}

// At most `limit` bytes from the start of the file; nothing when it cannot be
// opened or read.
std::optional<std::string> readHead(const fs::path& file, std::size_t limit) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// ---- the three content sniffs ------------------------------------------------

std::string sniffJson(const fs::path& file) {
    const auto head = readHead(file, kSniffBytes);
    if (!head || head->empty()) return "geojson";
    // Spaces only: `"type" : "CityJSON"` is found, a tab inside is not. The
    // marker is ASCII, so invalid UTF-8 around it cannot hide or fake it.
    std::string text;
    text.reserve(head->size());
    for (char c : *head)
        if (c != ' ') text.push_back(c);
    return text.find("\"type\":\"CityJSON\"") != std::string::npos ? "cityjson" : "geojson";
}

bool looksLikeIfcXml(std::string_view bytes) {
    const std::string_view window = bytes.substr(0, std::min(bytes.size(), kIfcXmlWindow));
    return window.find("<ifcXML") != std::string_view::npos || window.find("ifcXML/IFC4") != std::string_view::npos;
}

std::string sniffXml(const fs::path& file) {
    const auto head = readHead(file, kSniffBytes);
    if (!head || head->empty()) return "xml";
    return looksLikeIfcXml(*head) ? "ifcxml" : "xml";
}

// Calls `line` for each non-empty line of UTF-8 text, split at every Unicode
// line break (CR LF counting as one), until it returns false.
template <class F>
void forEachLine(std::string_view text, F&& line) {
    std::size_t start = 0, i = 0;
    const std::size_t n = text.size();
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    auto cut = [&](std::size_t end) { return end <= start || line(text.substr(start, end - start)); };
    while (i < n) {
        const std::uint8_t b = byte(i);
        std::size_t width = 0;  // bytes of the break at i, 0 when none
        if (b >= 0x0A && b <= 0x0D) width = (b == 0x0D && i + 1 < n && byte(i + 1) == 0x0A) ? 2 : 1;
        else if (b == 0xC2 && i + 1 < n && byte(i + 1) == 0x85) width = 2;  // NEL
        else if (b == 0xE2 && i + 2 < n && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) width = 3;
        if (width == 0) {
            ++i;
            continue;
        }
        if (!cut(i)) return;
        i += width;
        start = i;
    }
    cut(n);
}

// Plain decimal numbers with optional sign, fraction and exponent; the whole
// field must be the number.
bool isNumber(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty() || field.front() == '+') return false;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

std::size_t numericFields(std::string_view line) {
    std::size_t count = 0, i = 0;
    while (i < line.size()) {
        const std::size_t end = line.find_first_of(" ,\t;", i);
        const std::string_view field = line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (!field.empty() && isNumber(field)) ++count;
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return count;
}

std::string sniffXyz(const fs::path& file) {
    std::string text;
    try {
        text = decodeText(readBytes(file));
    } catch (const std::exception&) {
        return "csv";
    }
    std::size_t count = 0;
    bool wide = false;
    forEachLine(text, [&](std::string_view line) {
        if (count < kXyzLinesExamined && numericFields(line) >= kXyzPointCloudColumns) wide = true;
        ++count;
        return !wide && count < kXyzPointCloudLines;
    });
    return wide || count >= kXyzPointCloudLines ? "pointcloud" : "csv";
}

}  // namespace

// ---- errors ------------------------------------------------------------------

const std::vector<std::string>& importFormats() {
    static const std::vector<std::string> words = {
        "zorva", "dxf",  "dwg", "ifc",  "ifczip", "ifcxml", "svg",  "obj",  "usda",          "usdz", "usd", "stl",
        "3mf",   "gltf", "glb", "ply",  "off",    "amf",    "dae",  "stp",  "step",          "geojson", "cityjson",
        "shp",   "osm",  "asc", "xlsx", "csv",    "tsv",    "txt",  "xyz",  "pts",           "las",  "igs", "iges",
        "fbx",   "pdf",  "dwfx", "dwf", "dgn",    "png",    "jpg",  "jpeg", "gif",           "bmp",  "tif", "tiff",
        "webp",  "heic", "heif", "avif", "e57",   "brep",   "brp",  "zorvatemplate", "laz", "3dm",  "skp",
    };
    return words;
}

ImportError::ImportError(Kind kind, std::string value, const std::string& message)
    : std::runtime_error(message), kind_(kind), value_(std::move(value)) {}

ImportError ImportError::unsupported(std::string word) {
    const std::string message = "Unsupported import format '" + word + "' (use: " + joined(importFormats()) + ")";
    return ImportError(Kind::unsupported, std::move(word), message);
}

ImportError ImportError::unreadable(std::string path) {
    const std::string message = "Cannot read " + path;
    return ImportError(Kind::unreadable, std::move(path), message);
}

FormatUnavailable::FormatUnavailable(Direction direction, std::string word, std::string name)
    : std::runtime_error(name + (direction == Direction::importing ? " import" : " export") +
                         " is not available yet"),
      direction_(direction),
      word_(std::move(word)),
      name_(std::move(name)) {}

// ---- detection ---------------------------------------------------------------

std::string pathExtension(const fs::path& file) {
    const std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string lowerExtension(const fs::path& file) {
    std::string word = pathExtension(file);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word;
}

std::string format(const fs::path& file, const std::optional<std::string>& overrideWord) {
    const bool overridden = overrideWord.has_value();
    const std::string word = TextCase::lower(overridden ? *overrideWord : pathExtension(file));
    auto any = [&](std::initializer_list<std::string_view> list) {
        for (auto w : list)
            if (word == w) return true;
        return false;
    };
    if (word == "json") return overridden ? "geojson" : sniffJson(file);
    if (word == "xml") return overridden ? "xml" : sniffXml(file);
    if (any({"cityjson", "jsonl"})) return "cityjson";
    if (any({"tsv", "txt", "csv", "points"})) return "csv";
    if (word == "pts") return "pointcloud";
    if (word == "xyz") return overridden ? "csv" : sniffXyz(file);
    if (any({"step", "stp", "p21"})) return "step";
    if (word == "brp") return "brep";
    if (word == "glb") return "gltf";
    if (any({"tif", "tiff", "png", "jpg", "jpeg", "gif", "bmp", "webp", "heic", "heif", "avif"})) return "image";
    return word;
}

// ---- reading -----------------------------------------------------------------

std::string readBytes(const fs::path& file) {
    auto fail = [&](int error) -> std::string {
        throw std::system_error(error, std::generic_category(), file.string());
    };
    std::error_code ec;
    if (fs::is_directory(file, ec)) return fail(EISDIR);
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(errno != 0 ? errno : ENOENT);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(errno != 0 ? errno : EIO);
    return bytes;
}

std::string readText(const fs::path& file) {
    std::string bytes;
    try {
        bytes = readBytes(file);
    } catch (const std::system_error&) {
        throw ImportError::unreadable(file.string());
    }
    return decodeText(std::move(bytes));
}

std::string decodeText(std::string bytes) {
    if (Utf8::isValid(bytes)) return bytes;
    return latin1ToUtf8(bytes);
}

}  // namespace zorva::FileImport
