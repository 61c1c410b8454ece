// The built-in colour books and "Book$Colour" lookup.

#include "engine/Drafting/ColorBooks.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"

namespace zorva::ColorBooks {

namespace {

std::map<std::string, std::vector<Entry>> builtInColorBooks() {
    std::map<std::string, std::vector<Entry>> out;
    // The sRGB values of the CSS named colours of the same names.
    out["Web Named"] = {
        {"Black", 0, 0, 0},          {"White", 255, 255, 255},      {"Red", 255, 0, 0},
        {"Lime", 0, 255, 0},         {"Blue", 0, 0, 255},           {"Yellow", 255, 255, 0},
        {"Cyan", 0, 255, 255},       {"Magenta", 255, 0, 255},      {"Silver", 192, 192, 192},
        {"Gray", 128, 128, 128},     {"Maroon", 128, 0, 0},         {"Olive", 128, 128, 0},
        {"Green", 0, 128, 0},        {"Purple", 128, 0, 128},       {"Teal", 0, 128, 128},
        {"Navy", 0, 0, 128},         {"Orange", 255, 165, 0},       {"Brown", 165, 42, 42},
        {"Tan", 210, 180, 140},      {"Beige", 245, 245, 220},      {"Khaki", 240, 230, 140},
        {"Coral", 255, 127, 80},     {"Salmon", 250, 128, 114},     {"Gold", 255, 215, 0},
        {"Chocolate", 210, 105, 30}, {"Sienna", 160, 82, 45},       {"Peru", 205, 133, 63},
        {"ForestGreen", 34, 139, 34}, {"OliveDrab", 107, 142, 35},  {"SeaGreen", 46, 139, 87},
        {"SteelBlue", 70, 130, 180}, {"SlateGray", 112, 128, 144},  {"DarkSlateGray", 47, 79, 79},
        {"Ivory", 255, 255, 240},    {"Linen", 250, 240, 230},
    };
    out["Zorva Materials"] = {
        {"Concrete", 166, 166, 161}, {"Brick", 160, 82, 45},     {"Terracotta", 197, 106, 63},
        {"Sandstone", 216, 196, 154}, {"Limestone", 227, 220, 198}, {"Granite", 125, 123, 120},
        {"Slate", 79, 85, 89},       {"Oak", 184, 138, 85},      {"Walnut", 107, 74, 46},
        {"Pine", 221, 183, 121},     {"Steel", 138, 146, 153},   {"Zinc", 180, 188, 194},
        {"Copper", 184, 115, 51},    {"Glass", 169, 204, 227},   {"Plaster", 242, 239, 232},
        {"Grass", 108, 154, 59},     {"Water", 74, 144, 194},    {"Asphalt", 60, 60, 60},
        {"Gravel", 156, 148, 136},
    };
    auto& grey = out["Greyscale"];
    for (int k = 0; k <= 10; ++k) {
        const auto level = std::uint8_t(255 * k / 10);
        grey.push_back({"Grey " + std::to_string(10 * k) + "%", level, level, level});
    }
    return out;
}

}  // namespace

const std::map<std::string, std::vector<Entry>>& books() {
    static const std::map<std::string, std::vector<Entry>> table = builtInColorBooks();
    return table;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& [name, entries] : books()) out.push_back(name);
    return out;
}

std::optional<std::pair<std::string, Entry>> lookup(std::string_view reference) {
    const auto dollar = reference.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    const std::string_view bookPart = reference.substr(0, dollar), colourPart = reference.substr(dollar + 1);
    if (bookPart.empty() || colourPart.empty()) return std::nullopt;
    const std::string_view bookName = trimBlanks(bookPart), colourName = trimBlanks(colourPart);
    for (const auto& [name, entries] : books()) {
        if (!TextCase::equalIgnoringCase(name, bookName)) continue;
        for (const Entry& entry : entries)
            if (TextCase::equalIgnoringCase(entry.name, colourName)) return std::make_pair(name, entry);
        return std::nullopt;
    }
    return std::nullopt;
}

ColorRef color(const Entry& entry) { return ColorRef::rgb(entry.r, entry.g, entry.b); }

}  // namespace zorva::ColorBooks
