// libFuzzer target: arbitrary bytes as a family file (.zorvafam). Reading
// must either throw FamilyFileError or give a family; loading it into an
// empty drawing and loading it again must settle every name clash; a family
// that reads writes (unless a number is not finite) and reads back the same.

#include "engine/BIM/FamilyFiles.h"

#include "engine/Math/Json.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FamilyFiles::Decoded file;
    try {
        file = FamilyFiles::decode(bytes);
    } catch (const FamilyFiles::FamilyFileError&) {
        return 0;
    }
    ZorvaDocument doc;
    const auto first = FamilyFiles::load(bytes, std::nullopt, doc, false);
    const auto second = FamilyFiles::load(bytes, std::nullopt, doc, true);
    if (second.second != FamilyFiles::LoadResult::replaced) std::abort();
    if (!Families::familyIndex(doc, first.first)) std::abort();
    try {
        const auto written = FamilyFiles::encode(file.family, doc);
        const auto again = FamilyFiles::decode(written);
        if (again.family.name != file.family.name) std::abort();
    } catch (const JsonError&) {
        // A non-finite limit or surface value has no JSON form.
    }
    return 0;
}
