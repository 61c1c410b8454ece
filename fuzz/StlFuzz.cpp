// libFuzzer target for the STL reader: any bytes, binary or ASCII; only
// MeshImportError may escape, and the welded mesh must be sound.

#include "MeshFuzzCheck.h"
#include "engine/IO/MeshImporters.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    try {
        MeshFuzz::checkEntities(MeshImporter::stl({data, size}, MeshImportOptions::stl()));
    } catch (const MeshImportError&) {
    }
    return 0;
}
