#pragma once
// The plan of one level as a raster picture: the level's draw list fitted
// with a margin, sized at 1:100 for a resolution (1600 to 9000 pixels on the
// long side), drawn on the raster canvas; also square previews, and the text
// decorations the canvas applies to texts. The "png" row of the document
// writer renders at 300 dpi.

#include "engine/IO/DrawRaster.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zorva {

struct ZorvaDocument;

namespace PlanImageExport {

// Nothing to draw: "The drawing is empty.".
struct Empty : std::runtime_error {
    Empty() : std::runtime_error("The drawing is empty.") {}
};

// The level's plan (none: the current level) at `dpi`; relative picture
// paths are taken from `imageBase`. Throws Empty.
RGBAImage render(const ZorvaDocument& doc, std::optional<std::int64_t> level, double dpi,
                 const std::optional<std::filesystem::path>& imageBase = std::nullopt);
// render, written atomically as a PNG without alpha; the picture's width and height.
std::pair<std::int64_t, std::int64_t> write(const ZorvaDocument& doc, std::optional<std::int64_t> level,
                                            const std::filesystem::path& file, double dpi,
                                            const std::optional<std::filesystem::path>& imageBase = std::nullopt);
// A square preview of `size` pixels (16 to 4096), the drawing filling nine
// tenths of it; nothing when the size is outside that or nothing is drawn.
std::optional<RGBAImage> thumbnail(const ZorvaDocument& doc, std::optional<std::int64_t> level, std::int64_t size);

// The entries' boxes and every stroke-font point of their texts.
BBox2 bounds(const std::vector<DrawEntry>& entries);
// "bold", "italic", "underline", "strike" set by "1"; an MText's leading
// strike code counts too. Nothing when no flag is set.
std::optional<RasterTextFormat> format(const std::map<std::string, std::string>& props);
// format() of every text entity, by id.
std::map<std::int64_t, RasterTextFormat> textFormats(const ZorvaDocument& doc);

// Fills the "png" row of the document writer.
void registerExport();

}  // namespace PlanImageExport
}  // namespace zorva
