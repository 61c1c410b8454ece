#include "engine/IO/ZorvaFile.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <boost/json/parse.hpp>

#include <algorithm>
#include <charconv>
#include <mutex>

namespace zorva::ZorvaFile {

// ---- errors ----------------------------------------------------------------

namespace {

std::string describeKind(FileError::Kind kind, std::int64_t found, std::int64_t supported,
                         const std::string& message) {
    switch (kind) {
        case FileError::Kind::newerVersion:
            return "This document was saved by a newer version of Velquara Zorva Tool (format " +
                   std::to_string(found) + "); this version reads formats up to " + std::to_string(supported) +
                   ". Please update the application.";
        case FileError::Kind::corrupt: return "The document is damaged and cannot be opened: " + message;
        case FileError::Kind::notAnZorvaFile: return "The file is not an Velquara Zorva Tool document.";
    }
    return message;
}

}  // namespace

FileError::FileError(Kind kind, std::int64_t found, std::int64_t supported, std::string message)
    : std::runtime_error(describeKind(kind, found, supported, message)),
      kind_(kind),
      found_(found),
      supported_(supported),
      message_(std::move(message)) {}

FileError FileError::newerVersion(std::int64_t found, std::int64_t supported) {
    return FileError(Kind::newerVersion, found, supported, {});
}
FileError FileError::corrupt(std::string message) { return FileError(Kind::corrupt, 0, 0, std::move(message)); }
FileError FileError::notAnZorvaFile() { return FileError(Kind::notAnZorvaFile, 0, 0, {}); }

// ---- Base64 (the preview's PNG bytes) -----------------------------------------

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out += kBase64Alphabet[(n >> shift) & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2) n |= bytes[i + 1] << 8;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict: the length is a multiple of four, padding only at the end, and no
// character outside the alphabet (whitespace included).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::size_t at = i + k;
            int digit = at >= text.size() - padding ? 0 : base64Digit(text[at]);
            if (digit < 0) return std::nullopt;
            n = (n << 6) | static_cast<std::uint32_t>(digit);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
    out.resize(out.size() - padding);
    return out;
}

}  // namespace

// ---- migrations ------------------------------------------------------------------

const std::map<std::int64_t, Migration>& migrations() {
    // Versions 2 to 5 only added keys, and every document key is optional on
    // reading, so those files read as they are. Version 1 differs in nothing
    // the reader sees either; its step exists so the chain starts somewhere.
    static const std::map<std::int64_t, Migration> table = {
        {1, [](boost::json::object document) { return document; }},
    };
    return table;
}

// ---- writing ---------------------------------------------------------------------

std::string encode(const ZorvaDocument& doc, const std::optional<PreviewImage>& preview) {
    ZorvaDocument current = doc;
    current.formatVersion = currentFormatVersion;

    Json::ArenaScope arena;
    boost::json::value top(boost::json::object_kind, arena.storage());
    auto& envelope = top.get_object();
    envelope.reserve(4);
    envelope.emplace("app", boost::json::string_view(appName.data(), appName.size()));
    envelope.emplace("document", toJson(current));
    envelope.emplace("formatVersion", currentFormatVersion);
    if (preview) {
        boost::json::object p(arena.storage());
        p.emplace("height", preview->height);
        p.emplace("png", base64Encode(preview->png));
        p.emplace("width", preview->width);
        envelope.emplace("preview", std::move(p));
    }
    return Json::write(top, {.pretty = true, .sortKeys = true});
}

// ---- reading ---------------------------------------------------------------------

