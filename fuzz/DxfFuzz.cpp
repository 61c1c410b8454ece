// libFuzzer target for the DXF reader: any bytes, read as text the way the
// import dispatch decodes a file (UTF-8, else ISO Latin-1), must either open
// as a document or fail with a DXFError; never crash, hang or leak. A
// document that opens must encode as a native drawing.

#include "engine/IO/DxfReader.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ZorvaFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& text : {bytes, zorva::FileImport::decodeText(bytes)}) {
        try {
            zorva::ZorvaFile::encode(zorva::DXFReader::read(text));
        } catch (const zorva::DXFError&) {
        }
    }
    return 0;
}
