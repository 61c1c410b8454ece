#pragma once
// What every point reader shares: the point record, the import settings,
// the reader error, the one conversion of points to point entities, the
// plain-text point reader and the PLY reader; the PLY, OFF and AMF meshes
// and the PLY writer.
//
// The entity form is a contract read back by the point-cloud commands and
// the scan fitting: one point entity per point at the scaled x and y, its
// height in props "z" and its intensity (when known) in props "intensity",
// both written with fmt(_, 4); a coloured point carries a true colour.

#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct MeshGroup;
struct Material;

// One point as a file gives it, before any scaling.
struct CloudPoint {
    Vec3 p;
    std::optional<std::array<std::uint8_t, 3>> color;  // red, green, blue
    std::optional<double> intensity;                    // as stored, not normalised

    CloudPoint() = default;
    explicit CloudPoint(Vec3 p_, std::optional<std::array<std::uint8_t, 3>> color_ = std::nullopt,
                        std::optional<double> intensity_ = std::nullopt)
        : p(p_), color(color_), intensity(intensity_) {}

    friend bool operator==(const CloudPoint&, const CloudPoint&) = default;
};

struct PointCloudOptions {
    double scale = 1000;             // file units to drawing units
    std::int64_t maxPoints = 200000;  // most entities made; 0 or less: no limit
    double voxel = 0;                 // thinning grid edge in drawing units; 0 or less: none
    std::string layer = "POINTCLOUD";

    friend bool operator==(const PointCloudOptions&, const PointCloudOptions&) = default;
};

namespace PointCloud {

// The error of every point-file reader; what() is the message shown.
class CloudError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A PLY file's vertices and face index lists (indices as read, unchecked).
struct PLYData {
    std::vector<CloudPoint> points;
    std::vector<std::vector<std::int64_t>> faces;
};

// Scales every position, thins with decimate and makes one point entity per
// remaining point, in order. Never fails.
std::vector<Entity> entities(const std::vector<CloudPoint>& points, const PointCloudOptions& options);

// Keeps the first point of every voxel cell (edge > 0), then at most
// `maxPoints` at an even stride (maxPoints > 0). A point whose cell has no
// 64-bit integer form (non-finite or huge coordinates) is dropped by the
// grid stage.
std::vector<CloudPoint> decimate(const std::vector<CloudPoint>& points, double voxel, std::int64_t maxPoints);

// Points of a text file (XYZ, PTS, CSV...), one at most per line, unscaled.
std::vector<CloudPoint> parseText(std::string_view text);

// A whole text as a C-locale number: optional sign, decimal or hexadecimal
// digits with fraction and exponent, "inf" and "nan" included. Nothing for
// anything else, surrounding blanks too.
std::optional<double> readNumber(std::string_view text);

// Reads a PLY file (ASCII, binary little- or big-endian). Throws CloudError.
PLYData parsePLY(std::string_view bytes);

// One triangle-mesh entity (props "name" = "ply") from the faces, each a fan
// from its first corner; faces with an index out of range are skipped and
// triangles with a repeated corner dropped. Every point is a vertex, scaled.
// Nothing when no triangle remains. Throws MeshImportError::tooLarge past
// the mesh readers' triangle budget.
std::optional<Entity> mesh(const PLYData& data, double scale, const std::string& layer);

// An OFF (COFF, NOFF, STOFF...) text as one mesh entity named "off", scaled.
// Throws CloudError and MeshImportError.
Entity off(std::string_view text, double scale, const std::string& layer);

// An AMF document, plain or zipped, as one mesh entity per usable object,
// in millimetres over `unitMM` (millimetres per drawing unit). Throws
// CloudError, the ZIP reader's errors and MeshImportError.
std::vector<Entity> amf(std::string_view bytes, double unitMM, const std::string& layer);

// Mesh groups (positions in millimetres) as an ASCII PLY text, one colour
// per vertex from the group's material. Never fails.
std::string exportPLY(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials);

struct Loaded {
    std::vector<Entity> entities;
    std::int64_t total = 0;  // points read before thinning
};

// A whole file's bytes: PLY points for the extension "ply" (any case), text
// points otherwise. Throws "No points found." and the PLY reader's errors.
Loaded load(std::string_view bytes, std::string_view ext, const PointCloudOptions& options);

}  // namespace PointCloud
}  // namespace zorva
