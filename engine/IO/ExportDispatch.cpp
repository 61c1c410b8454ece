#include "engine/IO/ExportDispatch.h"

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/SvgExport.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <map>
#include <mutex>

namespace zorva::FileImport {

namespace fs = std::filesystem;

namespace {

// The current level's plan with one group per drawing layer, 1 pixel per
// drawing unit.
void writeLayeredPlan(const ZorvaDocument& doc, const fs::path& target, const std::string&) {
    SVGExporter::PlanOptions options;
    options.level = doc.currentLevel;
    AtomicWrite::writeFile(target, SVGExporter::plan(doc, options));
}

struct ExporterRow {
    std::string name;
    Exporter exporter;
};

struct KnownExportFormat {
    std::initializer_list<std::string_view> words;
    std::string_view name;
};

// Every export word the dispatch knows and the name its messages use.
const KnownExportFormat kKnownExportFormats[] = {
    {{"3mf"}, "3MF"},
    {{"usda", "usd"}, "USD"},
    {{"usdz"}, "USDZ"},
    {{"geojson"}, "GeoJSON"},
    {{"dxf12", "r12"}, "DXF R12"},
    {{"dxf2004", "dxf2007", "dxf2010", "dxf2013", "dxf2018"}, "DXF"},
    {{"points"}, "Point table"},
    {{"stp", "step"}, "STEP"},
    {{"ply"}, "PLY"},
    {{"plt", "hpgl"}, "HP-GL/2"},
    {{"xlsx"}, "Schedule workbook"},
    {{"saf"}, "SAF"},
    {{"ifcstructural"}, "Structural IFC"},
    {{"ifcxml"}, "ifcXML"},
    {{"ifczip"}, "IfcZIP"},
    {{"dwg"}, "DWG"},
    {{"gbxml"}, "gbXML"},
    {{"cobie"}, "COBie"},
    {{"dae"}, "COLLADA"},
    {{"kml"}, "KML"},
    {{"kmz"}, "KMZ"},
    {{"bcf", "bcfzip"}, "BCF"},
    {{"boq"}, "Bill of quantities"},
    {{"svglayers"}, "Layered SVG"},
    {{"html", "htm", "viewer"}, "HTML viewer"},
    {{"dgn"}, "DGN"},
    {{"brep", "brp"}, "BREP"},
    {{"e57"}, "E57"},
    {{"zorvatemplate"}, "Drawing template"},
    {{"3dm", "rhino"}, "3DM"},
    {{"openfoam"}, "OpenFOAM"},
    {{"fbx"}, "FBX"},
    {{"igs", "iges"}, "IGES"},
    {{"laser", "lasersvg", "cnc"}, "Laser SVG"},
    {{"opensees", "tcl"}, "OpenSees"},
    {{"analytical"}, "Analytical model"},
};

struct ExportRegistry {
    std::mutex mutex;
    std::map<std::string, ExporterRow, std::less<>> rows;

    ExportRegistry() {
        for (const auto& known : kKnownExportFormats)
            for (auto word : known.words) rows[std::string(word)] = ExporterRow{std::string(known.name), nullptr};
        rows["svglayers"].exporter = writeLayeredPlan;
    }
};

ExportRegistry& exportRegistry() {
    static ExportRegistry r;
    return r;
}

}  // namespace

const std::vector<std::string>& exportFormats() {
    static const std::vector<std::string> words = {
        "3mf",  "usda",      "usdz",  "geojson", "dxf12", "points",     "stp",    "step",          "ply",
        "plt",  "hpgl",      "xlsx",  "ifczip",  "dwg",   "analytical", "opensees", "tcl",         "laser",
        "igs",  "iges",      "fbx",   "html",    "dgn",   "gbxml",      "cobie",  "dae",           "kml",
        "kmz",  "bcfzip",    "bcf",   "boq",     "svglayers", "brep",   "e57",    "zorvatemplate", "openfoam",
        "3dm",
    };
    return words;
}

void registerExporter(const std::string& word, Exporter exporter) {
    auto& r = exportRegistry();
    std::lock_guard lock(r.mutex);
    ExporterRow& row = r.rows[TextCase::lower(word)];
    if (row.name.empty()) row.name = TextCase::upper(word);
    row.exporter = std::move(exporter);
}

bool hasExporter(std::string_view word) {
    const std::string lower = TextCase::lower(word);
    auto& r = exportRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.rows.find(lower);
    return it != r.rows.end() && it->second.exporter != nullptr;
}

bool exportDocument(const ZorvaDocument& doc, const fs::path& target, std::string_view format) {
    const std::string word = TextCase::lower(format);
    ExporterRow row;
    {
        auto& r = exportRegistry();
        std::lock_guard lock(r.mutex);
        const auto it = r.rows.find(word);
        if (it == r.rows.end()) return false;
        row = it->second;
    }
    if (!row.exporter) throw FormatUnavailable(FormatUnavailable::Direction::exporting, word, row.name);
    row.exporter(doc, target, word);
    return true;
}

void writeAscii(const fs::path& target, std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            throw std::runtime_error("Cannot write " + target.string() +
                                     ": the text holds a character outside ASCII");
    AtomicWrite::writeFile(target, text);
}

}  // namespace zorva::FileImport
