#include "engine/IO/ZorvaFile.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <boost/json/parse.hpp>
#include <boost/json/stream_parser.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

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

// ---- large lists on several threads ---------------------------------------------
//
// The entity and element lists are nearly all of a drawing's file, so they are
// coded in chunks on a few threads. Saving writes each object through its own
// small tree (on a stack buffer) straight to text at the depth it sits in the
// file, and the rest of the document as one tree with the lists' text put in
// place: the bytes are those the whole tree would give. Opening finds the two
// lists in the text (ListFinder below), parses and decodes their chunks on
// the threads and the rest of the file as one small tree; anything unexpected
// in a file sends it down the plain path, so every error reads as before.

namespace {

const Json::WriteOptions kFileText{.pretty = true, .sortKeys = true};

// The lists' own depth in the file: envelope, "document", the list.
constexpr int kListDepth = 2;
// Objects per chunk: enough to keep a thread busy, small enough that the
// trees of one chunk stay a few megabytes.
constexpr std::size_t kChunkObjects = 1024;

unsigned workerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Runs body(c, w) for each chunk c in [0, chunks) on up to workerCount()
// threads, the calling one included, and rethrows the first failure in chunk
// order. w < workerCount() numbers the thread, so a body can keep scratch
// space per thread. When no thread can be started the calling thread does all
// the work.
template <class Body>
void forEachChunk(std::size_t chunks, const Body& body) {
    std::vector<std::exception_ptr> errors(chunks);
    std::atomic<std::size_t> next{0};
    auto work = [&](std::size_t worker) {
        for (std::size_t c = next++; c < chunks; c = next++) {
            try {
                body(c, worker);
            } catch (...) {
                errors[c] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(workerCount(), chunks);
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work, i);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0);
    for (auto& t : helpers) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

// The text of a list at kListDepth, in pieces that join to what the writer
// gives for the whole list.
template <class T>
std::vector<std::string> listText(const SharedList<T>& list) {
    if (list.empty()) return {"[]"};
    std::vector<const T*> items;
    items.reserve(list.size());
    for (const T& item : list) items.push_back(&item);

    const std::size_t chunks = (items.size() + kChunkObjects - 1) / kChunkObjects;
    std::vector<std::string> pieces(chunks + 2);
    pieces.front() = "[";
    pieces.back() = "\n" + std::string(2 * kListDepth, ' ') + "]";
    // Each thread writes its chunks into one buffer it keeps, then copies the
    // text out at its exact size: a chunk's string grown by doubling would
    // touch twice its size in fresh pages, and page faults on new memory are
    // what dominates writing text this fast.
    std::vector<std::string> buffers(workerCount());
    forEachChunk(chunks, [&](std::size_t c, std::size_t worker) {
        std::string& out = buffers[worker];
        out.clear();
        alignas(std::max_align_t) unsigned char scratch[32 * 1024];
        const std::size_t end = std::min(items.size(), (c + 1) * kChunkObjects);
        for (std::size_t i = c * kChunkObjects; i < end; ++i) {
            if (i > 0) out += ',';
            out += '\n';
            out.append(2 * (kListDepth + 1), ' ');
            Json::ArenaScope arena(scratch, sizeof scratch);
            Json::append(out, toJson(*items[i]), kFileText, kListDepth + 1);
        }
        pieces[c + 1] = out;
    });
    return pieces;
}

}  // namespace

// ---- writing ---------------------------------------------------------------------

std::string encode(const ZorvaDocument& doc, const std::optional<PreviewImage>& preview) {
    // The lists are written on their own; the tree holds them empty.
    ZorvaDocument current = doc;
    current.formatVersion = currentFormatVersion;
    current.entities = {};
    current.elements = {};
    const std::vector<std::string> entities = listText(doc.entities);
    const std::vector<std::string> elements = listText(doc.elements);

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
    const auto& document = envelope.at("document").get_object();
    const Json::Prewritten lists[] = {{document.if_contains("entities"), entities},
                                      {document.if_contains("elements"), elements}};
    return Json::write(top, kFileText, lists);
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

// ---- the lists on several threads ------------------------------------------------

// Where one list lies in a file's text.
struct ListSpan {
    std::size_t open = 0;   // offset of its '['
    std::size_t close = 0;  // offset of its ']'
};

struct ListSpans {
    std::optional<ListSpan> entities;
    std::optional<ListSpan> elements;
};

// Finds the document's entity and element lists in a file's text without
// parsing it: the members of the envelope and of "document" are walked,
// strings and other values skipped by their quotes and brackets, and a list's
// end is the line the writer closes it on ("]" at the list's indentation).
// Nothing found here is trusted: the text around the lists and every chunk
// of a list are parsed, so a wrong guess fails to parse and the file takes the
// plain path. A key written with escapes, a repeated key or a list in
// another layout sends it there too.
class ListFinder {
public:
    explicit ListFinder(std::string_view text) : s_(text) {}

    std::optional<ListSpans> find() {
        space();
        if (!members([this](std::string_view key) { return key == "document" ? document() : skipValue(); }))
            return std::nullopt;
        return spans_;
    }

private:
    bool document() {
        if (sawDocument_) return false;
        sawDocument_ = true;
        space();
        if (peek() != '{') return skipValue();
        return members([this](std::string_view key) {
            std::optional<ListSpan>* slot = key == "entities"   ? &spans_.entities
                                            : key == "elements" ? &spans_.elements
                                                                : nullptr;
            if (!slot) return skipValue();
            if (*slot) return false;
            space();
            if (peek() != '[') return skipValue();
            *slot = list();
            return slot->has_value();
        });
    }

    // The members of the object at the cursor; onKey reads each value.
    template <class OnKey>
    bool members(const OnKey& onKey) {
        if (peek() != '{') return false;
        ++i_;
        space();
        if (peek() == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            auto key = string();
            if (!key || key->find('\\') != std::string_view::npos) return false;
            space();
            if (peek() != ':') return false;
            ++i_;
            if (!onKey(*key)) return false;
            space();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() != '}') return false;
            ++i_;
            return true;
        }
    }

    std::optional<ListSpan> list() {
        ListSpan span{i_, 0};
        const std::string end = "\n" + std::string(2 * kListDepth, ' ') + "]";
        if (i_ + 1 < s_.size() && s_[i_ + 1] == ']') {
            span.close = i_ + 1;
        } else {
            const std::size_t at = s_.find(end, i_);
            if (at == std::string_view::npos) return std::nullopt;
            span.close = at + end.size() - 1;
        }
        i_ = span.close + 1;
        return span;
    }

    // The raw text of the string at the cursor, quotes left out.
    std::optional<std::string_view> string() {
        if (peek() != '"') return std::nullopt;
        const std::size_t start = ++i_;
        for (;;) {
            const std::size_t quote = s_.find('"', i_);
            if (quote == std::string_view::npos) return std::nullopt;
            std::size_t backslashes = 0;
            while (quote - backslashes > start && s_[quote - backslashes - 1] == '\\') ++backslashes;
            i_ = quote + 1;
            if (backslashes % 2 == 0) return s_.substr(start, quote - start);
        }
    }

    bool skipValue() {
        space();
        const char c = peek();
        if (c == '"') return string().has_value();
        if (c != '{' && c != '[') {
            while (i_ < s_.size() && !isDelimiter(s_[i_])) ++i_;
            return true;
        }
        std::size_t depth = 0;
        while (i_ < s_.size()) {
            const char d = s_[i_];
            if (d == '"') {
                if (!string()) return false;
                continue;
            }
            ++i_;
            if (d == '{' || d == '[') ++depth;
            else if ((d == '}' || d == ']') && --depth == 0) return true;
        }
        return false;
    }

    static bool isDelimiter(char c) {
        return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\n' || c == '\r' || c == '\t';
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    std::string_view s_;
    std::size_t i_ = 0;
    bool sawDocument_ = false;
    ListSpans spans_;
};

// Bytes of list text per chunk; a chunk's tree is a few times as large.
constexpr std::size_t kChunkBytes = 512 * 1024;

// The list's text between its brackets, cut into chunks at the commas that
// start a line of their own objects (",\n" and the objects' indentation).
std::vector<std::string_view> listChunks(std::string_view text, const ListSpan& span) {
    const std::string_view inside = text.substr(span.open + 1, span.close - span.open - 1);
    const std::string cut = ",\n" + std::string(2 * (kListDepth + 1), ' ');
    std::vector<std::string_view> chunks;
    std::size_t from = 0;
    while (inside.size() - from > kChunkBytes) {
        std::size_t at = inside.find(cut, from + kChunkBytes);
        // A deeper line has more indentation.
        while (at != std::string_view::npos && at + cut.size() < inside.size() && inside[at + cut.size()] == ' ')
            at = inside.find(cut, at + 1);
        if (at == std::string_view::npos) break;
        chunks.push_back(inside.substr(from, at - from));
        from = at + 1;
    }
    chunks.push_back(inside.substr(from));
    return chunks;
}

// The objects of one list, parsed and decoded chunk by chunk on the worker
// threads; nothing when any chunk fails to parse or decode.
template <class T>
std::optional<std::vector<T>> decodeList(std::string_view text, const ListSpan& span) {
    const std::vector<std::string_view> chunks = listChunks(text, span);
    std::vector<std::vector<T>> parts(chunks.size());
    std::atomic<bool> failed{false};
    forEachChunk(chunks.size(), [&](std::size_t c, std::size_t) {
        if (failed) return;
        boost::json::monotonic_resource arena(2 * chunks[c].size() + 1024);
        boost::json::parse_options options;
        // A chunk is parsed as an array of its own, kListDepth levels less
        // deep than in the file.
        options.max_depth = Json::kMaxDepth - kListDepth;
        boost::json::stream_parser parser({}, options);
        parser.reset(&arena);
        boost::system::error_code error;
        parser.write("[", 1, error);
        if (!error) parser.write(chunks[c].data(), chunks[c].size(), error);
        if (!error) parser.write("]", 1, error);
        if (!error) parser.finish(error);
        if (error) {
            failed = true;
            return;
        }
        const boost::json::value array = parser.release();
        const auto& values = array.get_array();
        std::vector<T> objects(values.size());
        try {
            for (std::size_t i = 0; i < values.size(); ++i) fromJson(values[i], objects[i]);
        } catch (const JsonError&) {
            failed = true;
            return;
        }
        parts[c] = std::move(objects);
    });
    if (failed) return std::nullopt;
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size();
    std::vector<T> all;
    all.reserve(total);
    for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(all));
    return all;
}

// A current file with its lists read on several threads; nothing whenever the
// plain path must decide (another version, a damaged file, an odd layout).
std::optional<ZorvaDocument> decodeWithLists(std::string_view bytes) {
    const std::optional<ListSpans> spans = ListFinder(bytes).find();
    if (!spans || (!spans->entities && !spans->elements)) return std::nullopt;

    // The file with both lists emptied, read as before.
    std::vector<ListSpan> cuts;
    if (spans->entities) cuts.push_back(*spans->entities);
    if (spans->elements) cuts.push_back(*spans->elements);
    std::sort(cuts.begin(), cuts.end(), [](const ListSpan& a, const ListSpan& b) { return a.open < b.open; });
    std::string rest;
    std::size_t from = 0;
    for (const ListSpan& cut : cuts) {
        rest.append(bytes.substr(from, cut.open - from));
        rest += "[]";
        from = cut.close + 1;
    }
    rest.append(bytes.substr(from));
    std::optional<ZorvaDocument> doc;
    try {
        doc = withParsed(rest, [](const boost::json::value& top) { return decodeFast(top); });
    } catch (const FileError&) {
        return std::nullopt;
    }
    if (!doc) return std::nullopt;

    if (spans->entities) {
        auto entities = decodeList<Entity>(bytes, *spans->entities);
        if (!entities) return std::nullopt;
        doc->entities = SharedList<Entity>(std::move(*entities));
    }
    if (spans->elements) {
        auto elements = decodeList<BIMElement>(bytes, *spans->elements);
        if (!elements) return std::nullopt;
        doc->elements = SharedList<BIMElement>(std::move(*elements));
    }
    // The document reader settled the ids with the lists empty, so it runs
    // again on the full lists. The one failure it reports (no id left) is
    // left to the plain path.
    try {
        settleReadIDs(*doc);
    } catch (const JsonError&) {
        return std::nullopt;
    }
    return doc;
}

}  // namespace

ZorvaDocument decodeValue(const boost::json::value& top) {
    if (auto doc = decodeFast(top)) return std::move(*doc);
    return decodeMigratingValue(top);
}

ZorvaDocument decode(std::string_view bytes) {
    if (auto doc = decodeWithLists(bytes)) return std::move(*doc);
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
