#include "engine/IO/PointCloudFormats.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/IO/E57.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/LASReader.h"
#include "engine/IO/LAZConverter.h"
#include "engine/IO/PointCloudStream.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/RandomUuid.h"
#include "engine/Model/Document.h"

#include <cmath>

namespace zorva::PointCloudFormats {

namespace fs = std::filesystem;

namespace {

FileImport::ImportResult wrapPoints(std::vector<Entity> entities, const FileImport::ImportRequest& request,
                                    std::string summary) {
    return {FileImport::wrapEntities(std::move(entities), true, request.reference), std::move(summary)};
}

FileImport::ImportResult importPLY(const FileImport::ImportRequest& request) {
    const PointCloud::PLYData data = PointCloud::parsePLY(FileImport::readBytes(request.file));
    const double unitMM = FileImport::unitFactor(request.reference);
    if (std::optional<Entity> mesh = PointCloud::mesh(data, 1000 / unitMM, "IMPORT-PLY")) {
        std::vector<Entity> one;
        one.push_back(std::move(*mesh));
        return wrapPoints(std::move(one), request, "PLY mesh (" + std::to_string(data.faces.size()) + " faces)");
    }
    std::vector<Entity> points = PointCloud::entities(data.points, importOptions(request.reference));
    const std::size_t n = points.size();
    return wrapPoints(std::move(points), request,
                      std::to_string(n) + " of " + std::to_string(data.points.size()) + " PLY points");
}

FileImport::ImportResult importOFF(const FileImport::ImportRequest& request) {
    std::vector<Entity> one;
    one.push_back(PointCloud::off(FileImport::readText(request.file), 1, "IMPORT-OFF"));
    return {FileImport::wrapEntities(std::move(one), false, request.reference), "OFF mesh"};
}

FileImport::ImportResult importAMF(const FileImport::ImportRequest& request) {
    std::vector<Entity> entities =
        PointCloud::amf(FileImport::readBytes(request.file), FileImport::unitFactor(request.reference), "IMPORT-AMF");
    const std::size_t n = entities.size();
    return wrapPoints(std::move(entities), request, std::to_string(n) + " AMF objects");
}

FileImport::ImportResult importE57(const FileImport::ImportRequest& request) {
    PointCloud::Loaded loaded = E57::entities(FileImport::readBytes(request.file), importOptions(request.reference));
    const std::size_t n = loaded.entities.size();
    return wrapPoints(std::move(loaded.entities), request,
                      std::to_string(n) + " of " + std::to_string(loaded.total) + " E57 points");
}

// The drawing's LAZCONVERTER names the program; it runs only here, when
// the user imports a LAZ file, from an argument vector and only when it is
// an executable file.
FileImport::ImportResult importLAZ(const FileImport::ImportRequest& request) {
    const std::string las = LAZConverter::decompress(request.file, request.reference.variable("LAZCONVERTER"), 600);
    PointCloud::Loaded loaded = LASReader::entities(las, importOptions(request.reference), Vec3());
    const std::size_t n = loaded.entities.size();
    return wrapPoints(std::move(loaded.entities), request,
                      std::to_string(n) + " of " + std::to_string(loaded.total) + " LAZ points");
}

FileImport::ImportResult importStreamed(const FileImport::ImportRequest& request) {
    PointCloudStream::LoadResult loaded = PointCloudStream::load(request.file, importOptions(request.reference));
    const std::size_t n = loaded.entities.size();
    const bool about = loaded.sampled && FileImport::lowerExtension(request.file) != "las";
    return wrapPoints(std::move(loaded.entities), request,
                      std::to_string(n) + " of " + (about ? "about " : "") + std::to_string(loaded.total) + " points");
}

void exportPLY(const ZorvaDocument& doc, const fs::path& target, const std::string&) {
    std::vector<MeshGroup> groups = MeshBuilder::build(doc);
    const double factor = FileImport::unitFactor(doc);
    if (std::fabs(factor - 1) > 1e-12)
        for (MeshGroup& g : groups)
            for (Vec3& p : g.mesh.positions) p = p * factor;
    AtomicWrite::writeFile(target, PointCloud::exportPLY(groups, *doc.materials));
}

void exportE57(const ZorvaDocument& doc, const fs::path& target, const std::string&) {
    std::vector<CloudPoint> points = E57::points(doc);
    if (points.empty()) throw FileImport::ImportError::unsupported("e57 (the drawing has no points)");
    AtomicWrite::writeFile(target, E57::write({E57::Scan{doc.info.name, std::move(points)}}, randomUuid()));
}

}  // namespace

PointCloudOptions importOptions(const ZorvaDocument& reference) {
    PointCloudOptions options;
    options.scale = 1000 / FileImport::unitFactor(reference);
    return options;
}

void install() {
    FileImport::registerReader("ply", importPLY);
    FileImport::registerReader("off", importOFF);
    FileImport::registerReader("amf", importAMF);
    FileImport::registerReader("e57", importE57);
    FileImport::registerReader("laz", importLAZ);
    FileImport::registerReader("pointcloud", importStreamed);
    FileImport::registerExporter("ply", exportPLY);
    FileImport::registerExporter("e57", exportE57);
}

}  // namespace zorva::PointCloudFormats
