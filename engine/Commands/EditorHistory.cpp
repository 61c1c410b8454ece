// Command-line history: the command lines typed with no command running, the
// distinct answers typed at prompts, recall by number and prefix, and the
// optional history file shared by every editor of the process.

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Math/TextCase.h"

#include <algorithm>

namespace zorva {

std::optional<std::string>& Editor::historyFile() {
    static std::optional<std::string> file;
    return file;
}

void Editor::recordHistory(const std::string& line, bool atPrompt) {
    std::string trimmed = trimLine(line);
    if (trimmed.empty()) return;
    if (!atPrompt) {
        commandHistory.push_back(trimmed);
        if (commandHistory.size() > historyLimit)
            commandHistory.erase(commandHistory.begin(), commandHistory.end() - historyLimit);
        if (auto& file = historyFile()) editorServices().appendHistory(trimmed, *file);
        return;
    }
    std::erase(recentInputs, trimmed);
    recentInputs.push_back(std::move(trimmed));
    if (recentInputs.size() > recentInputsLimit)
        recentInputs.erase(recentInputs.begin(), recentInputs.end() - recentInputsLimit);
}

std::optional<std::string> Editor::historyEntry(std::int64_t back, const std::string& prefix) const {
    std::vector<const std::string*> candidates;
    std::string key = TextCase::upper(prefix);
    for (const auto& line : commandHistory)
        if (key.empty() || TextCase::upper(line).starts_with(key)) candidates.push_back(&line);
    if (back < 1 || back > std::int64_t(candidates.size())) return std::nullopt;
    return *candidates[candidates.size() - std::size_t(back)];
}

void Editor::setCommandHistory(std::vector<std::string> lines) {
    if (lines.size() > historyLimit) lines.erase(lines.begin(), lines.end() - historyLimit);
    commandHistory = std::move(lines);
}

void Editor::clearHistory() {
    commandHistory.clear();
    recentInputs.clear();
}

}  // namespace zorva
