#include "engine/IO/GitFormat.h"

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/ChildProcess.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace zorva {

namespace ZorvaText {

// ---- names as one word -------------------------------------------------------

namespace {

bool keptAsIs(UChar32 c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.:@+()[]").find(static_cast<char>(c)) != std::string_view::npos;
    }
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && keptAsIs(c)) {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        for (int32_t k = start; k < i; ++k) {
            out += '%';
            out += kHex[bytes[k] >> 4];
            out += kHex[bytes[k] & 15];
        }
    }
    return out;
}

std::string percentDecode(std::string_view key) {
    if (key.find('%') == std::string_view::npos) return std::string(key);
    std::string out;
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] != '%') {
            out += key[i];
            continue;
        }
        int high = i + 2 < key.size() ? hexDigit(key[i + 1]) : -1;
        int low = high >= 0 ? hexDigit(key[i + 2]) : -1;
        if (low < 0) return std::string(key);
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return isUtf8(out) ? out : std::string(key);
}

// ---- lines -------------------------------------------------------------------

namespace {

bool isTableKind(std::string_view kind) {
    return std::any_of(tables.begin(), tables.end(), [&](const TableLines& t) { return t.kind == kind; });
}

std::string_view stripCarriageReturn(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// Calls `f` with each non-empty line. A carriage return before the line feed
// is dropped, so text that went through a Windows checkout reads the same.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = stripCarriageReturn(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty()) f(line);
    }
}

}  // namespace

std::optional<Line> split(std::string_view line) {
    auto first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    Line result;
    result.kind = line.substr(0, first);
    std::string_view rest = line.substr(first + 1);
    if (result.kind == "header") {
        result.json = rest;
        return result;
    }
    auto keyEnd = rest.find(' ');
    if (keyEnd == std::string_view::npos) return std::nullopt;
    if (isTableKind(result.kind)) {
        keyEnd = rest.find(' ', keyEnd + 1);
        if (keyEnd == std::string_view::npos) return std::nullopt;
    }
    result.key = rest.substr(0, keyEnd);
    result.json = rest.substr(keyEnd + 1);
    return result;
}

std::string compact(const boost::json::value& value) { return Json::write(value, {.pretty = false, .sortKeys = true}); }

// ---- writing -----------------------------------------------------------------

namespace {

// Takes a member out of the object; nothing when it is missing.
std::optional<boost::json::value> takeMember(boost::json::object& o, std::string_view key) {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    boost::json::value v = std::move(it->value());
    o.erase(it);
    return v;
}

// The elements of an array of objects; none for anything else.
std::vector<const boost::json::value*> objectsOf(const std::optional<boost::json::value>& v) {
    std::vector<const boost::json::value*> result;
    if (!v || !v->is_array()) return result;
    for (const auto& element : v->get_array()) {
        if (!element.is_object()) return {};
        result.push_back(&element);
    }
    return result;
}

std::string rowLabel(const boost::json::object& row, std::size_t index) {
    if (const auto* name = row.if_contains("name"); name && name->is_string()) return std::string(name->get_string());
    if (const auto* id = row.if_contains("id")) return compact(*id);
    return std::to_string(index);
}

std::int64_t idOf(const boost::json::object& o) {
    const auto* id = o.if_contains("id");
    if (id && id->is_int64()) return id->get_int64();
    if (id && id->is_uint64() && id->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(id->get_uint64());
    return 0;
}

void appendNamedLines(std::string& out, std::string_view kind, const std::optional<boost::json::value>& members) {
    if (!members || !members->is_object()) return;
    std::vector<const boost::json::key_value_pair*> sorted;
    for (const auto& m : members->get_object()) sorted.push_back(&m);
    // Byte order of UTF-8 is code-point order.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key() < b->key(); });
    for (const auto* m : sorted) {
        out.append(kind).append(" ").append(percentEncode(m->key())).append(" ");
        out.append(compact(m->value())).append("\n");
    }
}

void appendObjectLines(std::string& out, std::string_view kind, const std::optional<boost::json::value>& list) {
    std::vector<std::pair<std::int64_t, const boost::json::value*>> sorted;
    for (const auto* o : objectsOf(list)) sorted.emplace_back(idOf(o->get_object()), o);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, o] : sorted) {
        out.append(kind).append(" ").append(std::to_string(id)).append(" ");
        out.append(compact(*o)).append("\n");
    }
}

}  // namespace

