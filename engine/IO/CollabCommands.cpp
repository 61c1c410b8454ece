// The lifecycle commands: saved versions, recovery of damaged drawings and
// of what a crash left behind, and the change journal.

#include "engine/IO/CollabCommands.h"

#include "engine/IO/LaserExport.h"
#include "engine/IO/PDFImport.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/IO/DocumentCompare.h"
#include "engine/IO/DocumentHistory.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/GitFormat.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/Signatures.h"
#include "engine/IO/ZorvaFile.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <set>
#include <exception>

namespace zorva::CollabCommands {

namespace fs = std::filesystem;

namespace {

// A command error passes unchanged; any other error becomes one with its text.
[[noreturn]] void collabRethrow(const std::string& prefix) {
    try {
        throw;
    } catch (const CommandError&) {
        throw;
    } catch (const std::exception& e) {
        throw CommandError::invalid(prefix + e.what());
    }
}

std::string collabIsoDate(fs::file_time_type t) {
    if (t == fs::file_time_type::min()) return "0001-01-01T00:00:00Z";
    auto sys = std::chrono::file_clock::to_sys(t);
    return FileSignature::isoTime(sys);
}

// The text's non-empty lines, one log line each; at most `limit` of them.
void printLines(Editor& ed, const std::string& text, std::size_t limit = SIZE_MAX) {
    std::size_t start = 0;
    std::size_t printed = 0;
    while (start <= text.size() && printed < limit) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            ed.print(text.substr(start, end - start));
            ++printed;
        }
        start = end + 1;
    }
}

// A version number the user picks from the list; with `allowCurrent`, 0 or
// Enter picks the current drawing (no number).
Task<std::optional<std::int64_t>> pickVersion(Editor& ed, fs::path file, std::string text, bool allowCurrent) {
    std::vector<DocumentVersion> versions = DocumentVersions::list(file);
    if (versions.empty()) throw CommandError::invalid("No versions saved yet (VERSIONS Save).");
    const std::int64_t newest = versions.back().number;
    const std::int64_t fallback = allowCurrent ? 0 : newest;
    std::string message = allowCurrent ? text + " or 0 for the current drawing" : text;
    Task<std::optional<std::int64_t>> answerAsk = ed.getInteger(message, fallback);
    std::optional<std::int64_t> answer = co_await std::move(answerAsk);
    std::int64_t n = answer.value_or(fallback);
    if (allowCurrent && n == 0) co_return std::nullopt;
    bool listed = false;
    for (const DocumentVersion& v : DocumentVersions::list(file)) listed = listed || v.number == n;
    if (!listed) throw CommandError::invalid("No version " + std::to_string(n) + ".");
    co_return n;
}

// The report of a diff, at most this many lines.
constexpr std::size_t kVersionDiffLines = 300;

