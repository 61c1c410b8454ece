#pragma once
// Universal Scene Description in its text form (usda) and as USDZ packages:
// the 4 by 4 transforms of USD transform operations (USDMatrix, also used by
// the FBX scene import), the reader (USDImporter) and the writer (USDExporter).
//
// The reader understands only what a mesh import needs and passes over the
// rest of the format (composition arcs, variants, time samples) without
// error; binary layers (usdc) are refused with a message saying what to
// export instead.

#include "engine/BIM/Mesh.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Materials.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

// Row by row: element (r, c) is m[4r + c]. Points are column vectors, so the
// translation stands in m[3], m[7], m[11]; the last row is never used on points.
struct USDMatrix {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static USDMatrix identity() { return {}; }
    static USDMatrix translation(double x, double y, double z);
    static USDMatrix scaling(double x, double y, double z);
    // About X, Y, or (any other letter) Z, by `degrees`.
    static USDMatrix rot(char axis, double degrees);
    // The matrix of the transform operation `name` ("xformOp:translate",
    // "xformOp:rotateXYZ:pivot" ...) with its numbers; nothing for unknown
    // kinds and too few numbers.
    static std::optional<USDMatrix> op(std::string_view name, const std::vector<double>& numbers);

    Vec3 apply(Vec3 p) const;
    // The inverse of the affine part; nothing when the 3 by 3 block is singular.
    std::optional<USDMatrix> inverse() const;

    // A B: B acts first on points.
    friend USDMatrix operator*(const USDMatrix& a, const USDMatrix& b);
    friend bool operator==(const USDMatrix&, const USDMatrix&) = default;
};

namespace USDImporter {

class USDError : public std::runtime_error {
public:
    enum class Kind { binary, empty };
    static USDError binary();
    static USDError empty();
    Kind kind() const { return kind_; }

private:
    USDError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind_;
};

struct Prim {
    std::string type;  // "Mesh", "Xform", "Material", "Shader"... or empty
    std::string name;
    std::string path;  // the parent's path, "/", the name
    std::vector<std::pair<std::string, USDMatrix>> ops;  // file order
    std::optional<std::vector<std::string>> opOrder;
    std::optional<RGBA> displayColor;
    std::vector<Vec3> points;  // stage units
    std::vector<std::int64_t> counts;
    std::vector<std::int64_t> indices;
    std::optional<std::string> binding;  // target path without angle brackets
    std::optional<RGBA> color;
    std::optional<double> roughness;
    std::optional<double> metallic;
    std::optional<double> opacity;
    std::optional<std::string> file;  // resolved texture path

    // The product of the operations in xformOpOrder (else file) order;
    // "!invert!" entries use the inverse (the identity when singular).
    USDMatrix local() const;
};

// An asset path (the text between "@" signs) to a file path.
using AssetResolver = std::function<std::string(std::string_view)>;

struct Layer {
    std::vector<Prim> prims;  // in the order they were closed
    double metersPerUnit = 0.01;
    bool zUp = false;
};

struct Imported {
    std::vector<Entity> entities;  // millimetres, Z up, layer "IMPORT-USD"
    std::vector<Material> materials;  // those the entities use
};

// The first stage: the prims of a usda text. Accepts any text.
Layer layer(std::string_view text, const AssetResolver& assets);
// Both stages. Throws USDError::empty, MeshImportError::tooLarge.
Imported parse(std::string_view text, const AssetResolver& assets);
// A usda file or a USDZ package; a package's images are extracted to
// `textureDirectory` (else "<package>.textures" beside it). Throws USDError
// and the errors of reading the file and the archive and of writing images.
Imported read(const std::filesystem::path& file,
              const std::optional<std::filesystem::path>& textureDirectory = std::nullopt);

// The doubles written in a text, in order; tokens that do not read are dropped.
std::vector<double> numbers(std::string_view text);
// The value after the line's first "=", joined with following lines while
// an array or tuple stays open; `index` is left on the last line used.
std::string value(std::string_view line, std::size_t& index, const std::vector<std::string_view>& lines);
// A closed Shader's surface and texture values into the prim around it.
void mergeShader(const Prim& shader, Prim& into);

}  // namespace USDImporter

namespace USDExporter {

// The usda layer: a Z-up stage with one Xform, a "Materials" scope of
// UsdPreviewSurface materials and a Mesh prim per group with triangles.
// `textures` maps a material name to the image path written for it.
std::string usda(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                 double metersPerUnit, const std::string& name,
                 const std::map<std::string, std::string>& textures = {});
// A USDZ package: "model.usda" and the PNG and JPEG textures found against
// `textureRoot` (else the working folder), stored and 64-byte aligned.
std::vector<std::uint8_t> usdz(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                               double metersPerUnit, const std::string& name,
                               const std::optional<std::filesystem::path>& textureRoot = std::nullopt);

}  // namespace USDExporter

}  // namespace zorva
