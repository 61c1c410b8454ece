// libFuzzer target for the DGN V7 reader: any bytes must either read or fail
// with a DGNError; never crash, hang or read outside the file. Whatever reads
// must write back as a design file.

#include "engine/IO/DGN.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Model/Document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    DGN::ReadResult read;
    try {
        read = DGN::read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DGN::DGNError&) {
        return 0;
    }
    const ZorvaDocument doc = FileImport::wrapEntities(std::move(read.entities), false, ZorvaDocument());
    const std::string written = DGN::write(doc);
    if (written.size() < 1538) std::abort();
    return 0;
}