std::string encode(const ZorvaDocument& doc) {
    ZorvaDocument current = doc;
    current.formatVersion = ZorvaFile::currentFormatVersion;
    Json::ArenaScope arena;
    boost::json::value documentValue = toJson(current);
    if (!documentValue.is_object()) throw ZorvaFile::FileError::corrupt("cannot encode");
    auto& document = documentValue.get_object();

    auto entities = takeMember(document, "entities");
    auto elements = takeMember(document, "elements");
    auto blocks = takeMember(document, "blocks");
    auto variables = takeMember(document, "variables");

    std::string rows;
    for (const auto& table : tables) {
        auto member = takeMember(document, table.member);
        auto list = objectsOf(member);
        for (std::size_t i = 0; i < list.size(); ++i) {
            char index[32];
            std::snprintf(index, sizeof index, "%05zu", i);
            rows.append(table.kind).append(" ").append(index).append(" ");
            rows.append(percentEncode(rowLabel(list[i]->get_object(), i))).append(" ");
            rows.append(compact(*list[i])).append("\n");
        }
    }

    std::string out;
    out.append(magic).append("\n");
    out.append("header ").append(compact(documentValue)).append("\n");
    out.append(rows);
    appendNamedLines(out, "var", variables);
    appendNamedLines(out, "block", blocks);
    appendObjectLines(out, "entity", entities);
    appendObjectLines(out, "element", elements);
    return out;
}

// ---- reading -----------------------------------------------------------------

ZorvaDocument decode(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    if (lines.empty() || !lines.front().starts_with("#zorva-text")) throw ZorvaFile::FileError::notAnZorvaFile();

    Json::ArenaScope arena;
    auto storage = arena.storage();
    boost::json::object document(storage);
    boost::json::array entities(storage), elements(storage);
    boost::json::object blocks(storage), variables(storage);
    std::array<std::vector<std::pair<std::string_view, boost::json::value>>, tables.size()> rows;

    for (std::size_t n = 1; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (line.starts_with("<<<<<<<") || line.starts_with(">>>>>>>") || line == "=======")
            throw ZorvaFile::FileError::corrupt("unresolved merge conflict");
        auto parts = split(line);
        if (!parts) continue;
        boost::json::value value = Json::parse(parts->json, storage);
        if (parts->kind == "header") {
            if (value.is_object())
                for (auto& m : value.get_object()) document[m.key()] = std::move(m.value());
        } else if (parts->kind == "entity") {
            entities.push_back(std::move(value));
        } else if (parts->kind == "element") {
            elements.push_back(std::move(value));
        } else if (parts->kind == "block") {
            blocks[percentDecode(parts->key)] = std::move(value);
        } else if (parts->kind == "var") {
            variables[percentDecode(parts->key)] = std::move(value);
        } else {
            for (std::size_t t = 0; t < tables.size(); ++t)
                if (tables[t].kind == parts->kind) rows[t].emplace_back(parts->key, std::move(value));
        }
    }

    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (rows[t].empty()) continue;  // the document keeps a new drawing's rows
        std::stable_sort(rows[t].begin(), rows[t].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        boost::json::array table(storage);
        table.reserve(rows[t].size());
        for (auto& [key, row] : rows[t]) table.push_back(std::move(row));
        document[tables[t].member] = std::move(table);
    }
    document["entities"] = std::move(entities);
    document["elements"] = std::move(elements);
    document["blocks"] = std::move(blocks);
    document["variables"] = std::move(variables);

    std::int64_t version = ZorvaFile::currentFormatVersion;
    if (const auto* v = document.if_contains("formatVersion"); v && v->is_int64()) version = v->get_int64();

    boost::json::value envelope(boost::json::object_kind, storage);
    auto& e = envelope.get_object();
    e["app"] = boost::json::string_view(ZorvaFile::appName.data(), ZorvaFile::appName.size());
    e["formatVersion"] = version;
    e["document"] = std::move(document);
    return ZorvaFile::decodeValue(envelope);
}

