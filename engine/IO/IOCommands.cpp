#include "engine/IO/IOCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/IO/CollabCommands.h"
#include "engine/IO/DWGCommands.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/MeshFormats.h"
#include "engine/IO/PointCloudFormats.h"
#include "engine/IO/SignatureCommands.h"
#include "engine/Math/PathSupport.h"


#include <cstdlib>
#include <optional>
#include <utility>

namespace zorva::IOCommands {

namespace fs = std::filesystem;

namespace {

std::string_view trimmedPath(std::string_view text) {
    constexpr std::string_view kEnds = " \"'";
    const auto first = text.find_first_not_of(kEnds);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kEnds);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<CommandDef> all() {
    std::vector<CommandDef> out = CollabCommands::all();
    out.push_back(MeshFormats::meshImportCommand());
    for (CommandDef& def : PointCloudFormats::commands()) out.push_back(std::move(def));
    out.push_back(ExchangeCommands::dwgIn());
    out.push_back(ExchangeCommands::dwgOut());
    out.push_back(ExchangeCommands::dwgConverter());
    for (CommandDef& def : SignatureCommands::all()) out.push_back(std::move(def));
    return out;
}

fs::path resolve(const Editor& editor, std::string_view typed) {
    const std::string text = PathSupport::expandHome(trimmedPath(typed));
    if (PathSupport::isAbsolute(text)) return fs::path(text);
    fs::path folder;
    if (editor.fileURL) folder = fs::path(*editor.fileURL).parent_path();
    if (folder.empty()) {
        std::error_code ec;
        folder = fs::current_path(ec);
    }
    return folder / text;
}

Task<fs::path> path(Editor& editor, std::string message) {
    Task<std::optional<std::string>> ask = PromptHelpers::getWord(editor, std::move(message), std::nullopt, {});
    const std::optional<std::string> answer = co_await std::move(ask);
    if (!answer || trimmedPath(*answer).empty()) throw CommandError::invalid("A file name is required.");
    co_return resolve(editor, *answer);
}

void write(Editor& editor, const fs::path& target, const std::string& label, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        throw CommandError::invalid("Cannot write " + target.string() + ": " + e.what());
    }
    editor.print("Wrote " + label + " " + target.string() + ".");
}

void runImport(Editor& editor, const fs::path& file, const std::optional<std::string>& format) {
    ZorvaDocument doc = editor.doc();
    FileImport::ImportedFile imported;
    try {
        imported = FileImport::importFile(file, doc, format);
    } catch (const CommandError&) {
        throw;
    } catch (const std::exception& e) {
        throw CommandError::invalid("Cannot import " + file.filename().string() + ": " + e.what());
    }
    editor.setDoc(std::move(doc));
    std::set<std::int64_t> selected(imported.merge.entityIDs.begin(), imported.merge.entityIDs.end());
    selected.insert(imported.merge.elementIDs.begin(), imported.merge.elementIDs.end());
    editor.setSelection(std::move(selected));
    editor.print("Imported " + file.filename().string() + ": " + imported.summary + ".");
    if (!imported.merge.addedLevels.empty()) {
        std::string names;
        for (const std::string& name : imported.merge.addedLevels) names += (names.empty() ? "" : ", ") + name;
        editor.print("Added levels: " + names + ".");
    }
    editor.perform(HostAction{HostAction::ZoomExtents{}});
}

}  // namespace zorva::IOCommands
