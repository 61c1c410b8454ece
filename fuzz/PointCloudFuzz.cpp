// libFuzzer target for the point-file readers: any bytes as a LAS file (read
// whole and sampled in place, which must agree), as a PLY header layout and
// file (and its mesh), as sampled text, as OFF and AMF meshes and as an E57
// scan file. Each must return points or fail with its reader's error; never
// crash, hang or ask for memory the bytes cannot back.

#include "engine/IO/E57.h"
#include "engine/IO/LASReader.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/ZipArchive.h"
#include "engine/IO/PointCloud.h"
#include "engine/IO/PointCloudStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::int64_t limit = size > 0 ? data[0] % 16 : 0;
    try {
        const auto whole = LASReader::read(bytes, limit);
        PointCloudStream::PointFileBytes file(bytes);
        // Same records (NaN positions compare unequal, so compare the classes).
        const auto sampled = PointCloudStream::sampleLAS(file, limit).second;
        if (sampled.points.size() != whole.points.size() || sampled.classes != whole.classes) std::abort();
    } catch (const PointCloud::CloudError&) {
    }
    if (const auto layout = PointCloudStream::plyLayout(bytes)) {
        PointCloudStream::PointFileBytes file(bytes);
        if (layout->binary) PointCloudStream::sampleBinaryPLY(file, *layout, limit);
    }
    try {
        PointCloud::mesh(PointCloud::parsePLY(bytes), 1, "PLY");
    } catch (const PointCloud::CloudError&) {
    } catch (const MeshImportError&) {
    }
    try {
        PointCloud::off(bytes, 1, "OFF");
    } catch (const PointCloud::CloudError&) {
    } catch (const MeshImportError&) {
    }
    try {
        PointCloud::amf(bytes, 1, "AMF");
    } catch (const PointCloud::CloudError&) {
    } catch (const MeshImportError&) {
    } catch (const ZipArchive::ZipError&) {
    }
    try {
        E57::read(bytes, limit);
    } catch (const E57::E57Error&) {
    }
    E57::badPages(bytes);
    PointCloudStream::PointFileBytes text(bytes);
    const auto sample = PointCloudStream::sampleText(text, limit, size > 1 ? data[1] : 0);
    if (std::int64_t(sample.points.size()) > std::max<std::int64_t>(limit, 1)) std::abort();
    return 0;
}
