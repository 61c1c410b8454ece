// libFuzzer target for the OBJ and MTL readers: any bytes as OBJ text (with
// and without object splitting) and as an MTL library; only MeshImportError
// may escape, and every mesh must be sound.

#include "MeshFuzzCheck.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/MeshImporters.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string text = FileImport::decodeText(std::string(reinterpret_cast<const char*>(data), size));
    for (bool split : {true, false}) {
        try {
            MeshFuzz::checkEntities(MeshImporter::obj(text, {1000, true, "IMPORT-OBJ", split}));
        } catch (const MeshImportError&) {
        }
    }
    MTLReader::materials(text, std::filesystem::path("/m"));
    MTLReader::libraries(text);
    return 0;
}
