#pragma once
// A drawing's safety net over its life: the repair of damaged native files,
// the recovery journal of changes and its autosave timer, and the recovery
// files a crash leaves behind.
//
// Journal files hold one compact JSON record per line: a "base" snapshot of
// the whole document first, then "delta" records of what changed since the
// line before. Change records are appended in place; a write that fails half
// way is cut back, so a journal never holds a broken line in its middle.

#include "engine/Commands/Task.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

class Editor;
struct DocumentDiff;

// What a repair found and did. `text` is what the user reads.
struct RecoveryReport {
    std::vector<std::string> messages;
    std::int64_t droppedEntities = 0;
    std::int64_t droppedElements = 0;
    std::int64_t droppedBlocks = 0;
    std::vector<std::string> droppedKeys;  // unsorted
    bool truncatedRepaired = false;
    std::int64_t fixes = 0;  // mends made by the audit

    bool isClean() const { return messages.empty(); }
    // "No errors found." or the messages, one a line.
    std::string text() const;

    friend bool operator==(const RecoveryReport&, const RecoveryReport&) = default;
};

namespace ZorvaFile {

// Reads as much of a native file as can be read: the ordinary reader first,
// else every object, element, block and setting decoded on its own (the bad
// ones dropped and counted), a cut-off text closed after its last complete
// nested value; then the audit. Throws FileError when no document can be had
// (not JSON, not a drawing, a newer format).
std::pair<ZorvaDocument, RecoveryReport> recover(std::string_view bytes);

// Mends broken references in place: openings without a host wall, duplicate
// ids, missing layers, layer "0", levels and layouts. Throws FileError
// (corrupt) when an id is so large that no id is left above it.
void audit(ZorvaDocument& doc, RecoveryReport& report);

// The text closed after its last complete nested value (or cut after a
// complete top-level value), or nothing when it cannot be closed that way.
std::optional<std::string> repairTruncatedJSON(std::string_view bytes);

}  // namespace ZorvaFile

// One line of a journal.
struct JournalRecord {
    std::string t;     // "base" or "delta"
    std::string date;  // ISO 8601 UTC, whole seconds
    std::optional<std::string> label;
    std::optional<ZorvaDocument> doc;   // snapshots
    std::optional<ZorvaDocument> meta;  // the document without entities and elements
    std::optional<std::vector<Entity>> upsertEntities;
    std::optional<std::vector<std::int64_t>> removeEntities;
    std::optional<std::vector<std::int64_t>> entityOrder;
    std::optional<std::vector<BIMElement>> upsertElements;
    std::optional<std::vector<std::int64_t>> removeElements;
    std::optional<std::vector<std::int64_t>> elementOrder;
};

// The compact one-line JSON of a record, and back; decode throws JsonError
// when `t` or `date` is missing or any present field is unreadable.
std::string encodeJournalRecord(const JournalRecord& record);
JournalRecord decodeJournalRecord(std::string_view line);

// The journal file of one document. The file outlives the object: that is
// how a journal survives a crash.
class DocumentJournal {
public:
    // Writes the snapshot line, replacing any file at `url`; creates the folder.
    DocumentJournal(std::filesystem::path url, const ZorvaDocument& base);
    DocumentJournal(const DocumentJournal&) = delete;
    DocumentJournal& operator=(const DocumentJournal&) = delete;

    // Appends a change record; false (nothing written) when `doc` is the
    // document last recorded. Throws when the file is missing or the write
    // fails; the journal then still holds every change since the last record
    // that reached the file.
    bool record(const ZorvaDocument& doc, const std::optional<std::string>& label = std::nullopt);
    // Rewrites the file as one snapshot of the last recorded document.
    void compact();
    // Deletes the file; never fails.
    void discard();

    const std::filesystem::path& url() const { return url_; }
    std::int64_t recordCount() const { return recordCount_; }

    struct Replay {
        ZorvaDocument doc;
        std::int64_t applied = 0;  // change records applied after the last snapshot
        bool damagedTail = false;  // a line that did not read ended the replay
        std::optional<std::string> date;
    };
    // Replays a journal file. Throws IOError "the journal has no readable
    // snapshot", or the read error.
    static Replay recover(const std::filesystem::path& url);

    // "<application data>/Recovery" (the temporary folder's when there is no
    // home). Nothing is created.
    static std::filesystem::path defaultFolder();

private:
    std::filesystem::path url_;
    ZorvaDocument last_;
    ZorvaDocument lastMeta_;
    std::int64_t recordCount_ = 0;
};