namespace {

// The path text of a coding path: ".entities[3].geometry", "" for the root.
std::string pathText(std::string_view path) {
    if (path.empty() || path.front() == '[') return std::string(path);
    return "." + std::string(path);
}

// The member as an integer when it is one.
std::optional<std::int64_t> integerMember(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->get_int64();
    if (v->is_uint64() && v->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v->get_uint64());
    return std::nullopt;
}

// The preview is checked like every other member, then dropped: reading a
// drawing never needs it.
void checkPreview(const boost::json::value& j) {
    Json::ObjectReader r(j);
    auto png = r.required<std::string>("png");
    if (!base64Decode(png)) throw JsonError(JsonError::Kind::dataCorrupted, "the text is not Base64", "png");
    r.required<std::int64_t>("width");
    r.required<std::int64_t>("height");
}

// The typed envelope of a current file; nothing when anything about it is off.
std::optional<ZorvaDocument> decodeFast(const boost::json::value& top) {
    try {
        Json::ObjectReader r(top);
        r.required<std::string>("app");
        if (r.required<std::int64_t>("formatVersion") != currentFormatVersion) return std::nullopt;
        const auto* document = r.find("document");
        if (!document) return std::nullopt;
        if (r.has("preview")) checkPreview(*r.find("preview"));
        // Look at the document's own version before decoding all of it.
        if (document->is_object()) {
            if (const auto* v = document->get_object().if_contains("formatVersion"); v && !v->is_null())
                if (readInt(*v) != currentFormatVersion) return std::nullopt;
        }
        ZorvaDocument doc;
        fromJson(*document, doc);
        if (doc.formatVersion != currentFormatVersion) return std::nullopt;
        return doc;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

ZorvaDocument decodeMigratingValue(const boost::json::value& top) {
    if (!top.is_object()) throw FileError::notAnZorvaFile();
    const auto& o = top.get_object();

    Json::ArenaScope arena;
    boost::json::object document(arena.storage());
    std::int64_t version = 1;
    if (const auto* d = o.if_contains("document"); d && d->is_object()) {
        document = d->get_object();
        version = integerMember(o, "formatVersion").value_or(integerMember(document, "formatVersion").value_or(1));
    } else if (o.contains("layers") || o.contains("entities")) {
        document = o;  // a bare document, as the earliest versions wrote it
        version = integerMember(document, "formatVersion").value_or(1);
    } else {
        throw FileError::notAnZorvaFile();
    }
    if (version > currentFormatVersion) throw FileError::newerVersion(version, currentFormatVersion);
    if (version < 1) throw FileError::corrupt("invalid format version " + std::to_string(version));

    const auto& steps = migrations();
    for (std::int64_t v = version; v < currentFormatVersion; ++v)
        if (auto step = steps.find(v); step != steps.end()) document = step->second(std::move(document));
    document["formatVersion"] = currentFormatVersion;

    try {
        ZorvaDocument doc;
        fromJson(boost::json::value(std::move(document)), doc);
        return doc;
    } catch (const JsonError& e) {
        throw FileError::corrupt(describe(e));
    }
}

// Parses into an arena sized for the text, so a large file's values cost a
// few large allocations that all go at once.
template <class F>
auto withParsed(std::string_view bytes, F&& use) {
    boost::json::monotonic_resource arena(std::max<std::size_t>(bytes.size(), 1024));
    boost::json::parse_options options;
    options.max_depth = Json::kMaxDepth;
    boost::system::error_code error;
    boost::json::value top = boost::json::parse(bytes, error, &arena, options);
    if (error) throw FileError::corrupt("invalid JSON (" + error.message() + ")");
    return use(top);
}

}  // namespace

ZorvaDocument decodeValue(const boost::json::value& top) {
    if (auto doc = decodeFast(top)) return std::move(*doc);
    return decodeMigratingValue(top);
}

ZorvaDocument decode(std::string_view bytes) {
    return withParsed(bytes, [](const boost::json::value& top) { return decodeValue(top); });
}

ZorvaDocument decodeMigrating(std::string_view bytes) {
    return withParsed(bytes, [](const boost::json::value& top) { return decodeMigratingValue(top); });
}

std::string describe(const JsonError& error) {
    const std::string& path = error.path();
    if (error.kind() == JsonError::Kind::keyNotFound) {
        // The path ends with the missing key itself; field names hold no dots.
        auto dot = path.rfind('.');
        std::string key = dot == std::string::npos ? path : path.substr(dot + 1);
        std::string container = dot == std::string::npos ? std::string() : path.substr(0, dot);
        return "missing key '" + key + "' at " + pathText(container);
    }
    return error.detail() + " at " + pathText(path);
}

// ---- preview ---------------------------------------------------------------------

namespace {

// The last 16 MiB hold the preview: it is the envelope's last member.
constexpr std::size_t kPreviewRegion = 16 * 1024 * 1024;

std::int64_t integerAfterKey(std::string_view rest, std::string_view quotedKey) {
    auto at = rest.find(quotedKey);
    if (at == std::string_view::npos) return 0;
    std::size_t i = at + quotedKey.size();
    while (i < rest.size() && !(rest[i] >= '0' && rest[i] <= '9')) ++i;
    std::size_t end = i;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
    std::int64_t value = 0;
    auto result = std::from_chars(rest.data() + i, rest.data() + end, value);
    return result.ec == std::errc() && end > i ? value : 0;
}

}  // namespace

std::optional<PreviewImage> preview(std::string_view bytes) {
    std::string_view region = bytes.size() <= kPreviewRegion ? bytes : bytes.substr(bytes.size() - kPreviewRegion);
    auto at = region.rfind("\"preview\"");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = region.substr(at + 9);
    if (std::count(rest.begin(), rest.end(), '{') != 1 || std::count(rest.begin(), rest.end(), '}') != 2)
        return std::nullopt;

    auto key = rest.find("\"png\"");
    if (key == std::string_view::npos) return std::nullopt;
    auto open = rest.find('"', key + 5);
    if (open == std::string_view::npos) return std::nullopt;
    auto close = rest.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // Base64 is ASCII, so replacing invalid UTF-8 first would change nothing
    // the decoder accepts: such bytes fail the alphabet either way.
    std::string value(rest.substr(open + 1, close - open - 1));
    for (std::size_t i = value.find("\\/"); i != std::string::npos; i = value.find("\\/", i)) value.erase(i, 1);

    auto png = base64Decode(value);
    static constexpr std::uint8_t kSignature[] = {0x89, 0x50, 0x4E, 0x47};
    if (!png || png->size() < 4 || !std::equal(kSignature, kSignature + 4, png->begin())) return std::nullopt;
    return PreviewImage{std::move(*png), integerAfterKey(rest, "\"width\""), integerAfterKey(rest, "\"height\"")};
}

}  // namespace zorva::ZorvaFile
