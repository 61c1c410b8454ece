// OBJ import with the materials of its MTL libraries: the OBJ geometry
// reader first, then every "mtllib" library beside the file (unreadable ones
// skipped), first definition of a name winning, and only the materials the
// meshes name returned.

#include "engine/IO/FormatDetection.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/MeshTextScan.h"
#include "engine/Math/PathSupport.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zorva::MTLReader {

namespace fs = std::filesystem;

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Argument words of a map_Kd option; any other option takes one.
std::size_t mapOptionArguments(std::string_view option) {
    static const std::pair<std::string_view, std::size_t> kCounts[] = {
        {"-s", 3}, {"-o", 3}, {"-t", 3}, {"-mm", 2},
    };
    for (const auto& [name, count] : kCounts)
        if (option == name) return count;
    return 1;
}

// The texture statement: options, then the file name (the remaining words).
void applyTexture(Material& material, std::vector<std::string_view> words,
                  const std::optional<fs::path>& baseFolder) {
    std::optional<double> scale;
    std::size_t i = 0;
    while (i < words.size() && words[i].starts_with("-")) {
        const std::string option = lowerAscii(words[i]);
        const std::size_t k = mapOptionArguments(option);
        if (option == "-s" && i + 1 < words.size()) scale = MeshText::number(words[i + 1]);
        ++i;
        for (std::size_t taken = 0; taken < k && i < words.size(); ++taken) {
            if (words[i].starts_with("-") && !MeshText::number(words[i])) break;
            ++i;
        }
    }
    if (i >= words.size()) return;
    std::string name;
    for (; i < words.size(); ++i) {
        if (!name.empty()) name += ' ';
        name += words[i];
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    name = PathSupport::expandHome(name);
    std::string path = name;
    if (!PathSupport::isAbsolute(name) && baseFolder) path = (*baseFolder / name).lexically_normal().string();
    material.texture = path;
    if (scale && *scale > 0) material.textureScale = 1000 / *scale;
}

}  // namespace

std::vector<std::string> libraries(std::string_view objText) {
    std::vector<std::string> names;
    MeshText::forEachLine(objText, [&](std::string_view line) {
        if (!line.starts_with("mtllib")) return;
        const std::string_view rest = MeshText::trimmed(line.substr(6));
        if (!rest.empty()) names.emplace_back(rest);
    });
    return names;
}

std::vector<Material> materials(std::string_view mtlText, const std::optional<fs::path>& baseFolder) {
    std::vector<Material> out;
    std::optional<Material> current;
    MeshText::forEachLine(mtlText, [&](std::string_view line) {
        if (line.empty() || line[0] == '#') return;
        MeshText::Words words{line};
        const std::string keyword = lowerAscii(words.next());
        if (keyword == "newmtl") {
            if (current) out.push_back(std::move(*current));
            std::string name = words.joined();
            current = MeshExport::defaultMaterial(name.empty() ? "Material" : name);
            return;
        }
        if (!current) return;
        std::vector<std::string_view> rest;
        for (std::string_view w = words.next(); !w.empty(); w = words.next()) rest.push_back(w);
        if (keyword == "map_kd") {
            applyTexture(*current, std::move(rest), baseFolder);
            return;
        }
        std::vector<double> numbers;
        for (std::string_view w : rest)
            if (auto n = MeshText::number(w)) numbers.push_back(*n);
        const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
        if (keyword == "kd" && numbers.size() >= 3) {
            current->color = RGBA{unit(numbers[0]), unit(numbers[1]), unit(numbers[2]), 1.0};
        } else if (keyword == "d" && !numbers.empty()) {
            current->transparency = unit(1 - numbers.back());
        } else if (keyword == "tr" && !numbers.empty()) {
            current->transparency = unit(numbers.back());
        } else if (keyword == "ns" && !numbers.empty()) {
            const double n = std::clamp(numbers[0], 0.0, 1000.0);
            current->roughness = std::max(1 - std::sqrt(n / 1000), 0.02);
        } else if (keyword == "pr" && !numbers.empty()) {
            current->roughness = unit(numbers[0]);
        } else if (keyword == "pm" && !numbers.empty()) {
            current->metalness = unit(numbers[0]);
        }
    });
    if (current) out.push_back(std::move(*current));
    return out;
}

ImportedOBJ importOBJ(const fs::path& file, const MeshImportOptions& options) {
    std::string text;
    try {
        text = FileImport::readBytes(file);
    } catch (const std::exception&) {
        throw FileImport::ImportError::unreadable(file.string());
    }
    text = FileImport::decodeText(std::move(text));
    ImportedOBJ result;
    result.entities = MeshImporter::obj(text, options);

    std::vector<Material> collected;
    std::set<std::string> names;
    for (const std::string& library : libraries(text)) {
        const fs::path location = PathSupport::isAbsolute(library) ? fs::path(library) : file.parent_path() / library;
        std::string bytes;
        try {
            bytes = FileImport::readBytes(location);
        } catch (const std::exception&) {
            continue;
        }
        for (Material& m : materials(FileImport::decodeText(std::move(bytes)), location.parent_path()))
            if (names.insert(m.name).second) collected.push_back(std::move(m));
    }
    std::set<std::string> used;
    for (const Entity& e : result.entities)
        if (auto it = e.props.find("material"); it != e.props.end()) used.insert(it->second);
    for (Material& m : collected)
        if (used.count(m.name)) result.materials.push_back(std::move(m));
    return result;
}

}  // namespace zorva::MTLReader
