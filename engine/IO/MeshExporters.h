#pragma once
// Writers of the meshed model (MeshBuilder::build) as mesh files: binary
// glTF (GLB), Wavefront OBJ with its MTL library, and ASCII STL; and the
// helpers every mesh writer shares (MeshExport). Writers return the whole
// file; storing it is the caller's business.
//
// Axes and units: the model is Z up in drawing units. glTF and OBJ are Y up
// in metres, so (x, y, z) is written (x, z, −y)·unitMM/1000; STL is written
// as given (the document writer scales it to millimetres first).

#include "engine/BIM/Mesh.h"
#include "engine/Model/Materials.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

namespace MeshExport {

// Complete index triples whose three indices lie below the position count,
// in mesh order; a last incomplete triple is ignored.
std::vector<std::uint32_t> triangles(const Mesh& mesh);
// Letters and digits of any script, "-", "_" and "." kept; every other
// user-perceived character becomes one "_"; "" becomes "material".
std::string safeName(std::string_view text);
// safeName(kind) + "_" + the id, or `index` when the group has none.
std::string groupName(const MeshGroup& group, std::int64_t index);
// The first material named `name` regardless of case, else defaultMaterial(name).
Material material(std::string_view name, const std::vector<Material>& materials);
// 0.8 grey, roughness 0.8, texture scale 1000, "SOLID", named `name`
// ("Default" when empty).
Material defaultMaterial(std::string_view name);
// The decimal digits of `value` appended to `out`: the index lists of the
// text formats, millions of them into one buffer.
void appendIndex(std::string& out, std::uint64_t value);

// A model the file format cannot hold (a GLB past 4 GiB, a mesh past 2^32
// positions): refused whole rather than written damaged.
class TooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace MeshExport

namespace GLTFExporter {

// The GLB file of the groups: one node and mesh per group with triangles,
// one material per distinct material name (case ignored), embedded PNG and
// JPEG textures found against `textureRoot` (else the working folder).
// Throws MeshExport::TooLarge past 4 GiB.
std::vector<std::uint8_t> exportGLB(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                                    double unitMM = 1.0,
                                    const std::optional<std::filesystem::path>& textureRoot = std::nullopt);

struct TextureData {
    std::vector<std::uint8_t> bytes;
    std::string mimeType;  // "image/png" or "image/jpeg", from the extension
};
// The material's texture image when it is a readable PNG or JPEG file.
std::optional<TextureData> textureData(const Material& material,
                                       const std::optional<std::filesystem::path>& root);

}  // namespace GLTFExporter

namespace OBJExporter {

struct Files {
    std::string obj;
    std::string mtl;
};

// The OBJ text (metres, Y up; "mtllib <mtlFileName>" when given) and the MTL
// text of the materials the groups use. Never fails.
Files exportOBJ(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                const std::optional<std::string>& mtlFileName = std::nullopt, double unitMM = 1.0);

}  // namespace OBJExporter

namespace STLExporter {

// ASCII STL of every non-degenerate triangle, coordinates as given, named
// safeName(name) ("model" when empty). Never fails.
std::string exportSTL(const std::vector<MeshGroup>& groups, std::string_view name);

}  // namespace STLExporter

}  // namespace zorva
