// MESHIMPORT: one mesh or scene file into the open drawing as mesh solids,
// the reader chosen by the extension, the scale from the file's units (asked
// only where the format carries none) and the drawing's.

#include "engine/Commands/Editor.h"
#include "engine/IO/ExchangeCommands.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/MeshFormats.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/PointCloud.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"

#include <algorithm>

namespace zorva::MeshFormats {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMeshImportExtensions[] = {"obj", "stl", "3mf", "gltf", "glb", "ply", "off", "amf", "dae"};

// The format names of the readers not in this build yet.
std::optional<std::string> unavailableMeshReader(std::string_view extension) {
    if (extension == "dae") return "COLLADA";
    return std::nullopt;
}

// A PLY file without usable faces: a point cloud, which this command does
// not import.
struct MeshHasNoFaces {};

std::vector<Entity> readMeshFile(const fs::path& file, const std::string& extension, double fileMM, double drawingMM) {
    if (auto name = unavailableMeshReader(extension))
        throw FileImport::FormatUnavailable(FileImport::FormatUnavailable::Direction::importing, extension, *name);
    const double scale = fileMM / drawingMM;
    if (extension == "obj") {
        // readText: "Cannot read <path>" when the file cannot be read.
        return MeshImporter::obj(FileImport::readText(file), {scale, true, "IMPORT-OBJ", true});
    }
    if (extension == "off") return {PointCloud::off(FileImport::readText(file), scale, "IMPORT-OFF")};
    const std::string bytes = FileImport::readBytes(file);
    if (extension == "ply") {
        std::optional<Entity> mesh = PointCloud::mesh(PointCloud::parsePLY(bytes), scale, "IMPORT-PLY");
        if (!mesh) throw MeshHasNoFaces();
        return {std::move(*mesh)};
    }
    if (extension == "amf") return PointCloud::amf(bytes, drawingMM, "IMPORT-AMF");
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (extension == "stl") return MeshImporter::stl(data, {scale, false, "IMPORT-STL", true});
    if (extension == "3mf") return ThreeMFImporter::entities(data, "IMPORT-3MF", 1 / drawingMM);
    return GLTFImporter::entities(data, file.parent_path(), 1000 / drawingMM, "IMPORT-GLTF");
}

Task<void> meshImportBody(Editor& ed) {
    Task<fs::path> askPath = IOCommands::path(ed, "Enter OBJ/STL/3MF/glTF/GLB/PLY/OFF/AMF/DAE file name");
    const fs::path file = co_await std::move(askPath);
    const std::string extension = FileImport::lowerExtension(file);
    if (std::find(std::begin(kMeshImportExtensions), std::end(kMeshImportExtensions), extension) ==
        std::end(kMeshImportExtensions))
        throw CommandError::invalid("Use a .obj, .stl, .3mf, .gltf, .glb, .ply, .off, .amf or .dae file.");
    const double drawingMM = FileImport::unitFactor(ed.doc());

    double fileMM = 1;
    if (extension == "obj" || extension == "stl" || extension == "ply" || extension == "off") {
        Task<std::optional<std::string>> askUnits =
            ed.getKeyword("Specify file units", {"Meters", "Centimeters", "Millimeters", "Inches", "Feet"},
                          extension == "obj" ? "Meters" : "Millimeters");
        const std::optional<std::string> units = co_await std::move(askUnits);
        const std::string word = units.value_or(extension == "obj" ? "Meters" : "Millimeters");
        const auto& table = ExchangeCommands::mmPer();
        const auto it = table.find(word);
        fileMM = it == table.end() ? 1 : it->second;
    }

    std::vector<Entity> entities;
    try {
        entities = readMeshFile(file, extension, fileMM, drawingMM);
    } catch (const MeshHasNoFaces&) {
        throw CommandError::invalid("The PLY file has no faces; use POINTCLOUDIMPORT for point clouds.");
    } catch (const std::exception& e) {
        throw CommandError::invalid("Cannot import " + file.filename().string() + ": " + e.what());
    }
    std::size_t triangles = 0;
    for (const Entity& e : entities)
        if (const SolidGeom* solid = e.geometry.as<SolidGeom>()) triangles += solid->meshTriangles.size() / 3;
    const std::size_t n = entities.size();

    // One change of the document for the whole import: one undo step.
    std::vector<std::int64_t> ids;
    ids.reserve(n);
    ed.editDoc([&](ZorvaDocument& doc) {
        for (Entity& entity : entities) {
            doc.ensureLayer(entity.layer);
            ids.push_back(doc.add(std::move(entity)));
        }
    });
    ed.setSelection(std::set<std::int64_t>(ids.begin(), ids.end()));
    ed.print("Imported " + std::to_string(n) + " mesh" + (n == 1 ? "" : "es") + " (" + std::to_string(triangles) +
             " triangles) from " + file.filename().string() + ".");
}

}  // namespace

CommandDef meshImportCommand() {
    return CommandDef("MESHIMPORT",
                      {"OBJIMPORT", "STLIMPORT", "3MFIMPORT", "OBJIN", "STLIN", "GLTFIMPORT", "GLBIMPORT", "PLYIMPORT",
                       "OFFIMPORT", "AMFIMPORT", "DAEIMPORT", "COLLADAIMPORT"},
                      "File",
                      "Imports an OBJ, STL, 3MF, glTF/GLB, PLY, OFF, AMF or COLLADA (.dae) file as mesh solids "
                      "(choose the file's units where the format has none).",
                      true, meshImportBody);
}

}  // namespace zorva::MeshFormats
