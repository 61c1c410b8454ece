// libFuzzer target for the SVG importer: any bytes as an SVG document
// (SVGImporter::entities, with and without hatches, at the default and at a
// given scale), as path data (pathPolylines, 2 and 16 segments) and as the
// attribute values (transform lists, paints, lengths, numbers). Only
// SVGImportError may escape, and path polylines hold at least two vertices.

#include "engine/IO/SVGImporter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool hatches : {false, true}) {
        SVGImportOptions options;
        options.fillsAsHatches = hatches;
        if (hatches) options.scale = 0.5;
        try {
            SVGImporter::entities(text, options);
        } catch (const SVGImportError&) {
        }
    }
    for (int segments : {2, 16})
        for (const auto& poly : SVGImporter::pathPolylines(text, SVGImporter::parseTransform(text), segments))
            if (poly.vertices.size() < 2) std::abort();
    SVGImporter::parseColor(text);
    SVGImporter::physicalLength(text);
    SVGImporter::number(text);
    SVGImporter::numbers(text);
    return 0;
}
