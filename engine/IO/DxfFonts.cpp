// Font files named by DXF text styles (SHX and TrueType) and font families.

#include "engine/IO/DxfExtras.h"

#include "engine/Math/TextCase.h"

namespace zorva {

namespace DXFFonts {

namespace {

const std::map<std::string, std::string, std::less<>>& dxfFileToFamily() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"txt", "Helvetica"},
        {"simplex", "Helvetica"},
        {"romans", "Helvetica"},
        {"romand", "Helvetica"},
        {"isocp", "Helvetica"},
        {"isocpeur", "Helvetica"},
        {"iso", "Helvetica"},
        {"monotxt", "Courier"},
        {"complex", "Times New Roman"},
        {"romanc", "Times New Roman"},
        {"romant", "Times New Roman"},
        {"italic", "Times New Roman Italic"},
        {"italicc", "Times New Roman Italic"},
        {"gothice", "Times New Roman"},
        {"scripts", "Snell Roundhand"},
        {"ltypeshp", "Helvetica"},
        {"arial", "Arial"},
        {"arialbd", "Arial Bold"},
        {"ariali", "Arial Italic"},
        {"arialn", "Arial Narrow"},
        {"times", "Times New Roman"},
        {"timesbd", "Times New Roman Bold"},
        {"cour", "Courier New"},
        {"calibri", "Calibri"},
        {"verdana", "Verdana"},
        {"tahoma", "Tahoma"},
        {"georgia", "Georgia"},
        {"consola", "Menlo"},
        {"swiss", "Helvetica"},
        {"dutch", "Times New Roman"},
        {"archquik", "Chalkboard"},
    };
    return table;
}

const std::map<std::string, std::string, std::less<>>& dxfFamilyToFile() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"helvetica", "arial.ttf"},
        {"helvetica neue", "arial.ttf"},
        {"arial", "arial.ttf"},
        {"arial bold", "arialbd.ttf"},
        {"arial italic", "ariali.ttf"},
        {"arial narrow", "arialn.ttf"},
        {"times new roman", "times.ttf"},
        {"tahoma", "tahoma.ttf"},
        {"times", "times.ttf"},
        {"times new roman bold", "timesbd.ttf"},
        {"courier", "cour.ttf"},
        {"courier new", "cour.ttf"},
        {"menlo", "consola.ttf"},
        {"calibri", "calibri.ttf"},
        {"verdana", "verdana.ttf"},
        {"georgia", "georgia.ttf"},
    };
    return table;
}

}  // namespace

std::string family(std::string_view file, const std::optional<std::string>& face) {
    if (face) {
        const std::string_view trimmed = dxfTrim(*face);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    // Only "/" separates path components; a path written with backslashes stays whole.
    std::string_view base = file.substr(file.rfind('/') == std::string_view::npos ? 0 : file.rfind('/') + 1);
    if (const auto dot = base.rfind('.'); dot != std::string_view::npos) base = base.substr(0, dot);
    if (base.empty()) return "Helvetica";
    const auto& table = dxfFileToFamily();
    if (auto it = table.find(TextCase::lower(base)); it != table.end()) return it->second;
    return std::string(base);
}

std::string file(std::string_view family, const std::optional<std::string>& original) {
    if (original && !original->empty()) return *original;
    const std::string_view trimmed = dxfTrim(family);
    if (trimmed.empty()) return "arial.ttf";
    if (trimmed.find('.') != std::string_view::npos) return std::string(trimmed);
    const std::string lower = TextCase::lower(trimmed);
    const auto& table = dxfFamilyToFile();
    if (auto it = table.find(lower); it != table.end()) return it->second;
    std::string out;
    for (char c : lower)
        if (c != ' ') out += c;
    return out + ".ttf";
}

}  // namespace DXFFonts
}  // namespace zorva
