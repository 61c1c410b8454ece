#include "cli/CommandLineHost.h"

#include "engine/IO/DocumentIO.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zorva {

namespace {

// The home folder of the named user (the current user when empty), or none.
std::optional<std::string> homeFolder(const std::string& user) {
    if (user.empty())
        if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc = user.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                          : getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (rc != 0 || !found || !found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
}

std::string tildeExpanded(std::string_view path) {
    if (!path.starts_with('~')) return std::string(path);
    std::size_t slash = path.find('/');
    std::string user(path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
    auto home = homeFolder(user);
    if (!home) return std::string(path);
    return *home + std::string(slash == std::string_view::npos ? std::string_view() : path.substr(slash));
}

}  // namespace

std::string CLIHost::expand(std::string_view path) {
    std::string expanded = tildeExpanded(path);
    if (expanded.starts_with('/')) return expanded;
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return expanded;  // the working folder is gone: the path as typed is the best left
    return (cwd / expanded).string();
}

bool CLIHost::namesNativeDrawing(std::string_view path) {
    std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() > 1 && TextCase::lower(ext.substr(1)) == ZorvaFile::fileExtension;
}

void CLIHost::perform(const HostAction& action, Editor& editor) {
    using Case = HostAction::Case;
    const auto& v = action.value;
    switch (action.kind()) {
    case Case::open: open(std::get<HostAction::Open>(v).path, editor); break;
    case Case::save: save(std::get<HostAction::Save>(v).path, editor); break;
    case Case::saveAs: save(std::get<HostAction::SaveAs>(v).path, editor); break;
    case Case::exportFile: {
        const auto& e = std::get<HostAction::Export>(v);
        exportTo(e.format, e.path, editor);
        break;
    }
    case Case::message: editor.print(std::get<HostAction::Message>(v).text); break;
    case Case::newDocument: editor.replaceDocument(ZorvaDocument(), std::nullopt); break;
    default: break;  // views, panels, zoom, plot, render: they need a window
    }
}

void CLIHost::open(const std::optional<std::string>& path, Editor& editor) {
    if (!path) {
        editor.print("Open needs a path.");
        return;
    }
    std::string location = expand(*path);
    try {
        ZorvaDocument doc = DocumentIO::read(location);
        // An imported drawing has no file of its own, so a later save asks for a name
        // rather than writing the native format over the imported file.
        std::optional<std::string> url;
        if (namesNativeDrawing(location)) url = location;
        editor.replaceDocument(std::move(doc), std::move(url));
        editor.print("Opened " + location);
    } catch (const std::exception& e) {
        editor.print(std::string("Error: ") + e.what());
    }
}

void CLIHost::save(const std::optional<std::string>& path, Editor& editor) {
    std::optional<std::string> target = path ? std::optional(expand(*path)) : editor.fileURL;
    if (!target) {
        editor.print("No file name: use SAVEAS <path>.");
        return;
    }
    try {
        DocumentIO::write(editor.doc(), *target, std::string("zorva"));
    } catch (const std::exception& e) {
        editor.print(std::string("Error: ") + e.what());
        return;
    }
    editor.fileURL = *target;
    editor.isDirty = false;
    editor.print("Saved " + *target);
}

void CLIHost::exportTo(const std::string& format, const std::optional<std::string>& path, Editor& editor) {
    if (!path) {
        editor.print("Export needs a path.");
        return;
    }
    std::string location = expand(*path);
    std::optional<std::string> word;
    if (!format.empty()) word = format;
    try {
        DocumentIO::write(editor.doc(), location, word);
        editor.print("Exported " + location);
    } catch (const std::exception& e) {
        editor.print(std::string("Error: ") + e.what());
    }
}

}  // namespace zorva
