// Saved versions of a drawing: numbered native files beside it and their
// manifest.

#include "engine/IO/DocumentHistory.h"

#include "engine/Commands/SysVarCatalog.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/IO/DocumentCompare.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/Json.h"

#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zorva {

namespace fs = std::filesystem;

std::string markupAuthor(const ZorvaDocument& doc) {
    if (auto name = doc.variable("USERNAME"); name && !name->empty()) return *name;
    if (!doc.info.author.empty()) return doc.info.author;
    return SysVarCatalog::loginName();
}

namespace DocumentVersions {

namespace {

fs::path versionsManifestPath(const fs::path& documentURL) { return folder(documentURL) / "versions.json"; }

std::string versionFileName(std::int64_t number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "v%04lld.zorva", static_cast<long long>(number));
    return buf;
}

// The number of a version file "vNNNN.zorva", or nothing for other names.
std::optional<std::int64_t> versionFileNumber(const std::string& name) {
    if (name.size() < 8 || name[0] != 'v' || !name.ends_with(".zorva")) return std::nullopt;
    std::string_view digits(name.data() + 1, name.size() - 1 - 6);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

std::optional<DocumentVersion> versionFromJson(const boost::json::value& v) {
    if (!v.is_object()) return std::nullopt;
    const auto& o = v.as_object();
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto* t = o.if_contains(key);
        if (!t || !t->is_string()) return std::nullopt;
        return std::string(t->as_string());
    };
    auto integer = [&](const char* key) -> std::optional<std::int64_t> {
        const auto* t = o.if_contains(key);
        if (!t || !t->is_int64()) return std::nullopt;
        return t->get_int64();
    };
    DocumentVersion out;
    auto number = integer("number"), entities = integer("entities"), elements = integer("elements");
    auto date = text("date"), message = text("message"), author = text("author"), file = text("file"),
         fp = text("fingerprint");
    if (!number || !entities || !elements || !date || !message || !author || !file || !fp) return std::nullopt;
    out.number = *number;
    out.entities = *entities;
    out.elements = *elements;
    out.date = *date;
    out.message = *message;
    out.author = *author;
    out.file = *file;
    out.fingerprint = *fp;
    return out;
}

std::vector<DocumentVersion> versionsRead(const fs::path& documentURL) {
    std::vector<DocumentVersion> out;
    try {
        boost::json::value v = Json::parse(FileImport::readBytes(versionsManifestPath(documentURL)));
        if (!v.is_array()) return {};
        for (const auto& item : v.as_array()) {
            auto version = versionFromJson(item);
            if (!version) return {};
            out.push_back(std::move(*version));
        }
    } catch (...) {
        return {};
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return out;
}

[[noreturn]] void noVersion(std::int64_t number) { throw DocumentIO::IOError("no version " + std::to_string(number)); }

}  // namespace

fs::path folder(const fs::path& documentURL) {
    fs::path out = documentURL;
    out += "-versions";
    return out;
}

std::vector<DocumentVersion> list(const fs::path& documentURL) { return versionsRead(documentURL); }

std::string fingerprint(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char buf[20];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(h));
    return buf;
}

void writeManifest(std::vector<DocumentVersion> versions, const fs::path& documentURL) {
    std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    boost::json::array out;
    for (const DocumentVersion& v : versions) {
        boost::json::object o;
        o["number"] = v.number;
        o["date"] = v.date;
        o["message"] = v.message;
        o["author"] = v.author;
        o["file"] = v.file;
        o["entities"] = v.entities;
        o["elements"] = v.elements;
        o["fingerprint"] = v.fingerprint;
        out.push_back(std::move(o));
    }
    Json::WriteOptions options;
    options.pretty = true;
    options.sortKeys = true;
    AtomicWrite::writeFile(versionsManifestPath(documentURL), Json::write(out, options));
}

std::optional<DocumentVersion> save(const ZorvaDocument& doc, const fs::path& documentURL, const std::string& message,
                                    const std::optional<std::string>& author, const std::string& date, bool force) {
    const fs::path dir = folder(documentURL);
    fs::create_directories(dir);
    const std::string bytes = ZorvaFile::encode(doc);
    const std::string print = fingerprint(bytes);
    std::vector<DocumentVersion> versions = versionsRead(documentURL);
    if (!force && !versions.empty() && versions.back().fingerprint == print) return std::nullopt;
    std::int64_t highest = versions.empty() ? 0 : versions.back().number;
    // A manifest that could not be read must not make this save overwrite
    // the version files that are still there.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (auto n = versionFileNumber(it->path().filename().string())) highest = std::max(highest, *n);
    if (highest == std::numeric_limits<std::int64_t>::max()) throw DocumentIO::IOError("no version number is left");
    DocumentVersion v;
    v.number = highest + 1;
    v.file = versionFileName(v.number);
    AtomicWrite::writeFile(dir / v.file, bytes);
    v.date = date;
    v.message = message.empty() ? "Checkpoint " + std::to_string(v.number) : message;
    v.author = author ? *author : markupAuthor(doc);
    v.entities = std::int64_t(doc.entities.size());
    v.elements = std::int64_t(doc.elements.size());
    v.fingerprint = print;
    versions.push_back(v);
    writeManifest(std::move(versions), documentURL);
    return v;
}

ZorvaDocument load(std::int64_t number, const fs::path& documentURL) {
    for (const DocumentVersion& v : versionsRead(documentURL))
        if (v.number == number) {
            // The manifest names files inside the folder only.
            if (fs::path(v.file).filename().string() != v.file) noVersion(number);
            return ZorvaFile::decode(FileImport::readBytes(folder(documentURL) / v.file));
        }
    noVersion(number);
}

DocumentDiff diff(std::int64_t from, std::optional<std::int64_t> to, const fs::path& documentURL,
                  const ZorvaDocument* current) {
    const ZorvaDocument older = load(from, documentURL);
    if (to) return DocumentCompare::compare(older, load(*to, documentURL), false);
    if (!current) throw DocumentIO::IOError("nothing to compare with");
    return DocumentCompare::compare(older, *current, false);
}

void remove(std::int64_t number, const fs::path& documentURL) {
    std::vector<DocumentVersion> versions = versionsRead(documentURL);
    auto it = std::find_if(versions.begin(), versions.end(), [&](const auto& v) { return v.number == number; });
    if (it == versions.end()) noVersion(number);
    if (fs::path(it->file).filename().string() == it->file && !it->file.empty()) {
        std::error_code ec;
        fs::remove(folder(documentURL) / it->file, ec);
    }
    versions.erase(it);
    writeManifest(std::move(versions), documentURL);
}

void prune(std::int64_t keep, const fs::path& documentURL) {
    std::vector<DocumentVersion> versions = versionsRead(documentURL);
    std::int64_t count = std::int64_t(versions.size());
    std::int64_t drop = count - std::max<std::int64_t>(keep, 0);
    for (std::int64_t i = 0; i < drop; ++i) remove(versions[std::size_t(i)].number, documentURL);
}

}  // namespace DocumentVersions
}  // namespace zorva