Task<void> versionsCommand(Editor& ed) {
    if (!ed.fileURL) throw CommandError::invalid("Save the drawing first: versions are stored next to the file.");
    const fs::path file = *ed.fileURL;
    std::string optionPrompt = "Enter an option";
    Task<std::optional<std::string>> optionAsk = ed.getKeyword(optionPrompt, {"Save", "List", "Restore", "Diff", "Delete", "Prune"}, "List");
    std::optional<std::string> option = co_await std::move(optionAsk);
    const std::string choice = option.value_or("List");
    if (choice == "Save") {
        Task<std::optional<std::string>> messageAsk = ed.getString("Checkpoint message <none>", std::nullopt);
        std::optional<std::string> message = co_await std::move(messageAsk);
        try {
            auto saved = DocumentVersions::save(ed.doc(), file, message.value_or(""), std::nullopt,
                                                FileSignature::isoTime(std::chrono::system_clock::now()), false);
            if (!saved) ed.print("No changes since the last version.");
            else ed.print("Saved version " + std::to_string(saved->number) + ": " + saved->message);
        } catch (...) {
            collabRethrow("");
        }
    } else if (choice == "List") {
        std::vector<DocumentVersion> versions = DocumentVersions::list(file);
        if (versions.empty()) ed.print("No versions saved yet.");
        for (const DocumentVersion& v : versions)
            ed.print("v" + std::to_string(v.number) + "  " + v.date + "  " + v.author + "  " +
                     std::to_string(v.entities) + " objects, " + std::to_string(v.elements) + " elements  \u2014 " +
                     v.message);
    } else if (choice == "Restore") {
        Task<std::optional<std::int64_t>> pick = pickVersion(ed, file, "Enter version to restore", false);
        std::int64_t n = *co_await std::move(pick);
        ZorvaDocument restored;
        try {
            restored = DocumentVersions::load(n, file);
        } catch (...) {
            collabRethrow("");
        }
        ed.setDoc(std::move(restored));
        ed.setSelection({});
        ed.print("Restored version " + std::to_string(n) + " (U to undo).");
    } else if (choice == "Diff") {
        Task<std::optional<std::int64_t>> olderPick = pickVersion(ed, file, "Enter older version", false);
        std::optional<std::int64_t> older = co_await std::move(olderPick);
        Task<std::optional<std::int64_t>> newerPick = pickVersion(ed, file, "Enter newer version", true);
        std::optional<std::int64_t> newer = co_await std::move(newerPick);
        DocumentDiff diff;
        try {
            diff = DocumentVersions::diff(*older, newer, file, &ed.doc());
        } catch (...) {
            collabRethrow("");
        }
        printLines(ed, diff.report(), kVersionDiffLines);
        // The changed objects the current drawing still has; removed ones are gone.
        std::set<std::int64_t> changed;
        for (const DocumentChange& c : diff.differences()) {
            if (c.kind == ChangeKind::removed) continue;
            if (ed.doc().contains(c.id)) changed.insert(c.id);
        }
        ed.setSelection(std::move(changed));
    } else if (choice == "Delete") {
        Task<std::optional<std::int64_t>> pick = pickVersion(ed, file, "Enter version to delete", false);
        std::int64_t n = *co_await std::move(pick);
        try {
            DocumentVersions::remove(n, file);
        } catch (...) {
            collabRethrow("");
        }
        ed.print("Deleted version " + std::to_string(n) + ".");
    } else if (choice == "Prune") {
        Task<std::optional<std::int64_t>> keepAsk = ed.getInteger("Number of newest versions to keep", 10);
        std::optional<std::int64_t> keep = co_await std::move(keepAsk);
        try {
            DocumentVersions::prune(keep.value_or(10), file);
        } catch (...) {
            collabRethrow("");
        }
        ed.print(std::to_string(DocumentVersions::list(file).size()) + " versions kept.");
    }
}

// The changed objects of a text-form diff that the drawing in memory holds:
// entities and elements by id, removed ones left out.
std::set<std::int64_t> gitChangedIDs(const std::vector<ZorvaText::Change>& changes, const ZorvaDocument& doc) {
    std::set<std::int64_t> ids;
    for (const ZorvaText::Change& c : changes) {
        if (c.kind == ChangeKind::removed || (c.object != "entity" && c.object != "element")) continue;
        std::int64_t id = 0;
        const char* end = c.key.data() + c.key.size();
        auto [ptr, ec] = std::from_chars(c.key.data(), end, id);
        if (ec == std::errc() && ptr == end && !c.key.empty() && doc.contains(id)) ids.insert(id);
    }
    return ids;
}

// The diff list of GITVERSION, at most this many lines after the counts.
constexpr std::size_t kGitDiffLines = 300;
constexpr int kGitLogLimit = 50;

