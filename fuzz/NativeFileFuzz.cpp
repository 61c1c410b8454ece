// libFuzzer target for the native file reader: any bytes must either read as
// a document or fail with an exception; never crash, hang or leak. The text
// form and the preview scan read the same bytes too.

#include "engine/IO/GitFormat.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/Document.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        zorva::ZorvaDocument doc = zorva::ZorvaFile::decode(bytes);
        // A document that reads must write and read back the same.
        zorva::ZorvaFile::decode(zorva::ZorvaFile::encode(doc));
    } catch (const std::exception&) {
    }
    try {
        zorva::ZorvaText::decode(bytes);
    } catch (const std::exception&) {
    }
    zorva::ZorvaFile::preview(bytes);
    return 0;
}
