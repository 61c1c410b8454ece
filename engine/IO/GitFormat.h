#pragma once
// Drawings under version control.
//
// ZorvaText is the line-per-object text form (".zorvat"): the native file's
// document object cut into one line per table row, variable, block, entity
// and building element, so that git stores, diffs and merges drawings line by
// line and two people editing different objects touch different lines:
//
//   #zorva-text 1
//   header {"currentLayer":"0","formatVersion":6,...}
//   layer 00000 0 {"color":...,"name":"0",...}
//   var GRIDMODE "1"
//   entity 12 {"color":...,"geometry":{...},"id":12,...}
//
// GitVersioning commits that text with the git program and reads it back.

#include "engine/IO/ChangeKind.h"
#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ZorvaText {

inline constexpr std::string_view fileExtension = "zorvat";
inline constexpr std::string_view magic = "#zorva-text 1";

// The document tables written one row per line, in this order: document
// member, then the line's kind word.
struct TableLines {
    std::string_view member;
    std::string_view kind;
};
inline constexpr std::array<TableLines, 8> tables = {{
    {"layers", "layer"},
    {"materials", "material"},
    {"levels", "level"},
    {"wallTypes", "walltype"},
    {"openingTypes", "openingtype"},
    {"slabTypes", "slabtype"},
    {"layouts", "layout"},
    {"namedViews", "view"},
}};

// One object-level difference between two texts.
struct Change {
    ChangeKind kind = ChangeKind::modified;
    std::string object;  // the line's kind word: header, layer, var, block, entity...
    std::string key;     // as written: an id, a percent-encoded name or label; empty for the header

    // "modified entity 7"; the key percent-decoded.
    std::string description() const;

    friend bool operator==(const Change&, const Change&) = default;
};
void hashAppend(Hasher& h, const Change& change);

// A line cut into its parts; views into the line.
struct Line {
    std::string_view kind;
    std::string_view key;  // "00012 Wall%201" for table rows
    std::string_view json;
};

// Throws ZorvaFile::FileError or the JSON writer's error.
std::string encode(const ZorvaDocument& doc);
// Throws ZorvaFile::FileError, or JsonError for a line whose JSON does not parse.
ZorvaDocument decode(std::string_view text);
// The changes from the old text to the new one, sorted by object, then by the
// key's number, then by the key's text. Never fails.
std::vector<Change> diff(std::string_view oldText, std::string_view newText);
std::optional<Line> split(std::string_view line);
// Compact JSON with keys sorted at every level; a bare scalar is allowed.
std::string compact(const boost::json::value& value);

// Names and labels as one word: everything but Unicode letters, marks,
// numbers and "-_.:@+()[]" becomes %XX per UTF-8 byte.
std::string percentEncode(std::string_view text);
// The key unchanged when it holds a stray "%" or does not decode to UTF-8.
std::string percentDecode(std::string_view key);

}  // namespace ZorvaText

namespace GitVersioning {

struct Commit {
    std::string hash;
    std::string author;
    std::string date;     // strict ISO 8601, as git prints it
    std::string message;  // the subject line

    friend bool operator==(const Commit&, const Commit&) = default;
};
void hashAppend(Hasher& h, const Commit& commit);

class GitError : public std::runtime_error {
public:
    explicit GitError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The first of the usual install locations that holds an executable git.
std::optional<std::string> gitPath();

// Runs git in `folder` and returns its standard output (invalid UTF-8
// replaced). The repository's hooks and file-system monitor are switched off
// for the run, standard input is /dev/null and a run is stopped after five
// minutes. Throws GitError when git is missing, fails or times out, and
// ChildProcessError when it cannot be started.
std::string git(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// Writes the document's text form to `file` and commits it in the file's
// folder (creating a repository there when none encloses it). Returns the new
// commit's hash, or nothing when the file did not change.
std::optional<std::string> commit(const ZorvaDocument& doc, const std::filesystem::path& file,
                                  const std::string& message, const std::string& author);

// The newest `limit` commits that touched the file, newest first; none
// outside a repository or before its first commit.
std::vector<Commit> log(const std::filesystem::path& file, int limit);

// The file's text, or document, at a revision. A revision beginning with "-"
// is refused, so it can never be read as an option.
std::string text(const std::filesystem::path& file, const std::string& revision);
ZorvaDocument document(const std::filesystem::path& file, const std::string& revision);

// From the file at `from` to the file at `to`, or to the file on disk.
std::vector<ZorvaText::Change> diff(const std::filesystem::path& file, const std::string& from,
                                    const std::optional<std::string>& to = std::nullopt);

}  // namespace GitVersioning
}  // namespace zorva