Task<void> gitVersionsCommand(Editor& ed) {
    if (!ed.fileURL) throw CommandError::invalid("Save the drawing first: the .zorvat file is written next to it.");
    fs::path textFile = *ed.fileURL;
    textFile.replace_extension(ZorvaText::fileExtension);
    std::string optionPrompt = "Enter an option";
    Task<std::optional<std::string>> optionAsk = ed.getKeyword(optionPrompt, {"Commit", "Log", "Diff", "Checkout"}, "Log");
    std::optional<std::string> option = co_await std::move(optionAsk);
    const std::string choice = option.value_or("Log");
    if (choice == "Commit") {
        Task<std::optional<std::string>> messageAsk = ed.getString("Commit message", std::nullopt);
        std::optional<std::string> message = co_await std::move(messageAsk);
        std::optional<std::string> hash;
        try {
            hash = GitVersioning::commit(ed.doc(), textFile, message.value_or(""), markupAuthor(ed.doc()));
        } catch (...) {
            collabRethrow("");
        }
        if (hash) ed.print("Committed " + hash->substr(0, 10) + " " + textFile.filename().string() + ".");
        else ed.print("No changes to commit.");
    } else if (choice == "Log") {
        std::vector<GitVersioning::Commit> commits;
        try {
            commits = GitVersioning::log(textFile, kGitLogLimit);
        } catch (...) {
            collabRethrow("");
        }
        if (commits.empty()) ed.print("No commits yet (GITVERSION Commit).");
        for (const auto& c : commits)
            ed.print(c.hash.substr(0, 10) + "  " + c.date + "  " + c.author + "  " + c.message);
    } else if (choice == "Diff") {
        Task<std::optional<std::string>> olderAsk = PromptHelpers::getWord(ed, "Older revision <HEAD>", "HEAD", {});
        std::optional<std::string> olderAnswer = co_await std::move(olderAsk);
        const std::string older = olderAnswer.value_or("HEAD");
        Task<std::optional<std::string>> newerAsk = PromptHelpers::getWord(ed, "Newer revision or . for the drawing <.>", ".", {});
        std::optional<std::string> newerAnswer = co_await std::move(newerAsk);
        const std::string newer = newerAnswer.value_or(".");
        std::vector<ZorvaText::Change> changes;
        try {
            const std::string oldText = GitVersioning::text(textFile, older);
            const std::string newText =
                newer == "." ? ZorvaText::encode(ed.doc()) : GitVersioning::text(textFile, newer);
            changes = ZorvaText::diff(oldText, newText);
        } catch (...) {
            collabRethrow("");
        }
        auto count = [&](ChangeKind kind) {
            return std::to_string(std::count_if(changes.begin(), changes.end(),
                                                [kind](const ZorvaText::Change& c) { return c.kind == kind; }));
        };
        ed.print(count(ChangeKind::added) + " added, " + count(ChangeKind::removed) + " removed, " +
                 count(ChangeKind::modified) + " modified.");
        for (std::size_t i = 0; i < changes.size() && i < kGitDiffLines; ++i)
            ed.print("  " + changes[i].description());
        ed.setSelection(gitChangedIDs(changes, ed.doc()));
    } else if (choice == "Checkout") {
        Task<std::optional<std::string>> revisionAsk = PromptHelpers::getWord(ed, "Revision to check out <HEAD>", "HEAD", {});
        std::optional<std::string> revisionAnswer = co_await std::move(revisionAsk);
        const std::string revision = revisionAnswer.value_or("HEAD");
        ZorvaDocument checkedOut;
        try {
            checkedOut = ZorvaText::decode(GitVersioning::text(textFile, revision));
        } catch (...) {
            collabRethrow("");
        }
        ed.setDoc(std::move(checkedOut));
        ed.setSelection({});
        ed.print("Checked out " + revision + " (U to undo).");
    }
}

Task<void> recoverCommand(Editor& ed) {
    std::string prompt = "Enter drawing file name to recover";
    Task<fs::path> ask = IOCommands::path(ed, prompt);
    fs::path file = co_await std::move(ask);
    std::pair<ZorvaDocument, RecoveryReport> result;
    try {
        result = ZorvaFile::recover(FileImport::readBytes(file));
    } catch (...) {
        collabRethrow("Cannot recover " + file.filename().string() + ": ");
    }
    auto& [doc, report] = result;
    const std::size_t entities = doc.entities.size();
    const std::size_t elements = doc.elements.size();
    ed.replaceDocument(std::move(doc), file.string());
    ed.isDirty = !report.isClean();
    printLines(ed, report.text());
    std::string summary = "Recovered " + file.filename().string() + ": " + std::to_string(entities) + " objects, " +
                          std::to_string(elements) + " elements.";
    if (!report.isClean()) summary += " Save to keep the repairs.";
    ed.print(summary);
    ed.perform(HostAction{HostAction::ZoomExtents{}});
}

