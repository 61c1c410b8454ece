#include "engine/IO/IOCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/IO/PathSupport.h"
#include "engine/IO/CollabCommands.h"
#include "engine/IO/SignatureCommands.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace zorva::IOCommands {

namespace fs = std::filesystem;

namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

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
    for (CommandDef& def : SignatureCommands::all()) out.push_back(std::move(def));
    return out;
}

fs::path resolve(const Editor& editor, std::string_view typed) {
    std::string text(trimmedPath(typed));
    // "~" and "~/..." only; another user's "~name" is left as typed.
    if (text == "~" || text.starts_with("~/")) {
        if (std::string home = homeFolder(); !home.empty()) text = home + text.substr(1);
    }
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

}  // namespace zorva::IOCommands