// ---- comparing ---------------------------------------------------------------

namespace {

struct Indexed {
    std::string_view kind;
    std::string_view json;
};

// Identity of a line: its kind and its key; a table row by its label alone,
// so renumbering rows does not make them look changed.
std::unordered_map<std::string, Indexed> indexLines(std::string_view text) {
    std::unordered_map<std::string, Indexed> index;
    forEachLine(text, [&](std::string_view line) {
        if (line.front() == '#') return;
        auto parts = split(line);
        if (!parts) return;
        std::string_view key = parts->key;
        if (isTableKind(parts->kind)) key = key.substr(key.rfind(' ') + 1);
        std::string identity;
        identity.reserve(parts->kind.size() + 1 + key.size());
        identity.append(parts->kind).append(" ").append(key);
        index.insert_or_assign(std::move(identity), Indexed{parts->kind, parts->json});
    });
    return index;
}

// An optional sign and decimal digits; anything else, or a number past 64
// bits, counts as 0.
std::int64_t numericKey(std::string_view key) {
    std::string_view digits = key;
    bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::string_view text = negative ? key : digits;  // from_chars reads a minus itself, never a plus
    std::int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

}  // namespace

std::vector<Change> diff(std::string_view oldText, std::string_view newText) {
    auto before = indexLines(oldText);
    auto after = indexLines(newText);
    std::vector<Change> changes;
    auto keyOf = [](const std::string& identity, std::string_view kind) { return identity.substr(kind.size() + 1); };
    for (const auto& [identity, line] : after) {
        auto old = before.find(identity);
        if (old == before.end())
            changes.push_back({ChangeKind::added, std::string(line.kind), keyOf(identity, line.kind)});
        else if (old->second.json != line.json)
            changes.push_back({ChangeKind::modified, std::string(line.kind), keyOf(identity, line.kind)});
    }
    for (const auto& [identity, line] : before)
        if (!after.contains(identity))
            changes.push_back({ChangeKind::removed, std::string(line.kind), keyOf(identity, line.kind)});

    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        if (a.object != b.object) return a.object < b.object;
        auto na = numericKey(a.key), nb = numericKey(b.key);
        if (na != nb) return na < nb;
        return a.key < b.key;
    });
    return changes;
}

std::string Change::description() const {
    return std::string(enumName(kind)) + " " + object + " " + percentDecode(key);
}

void hashAppend(Hasher& h, const Change& change) {
    hashAppend(h, static_cast<std::int64_t>(change.kind));
    hashAppend(h, change.object);
    hashAppend(h, change.key);
}

}  // namespace ZorvaText

// ---- git ---------------------------------------------------------------------

