#include "engine/IO/MeshExporters.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <cctype>
#include <charconv>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zorva::MeshExport {

namespace {

// A character kept in a safe name, judged by the first code point of its
// cluster: Unicode letters (Alphabetic) and numbers of any numeric type.
bool keepsInSafeName(std::string_view cluster) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(cluster.data());
    const auto length = static_cast<std::int32_t>(cluster.size());
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
    if (c < 0x80) return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::vector<std::uint32_t> triangles(const Mesh& mesh) {
    std::vector<std::uint32_t> out;
    const std::size_t n = mesh.indices.size();
    if (n < 3) return out;
    const std::uint64_t v = mesh.positions.size();
    out.reserve(n - n % 3);
    for (std::size_t i = 0; i + 2 < n; i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < v && b < v && c < v) out.insert(out.end(), {a, b, c});
    }
    return out;
}

std::string safeName(std::string_view text) {
    if (text.empty()) return "material";
    std::string out;
    out.reserve(text.size());
    const std::vector<std::size_t> bounds = Utf8::graphemeBoundaries(text);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::string_view cluster = text.substr(bounds[k], bounds[k + 1] - bounds[k]);
        if (keepsInSafeName(cluster))
            out += cluster;
        else
            out += '_';
    }
    return out;
}

std::string groupName(const MeshGroup& group, std::int64_t index) {
    return safeName(group.kind) + "_" + std::to_string(group.id.value_or(index));
}

Material defaultMaterial(std::string_view name) {
    Material m;
    m.name = name.empty() ? "Default" : std::string(name);
    m.color = RGBA{0.8, 0.8, 0.8, 1.0};
    m.roughness = 0.8;
    m.metalness = 0;
    m.transparency = 0;
    m.textureScale = 1000.0;
    m.cutPattern = "SOLID";
    return m;
}

Material material(std::string_view name, const std::vector<Material>& materials) {
    for (const Material& m : materials)
        if (TextCase::equalIgnoringCase(m.name, name)) return m;
    return defaultMaterial(name);
}

void appendIndex(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, std::size_t(end - buffer));
}

}  // namespace zorva::MeshExport
