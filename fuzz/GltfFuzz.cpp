// libFuzzer target for the glTF reader: any bytes as glTF JSON or GLB, with
// no model folder (no buffer file can be read); only GLTFError and
// MeshImportError may escape, and every mesh must be sound.

#include "MeshFuzzCheck.h"
#include "engine/IO/MeshImporters.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    try {
        MeshFuzz::checkEntities(GLTFImporter::entities({data, size}, std::nullopt, 1000, "IMPORT-GLTF"));
    } catch (const GLTFImporter::GLTFError&) {
    } catch (const MeshImportError&) {
    }
    return 0;
}