Task<void> recoveryFilesCommand(Editor& ed) {
    std::vector<RecoveryFile> files =
        RecoveryFiles::list({DocumentJournal::defaultFolder(), RecoveryFiles::autosaveFolder()});
    if (files.empty()) {
        ed.print("No recovery files.");
        co_return;
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        ed.print(std::to_string(i + 1) + ". " + files[i].name + "  [" + files[i].kind + "]  " +
                 collabIsoDate(files[i].date));
    Task<std::optional<std::string>> optionAsk = ed.getKeyword("Enter an option", {"Open", "Clear", "Exit"}, "Exit");
    std::optional<std::string> option = co_await std::move(optionAsk);
    const std::string choice = option.value_or("Exit");
    if (choice == "Open") {
        Task<std::optional<std::int64_t>> answerAsk = ed.getInteger("Enter number", 1);
        std::optional<std::int64_t> answer = co_await std::move(answerAsk);
        std::int64_t n = answer.value_or(1);
        if (n < 1 || n > std::int64_t(files.size()))
            throw CommandError::invalid("No recovery file " + std::to_string(n) + ".");
        const RecoveryFile& picked = files[std::size_t(n - 1)];
        std::pair<ZorvaDocument, std::string> opened;
        try {
            opened = RecoveryFiles::open(picked);
        } catch (...) {
            collabRethrow("Cannot open the recovery file: ");
        }
        ed.replaceDocument(std::move(opened.first), std::nullopt);
        ed.isDirty = true;
        ed.print("Recovered " + picked.name + ": " + opened.second + ". Save it under a name to keep it.");
        ed.perform(HostAction{HostAction::ZoomExtents{}});
    } else if (choice == "Clear") {
        std::string question = "Delete all " + std::to_string(files.size()) + " recovery files?";
        Task<std::optional<std::string>> sureAsk = ed.getKeyword(question, {"Yes", "No"}, "No");
        std::optional<std::string> sure = co_await std::move(sureAsk);
        if (sure != "Yes") co_return;
        for (const RecoveryFile& f : files) {
            std::error_code ec;
            if (f.kind != "journal" && f.kind != "autosave") continue;
            fs::remove(f.url, ec);
            if (f.kind == "autosave") {
                fs::path record = f.url;
                record.replace_extension(".json");
                fs::remove(record, ec);
            }
        }
        ed.print("Recovery files deleted.");
    }
}

std::string journalSeconds(double interval) {
    return std::to_string(AutosaveJournal::periodMilliseconds(interval) / 1000);
}

Task<void> journalCommand(Editor& ed) {
    Task<std::optional<std::string>> optionAsk = ed.getKeyword("Enter an option", {"On", "Off", "Now", "Status"}, "Status");
    std::optional<std::string> option = co_await std::move(optionAsk);
    const std::string choice = option.value_or("Status");
    if (choice == "On") {
        Task<std::optional<std::int64_t>> answerAsk = ed.getInteger("Interval in seconds", 60);
        std::optional<std::int64_t> answer = co_await std::move(answerAsk);
        if (auto running = AutosaveJournal::session(ed)) running->stop(false);
        std::int64_t seconds = std::max<std::int64_t>(answer.value_or(60), 1);
        std::shared_ptr<AutosaveJournal> autosave;
        try {
            autosave = std::make_shared<AutosaveJournal>(ed, std::nullopt, double(seconds));
        } catch (...) {
            collabRethrow("Cannot start the journal: ");
        }
        autosave->start();
        ed.editDoc([&](ZorvaDocument& d) { d.setVariable("JOURNALINTERVAL", std::to_string(seconds)); });
        ed.print("Journal on: " + autosave->journal().url().string() + " every " + std::to_string(seconds) + " s.");
    } else if (choice == "Off") {
        if (auto running = AutosaveJournal::session(ed)) {
            running->stop(false);
            ed.print("Journal off (recovery file removed).");
        } else {
            ed.print("The journal is off.");
        }
    } else if (choice == "Now") {
        auto running = AutosaveJournal::session(ed);
        if (!running) throw CommandError::invalid("The journal is off (JOURNAL On).");
        bool recorded = false;
        if (Editor* owner = running->editor()) {
            try {
                recorded = running->journal().record(owner->doc());
            } catch (...) {
                recorded = false;
            }
        }
        if (recorded)
            ed.print("Change recorded (" + std::to_string(running->journal().recordCount()) + " since start).");
        else ed.print("No changes to record.");
    } else {
        if (auto running = AutosaveJournal::session(ed))
            ed.print("Journal on: " + running->journal().url().string() + ", " +
                     std::to_string(running->journal().recordCount()) + " changes recorded, every " +
                     journalSeconds(running->interval) + " s.");
        else ed.print("The journal is off.");
    }
}

}  // namespace

