// libFuzzer target: arbitrary bytes as a Rhino 3DM file, with the header of
// version 4 or 60 put in front when the input lacks one so the fuzzer reaches
// the chunk walk quickly. Only Rhino3DMError may escape; every mesh read
// holds only triangles that name its vertices.

#include "engine/IO/Rhino3DMParse.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    std::vector<std::uint8_t> file(data, data + size);
    constexpr std::string_view kSignature = "3D Geometry File Format ";
    if (size > 0 && (size < 24 || std::string_view(reinterpret_cast<const char*>(data), 24) != kSignature)) {
        const std::string_view head =
            (data[0] & 1) ? "3D Geometry File Format       60" : "3D Geometry File Format        4";
        file.insert(file.begin(), head.begin(), head.end());
    }
    try {
        const R3Model model = Rhino3DMParser::read(file);
        for (const R3Object& o : model.objects) {
            if (const auto* m = std::get_if<std::shared_ptr<const R3Mesh>>(&o.geometry.value)) {
                for (int i : (*m)->triangles)
                    if (i < 0 || std::size_t(i) >= (*m)->vertices.size()) std::abort();
            }
        }
    } catch (const Rhino3DMError&) {
    }
    return 0;
}
