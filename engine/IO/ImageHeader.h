#pragma once
// Attaching a picture without decoding it: the pixel size read from the first
// bytes of its file (PNG, JPEG, GIF, BMP, TIFF, WebP and ISO base media: HEIF,
// AVIF), the six-number world file beside it, and the image geometry that
// places it in a drawing, georeferenced or at 10 mm per pixel. Attaching
// pictures, texture embedding and memory estimates use it.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ImageHeader {

// (width, height) in pixels, or nothing when the header is not one of the
// formats above or is cut short. Only the first 512 KiB are examined; a
// field reaching past them reads as 0. Never fails.
std::optional<std::pair<std::int64_t, std::int64_t>> size(std::span<const std::uint8_t> bytes);

}  // namespace ImageHeader

// A world file: pixel centre (i, j), counted from the top-left pixel, lies
// at world (a·i + b·j + c, d·i + e·j + f). The numbers are in file order.
struct WorldFile {
    double a = 1, d = 0, b = 0, e = -1, c = 0, f = 0;

    struct Corners {
        Vec2 origin;  // outer corner of the bottom-left pixel
        Vec2 size;    // width and height, world units
        double rotation = 0;
    };

    // The first six numbers of the text; nothing with fewer, or when a and b
    // are both 0.
    static std::optional<WorldFile> parse(std::string_view text);
    // The world files to try beside a picture, in order: "<stem>.<first and
    // last letter of the extension>w", "<stem>.<extension>w", "<stem>.wld".
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& picture);
    // The picture of width × height pixels in world units.
    Corners placement(std::int64_t width, std::int64_t height) const;

    friend bool operator==(const WorldFile&, const WorldFile&) = default;
};

namespace ImagePlacement {

struct Placed {
    ImageGeom geom;
    bool georeferenced = false;
};

// A picture file placed in `doc`: by the first usable world file (GEOORIGIN
// and WORLDUNITMM read from the document) when `useWorldFile`, else at
// `origin`, `width` drawing units wide (none: 10 mm per pixel). Throws the
// file system's error, or GISImportError "<name> is not a PNG, JPEG, GIF,
// BMP, TIFF or WebP image".
Placed load(const std::filesystem::path& file, const ZorvaDocument& doc, Vec2 origin,
            std::optional<double> width, bool useWorldFile);
ImageGeom georeferenced(const std::string& path, std::pair<std::int64_t, std::int64_t> pixels, const WorldFile& world,
                        double unitMM, double worldUnitMM, Vec2 worldOrigin);
ImageGeom placed(const std::string& path, std::optional<std::pair<std::int64_t, std::int64_t>> pixels, Vec2 origin,
                 double width, double rotation);
// Rescaled about p1 so that p1–p2 measures `distance`; nothing when p1 and
// p2 meet or the distance is not a positive finite number.
std::optional<ImageGeom> scaled(const ImageGeom& geom, Vec2 p1, Vec2 p2, double distance);

// Fills the "image" row of the import dispatch: the picture as one image
// entity of a new drawing.
void registerImport();

}  // namespace ImagePlacement
}  // namespace zorva
