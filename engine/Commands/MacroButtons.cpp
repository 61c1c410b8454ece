// The two stores of macro buttons, their merge and the macro check.

#include "engine/Commands/MacroButtons.h"

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/SysVarCatalog.h"
#include "engine/Drafting/CommandLineSupport.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/Json.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <fstream>

namespace zorva::MacroButtons {

namespace {

std::string macroButtonsText(const std::vector<MacroButton>& buttons, bool pretty) {
    boost::json::array list;
    for (const MacroButton& b : buttons)
        list.push_back(boost::json::object{
            {"name", b.name}, {"macro", b.macro}, {"icon", b.icon}, {"tooltip", b.tooltip}, {"group", b.group}});
    Json::WriteOptions options;
    options.pretty = pretty;
    options.sortKeys = true;
    return Json::write(list, options);
}

// Throws on any fault; the callers turn that into the empty list.
std::vector<MacroButton> macroButtonsFromText(std::string_view text) {
    const boost::json::value parsed = Json::parse(text);
    std::vector<MacroButton> out;
    for (const boost::json::value& item : parsed.as_array()) {
        const boost::json::object& o = item.as_object();
        MacroButton b;
        b.name = std::string(o.at("name").as_string());
        auto optionalText = [&](const char* key, std::string& field) {
            if (const auto* v = o.if_contains(key)) field = std::string(v->as_string());
        };
        optionalText("macro", b.macro);
        optionalText("icon", b.icon);
        optionalText("tooltip", b.tooltip);
        optionalText("group", b.group);
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace

std::optional<std::filesystem::path>& userFile() {
    static std::optional<std::filesystem::path> location = [] {
        auto folder = PathSupport::applicationDataFolder();
        return folder ? std::optional(*folder / "macrobuttons.json") : std::nullopt;
    }();
    return location;
}

std::vector<MacroButton> decode(std::string_view text) {
    try {
        return macroButtonsFromText(text);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<MacroButton> document(const ZorvaDocument& doc) {
    const auto text = doc.variable(variable);
    return text ? decode(*text) : std::vector<MacroButton>{};
}

void setDocument(const std::vector<MacroButton>& buttons, ZorvaDocument& doc) {
    if (buttons.empty()) {
        doc.variables.mut().erase(std::string(variable));
        return;
    }
    doc.setVariable(variable, macroButtonsText(buttons, false));
}

std::vector<MacroButton> user() {
    const auto& path = userFile();
    if (!path) return {};
    try {
        std::error_code sizeError;
        const std::uintmax_t size = std::filesystem::file_size(*path, sizeError);
        if (sizeError || size > kMostProfileBytes) return {};
        std::ifstream in(*path, std::ios::binary);
        if (!in) return {};
        // One byte past the size: a file that grew meanwhile past the limit
        // is refused too.
        std::string bytes(std::size_t(std::min(size, kMostProfileBytes)) + 1, '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        const std::size_t got = std::size_t(in.gcount());
        if (got > kMostProfileBytes) return {};
        bytes.resize(got);
        return decode(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

bool saveUser(const std::vector<MacroButton>& buttons) {
    const auto& path = userFile();
    if (!path) return false;
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    try {
        AtomicWrite::writeFile(*path, macroButtonsText(buttons, true));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<MacroButton> all(const ZorvaDocument& doc) {
    std::vector<MacroButton> out = user();
    for (MacroButton& b : document(doc)) {
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const MacroButton& o) { return TextCase::equalIgnoringCase(o.name, b.name); });
        if (same != out.end())
            *same = std::move(b);
        else
            out.push_back(std::move(b));
    }
    return out;
}

std::optional<std::string> validate(std::string_view macro, CommandRegistry& registry, const ZorvaDocument& doc) {
    std::string word;
    for (const std::string& token : UserAliases::macroTokens(macro)) {
        if (token.empty() || token == "\x03") continue;
        word = token;
        break;
    }
    if (word.empty()) return "The macro is empty.";
    if (word.starts_with('_')) word.erase(0, 1);
    if (word.starts_with('\'')) word.erase(0, 1);
    registry.ensureBuiltins();
    if (registry.lookup(word) || UserAliases::expansion(word, doc) || SysVarCatalog::info(word)) return std::nullopt;
    return "Unknown command \"" + TextCase::upper(word) + "\" in macro.";
}

}  // namespace zorva::MacroButtons
