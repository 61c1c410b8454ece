#include "engine/IO/MeshFormats.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/PackageFormats.h"
#include "engine/IO/UsdFormat.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"

#include <cmath>

namespace zorva::MeshFormats {

namespace fs = std::filesystem;

namespace {

std::span<const std::uint8_t> byteSpan(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::size_t meshTriangleCount(const Entity& e) {
    const SolidGeom* solid = e.geometry.as<SolidGeom>();
    return solid ? solid->meshTriangles.size() / 3 : 0;
}

// ---- the document writer's rows -----------------------------------------------

void writeOBJ(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t>) {
    const std::string mtlName = file.stem().string() + ".mtl";
    const OBJExporter::Files files =
        OBJExporter::exportOBJ(MeshBuilder::build(doc), *doc.materials, mtlName, FileImport::unitFactor(doc));
    AtomicWrite::writeFile(file, files.obj);
    fs::path mtl = file;
    mtl.replace_extension("mtl");
    AtomicWrite::writeFile(mtl, files.mtl);
}

void writeSTL(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t>) {
    std::vector<MeshGroup> groups = MeshBuilder::build(doc);
    const double factor = FileImport::unitFactor(doc);
    if (std::fabs(factor - 1) > 1e-12)
        for (MeshGroup& g : groups)
            for (Vec3& p : g.mesh.positions) p = p * factor;
    AtomicWrite::writeFile(file, STLExporter::exportSTL(groups, doc.info.name));
}

void writeGLB(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t>) {
    const std::vector<std::uint8_t> bytes =
        GLTFExporter::exportGLB(MeshBuilder::build(doc), *doc.materials, FileImport::unitFactor(doc));
    AtomicWrite::writeFile(file, textOf(bytes));
}

void export3MF(const ZorvaDocument& doc, const fs::path& target, const std::string&) {
    const std::vector<std::uint8_t> bytes = ThreeMFExporter::exportPackage(
        MeshBuilder::build(doc), *doc.materials, doc.info.name, FileImport::unitFactor(doc));
    AtomicWrite::writeFile(target, textOf(bytes));
}

void exportUSDA(const ZorvaDocument& doc, const fs::path& target, const std::string&) {
    AtomicWrite::writeFile(target, USDExporter::usda(MeshBuilder::build(doc), *doc.materials,
                                                     FileImport::unitFactor(doc) / 1000, doc.info.name));
}

// Textures are looked for under TEXTUREROOT, else beside the package.
void exportUSDZ(const ZorvaDocument& doc, const fs::path& target, const std::string&) {
    const std::optional<std::string> rootVariable = doc.variable("TEXTUREROOT");
    const fs::path root = rootVariable ? fs::path(PathSupport::expandHome(*rootVariable)) : target.parent_path();
    const std::vector<std::uint8_t> bytes = USDExporter::usdz(MeshBuilder::build(doc), *doc.materials,
                                                              FileImport::unitFactor(doc) / 1000, doc.info.name, root);
    AtomicWrite::writeFile(target, textOf(bytes));
}

// ---- the import dispatch's rows --------------------------------------------------

FileImport::ImportResult importGLTF(const FileImport::ImportRequest& request) {
    const std::string bytes = FileImport::readBytes(request.file);
    std::vector<Entity> entities = GLTFImporter::entities(byteSpan(bytes), request.file.parent_path(),
                                                          1000 / FileImport::unitFactor(request.reference),
                                                          "IMPORT-GLTF");
    const std::size_t n = entities.size();
    return {FileImport::wrapEntities(std::move(entities), true, request.reference),
            std::to_string(n) + " glTF meshes"};
}

FileImport::ImportResult importOBJ(const FileImport::ImportRequest& request) {
    MTLReader::ImportedOBJ imported = MTLReader::importOBJ(request.file, MeshImportOptions::obj());
    const std::size_t n = imported.entities.size(), m = imported.materials.size();
    std::size_t textured = 0;
    for (const Material& material : imported.materials) textured += material.texture ? 1 : 0;
    FileImport::ImportResult result{FileImport::wrapEntities(std::move(imported.entities), false, request.reference),
                                    std::to_string(n) + " OBJ meshes"};
    FileImport::mergeMaterials(result.document, imported.materials);
    if (m != 0) result.summary += ", " + std::to_string(m) + " materials (" + std::to_string(textured) + " textured)";
    return result;
}

FileImport::ImportResult importSTL(const FileImport::ImportRequest& request) {
    const std::string bytes = FileImport::readBytes(request.file);
    std::vector<Entity> entities = MeshImporter::stl(byteSpan(bytes), MeshImportOptions::stl());
    const std::size_t r = entities.empty() ? 0 : meshTriangleCount(entities.front());
    return {FileImport::wrapEntities(std::move(entities), false, request.reference),
            "STL mesh (" + std::to_string(r) + " triangles)"};
}

FileImport::ImportResult import3MF(const FileImport::ImportRequest& request) {
    const std::string bytes = FileImport::readBytes(request.file);
    std::vector<Entity> entities =
        ThreeMFImporter::entities(byteSpan(bytes), "IMPORT-3MF", 1 / FileImport::unitFactor(request.reference));
    const std::size_t n = entities.size();
    return {FileImport::wrapEntities(std::move(entities), true, request.reference),
            std::to_string(n) + " 3MF objects"};
}

FileImport::ImportResult importUSD(const FileImport::ImportRequest& request) {
    USDImporter::Imported imported = USDImporter::read(request.file);
    const std::size_t n = imported.entities.size(), m = imported.materials.size();
    FileImport::ImportResult result{FileImport::wrapEntities(std::move(imported.entities), false, request.reference),
                                    std::to_string(n) + " USD meshes"};
    FileImport::mergeMaterials(result.document, imported.materials);
    if (m != 0) result.summary += ", " + std::to_string(m) + " materials";
    return result;
}

}  // namespace

void install() {
    DocumentIO::registerWriter("obj", writeOBJ);
    DocumentIO::registerWriter("stl", writeSTL);
    DocumentIO::registerWriter("glb", writeGLB);
    DocumentIO::registerWriter("gltf", writeGLB);
    FileImport::registerExporter("3mf", export3MF);
    FileImport::registerReader("gltf", importGLTF);
    FileImport::registerReader("obj", importOBJ);
    FileImport::registerReader("stl", importSTL);
    FileImport::registerReader("3mf", import3MF);
    FileImport::registerExporter("usda", exportUSDA);
    FileImport::registerExporter("usd", exportUSDA);
    FileImport::registerExporter("usdz", exportUSDZ);
    for (const char* word : {"usd", "usda", "usdz"}) FileImport::registerReader(word, importUSD);
}

}  // namespace zorva::MeshFormats