CommandDef versions() {
    return CommandDef("VERSIONS", {"CHECKPOINT", "DOCVERSIONS", "VERSIONHISTORY"}, "Collaborate",
                      "Version history saved next to the drawing: Save a named checkpoint, List, Restore a version "
                      "(undoable), Diff two versions (or a version and the current drawing), Delete, Prune.",
                      true, versionsCommand);
}

CommandDef recover() {
    return CommandDef("RECOVER", {"RECOVERFILE", "OPENRECOVER"}, "File",
                      "Opens a damaged .zorva drawing, repairing it: truncated files are closed after the last "
                      "complete object, undecodable objects and settings are dropped, and the model is audited.",
                      false, recoverCommand);
}

CommandDef drawingRecovery() {
    return CommandDef("RECOVERYFILES", {"JOURNALRECOVERY", "RECOVERJOURNAL"}, "File",
                      "Lists the autosave copies and change journals left by a crash or forced quit, and opens one "
                      "(Open n) or deletes them (Clear).",
                      false, recoveryFilesCommand);
}

CommandDef journal() {
    return CommandDef("JOURNAL", {"AUTOSAVEJOURNAL", "CHANGEJOURNAL"}, "File",
                      "Change journal for crash recovery: On (record every change every n seconds to the recovery "
                      "folder), Off, Now (record immediately), Status.",
                      false, journalCommand);
}

CommandDef gitVersions() {
    return CommandDef("GITVERSION", {"GIT", "GITCOMMIT", "GITLOG"}, "Collaborate",
                      "Git versioning of the drawing as a line-per-object .zorvat file next to it: Commit (with "
                      "message), Log, Diff two revisions (or a revision and the drawing) object by object, Checkout "
                      "a revision (undoable).",
                      true, gitVersionsCommand);
}

// Rows whose work is not part of this build yet.
CommandDef modelMerge() {
    return CommandDef("MODELMERGE", {"MERGE3", "MERGEBRANCH"}, "Collaborate",
                      "Three-way merge: combines another branch of the drawing (theirs) into this one using their "
                      "common ancestor (base); non-conflicting changes of both sides are kept, conflicts keep ours "
                      "and are listed.",
                      true, notAvailableYet("MODELMERGE"));
}

CommandDef standards() {
    return CommandDef("STANDARDS", {"STANDARDSPACKAGE", "OFFICESTANDARDS"}, "Collaborate",
                      "Office standards package (.zorvastd): Export this drawing's layers, linetypes, styles, "
                      "materials, types, view templates and hatch patterns; Import (add, optionally overwrite); "
                      "Check deviations.",
                      true, notAvailableYet("STANDARDS"));
}

CommandDef plugins() {
    return CommandDef("PLUGINS", {"PLUGINMANAGER", "APPLOAD"}, "Manage",
                      "Plugin manager: List plugins (folders with plugin.json + JavaScript), Reload and register "
                      "their commands, Enable/Disable, Info, New (scaffold a plugin, optionally from a recorded "
                      "script), Folder.",
                      false, notAvailableYet("PLUGINS"));
}

CommandDef scriptToJS() {
    return CommandDef("SCRIPT2JS", {"SCRTOJS", "RECORDTOJS"}, "Manage",
                      "Converts a command script (.scr, or the running SCRIPTRECORD recording) into JavaScript "
                      "calling zorva.run() per command.",
                      false, notAvailableYet("SCRIPT2JS"));
}

// The rows other subsystems define (trace review, central model, laser
// export, shared viewer, DWFx, point clouds, AutoLISP, PDF import, DGN) join
// this list, in the table's order, as their groups land.
namespace {

std::function<std::vector<CommandDef>()>& pointCloudCommandSource() {
    static std::function<std::vector<CommandDef>()> source;
    return source;
}

}  // namespace

void setPointCloudCommands(std::function<std::vector<CommandDef>()> source) {
    pointCloudCommandSource() = std::move(source);
}

std::vector<CommandDef> all() {
    std::vector<CommandDef> out{versions(),  recover(), drawingRecovery(), journal(),    modelMerge(),
                                standards(), ifcOptions(), ifcMap(),       plugins(),    scriptToJS(),
                                gitVersions(), LaserExporter::command()};
    if (const auto& source = pointCloudCommandSource())
        for (CommandDef& def : source()) out.push_back(std::move(def));
    for (CommandDef& def : PDFImport::commands()) out.push_back(std::move(def));
    return out;
}

}  // namespace zorva::CollabCommands
