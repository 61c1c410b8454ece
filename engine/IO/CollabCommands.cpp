// The lifecycle commands: saved versions, recovery of damaged drawings and
// of what a crash left behind, and the change journal.

#include "engine/IO/CollabCommands.h"

#include "engine/IO/PDFImport.h"

#include "engine/Commands/Editor.h"
#include "engine/IO/DocumentHistory.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/Signatures.h"
#include "engine/IO/ZorvaFile.h"

#include <chrono>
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

void printLines(Editor& ed, const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) ed.print(text.substr(start, end - start));
        start = end + 1;
    }
}

Task<std::int64_t> pickVersion(Editor& ed, fs::path file, std::string text) {
    std::vector<DocumentVersion> versions = DocumentVersions::list(file);
    if (versions.empty()) throw CommandError::invalid("No versions saved yet (VERSIONS Save).");
    std::int64_t newest = versions.back().number;
    std::string message = text;
    Task<std::optional<std::int64_t>> answerAsk = ed.getInteger(message, newest);
    std::optional<std::int64_t> answer = co_await std::move(answerAsk);
    std::int64_t n = answer.value_or(newest);
    bool listed = false;
    for (const DocumentVersion& v : DocumentVersions::list(file)) listed = listed || v.number == n;
    if (!listed) throw CommandError::invalid("No version " + std::to_string(n) + ".");
    co_return n;
}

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
        Task<std::int64_t> pick = pickVersion(ed, file, "Enter version to restore");
        std::int64_t n = co_await std::move(pick);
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
        ed.print("Diff is not available yet.");
    } else if (choice == "Delete") {
        Task<std::int64_t> pick = pickVersion(ed, file, "Enter version to delete");
        std::int64_t n = co_await std::move(pick);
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

std::vector<CommandDef> all() {
    std::vector<CommandDef> out{versions(), recover(), drawingRecovery(), journal()};
    for (CommandDef& def : PDFImport::commands()) out.push_back(std::move(def));
    return out;
}

}  // namespace zorva::CollabCommands
