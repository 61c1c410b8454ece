// The glTF 2.0 reader, JSON text or GLB. Buffers come from the GLB binary
// chunk, base64 data URIs or files beside the model; every triangle
// primitive reachable from the scene's nodes becomes one mesh entity, its
// vertices transformed by the node's world matrix and turned from Y-up
// metres into Z-up drawing units.
//
// Bounds on what a small file can ask for: node visits stop at depth 63 and
// after 99,999 visits (self-referencing node graphs); an accessor without a
// buffer view yields at most as many elements as the file has bytes; all
// primitives together make at most MeshImportLimits::kTriangleBudget
// triangles. A buffer named by a file is read only from inside the model's
// folder: absolute names, ".." and URI schemes are refused.

#include "engine/IO/FormatDetection.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/Base64.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/Json.h"

#include <boost/json.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace zorva::GLTFImporter {

namespace fs = std::filesystem;

namespace {

using Matrix4 = std::array<double, 16>;  // column-major
constexpr Matrix4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// A JSON number as an integer (fraction dropped), or nothing.
std::optional<std::int64_t> gltfInt(const boost::json::value* v) {
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->get_int64();
    if (v->is_uint64()) return v->get_uint64() > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(v->get_uint64());
    if (v->is_double()) {
        const double d = std::trunc(v->get_double());
        if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
        return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<double> gltfNumber(const boost::json::value& v) {
    if (v.is_number()) return v.to_number<double>();
    return std::nullopt;
}

const boost::json::value* member(const boost::json::object& o, std::string_view key) { return o.if_contains(key); }

// The objects of a list (missing or not a list of objects: none).
std::vector<const boost::json::object*> objectList(const boost::json::object& top, std::string_view key) {
    std::vector<const boost::json::object*> out;
    const auto* v = member(top, key);
    if (!v || !v->is_array()) return out;
    for (const auto& item : v->get_array()) {
        if (!item.is_object()) return {};
        out.push_back(&item.get_object());
    }
    return out;
}

std::vector<double> numbersOf(const boost::json::value* v) {
    std::vector<double> out;
    if (v && v->is_array())
        for (const auto& item : v->get_array())
            if (auto n = gltfNumber(item)) out.push_back(*n);
    return out;
}

Matrix4 mul(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

Matrix4 local(const boost::json::object& node) {
    const std::vector<double> m = numbersOf(member(node, "matrix"));
    if (m.size() == 16) {
        Matrix4 r;
        std::copy(m.begin(), m.end(), r.begin());
        return r;
    }
    auto listOr = [&](std::string_view key, std::vector<double> fallback) {
        const auto* v = member(node, key);
        return v && v->is_array() ? numbersOf(v) : fallback;
    };
    const std::vector<double> t = listOr("translation", {0, 0, 0});
    const std::vector<double> q = listOr("rotation", {0, 0, 0, 1});
    const std::vector<double> s = listOr("scale", {1, 1, 1});
    if (t.size() != 3 || q.size() != 4 || s.size() != 3) return kIdentity4;
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    return {(1 - 2 * (y * y + z * z)) * s[0], 2 * (x * y + z * w) * s[0], 2 * (x * z - y * w) * s[0], 0,
            2 * (x * y - z * w) * s[1], (1 - 2 * (x * x + z * z)) * s[1], 2 * (y * z + x * w) * s[1], 0,
            2 * (x * z + y * w) * s[2], 2 * (y * z - x * w) * s[2], (1 - 2 * (x * x + y * y)) * s[2], 0,
            t[0], t[1], t[2], 1};
}

Vec3 apply(const Matrix4& m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Percent-decoding; nothing when an escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

// Whether a buffer name begins with a URI scheme ("file:", "http:").
bool hasScheme(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::isalpha(static_cast<unsigned char>(name[0]));
}

struct Accessor {
    int components = 1;
    std::vector<double> values;  // components per element, element after element
    std::size_t count() const { return values.size() / std::size_t(components); }
};

struct Mat {
    std::string name;
    std::optional<RGBA> color;
};

class GltfRead {
public:
    GltfRead(const boost::json::object& top, std::size_t fileSize, double scale, const std::string& layer)
        : top_(top), fileSize_(fileSize), scale_(scale), layer_(layer) {
        accessors_ = objectList(top, "accessors");
        views_ = objectList(top, "bufferViews");
        nodes_ = objectList(top, "nodes");
        meshes_ = objectList(top, "meshes");
    }

    // Views of the buffers: into the GLB bytes themselves, or into `owned`
    // (data URIs and files beside the model), never a copy of the binary chunk.
    std::vector<std::span<const std::uint8_t>> buffers;
    std::vector<std::vector<std::uint8_t>> owned;
    std::vector<Mat> mats;
    std::vector<Entity> out;

    void visit(std::int64_t i, const Matrix4& parent, int depth) {
        if (i < 0 || i >= std::int64_t(nodes_.size()) || depth > 63) return;
        if (++visits_ > 99999) return;
        const boost::json::object& node = *nodes_[std::size_t(i)];
        const Matrix4 world = mul(parent, local(node));
        if (auto m = gltfInt(member(node, "mesh")); m && *m >= 0 && *m < std::int64_t(meshes_.size())) {
            const boost::json::object& mesh = *meshes_[std::size_t(*m)];
            std::string name;
            const auto* nodeName = member(node, "name");
            const auto* meshName = member(mesh, "name");
            if (nodeName && nodeName->is_string() && !nodeName->get_string().empty())
                name = std::string(nodeName->get_string());
            else if (meshName && meshName->is_string())
                name = std::string(meshName->get_string());
            else
                name = "mesh " + std::to_string(*m);
            std::optional<std::string> kind;
            if (const auto* extras = member(node, "extras"); extras && extras->is_object())
                if (const auto* k = extras->get_object().if_contains("kind"); k && k->is_string())
                    kind = std::string(k->get_string());
            if (const auto* prims = member(mesh, "primitives"); prims && prims->is_array())
                for (const auto& p : prims->get_array())
                    if (p.is_object()) primitive(p.get_object(), world, name, kind);
        }
        if (const auto* children = member(node, "children"); children && children->is_array())
            for (const auto& c : children->get_array())
                if (auto child = gltfInt(&c)) visit(*child, world, depth + 1);
    }

private:
    // Each accessor is decoded once, however many nodes place its mesh.
    const Accessor& read(std::int64_t a) {
        if (auto it = cache_.find(a); it != cache_.end()) return it->second;
        return cache_.emplace(a, decode(a)).first->second;
    }

    // Where an accessor's elements lie; `at` is null for an accessor without
    // a buffer view (zeros, as many as the file could honestly describe).
    struct AccessorLayout {
        int components = 1;
        std::size_t count = 0;
        const std::uint8_t* at = nullptr;
        std::int64_t stride = 0, componentType = 5126;
        int size = 4;
        bool normalized = false;

        double value(std::size_t element, int k) const {
            return component(at + std::size_t(std::int64_t(element) * stride) + std::size_t(k * size), componentType,
                             normalized);
        }
    };

    Accessor decode(std::int64_t a) {
        const AccessorLayout layout = locate(a);
        Accessor result;
        result.components = layout.components;
        const std::size_t n = layout.count * std::size_t(layout.components);
        if (!layout.at) {
            result.values.assign(n, 0.0);
            return result;
        }
        result.values.reserve(n);
        for (std::size_t i = 0; i < layout.count; ++i)
            for (int k = 0; k < layout.components; ++k) result.values.push_back(layout.value(i, k));
        return result;
    }

    // The first component of each element of an index accessor, those naming
    // one of `vertexCount` vertices, straight into the list the triangles are
    // made of (no decoded copy of the whole accessor in between).
    std::vector<std::int64_t> indexList(std::int64_t a, std::size_t vertexCount) {
        const AccessorLayout layout = locate(a);
        work_ += layout.count;
        if (work_ > kWorkBudget) throw MeshImportError::tooLarge("glTF");
        std::vector<std::int64_t> out;
        if (!layout.at) {
            if (vertexCount > 0) out.assign(layout.count, 0);
            return out;
        }
        out.reserve(layout.count);
        for (std::size_t e = 0; e < layout.count; ++e) {
            const double v = std::trunc(layout.value(e, 0));
            if (v >= 0 && v < double(vertexCount)) out.push_back(std::int64_t(v));
        }
        return out;
    }

    AccessorLayout locate(std::int64_t a) {
        if (a < 0 || a >= std::int64_t(accessors_.size()))
            throw GLTFError("accessor " + std::to_string(a) + " out of range");
        const boost::json::object& acc = *accessors_[std::size_t(a)];
        AccessorLayout result;
        const std::string type = [&] {
            const auto* t = member(acc, "type");
            return t && t->is_string() ? std::string(t->get_string()) : std::string("SCALAR");
        }();
        result.components = type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : type == "MAT4" ? 16 : 1;
        // A negative count reads as empty.
        const std::int64_t count = std::max<std::int64_t>(0, gltfInt(member(acc, "count")).value_or(0));
        const auto viewIndex = gltfInt(member(acc, "bufferView"));
        if (!viewIndex) {
            result.count = std::min<std::uint64_t>(std::uint64_t(count), fileSize_);
            return result;
        }
        if (*viewIndex < 0 || *viewIndex >= std::int64_t(views_.size()))
            throw GLTFError("bufferView " + std::to_string(*viewIndex) + " out of range");
        const boost::json::object& view = *views_[std::size_t(*viewIndex)];
        const std::int64_t buffer = gltfInt(member(view, "buffer")).value_or(0);
        if (buffer < 0 || buffer >= std::int64_t(buffers.size()))
            throw GLTFError("buffer " + std::to_string(buffer) + " missing");
        const std::span<const std::uint8_t> bytes = buffers[std::size_t(buffer)];
        const std::int64_t componentType = gltfInt(member(acc, "componentType")).value_or(5126);
        const auto* normalizedValue = member(acc, "normalized");
        const bool normalized = normalizedValue && normalizedValue->is_bool() && normalizedValue->get_bool();
        const int size = componentType == 5120 || componentType == 5121   ? 1
                         : componentType == 5122 || componentType == 5123 ? 2
                                                                          : 4;
        const std::int64_t element = std::int64_t(result.components) * size;
        const std::int64_t declaredStride = gltfInt(member(view, "byteStride")).value_or(0);
        const std::int64_t stride = declaredStride >= element ? declaredStride : element;
        const std::int64_t viewOffset = gltfInt(member(view, "byteOffset")).value_or(0);
        const std::int64_t accOffset = gltfInt(member(acc, "byteOffset")).value_or(0);
        if (count == 0) {
            result.at = bytes.data();
            return result;
        }
        // Overflow-safe form of (c − 1)·stride + offset + element ≤ length.
        const auto length = static_cast<long double>(bytes.size());
        const long double offset = static_cast<long double>(viewOffset) + accOffset;
        if (offset < 0 || (count - 1) * static_cast<long double>(stride) + offset + element > length)
            throw GLTFError("accessor " + std::to_string(a) + " exceeds its buffer");
        result.count = std::size_t(count);
        result.at = bytes.data() + std::size_t(offset);
        result.stride = stride;
        result.componentType = componentType;
        result.size = size;
        result.normalized = normalized;
        return result;
    }

    static double component(const std::uint8_t* at, std::int64_t type, bool normalized) {
        switch (type) {
            case 5120: {
                const double v = static_cast<std::int8_t>(at[0]);
                return normalized ? std::max(v / 127, -1.0) : v;
            }
            case 5121: return normalized ? at[0] / 255.0 : at[0];
            case 5122: {
                const double v = static_cast<std::int16_t>(std::uint16_t(at[0] | at[1] << 8));
                return normalized ? std::max(v / 32767, -1.0) : v;
            }
            case 5123: {
                const double v = std::uint16_t(at[0] | at[1] << 8);
                return normalized ? v / 65535 : v;
            }
            case 5125: return double(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
                                     std::uint32_t(at[3]) << 24);
            default: {
                float f;
                std::memcpy(&f, at, 4);
                return f;
            }
        }
    }

    void primitive(const boost::json::object& prim, const Matrix4& world, const std::string& name,
                   const std::optional<std::string>& kind) {
        const std::int64_t mode = gltfInt(member(prim, "mode")).value_or(4);
        if (mode != 4 && mode != 5 && mode != 6) return;
        const auto* attributes = member(prim, "attributes");
        if (!attributes || !attributes->is_object()) return;
        const auto* position = attributes->get_object().if_contains("POSITION");
        if (!position || !position->is_number()) return;
        const Accessor& positions = read(gltfInt(position).value_or(-1));
        const std::size_t count = positions.count();
        if (count == 0) return;
        // Work on primitives that a node graph places again and again is
        // bounded even when their triangles all collapse.
        work_ += count;
        if (work_ > kWorkBudget) throw MeshImportError::tooLarge("glTF");

        std::vector<std::int64_t> indices;
        if (const auto* indexValue = member(prim, "indices")) {
            indices = indexList(gltfInt(indexValue).value_or(-1), count);
        } else {
            indices.resize(count);
            for (std::size_t k = 0; k < count; ++k) indices[k] = std::int64_t(k);
        }
        // Triangle lists are filtered in place; strips and fans are unrolled.
        std::vector<std::int64_t> tris;
        const std::size_t n = indices.size();
        if (mode == 4) {
            indices.resize(n - n % 3);
            tris = std::move(indices);
        } else if (n >= 3) {
            tris.reserve((n - 2) * 3);
            for (std::size_t j = 0; j + 2 < n; ++j) {
                if (mode == 5)
                    tris.insert(tris.end(), j % 2 == 0 ? std::initializer_list<std::int64_t>{indices[j], indices[j + 1], indices[j + 2]}
                                                       : std::initializer_list<std::int64_t>{indices[j + 1], indices[j], indices[j + 2]});
                else
                    tris.insert(tris.end(), {indices[0], indices[j + 1], indices[j + 2]});
            }
        }
        const double det = world[0] * (world[5] * world[10] - world[9] * world[6]) -
                           world[4] * (world[1] * world[10] - world[9] * world[2]) +
                           world[8] * (world[1] * world[6] - world[5] * world[2]);
        indices = {};
        // Kept triangles are written over the list behind the one being read.
        std::vector<std::int64_t> kept = std::move(tris);
        std::size_t keptSize = 0;
        for (std::size_t t = 0; t + 2 < kept.size(); t += 3) {
            std::int64_t a = kept[t], b = kept[t + 1], c = kept[t + 2];
            if (det < 0) std::swap(b, c);
            if (a == b || b == c || a == c) continue;
            kept[keptSize] = a;
            kept[keptSize + 1] = b;
            kept[keptSize + 2] = c;
            keptSize += 3;
        }
        kept.resize(keptSize);
        if (kept.empty()) return;
        if (kept.capacity() > 2 * kept.size()) kept.shrink_to_fit();
        triangles_ += kept.size() / 3;
        if (triangles_ > MeshImportLimits::kTriangleBudget) throw MeshImportError::tooLarge("glTF");

        // Vertices are numbered in order of first use; every index is below
        // `count`, so a table by accessor element does the renumbering.
        std::vector<std::int64_t> renumber(count, -1);
        std::vector<Vec3> vertices;
        for (std::int64_t& index : kept) {
            std::int64_t& slot = renumber[std::size_t(index)];
            if (slot < 0) {
                slot = std::int64_t(vertices.size());
                const std::size_t at = std::size_t(index) * std::size_t(positions.components);
                const auto c = [&](int k) { return k < positions.components ? positions.values[at + std::size_t(k)] : 0.0; };
                const Vec3 q = apply(world, {c(0), c(1), c(2)});
                vertices.push_back({q.x * scale_, -q.z * scale_, q.y * scale_});
            }
            index = slot;
        }
        renumber = {};
        Entity e = MeshImporter::meshEntity(layer_, std::move(vertices), std::move(kept));
        e.props["name"] = name;
        if (auto m = gltfInt(member(prim, "material")); m && *m >= 0 && *m < std::int64_t(mats.size())) {
            const Mat& mat = mats[std::size_t(*m)];
            e.props["material"] = mat.name;
            if (mat.color) {
                const auto byte = [](double v) {
                    const double r = std::round(v * 255);
                    return static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);  // NaN reads as 0
                };
                e.color = ColorRef::rgb(byte(mat.color->r), byte(mat.color->g), byte(mat.color->b));
            }
        }
        if (kind) e.props["kind"] = *kind;
        out.push_back(std::move(e));
    }

    const boost::json::object& top_;
    std::size_t fileSize_;
    double scale_;
    const std::string& layer_;
    std::vector<const boost::json::object*> accessors_, views_, nodes_, meshes_;
    std::unordered_map<std::int64_t, Accessor> cache_;
    std::size_t visits_ = 0;
    std::size_t triangles_ = 0;
    std::size_t work_ = 0;
    static constexpr std::size_t kWorkBudget = MeshImportLimits::kTriangleBudget * 8;
};

std::vector<std::uint8_t> gltfBufferBytes(std::string_view text, std::size_t n, const std::optional<fs::path>& baseFolder) {
    if (text.starts_with("data:")) {
        const std::size_t comma = text.find(',');
        std::optional<std::vector<std::uint8_t>> decoded;
        if (comma != std::string_view::npos) decoded = Base64::decode(text.substr(comma + 1));
        if (!decoded) throw GLTFError("bad data URI in buffer " + std::to_string(n));
        return std::move(*decoded);
    }
    const std::string name = percentDecoded(text).value_or(std::string(text));
    // Only files inside the model's folder: no absolute names, no "..", no
    // other schemes, so a model cannot pull arbitrary files into a drawing.
    const auto relative = ZipArchive::safeRelativePath(name);
    if (!baseFolder || !relative || hasScheme(name) || relative->ends_with("/"))
        throw GLTFError("missing buffer file " + name);
    try {
        const std::string bytes = FileImport::readBytes(*baseFolder / *relative);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        throw GLTFError("missing buffer file " + name);
    }
}

// A buffer's bytes: a view of the GLB binary chunk, or bytes kept in `owned`.
std::span<const std::uint8_t> loadBuffer(const boost::json::object& buffer, std::size_t n, bool glb,
                                         const std::optional<std::span<const std::uint8_t>>& binChunk,
                                         const std::optional<fs::path>& baseFolder,
                                         std::vector<std::vector<std::uint8_t>>& owned) {
    const auto* uri = member(buffer, "uri");
    if (!uri || !uri->is_string()) {
        if (n == 0 && glb && binChunk) return *binChunk;
        return {};
    }
    owned.push_back(gltfBufferBytes(uri->get_string(), n, baseFolder));
    return owned.back();
}

}  // namespace

std::vector<Entity> entities(std::span<const std::uint8_t> bytes, const std::optional<fs::path>& baseFolder,
                             double scale, const std::string& layer) {
    const bool glb = bytes.size() >= 12 && u32(bytes, 0) == 0x46546C67;
    std::optional<std::span<const std::uint8_t>> binChunk;
    boost::json::value root;
    if (glb) {
        std::optional<std::span<const std::uint8_t>> jsonChunk;
        std::size_t header = 12;
        while (bytes.size() >= 20 && header <= bytes.size() && bytes.size() - header >= 8) {
            const std::uint64_t length = u32(bytes, header);
            const std::uint32_t type = u32(bytes, header + 4);
            const std::size_t data = header + 8;
            const std::size_t end = std::size_t(std::min<std::uint64_t>(data + length, bytes.size()));
            if (type == 0x4E4F534A) jsonChunk = bytes.subspan(data, end - data);
            if (type == 0x004E4942) binChunk = bytes.subspan(data, end - data);
            const std::uint64_t next = data + ((length + 3) / 4) * 4;
            if (next > bytes.size()) break;
            header = std::size_t(next);
        }
        try {
            if (jsonChunk)
                root = Json::parse(std::string_view(reinterpret_cast<const char*>(jsonChunk->data()), jsonChunk->size()));
        } catch (const std::exception&) {
        }
        if (!root.is_object()) throw GLTFError("no JSON chunk");
    } else {
        try {
            root = Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const std::exception&) {
        }
        if (!root.is_object()) throw GLTFError("not JSON");
    }
    const boost::json::object& top = root.get_object();
    const auto* asset = member(top, "asset");
    const boost::json::value* version = asset && asset->is_object() ? asset->get_object().if_contains("version") : nullptr;
    if (!version || !version->is_string() || !version->get_string().starts_with("2"))
        throw GLTFError("only glTF 2.0 is supported");

    GltfRead read(top, bytes.size(), scale, layer);
    const auto bufferList = objectList(top, "buffers");
    for (std::size_t n = 0; n < bufferList.size(); ++n)
        read.buffers.push_back(loadBuffer(*bufferList[n], n, glb, binChunk, baseFolder, read.owned));
    const auto materialList = objectList(top, "materials");
    for (std::size_t n = 0; n < materialList.size(); ++n) {
        Mat mat;
        const auto* name = member(*materialList[n], "name");
        mat.name = name && name->is_string() && !name->get_string().empty() ? std::string(name->get_string())
                                                                            : "Material " + std::to_string(n);
        if (const auto* pbr = member(*materialList[n], "pbrMetallicRoughness"); pbr && pbr->is_object()) {
            const std::vector<double> f = numbersOf(pbr->get_object().if_contains("baseColorFactor"));
            if (f.size() >= 3) mat.color = RGBA{f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0};
        }
        read.mats.push_back(std::move(mat));
    }

    std::vector<std::int64_t> roots;
    const auto scenes = objectList(top, "scenes");
    const auto nodeCount = std::int64_t(objectList(top, "nodes").size());
    if (!scenes.empty()) {
        std::int64_t chosen = gltfInt(member(top, "scene")).value_or(0);
        chosen = std::clamp<std::int64_t>(chosen, 0, std::int64_t(scenes.size()) - 1);
        if (const auto* list = member(*scenes[std::size_t(chosen)], "nodes"); list && list->is_array())
            for (const auto& v : list->get_array())
                if (auto i = gltfInt(&v)) roots.push_back(*i);
    } else {
        std::vector<bool> isChild(std::size_t(nodeCount), false);
        for (const auto* node : objectList(top, "nodes"))
            if (const auto* children = member(*node, "children"); children && children->is_array())
                for (const auto& c : children->get_array())
                    if (auto i = gltfInt(&c); i && *i >= 0 && *i < nodeCount) isChild[std::size_t(*i)] = true;
        for (std::int64_t i = 0; i < nodeCount; ++i)
            if (!isChild[std::size_t(i)]) roots.push_back(i);
    }
    for (std::int64_t r : roots) read.visit(r, kIdentity4, 0);
    if (read.out.empty()) throw MeshImportError::empty("glTF");
    return std::move(read.out);
}

}  // namespace zorva::GLTFImporter
