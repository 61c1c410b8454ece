// The OBJ geometry reader and the STL reader.
//
// OBJ: one pass over the lines. "v" lines fill the vertex list; "o", "g" and
// "usemtl" start parts; "f" lines are cut into fans on the last part.
// Afterwards each part keeps only the vertices it uses, in order of first
// use, numbered through a stamp array (one slot per file vertex, shared by
// all parts) instead of a map per part.
//
// STL: binary when the length is exactly 84 + 50·N, or when the file does
// not start with "solid"; else ASCII "vertex" lines. Corners weld on a
// 0.001-unit grid; a corner whose grid key does not fit a 64-bit integer (a
// NaN, an infinity, a coordinate past about 9.2e15 units) is no point at
// all, and its triangle is dropped.

#include "engine/IO/MeshImporters.h"

#include "engine/IO/MeshTextScan.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Solid.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace zorva {

MeshImportOptions MeshImportOptions::obj() { return {1000.0, true, "IMPORT-OBJ", true}; }
MeshImportOptions MeshImportOptions::stl() { return {1.0, false, "IMPORT-STL", true}; }

MeshImportError MeshImportError::empty(const std::string& format) {
    return MeshImportError(Kind::empty, format, "No triangles found in the " + format + " file.");
}

MeshImportError MeshImportError::tooLarge(const std::string& format) {
    return MeshImportError(Kind::tooLarge, format,
                           "The " + format + " file makes more than " +
                               std::to_string(MeshImportLimits::kTriangleBudget) + " triangles.");
}

