// The GLB writer: one binary glTF 2.0 file of a JSON chunk describing the
// scene and a binary chunk holding, group after group, the positions, the
// normals, an embedded texture (the first time its material is used), the
// texture coordinates and the triangle indices, each section 4-byte aligned.
//
// Layout: "glTF", 2, total length; JSON chunk (length, "JSON", text padded
// with spaces); BIN chunk (length, "BIN\0", bytes padded with zeros). Every
// length is a 32-bit field, so a model past 4 GiB is refused (TooLarge)
// rather than written with lengths that wrap.

#include "engine/IO/MeshExporters.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImageHeader.h"
#include "engine/Math/Json.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"

#include <boost/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace zorva::GLTFExporter {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kArrayBuffer = 34962;
constexpr std::uint32_t kElementArrayBuffer = 34963;

// Zero for what is not a finite number: a glTF reader takes no NaN.
float gltfFloat(double v) {
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

double unitClamp(double v) {
    if (!(v <= 1)) return 1;  // above 1, or NaN
    return v < 0 ? 0 : v;
}

// The binary chunk being built and the JSON lists that point into it.
struct GlbBuilder {
    std::vector<std::uint8_t> bin;
    boost::json::array accessors, bufferViews, meshes, nodes, materials, images, textures;

    void align() {
        while (bin.size() % 4) bin.push_back(0);
    }
    std::size_t appendBytes(const void* data, std::size_t n) {
        align();
        const std::size_t offset = bin.size();
        const auto* first = static_cast<const std::uint8_t*>(data);
        if (n) bin.insert(bin.end(), first, first + n);
        return offset;
    }
    std::size_t appendFloats(const std::vector<float>& v) { return appendBytes(v.data(), v.size() * sizeof(float)); }
    std::size_t appendUInt32(const std::vector<std::uint32_t>& v) {
        return appendBytes(v.data(), v.size() * sizeof(std::uint32_t));
    }
    std::int64_t view(std::size_t offset, std::size_t length, std::optional<std::uint32_t> target) {
        boost::json::object v{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
        if (target) v["target"] = *target;
        bufferViews.push_back(std::move(v));
        return std::int64_t(bufferViews.size()) - 1;
    }
    std::int64_t accessor(boost::json::object a) {
        accessors.push_back(std::move(a));
        return std::int64_t(accessors.size()) - 1;
    }
    // A float section of `components` per element; returns the accessor.
    std::int64_t floatSection(const std::vector<float>& values, int components, const char* type,
                              std::uint32_t target) {
        const std::size_t offset = appendFloats(values);
        const std::int64_t v = view(offset, values.size() * sizeof(float), target);
        return accessor({{"bufferView", v},
                         {"componentType", 5126},
                         {"count", values.size() / std::size_t(components)},
                         {"type", type}});
    }
};

// Texture coordinates along the dominant axis of each position's normal:
// one repeat per textureScale millimetres.
std::vector<float> planarTexCoords(const Mesh& mesh, const Material& material, double unitMM) {
    const double k = unitMM / std::max(material.textureScale, 1e-9);
    const bool normals = mesh.normals.size() >= mesh.positions.size();
    std::vector<float> uv;
    uv.reserve(mesh.positions.size() * 2);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        const Vec3 n = normals ? mesh.normals[i] : Vec3{0, 0, 1};
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        double u, v;
        if (az >= ax && az >= ay) {
            u = p.x, v = p.y;
        } else if (ax >= ay) {
            u = p.y, v = p.z;
        } else {
            u = p.x, v = p.z;
        }
        uv.push_back(gltfFloat(u * k));
        uv.push_back(gltfFloat(1 - v * k));
    }
    return uv;
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

}  // namespace

std::optional<TextureData> textureData(const Material& material, const std::optional<fs::path>& root) {
    if (!material.texture || material.texture->empty()) return std::nullopt;
    const std::string& text = *material.texture;
    const std::string ext = FileImport::lowerExtension(fs::path(text));
    if (ext != "png" && ext != "jpg" && ext != "jpeg") return std::nullopt;
    const std::string expanded = PathSupport::expandHome(text);
    fs::path file;
    if (PathSupport::isAbsolute(expanded)) {
        file = expanded;
    } else {
        std::error_code ec;
        file = (root ? *root : fs::current_path(ec)) / text;
    }
    std::string bytes;
    try {
        bytes = FileImport::readBytes(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    TextureData data;
    data.bytes.assign(bytes.begin(), bytes.end());
    if (!ImageHeader::size(data.bytes)) return std::nullopt;
    data.mimeType = ext == "png" ? "image/png" : "image/jpeg";
    return data;
}

std::vector<std::uint8_t> exportGLB(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                                    double unitMM, const std::optional<fs::path>& textureRoot) {
    GlbBuilder glb;
    // The binary chunk grows inside the buffer that becomes the file: its
    // likely size (every section at its largest, plus room for the header and
    // the JSON text) is reserved once, so a large model is neither copied on
    // growth nor copied again behind the JSON at the end.
    std::size_t likely = 4096;
    for (const MeshGroup& group : groups)
        likely += group.mesh.positions.size() * 32 + group.mesh.indices.size() * 4 + 1024;
    glb.bin.reserve(likely);
    const double s = unitMM / 1000;
    std::map<std::string, std::int64_t> materialIndex;  // by lower-cased name
    std::map<std::string, std::int64_t> textureIndex;

    for (std::size_t i = 0; i < groups.size(); ++i) {
        const MeshGroup& group = groups[i];
        const Mesh& mesh = group.mesh;
        const std::size_t v = mesh.positions.size();
        if (v > Mesh::kMaxPositions)
            throw MeshExport::TooLarge("A mesh has more positions than a GLB file can index (4294967295).");
        const std::vector<std::uint32_t> tris = MeshExport::triangles(mesh);
        if (tris.empty()) continue;

        boost::json::object attributes;
        // Positions, (x, z, −y) in metres, with the box of the stored floats.
        std::vector<float> values;
        values.reserve(v * 3);
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const Vec3& p : mesh.positions) {
            const float c[3] = {gltfFloat(p.x * s), gltfFloat(p.z * s), gltfFloat(-p.y * s)};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
                values.push_back(c[k]);
            }
        }
        {
            const std::size_t offset = glb.appendFloats(values);
            const std::int64_t view = glb.view(offset, values.size() * sizeof(float), kArrayBuffer);
            attributes["POSITION"] = glb.accessor({{"bufferView", view},
                                                   {"componentType", 5126},
                                                   {"count", v},
                                                   {"type", "VEC3"},
                                                   {"min", {lo[0], lo[1], lo[2]}},
                                                   {"max", {hi[0], hi[1], hi[2]}}});
        }
        if (mesh.normals.size() == v) {
            values.clear();
            for (const Vec3& n : mesh.normals) {
                const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                Vec3 c = length < 1e-9 || !std::isfinite(length) ? Vec3{0, 0, 0}
                                                                : Vec3{n.x / length, n.z / length, -n.y / length};
                if (std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) < 0.5) c = {0, 1, 0};
                values.insert(values.end(), {gltfFloat(c.x), gltfFloat(c.y), gltfFloat(c.z)});
            }
            attributes["NORMAL"] = glb.floatSection(values, 3, "VEC3", kArrayBuffer);
        }

        const std::string key = TextCase::lower(group.material);
        auto found = materialIndex.find(key);
        if (found == materialIndex.end()) {
            const Material m = MeshExport::material(group.material, materials);
            const double alpha = unitClamp(1 - m.transparency);
            boost::json::object pbr{{"metallicFactor", unitClamp(m.metalness)},
                                    {"roughnessFactor", unitClamp(m.roughness)}};
            boost::json::array color{unitClamp(m.color.r), unitClamp(m.color.g), unitClamp(m.color.b), alpha};
            if (auto texture = textureData(m, textureRoot)) {
                const std::size_t offset = glb.appendBytes(texture->bytes.data(), texture->bytes.size());
                const std::int64_t view = glb.view(offset, texture->bytes.size(), std::nullopt);
                glb.images.push_back(
                    {{"bufferView", view}, {"mimeType", texture->mimeType}, {"name", MeshExport::safeName(m.name)}});
                glb.textures.push_back({{"source", glb.images.size() - 1}, {"sampler", 0}});
                textureIndex[key] = std::int64_t(glb.textures.size()) - 1;
                pbr["baseColorTexture"] = {{"index", glb.textures.size() - 1}, {"texCoord", 0}};
                color = {1.0, 1.0, 1.0, alpha};
            }
            pbr["baseColorFactor"] = std::move(color);
            boost::json::object entry{{"name", m.name}, {"pbrMetallicRoughness", std::move(pbr)}, {"doubleSided", true}};
            if (alpha < 1) entry["alphaMode"] = "BLEND";
            glb.materials.push_back(std::move(entry));
            found = materialIndex.emplace(key, std::int64_t(glb.materials.size()) - 1).first;
        }

        if (mesh.uvs.size() == v) {
            values.clear();
            for (const Vec2& uv : mesh.uvs) values.insert(values.end(), {gltfFloat(uv.x), gltfFloat(1 - uv.y)});
            attributes["TEXCOORD_0"] = glb.floatSection(values, 2, "VEC2", kArrayBuffer);
        } else if (textureIndex.count(key)) {
            const Material m = MeshExport::material(group.material, materials);
            attributes["TEXCOORD_0"] = glb.floatSection(planarTexCoords(mesh, m, unitMM), 2, "VEC2", kArrayBuffer);
        }

        const std::size_t offset = glb.appendUInt32(tris);
        const std::int64_t view = glb.view(offset, tris.size() * 4, kElementArrayBuffer);
        const std::int64_t indices =
            glb.accessor({{"bufferView", view}, {"componentType", 5125}, {"count", tris.size()}, {"type", "SCALAR"}});

        const std::string name = MeshExport::groupName(group, std::int64_t(i));
        boost::json::object primitive{
            {"attributes", std::move(attributes)}, {"indices", indices}, {"material", found->second}, {"mode", 4}};
        glb.meshes.push_back({{"name", name}, {"primitives", boost::json::array{std::move(primitive)}}});
        boost::json::object node{{"name", name}, {"mesh", glb.meshes.size() - 1}};
        if (group.id)
            node["extras"] = {{"zorvaId", *group.id}, {"kind", group.kind}, {"material", group.material}};
        glb.nodes.push_back(std::move(node));
        if (glb.bin.size() > std::numeric_limits<std::uint32_t>::max())
            throw MeshExport::TooLarge("The model is too large for a GLB file (more than 4 GiB).");
    }
    glb.align();

    boost::json::object top;
    top["asset"] = {{"version", "2.0"}, {"generator", "Velquara Zorva Tool"}};
    top["scene"] = 0;
    boost::json::array rootNodes;
    for (std::size_t n = 0; n < glb.nodes.size(); ++n) rootNodes.push_back(n);
    top["scenes"] = boost::json::array{boost::json::object{{"name", "Model"}, {"nodes", std::move(rootNodes)}}};
    const bool written = !glb.nodes.empty();
    if (written) {
        top["nodes"] = std::move(glb.nodes);
        top["meshes"] = std::move(glb.meshes);
        top["materials"] = std::move(glb.materials);
        top["accessors"] = std::move(glb.accessors);
        top["bufferViews"] = std::move(glb.bufferViews);
        top["buffers"] = boost::json::array{boost::json::object{{"byteLength", glb.bin.size()}}};
    }
    if (!glb.images.empty()) {
        top["images"] = std::move(glb.images);
        top["textures"] = std::move(glb.textures);
        top["samplers"] = boost::json::array{
            boost::json::object{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}};
    }
    std::string json;
    try {
        json = Json::write(top, Json::WriteOptions{.sortKeys = true});
    } catch (const std::exception&) {
        json = "{}";
    }
    while (json.size() % 4) json.push_back(' ');

    const bool binary = written && !glb.bin.empty();
    const std::uint64_t total = 20 + std::uint64_t(json.size()) + (binary ? 8 + std::uint64_t(glb.bin.size()) : 0);
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw MeshExport::TooLarge("The model is too large for a GLB file (more than 4 GiB).");
    std::vector<std::uint8_t> head;
    head.reserve(28 + json.size());
    putU32(head, 0x46546C67);
    putU32(head, 2);
    putU32(head, std::uint32_t(total));
    putU32(head, std::uint32_t(json.size()));
    putU32(head, 0x4E4F534A);
    head.insert(head.end(), json.begin(), json.end());
    if (!binary) return head;
    putU32(head, std::uint32_t(glb.bin.size()));
    putU32(head, 0x004E4942);
    // In place when the reserve holds the header and JSON too.
    glb.bin.insert(glb.bin.begin(), head.begin(), head.end());
    return std::move(glb.bin);
}

}  // namespace zorva::GLTFExporter
