#pragma once
// Readers of mesh files into mesh entities: Wavefront OBJ (with its MTL
// libraries), STL (binary and ASCII), glTF 2.0 and GLB, and 3MF packages.
//
// Every reader returns entities with id 0, colour by layer (glTF: its
// material colour), the layer it was given and a solid of kind mesh whose
// vertices are already in drawing units with Z up; "name" and "material"
// props carry the file's names. Files that are Y up are turned by
// (x, y, z) -> (x, −z, y). The caller gives ids and adds them to a document.
//
// Untrusted input: counts a file declares are capped by what its bytes can
// hold, and one read makes at most MeshImportLimits::kTriangleBudget
// triangles (glTF nodes and 3MF components can place one mesh many times).

#include "engine/Model/Entity.h"
#include "engine/Model/Materials.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct MeshImportOptions {
    double scale = 1.0;  // file units to drawing units, after the axis turn
    bool yUp = false;    // the file's Y axis points up
    std::string layer;
    bool splitObjects = true;  // objects, groups and materials start new entities

    // Metres, Y up, "IMPORT-OBJ".
    static MeshImportOptions obj();
    // Millimetres, Z up, "IMPORT-STL".
    static MeshImportOptions stl();
};

namespace MeshImportLimits {
// The most triangles one read returns, over all its entities.
inline constexpr std::size_t kTriangleBudget = 10'000'000;
}  // namespace MeshImportLimits

// "No triangles found in the <format> file." (empty), or, past the triangle
// budget, "The <format> file makes more than 10000000 triangles." (tooLarge).
class MeshImportError : public std::runtime_error {
public:
    enum class Kind { empty, tooLarge };

    static MeshImportError empty(const std::string& format);
    static MeshImportError tooLarge(const std::string& format);

    Kind kind() const { return kind_; }
    const std::string& format() const { return format_; }

private:
    MeshImportError(Kind kind, std::string format, const std::string& message)
        : std::runtime_error(message), kind_(kind), format_(std::move(format)) {}
    Kind kind_;
    std::string format_;
};

namespace MeshImporter {

// An entity as every mesh reader makes it: id 0, colour by layer, a solid of
// kind mesh at origin (0, 0, 0) with size (1, 1, 1).
Entity meshEntity(const std::string& layer, std::vector<Vec3> vertices, std::vector<std::int64_t> triangles);

// The OBJ geometry: one entity per object, group or material part with
// triangles. Throws MeshImportError (empty, "OBJ").
std::vector<Entity> obj(std::string_view text, const MeshImportOptions& options);
// One entity of welded corners (0.001 drawing units). Throws MeshImportError ("STL").
std::vector<Entity> stl(std::span<const std::uint8_t> bytes, const MeshImportOptions& options);

// A weld grid cell along one axis: the quotient rounded half away from zero;
// nothing when that is not a number inside the 64-bit integer range.
std::optional<std::int64_t> weldCell(double quotient);

}  // namespace MeshImporter

namespace MTLReader {

struct ImportedOBJ {
    std::vector<Entity> entities;
    std::vector<Material> materials;  // the library materials the meshes use
};

// The OBJ file with the materials of its "mtllib" libraries (unreadable
// libraries are skipped). Throws ImportError ("Cannot read <path>") and the
// OBJ reader's MeshImportError.
ImportedOBJ importOBJ(const std::filesystem::path& file, const MeshImportOptions& options);
// The library names of the "mtllib" lines, in file order.
std::vector<std::string> libraries(std::string_view objText);
// The materials of an MTL text in file order; relative texture names are
// resolved against `baseFolder` when given.
std::vector<Material> materials(std::string_view mtlText, const std::optional<std::filesystem::path>& baseFolder);

}  // namespace MTLReader

namespace GLTFImporter {

// "Invalid glTF: <reason>".
class GLTFError : public std::runtime_error {
public:
    explicit GLTFError(const std::string& reason) : std::runtime_error("Invalid glTF: " + reason) {}
};

// glTF JSON or GLB bytes; buffers named by relative file names are read from
// `baseFolder` (names that are absolute, climb out with "..", or carry a
// scheme are refused). `scale` is drawing units per metre.
std::vector<Entity> entities(std::span<const std::uint8_t> bytes, const std::optional<std::filesystem::path>& baseFolder,
                             double scale, const std::string& layer);

}  // namespace GLTFImporter

namespace ThreeMFImporter {

// The placed mesh objects of the package's build items, lengths in the
// model's unit converted to millimetres and multiplied by `scale`. Throws
// ZipArchive::ZipError and MeshImportError ("3MF").
std::vector<Entity> entities(std::span<const std::uint8_t> bytes, const std::string& layer, double scale);

}  // namespace ThreeMFImporter

}  // namespace zorva