namespace MeshImporter {

Entity meshEntity(const std::string& layer, std::vector<Vec3> vertices, std::vector<std::int64_t> triangles) {
    SolidGeom solid;
    solid.kind = SolidGeom::Kind::mesh;
    solid.origin = {0, 0, 0};
    solid.size = {1, 1, 1};
    solid.meshVertices = std::move(vertices);
    solid.meshTriangles = std::move(triangles);
    Entity e;
    e.layer = layer;
    e.color = ColorRef::byLayer();
    e.geometry = Geometry(std::move(solid));
    return e;
}

namespace {

struct ObjPart {
    std::string name = "mesh";
    std::optional<std::string> material;
    std::vector<std::uint32_t> tris;  // file vertex numbers from 0
};

Vec3 importAxes(double x, double y, double z, const MeshImportOptions& options) {
    const double s = options.scale;
    return options.yUp ? Vec3{s * x, -s * z, s * y} : Vec3{s * x, s * y, s * z};
}

// A face word's vertex: the text before the first "/", 1-based or relative
// to the vertices read so far; nothing for what names no vertex yet.
std::optional<std::uint32_t> objFaceVertex(std::string_view word, std::size_t vertexCount) {
    const std::size_t slash = word.find('/');
    const auto n = MeshText::integer(word.substr(0, slash));
    if (!n) return std::nullopt;
    const auto count = static_cast<std::int64_t>(vertexCount);
    const std::int64_t index = *n > 0 ? *n - 1 : count + *n;
    if (index < 0 || index >= count) return std::nullopt;
    return static_cast<std::uint32_t>(index);
}

}  // namespace

std::vector<Entity> obj(std::string_view text, const MeshImportOptions& options) {
    std::vector<Vec3> vertices;  // as written in the file
    std::vector<ObjPart> parts(1);
    std::optional<std::string> currentMaterial;
    std::vector<std::uint32_t> face;
    std::size_t triangleCount = 0;

    MeshText::forEachLine(text, [&](std::string_view line) {
        if (line.empty() || line[0] == '#') return;
        MeshText::Words words{line};
        const std::string_view keyword = words.next();
        if (keyword == "v") {
            const auto x = MeshText::number(words.next());
            const auto y = MeshText::number(words.next());
            const auto z = MeshText::number(words.next());
            // A vertex number is 32 bits: the file can hold no more.
            if (x && y && z && vertices.size() < 0xFFFFFFFFu) vertices.push_back({*x, *y, *z});
        } else if (keyword == "f") {
            face.clear();
            for (std::string_view w = words.next(); !w.empty(); w = words.next())
                if (auto v = objFaceVertex(w, vertices.size())) face.push_back(*v);
            if (face.size() < 3) return;
            triangleCount += face.size() - 2;
            if (triangleCount > MeshImportLimits::kTriangleBudget) throw MeshImportError::tooLarge("OBJ");
            std::vector<std::uint32_t>& tris = parts.back().tris;
            for (std::size_t k = 1; k + 1 < face.size(); ++k) tris.insert(tris.end(), {face[0], face[k], face[k + 1]});
        } else if (keyword == "o" || keyword == "g") {
            if (!options.splitObjects) return;
            std::string name = words.joined();
            if (!parts.back().tris.empty()) {
                ObjPart part;
                part.name = name.empty() ? "mesh" : std::move(name);
                part.material = currentMaterial;
                parts.push_back(std::move(part));
            } else if (!name.empty()) {
                parts.back().name = std::move(name);
            }
        } else if (keyword == "usemtl") {
            std::string name = words.joined();
            ObjPart& last = parts.back();
            if (last.tris.empty()) {
                last.material = name;
            } else if (options.splitObjects && last.material != name) {
                ObjPart part;
                part.name = last.name;
                part.material = name;
                parts.push_back(std::move(part));
            }
            currentMaterial = std::move(name);
        }
    });

    // Mesh vertex numbers per part through one stamp array: slot v holds the
    // part that numbered file vertex v last, and the number it gave.
    std::vector<std::uint32_t> stamp(vertices.size(), 0);
    std::vector<std::uint32_t> local(vertices.size(), 0);
    std::vector<Entity> out;
    std::uint32_t partStamp = 0;
    for (ObjPart& part : parts) {
        if (part.tris.empty()) continue;
        ++partStamp;
        std::vector<Vec3> meshVertices;
        std::vector<std::int64_t> meshTriangles;
        meshTriangles.reserve(part.tris.size());
        for (std::uint32_t v : part.tris) {
            if (stamp[v] != partStamp) {
                stamp[v] = partStamp;
                local[v] = static_cast<std::uint32_t>(meshVertices.size());
                const Vec3 p = vertices[v];
                meshVertices.push_back(importAxes(p.x, p.y, p.z, options));
            }
            meshTriangles.push_back(local[v]);
        }
        Entity e = meshEntity(options.layer, std::move(meshVertices), std::move(meshTriangles));
        e.props["name"] = part.name;
        if (part.material && !part.material->empty()) e.props["material"] = *part.material;
        out.push_back(std::move(e));
        std::vector<std::uint32_t>().swap(part.tris);
    }
    if (out.empty()) throw MeshImportError::empty("OBJ");
    return out;
}

namespace {

std::uint32_t stlU32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

float stlF32(std::span<const std::uint8_t> b, std::size_t at) {
    const std::uint32_t bits = stlU32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool stlIsBinary(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 84) return false;
    const std::uint64_t n = stlU32(bytes, 80);
    if (bytes.size() == 84 + 50 * n) return true;
    const std::string head = Utf8::fromCodePoints(Utf8::codePoints(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(5, bytes.size()))));
    std::string lower;
    for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower != "solid";
}

struct WeldKey {
    std::int64_t x, y, z;
    bool operator==(const WeldKey&) const = default;
};

struct WeldKeyHash {
    std::size_t operator()(const WeldKey& k) const {
        std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ULL;
        h ^= std::uint64_t(k.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        h ^= std::uint64_t(k.z) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
        return std::size_t(h);
    }
};

}  // namespace

std::optional<std::int64_t> weldCell(double quotient) {
    const double q = std::round(quotient);
    if (!(q > -9.2e18 && q < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(q);
}

std::vector<Entity> stl(std::span<const std::uint8_t> bytes, const MeshImportOptions& options) {
    std::vector<Vec3> corners;
    std::string name = "stl";
    if (stlIsBinary(bytes)) {
        // The count is capped by the whole records the file holds.
        const std::uint64_t n = std::min<std::uint64_t>(stlU32(bytes, 80), (bytes.size() - 84) / 50);
        if (n * 3 > MeshImportLimits::kTriangleBudget * 3) throw MeshImportError::tooLarge("STL");
        corners.reserve(std::size_t(n) * 3);
        for (std::uint64_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t at = std::size_t(96 + 50 * i + 12 * c);
                corners.push_back({stlF32(bytes, at), stlF32(bytes, at + 4), stlF32(bytes, at + 8)});
            }
    } else {
        const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Invalid UTF-8 reads as U+FFFD; valid text (nearly every file) is used in place.
        const std::string replaced = Utf8::isValid(raw) ? std::string() : Utf8::fromCodePoints(Utf8::codePoints(raw));
        const std::string_view text = Utf8::isValid(raw) ? raw : std::string_view(replaced);
        MeshText::forEachLine(text, [&](std::string_view line) {
            MeshText::Words words{line};
            const std::string_view keyword = words.next();
            if (keyword == "vertex") {
                const auto x = MeshText::number(words.next());
                const auto y = MeshText::number(words.next());
                const auto z = MeshText::number(words.next());
                if (x && y && z) {
                    if (corners.size() >= MeshImportLimits::kTriangleBudget * 3) throw MeshImportError::tooLarge("STL");
                    corners.push_back({*x, *y, *z});
                }
            } else if (keyword == "solid") {
                std::string rest = words.joined();
                if (!rest.empty()) name = std::move(rest);
            }
        });
    }

    corners.resize(corners.size() - corners.size() % 3);
    std::unordered_map<WeldKey, std::int64_t, WeldKeyHash> cells;
    cells.reserve(corners.size() / 2);
    std::vector<Vec3> vertices;
    std::vector<std::int64_t> triangles;
    triangles.reserve(corners.size());
    for (std::size_t t = 0; t < corners.size(); t += 3) {
        std::int64_t tri[3];
        bool usable = true;
        for (std::size_t c = 0; c < 3 && usable; ++c) {
            const Vec3 p = importAxes(corners[t + c].x, corners[t + c].y, corners[t + c].z, options);
            const auto kx = weldCell(p.x * 1000), ky = weldCell(p.y * 1000), kz = weldCell(p.z * 1000);
            if (!kx || !ky || !kz) {
                usable = false;
                break;
            }
            const auto [it, added] = cells.try_emplace(WeldKey{*kx, *ky, *kz}, std::int64_t(vertices.size()));
            if (added) vertices.push_back(p);
            tri[c] = it->second;
        }
        if (usable && tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
            triangles.insert(triangles.end(), {tri[0], tri[1], tri[2]});
    }
    if (triangles.empty()) throw MeshImportError::empty("STL");
    Entity e = meshEntity(options.layer, std::move(vertices), std::move(triangles));
    e.props["name"] = name;
    return {std::move(e)};
}

}  // namespace MeshImporter
}  // namespace zorva
