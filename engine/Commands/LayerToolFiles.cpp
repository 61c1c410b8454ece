#include "engine/Commands/LayerToolFiles.h"

#include "engine/Commands/Editor.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/PathSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva::LayerToolCommands {

namespace fs = std::filesystem;

fs::path absoluteFilePath(std::string_view typed) {
    fs::path p(PathSupport::expandHome(typed));
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    return ec ? p : absolute;
}

std::string readFile(std::string_view path) {
    const fs::path file = absoluteFilePath(path);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad() || fs::is_directory(file)) throw CommandError::invalid("Cannot read " + file.string() + ".");
    return text.str();
}

std::string writeFile(std::string_view path, std::string_view text) {
    const fs::path file = absoluteFilePath(path);
    try {
        AtomicWrite::writeFile(file, text);
    } catch (const std::exception&) {
        throw CommandError::invalid("Cannot write " + file.string() + ".");
    }
    return file.string();
}

}  // namespace zorva::LayerToolCommands
