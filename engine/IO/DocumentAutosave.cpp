// The autosave timer of an editor's journal, and the recovery files on disk.

#include "engine/IO/DocumentHistory.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorLifetime.h"
#include "engine/IO/FormatDetection.h"
#include "engine/Math/PathSupport.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/Json.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

namespace zorva {

namespace fs = std::filesystem;

// ---- autosave ------------------------------------------------------------------

namespace {

std::string autosaveHexTag() {
    std::random_device rd;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", unsigned(rd()));
    return buf;
}

Task<void> autosaveLoop(std::weak_ptr<AutosaveJournal> self, std::int64_t periodMs) {
    Executor& ex = Executor::main();
    while (true) {
        if (ex.isCancelled()) co_return;
        bool cut = false;
        try {
            co_await ex.sleep(periodMs);
        } catch (const TaskCancelled&) {
            cut = true;
        }
        if (cut || ex.isCancelled()) co_return;
        if (auto autosave = self.lock()) autosave->tick();
        else co_return;
    }
}

}  // namespace

AutosaveJournal::AutosaveJournal(Editor& editor, std::optional<fs::path> url, double interval_)
    : interval(interval_), editor_(EditorLifetime::of(editor)), editorKey_(&editor) {
    fs::path file;
    if (url) {
        file = *url;
    } else {
        std::string name = editor.fileURL ? fs::path(*editor.fileURL).stem().string() : std::string();
        if (name.empty()) name = "Untitled";
        file = DocumentJournal::defaultFolder() / (name + "-" + autosaveHexTag() + ".zorvajournal");
    }
    journal_ = std::make_unique<DocumentJournal>(file, editor.doc());
}

AutosaveJournal::~AutosaveJournal() {
    if (task_ && !task_->isDone()) Executor::main().destroy(*task_);
}

std::map<const Editor*, std::shared_ptr<AutosaveJournal>>& AutosaveJournal::active() {
    // Beside the main executor (thread-local too, made first): the autosaves
    // go before the executor their timers sleep on.
    thread_local std::map<const Editor*, std::shared_ptr<AutosaveJournal>> table;
    return table;
}

std::shared_ptr<AutosaveJournal> AutosaveJournal::session(const Editor& editor) {
    auto& table = active();
    auto it = table.find(&editor);
    if (it == table.end()) return nullptr;
    // An entry left by a destroyed editor at the same address is not this one's.
    if (it->second->editor() != &editor) return nullptr;
    return it->second;
}

Editor* AutosaveJournal::editor() const {
    auto alive = editor_.lock();
    return alive ? *alive : nullptr;
}

std::int64_t AutosaveJournal::periodMilliseconds(double seconds) {
    constexpr double day = 86400.0;
    if (!std::isfinite(seconds)) return std::int64_t(day * 1000);
    double s = std::clamp(seconds, 1.0, day);
    return std::int64_t(s * 1000);
}

void AutosaveJournal::start() {
    Editor* ed = editor();
    if (!ed) return;
    active()[ed] = shared_from_this();
    Executor& ex = Executor::main();
    if (task_ && !task_->isDone()) ex.destroy(*task_);
    task_ = ex.spawn(autosaveLoop(weak_from_this(), periodMilliseconds(interval)));
}

bool AutosaveJournal::tick() {
    Editor* ed = editor();
    if (!ed) return false;
    try {
        return journal_->record(ed->doc());
    } catch (...) {
        return false;
    }
}

void AutosaveJournal::stop(bool keep) {
    auto self = shared_from_this();  // the table may hold the last reference
    if (task_) {
        if (!task_->isDone()) Executor::main().destroy(*task_);
        task_.reset();
    }
    if (Editor* ed = editor()) {
        auto it = active().find(ed);
        if (it != active().end() && it->second.get() == this) active().erase(it);
    }
    if (!keep) journal_->discard();
}

// ---- recovery files --------------------------------------------------------------

namespace RecoveryFiles {

fs::path autosaveFolder() {
    if (auto data = PathSupport::applicationDataFolder()) return *data / "Autosave";
    return fs::temp_directory_path() / "Velquara Zorva Tool" / "Autosave";
}

namespace {

std::string recoveryLower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<std::string> recoveryRecordName(const fs::path& record) {
    try {
        boost::json::value v = Json::parse(FileImport::readBytes(record));
        if (!v.is_object()) return std::nullopt;
        const boost::json::value* name = v.as_object().if_contains("name");
        if (!name || !name->is_string()) return std::nullopt;
        return std::string(name->as_string());
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<RecoveryFile> list(const std::vector<fs::path>& folders) {
    std::vector<RecoveryFile> out;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& p = it->path();
            std::string ext = recoveryLower(p.extension().string());
            if (ext != ".zorvajournal" && ext != ".zorva") continue;
            std::error_code dateError;
            if (it->is_directory(dateError)) continue;
            RecoveryFile f;
            f.url = p;
            f.kind = ext == ".zorva" ? "autosave" : "journal";
            auto date = fs::last_write_time(p, dateError);
            f.date = dateError ? fs::file_time_type::min() : date;
            f.name = p.stem().string();
            if (f.kind == "autosave") {
                fs::path record = p;
                record.replace_extension(".json");
                if (auto name = recoveryRecordName(record)) f.name = *name;
            }
            out.push_back(std::move(f));
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const RecoveryFile& a, const RecoveryFile& b) { return a.date > b.date; });
    return out;
}

std::pair<ZorvaDocument, std::string> open(const RecoveryFile& file) {
    if (file.kind == "journal") {
        DocumentJournal::Replay replay = DocumentJournal::recover(file.url);
        std::string text = std::to_string(replay.applied) + " recorded changes replayed";
        if (replay.damagedTail) text += " (an incomplete last change was skipped)";
        return {std::move(replay.doc), text};
    }
    auto [doc, report] = ZorvaFile::recover(FileImport::readBytes(file.url));
    std::string text = report.isClean() ? std::string("autosave copy") : "autosave copy repaired: " + report.text();
    return {std::move(doc), text};
}

}  // namespace RecoveryFiles
}  // namespace zorva
