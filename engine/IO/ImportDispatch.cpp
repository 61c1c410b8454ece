#include "engine/IO/ImportDispatch.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/TextCase.h"

#include <map>
#include <mutex>

namespace zorva::FileImport {

namespace fs = std::filesystem;

namespace {

// ---- readers that are part of the engine itself ----------------------------

ImportResult readNative(const ImportRequest& request) {
    ImportResult result{ZorvaFile::decode(readBytes(request.file)), {}};
    result.summary = std::to_string(result.document.entities.size()) + " entities, " +
                     std::to_string(result.document.elements.size()) + " elements";
    return result;
}

// ---- the table ---------------------------------------------------------------

// Every format word the dispatch knows, with the name its messages use. A
// row without a reader is a format whose module is not in this build yet.
struct ReaderRow {
    std::string name;
    Reader reader;
};

struct KnownImportFormat {
    std::initializer_list<std::string_view> words;
    std::string_view name;
};

// In the order the branches are tried; no two rows share a word, so the
// order never changes the outcome.
const KnownImportFormat kKnownImportFormats[] = {
    {{"zorva"}, "Zorva drawing"},
    {{"dxf"}, "DXF"},
    {{"ifc"}, "IFC"},
    {{"ifczip"}, "IfcZIP"},
    {{"ifcxml"}, "ifcXML"},
    {{"dwg"}, "DWG"},
    {{"gltf"}, "glTF"},
    {{"ply"}, "PLY"},
    {{"dgn"}, "DGN"},
    {{"dwfx", "dwf"}, "DWFx"},
    {{"pdf"}, "PDF"},
    {{"fbx"}, "FBX"},
    {{"igs", "iges"}, "IGES"},
    {{"e57"}, "E57"},
    {{"brep"}, "BREP"},
    {{"zorvatemplate"}, "Drawing template"},
    {{"3dm"}, "3DM"},
    {{"skp"}, "SketchUp"},
    {{"las"}, "LAS"},
    {{"laz"}, "LAZ"},
    {{"pointcloud"}, "Point cloud"},
    {{"off"}, "OFF"},
    {{"amf"}, "AMF"},
    {{"dae"}, "COLLADA"},
    {{"cityjson"}, "CityJSON"},
    {{"step"}, "STEP"},
    {{"shp"}, "Shapefile"},
    {{"osm"}, "OpenStreetMap"},
    {{"asc"}, "ASCII grid"},
    {{"xlsx"}, "XLSX"},
    {{"svg"}, "SVG"},
    {{"obj"}, "OBJ"},
    {{"usd", "usda", "usdz"}, "USD"},
    {{"stl"}, "STL"},
    {{"3mf"}, "3MF"},
    {{"geojson"}, "GeoJSON"},
    {{"image"}, "Raster image"},
    {{"csv"}, "Point table"},
};

struct ImportRegistry {
    std::mutex mutex;
    std::map<std::string, ReaderRow, std::less<>> rows;
    Merger merger;

    ImportRegistry() {
        for (const auto& known : kKnownImportFormats)
            for (auto word : known.words) rows[std::string(word)] = ReaderRow{std::string(known.name), nullptr};
        rows["zorva"].reader = readNative;
    }
};

ImportRegistry& importRegistry() {
    static ImportRegistry r;
    return r;
}

}  // namespace

void registerReader(const std::string& word, Reader reader) {
    auto& r = importRegistry();
    std::lock_guard lock(r.mutex);
    ReaderRow& row = r.rows[TextCase::lower(word)];
    if (row.name.empty()) row.name = TextCase::upper(word);
    row.reader = std::move(reader);
}

bool hasReader(std::string_view word) {
    const std::string lower = TextCase::lower(word);
    auto& r = importRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.rows.find(lower);
    return it != r.rows.end() && it->second.reader != nullptr;
}

std::optional<std::string> formatName(std::string_view word) {
    const std::string lower = TextCase::lower(word);
    auto& r = importRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.rows.find(lower);
    if (it == r.rows.end()) return std::nullopt;
    return it->second.name;
}

ImportResult load(const fs::path& file, const std::optional<std::string>& format,
                  const ZorvaDocument& reference) {
    const std::string word = FileImport::format(file, format);
    ReaderRow row;
    {
        auto& r = importRegistry();
        std::lock_guard lock(r.mutex);
        const auto it = r.rows.find(word);
        if (it == r.rows.end()) throw ImportError::unsupported(word);
        row = it->second;
    }
    if (!row.reader) throw FormatUnavailable(FormatUnavailable::Direction::importing, word, row.name);
    return row.reader(ImportRequest{file, word, reference});
}

// ---- building blocks ---------------------------------------------------------

double unitFactor(const ZorvaDocument& doc) { return mm(doc.units); }

ZorvaDocument wrapEntities(std::vector<Entity> entities, bool native, const ZorvaDocument& reference) {
    ZorvaDocument doc;
    doc.entities.clear();
    doc.elements.clear();
    doc.units = native ? reference.units : Units::millimeters;
    doc.levels = reference.levels;
    // add() gives each entity the next id and makes sure of its layer.
    for (auto& entity : entities) doc.add(std::move(entity));
    return doc;
}

void mergeMaterials(ZorvaDocument& doc, const std::vector<Material>& materials) {
    for (const Material& material : materials) {
        bool replaced = false;
        for (std::size_t i = 0; i < doc.materials->size(); ++i) {
            if (!TextCase::equalIgnoringCase((*doc.materials)[i].name, material.name)) continue;
            doc.materials.mut()[i] = material;
            replaced = true;
            break;
        }
        if (!replaced) doc.materials.mut().push_back(material);
    }
}

// ---- importing into an open drawing ------------------------------------------

void registerMerger(Merger merger) {
    auto& r = importRegistry();
    std::lock_guard lock(r.mutex);
    r.merger = std::move(merger);
}

ImportedFile importFile(const fs::path& file, ZorvaDocument& target, const std::optional<std::string>& format,
                        Vec2 offset) {
    Merger merger;
    {
        auto& r = importRegistry();
        std::lock_guard lock(r.mutex);
        merger = r.merger;
    }
    if (!merger) throw std::runtime_error("Merging an imported drawing is not available yet");
    ImportResult loaded = load(file, format, target);
    const double scale = mm(loaded.document.units) / mm(target.units);
    // Merge into a copy so that a failing merge leaves the target as it was.
    ZorvaDocument merged = target;
    MergeResult result = merger(loaded.document, merged, offset, scale);
    target = std::move(merged);
    return {std::move(result), std::move(loaded.summary)};
}

}  // namespace zorva::FileImport
