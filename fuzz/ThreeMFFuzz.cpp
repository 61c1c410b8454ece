// libFuzzer target for the 3MF reader: the bytes as the model part of a
// package (so the fuzzer reaches the XML, not only the ZIP reader), and as a
// package themselves; only ZipError and MeshImportError may escape.

#include "MeshFuzzCheck.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/ZipArchive.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::vector<std::uint8_t> model(data, data + size);
    const std::vector<std::uint8_t> package = ZipArchive::write({{"3D/3dmodel.model", model}}, false);
    for (const auto* bytes : {&package, &model}) {
        try {
            MeshFuzz::checkEntities(ThreeMFImporter::entities(*bytes, "IMPORT-3MF", 1));
        } catch (const ZipArchive::ZipError&) {
        } catch (const MeshImportError&) {
        }
    }
    return 0;
}