// The recovery journal of one editor, recorded on a timer.
class AutosaveJournal : public std::enable_shared_from_this<AutosaveJournal> {
public:
    // Creates the journal with the editor's document; neither starts nor
    // registers. Without `url` the journal is "<drawing>-<8 hex>.zorvajournal"
    // in DocumentJournal::defaultFolder().
    AutosaveJournal(Editor& editor, std::optional<std::filesystem::path> url, double interval);
    AutosaveJournal(const AutosaveJournal&) = delete;
    AutosaveJournal& operator=(const AutosaveJournal&) = delete;
    ~AutosaveJournal();

    // Editors by identity to their running autosave.
    static std::map<const Editor*, std::shared_ptr<AutosaveJournal>>& active();
    static std::shared_ptr<AutosaveJournal> session(const Editor& editor);

    // Registers and (re)starts the timer on the main executor. The timer is a
    // daemon: nothing waits for it, and it records only while its executor
    // runs (the read-eval-print loop, the agent server).
    void start();
    // Records the editor's document now; false when nothing changed, the
    // editor is gone or the recording failed.
    bool tick();
    // Stops the timer, unregisters, and deletes the file unless `keep`.
    void stop(bool keep);

    DocumentJournal& journal() { return *journal_; }
    const DocumentJournal& journal() const { return *journal_; }
    // The editor, or null once it has been destroyed.
    Editor* editor() const;
    double interval = 5;

    // The timer's period in milliseconds: at least 1 s; a non-finite or
    // enormous interval saturates to a day.
    static std::int64_t periodMilliseconds(double interval);

private:
    std::unique_ptr<DocumentJournal> journal_;
    std::weak_ptr<Editor* const> editor_;
    const Editor* editorKey_ = nullptr;
    std::optional<JoinHandle> task_;
};

// A file left by a crash: a journal or an autosave copy.
struct RecoveryFile {
    std::filesystem::path url;
    std::string kind;  // "journal" or "autosave"
    std::filesystem::file_time_type date = std::filesystem::file_time_type::min();
    std::string name;  // shown to the user

    friend bool operator==(const RecoveryFile&, const RecoveryFile&) = default;
};

namespace RecoveryFiles {

// "<application data>/Autosave"; never created.
std::filesystem::path autosaveFolder();
// The journals and autosave copies in the folders, newest first; never throws.
std::vector<RecoveryFile> list(const std::vector<std::filesystem::path>& folders);
// The document and a line saying how it was recovered.
std::pair<ZorvaDocument, std::string> open(const RecoveryFile& file);

}  // namespace RecoveryFiles
}  // namespace zorva

namespace zorva {

// One saved version in the manifest beside a drawing.
struct DocumentVersion {
    std::int64_t number = 0;
    std::string date;  // ISO 8601 UTC, whole seconds
    std::string message;
    std::string author;
    std::string file;  // inside the versions folder
    std::int64_t entities = 0;
    std::int64_t elements = 0;
    std::string fingerprint;

    friend bool operator==(const DocumentVersion&, const DocumentVersion&) = default;
};

// Numbered copies of a drawing in "<file>-versions" beside it, described by
// "versions.json". Errors with a message are DocumentIO::IOError.
namespace DocumentVersions {

std::filesystem::path folder(const std::filesystem::path& documentURL);
// Ascending by number; empty when the manifest is missing or unreadable.
std::vector<DocumentVersion> list(const std::filesystem::path& documentURL);
// The new version, or nothing when the drawing equals the newest one and
// `force` is off. Numbers continue past the highest number in the manifest
// and past every version file present, so a lost manifest never makes a
// save overwrite an older version.
std::optional<DocumentVersion> save(const ZorvaDocument& doc, const std::filesystem::path& documentURL,
                                    const std::string& message, const std::optional<std::string>& author,
                                    const std::string& date, bool force);
ZorvaDocument load(std::int64_t number, const std::filesystem::path& documentURL);
// Version `from` against version `to`, or against `current` when no number
// is given ("nothing to compare with" when neither is), without geometric
// matching. Version errors come first.
DocumentDiff diff(std::int64_t from, std::optional<std::int64_t> to, const std::filesystem::path& documentURL,
                  const ZorvaDocument* current);
void remove(std::int64_t number, const std::filesystem::path& documentURL);
void prune(std::int64_t keep, const std::filesystem::path& documentURL);
// FNV-1a 64 of the bytes, lower-case hexadecimal without leading zeros.
std::string fingerprint(std::string_view bytes);
void writeManifest(std::vector<DocumentVersion> versions, const std::filesystem::path& documentURL);

}  // namespace DocumentVersions

// Who made a change: USERNAME, else the project's author, else the login name.
std::string markupAuthor(const ZorvaDocument& doc);

}  // namespace zorva