namespace GitVersioning {

namespace {

// A repository's own configuration could otherwise run programs of its
// choosing (hooks, a file-system monitor) whenever a drawing is committed.
const std::vector<std::string> kSafetyOptions = {"-c", "core.quotepath=off", "-c", "core.hooksPath=/dev/null",
                                                 "-c", "core.fsmonitor=false"};
constexpr auto kGitTimeout = std::chrono::minutes(5);

std::string trimmed(std::string_view text) {
    const char* space = " \t\r\n\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

std::string validUtf8(std::string_view text) {
    if (ZorvaText::isUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";  // U+FFFD
        else
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string nameOf(const std::filesystem::path& file) { return file.filename().string(); }

void checkRevision(const std::string& revision) {
    if (revision.starts_with("-"))
        throw GitError("Invalid revision \"" + revision + "\": a revision cannot begin with \"-\"");
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::system_error(errno, std::generic_category(), "Cannot read \"" + file.string() + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void hashAppend(Hasher& h, const Commit& commit) {
    hashAppend(h, commit.hash);
    hashAppend(h, commit.author);
    hashAppend(h, commit.date);
    hashAppend(h, commit.message);
}

std::optional<std::string> gitPath() {
    for (const char* candidate : {"/usr/bin/git", "/opt/homebrew/bin/git", "/usr/local/bin/git"})
        if (::access(candidate, X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
    return std::nullopt;
}

std::string git(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    auto executable = gitPath();
    if (!executable) throw GitError("git is not installed (install the Xcode command line tools)");
    ChildProcess::Options options;
    options.executable = *executable;
    options.arguments = {"-C", folder.string()};
    options.arguments.insert(options.arguments.end(), kSafetyOptions.begin(), kSafetyOptions.end());
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.environment = {{"GIT_TERMINAL_PROMPT", "0"}, {"LC_ALL", "C"}};
    options.timeout = kGitTimeout;

    auto result = ChildProcess::run(options);
    std::string head = "git " + (arguments.empty() ? std::string() : arguments.front()) + ": ";
    if (result.timedOut)
        throw GitError(head + "stopped after " +
                       std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kGitTimeout).count()) + " s");
    if (!result.succeeded()) throw GitError(head + trimmed(validUtf8(result.err)));
    return validUtf8(result.out);
}

std::optional<std::string> commit(const ZorvaDocument& doc, const std::filesystem::path& file,
                                  const std::string& message, const std::string& author) {
    auto folder = folderOf(file);
    auto name = nameOf(file);
    try {
        git({"rev-parse", "--git-dir"}, folder);
    } catch (const GitError&) {
        git({"init", "-q"}, folder);
    }
    AtomicWrite::writeFile(file, ZorvaText::encode(doc));
    git({"add", "--", name}, folder);
    if (trimmed(git({"status", "--porcelain", "--", name}, folder)).empty()) return std::nullopt;

    std::string local = author;
    std::replace(local.begin(), local.end(), ' ', '.');
    std::transform(local.begin(), local.end(), local.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // ".invalid" is reserved: the address can never reach a real mail host.
    std::string email = local + "@zorva.invalid";
    git({"-c", "user.name=" + author, "-c", "user.email=" + email, "commit", "-q", "-m",
         message.empty() ? "Update " + name : message, "--", name},
        folder);
    return trimmed(git({"rev-parse", "HEAD"}, folder));
}

std::vector<Commit> log(const std::filesystem::path& file, int limit) {
    // Outside a repository, or before its first commit, git log fails; the
    // file simply has no history yet. A missing git still says so.
    if (gitPath()) {
        try {
            git({"rev-parse", "--verify", "-q", "HEAD"}, folderOf(file));
        } catch (const GitError&) {
            return {};
        }
    }
    std::string out = git({"log", "-n", std::to_string(limit), "--format=%H%x1f%an%x1f%aI%x1f%s", "--", nameOf(file)},
                          folderOf(file));
    std::vector<Commit> commits;
    std::string_view rest = out;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            auto unit = line.find('\x1f', start);
            fields.emplace_back(line.substr(start, unit == std::string_view::npos ? unit : unit - start));
            if (unit == std::string_view::npos) break;
            start = unit + 1;
        }
        if (fields.size() >= 4) commits.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return commits;
}

std::string text(const std::filesystem::path& file, const std::string& revision) {
    checkRevision(revision);
    return git({"show", revision + ":./" + nameOf(file)}, folderOf(file));
}

ZorvaDocument document(const std::filesystem::path& file, const std::string& revision) {
    return ZorvaText::decode(text(file, revision));
}

std::vector<ZorvaText::Change> diff(const std::filesystem::path& file, const std::string& from,
                                    const std::optional<std::string>& to) {
    std::string oldText = text(file, from);
    std::string newText = to ? text(file, *to) : readFile(file);
    return ZorvaText::diff(oldText, newText);
}

}  // namespace GitVersioning
}  // namespace zorva
