// The meshed model as a usda layer or a USDZ package.
//
// The layer is a Z-up stage in the model's own units (metersPerUnit says how
// large one is) whose default prim is one Xform: a "Materials" scope of
// UsdPreviewSurface materials, then one Mesh prim per group with triangles,
// bound to its material. Prim names are ASCII identifiers drawn from one set,
// so a mesh, a material and the root never share a name. Textured materials
// read their colour through a UsdUVTexture shader and planar "st"
// coordinates (one repeat of the image per textureScale millimetres).

#include "engine/IO/UsdFormat.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/PackageFormats.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/Format.h"
#include "engine/Math/Utf8.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

namespace zorva::USDExporter {

namespace fs = std::filesystem;

namespace {

// Six decimals; a value that is not finite is written "0".
void usdNumber(std::string& out, double x) {
    if (std::isfinite(x)) appendFmt(out, x, 6);
    else out += '0';
}

std::string usdN(double x) {
    std::string s;
    usdNumber(s, x);
    return s;
}

// A prim name: ASCII letters and digits kept, every other character one
// "_", never starting with a digit, made unique with "_1", "_2"...
std::string usdIdent(std::string_view text, std::unordered_set<std::string>& used) {
    std::string base;
    const std::vector<std::size_t> bounds = Utf8::graphemeBoundaries(text);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const char c = text[bounds[k]];
        const bool ascii = bounds[k + 1] - bounds[k] == 1 &&
                           ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        base += ascii ? c : '_';
    }
    if (base.empty() || (base[0] >= '0' && base[0] <= '9')) base.insert(0, "_");
    std::string name = base;
    for (int n = 1; used.count(name); ++n) name = base + "_" + std::to_string(n);
    used.insert(name);
    return name;
}

std::string usdOpacity(const Material& m) { return usdN(std::fmin(1.0, std::fmax(0.0, 1 - m.transparency))); }

void usdTuple(std::string& out, std::initializer_list<double> values) {
    out += '(';
    bool first = true;
    for (double v : values) {
        if (!first) out += ", ";
        first = false;
        usdNumber(out, v);
    }
    out += ')';
}

void usdMaterialBlock(std::string& out, const std::string& root, const std::string& mat, const Material& m,
                      const std::string* texture) {
    const std::string base = "</" + root + "/Materials/" + mat + "/";
    out += "        def Material \"" + mat + "\"\n        {\n";
    out += "            token outputs:surface.connect = " + base + "PBR.outputs:surface>\n";
    out += "            def Shader \"PBR\"\n            {\n";
    out += "                uniform token info:id = \"UsdPreviewSurface\"\n";
    if (texture) {
        out += "                color3f inputs:diffuseColor.connect = " + base + "Texture.outputs:rgb>\n";
    } else {
        out += "                color3f inputs:diffuseColor = ";
        usdTuple(out, {m.color.r, m.color.g, m.color.b});
        out += '\n';
    }
    out += "                float inputs:roughness = " + usdN(m.roughness) + "\n";
    out += "                float inputs:metallic = " + usdN(m.metalness) + "\n";
    out += "                float inputs:opacity = " + usdOpacity(m) + "\n";
    out += "                token outputs:surface\n            }\n";
    if (texture) {
        out += "            def Shader \"StReader\"\n            {\n";
        out += "                uniform token info:id = \"UsdPrimvarReader_float2\"\n";
        out += "                token inputs:varname = \"st\"\n";
        out += "                float2 outputs:result\n            }\n";
        out += "            def Shader \"Texture\"\n            {\n";
        out += "                uniform token info:id = \"UsdUVTexture\"\n";
        out += "                asset inputs:file = @" + *texture + "@\n";
        out += "                float2 inputs:st.connect = " + base + "StReader.outputs:result>\n";
        out += "                token inputs:wrapS = \"repeat\"\n";
        out += "                token inputs:wrapT = \"repeat\"\n";
        out += "                float3 outputs:rgb\n            }\n";
    }
    out += "        }\n";
}

// Planar coordinates per triangle corner, projected on the plane most
// facing the triangle (ties go to z, then x).
void usdTexCoords(std::string& out, const WeldedMesh& w, double s) {
    bool first = true;
    for (std::size_t t = 0; t + 2 < w.indices.size(); t += 3) {
        const Vec3 a = w.positions[w.indices[t]], b = w.positions[w.indices[t + 1]], c = w.positions[w.indices[t + 2]];
        const Vec3 n = (b - a).cross(c - a);
        const double nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
        for (const Vec3& p : {a, b, c}) {
            if (!first) out += ", ";
            first = false;
            double u, v;
            if (nz >= nx && nz >= ny) u = p.x, v = p.y;
            else if (nx >= ny) u = p.y, v = p.z;
            else u = p.x, v = p.z;
            usdTuple(out, {u * s, v * s});
        }
    }
}

void usdVectors(std::string& out, const std::vector<Vec3>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k) out += ", ";
        usdTuple(out, {values[k].x, values[k].y, values[k].z});
    }
}

}  // namespace

std::string usda(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials, double metersPerUnit,
                 const std::string& name, const std::map<std::string, std::string>& textures) {
    std::unordered_set<std::string> used;
    const std::string root = usdIdent(name.empty() ? "Model" : name, used);

    std::string materialBlocks;
    std::map<std::string, std::string> primOfMaterial;  // group material text -> prim name
    for (const MeshGroup& g : groups) {
        if (primOfMaterial.count(g.material)) continue;
        const Material m = MeshExport::material(g.material, materials);
        const std::string mat = usdIdent("M_" + m.name, used);
        primOfMaterial[g.material] = mat;
        const auto texture = textures.find(m.name);
        usdMaterialBlock(materialBlocks, root, mat, m, texture == textures.end() ? nullptr : &texture->second);
    }

    std::string meshBlocks;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const MeshGroup& g = groups[k];
        const WeldedMesh w(g.mesh, false, 0.000001);
        if (w.indices.empty()) continue;
        const std::string mesh = usdIdent(MeshExport::groupName(g, std::int64_t(k)), used);
        const Material m = MeshExport::material(g.material, materials);
        std::string& out = meshBlocks;
        out += "    def Mesh \"" + mesh + "\" (\n        prepend apiSchemas = [\"MaterialBindingAPI\"]\n    )\n    {\n";
        out += "        uniform bool doubleSided = 1\n        int[] faceVertexCounts = [";
        for (std::size_t t = 0; t < w.indices.size() / 3; ++t) out += t ? ", 3" : "3";
        out += "]\n        int[] faceVertexIndices = [";
        for (std::size_t i = 0; i < w.indices.size(); ++i) {
            if (i) out += ", ";
            out += std::to_string(w.indices[i]);
        }
        out += "]\n        point3f[] points = [";
        usdVectors(out, w.positions);
        out += "]\n        normal3f[] normals = [";
        usdVectors(out, w.normals);
        out += "] (\n            interpolation = \"vertex\"\n        )\n";
        out += "        color3f[] primvars:displayColor = [";
        usdTuple(out, {m.color.r, m.color.g, m.color.b});
        out += "]\n";
        if (textures.count(m.name)) {
            out += "            texCoord2f[] primvars:st = [";
            usdTexCoords(out, w, 1000 * metersPerUnit / std::fmax(1e-9, m.textureScale));
            out += "] (\n                interpolation = \"faceVarying\"\n            )\n";
        }
        out += "        uniform token subdivisionScheme = \"none\"\n";
        out += "        rel material:binding = </" + root + "/Materials/" + primOfMaterial[g.material] + ">\n    }\n";
    }

    std::string out = "#usda 1.0\n(\n    defaultPrim = \"" + root + "\"\n    doc = \"Velquara Zorva Tool\"\n";
    out += "    metersPerUnit = " + usdN(metersPerUnit) + "\n    upAxis = \"Z\"\n)\n\n";
    out += "def Xform \"" + root + "\" (\n    kind = \"component\"\n)\n{\n    def Scope \"Materials\"\n    {\n";
    out += materialBlocks;
    out += "    }\n\n";
    out += meshBlocks;
    out += "}\n";
    return out;
}

std::vector<std::uint8_t> usdz(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                               double metersPerUnit, const std::string& name,
                               const std::optional<fs::path>& textureRoot) {
    std::set<std::string> texts;  // byte order of UTF-8 is code-point order
    for (const MeshGroup& g : groups) texts.insert(g.material);

    std::map<std::string, std::string> textures;
    std::set<std::string> claimed;
    std::vector<ZipArchive::Entry> images;
    for (const std::string& text : texts) {
        const Material m = MeshExport::material(text, materials);
        if (textures.count(m.name)) continue;
        std::optional<GLTFExporter::TextureData> data = GLTFExporter::textureData(m, textureRoot);
        if (!data) continue;
        const std::string ext = FileImport::lowerExtension(fs::path(*m.texture));
        const std::string stem = "textures/" + MeshExport::safeName(m.name);
        std::string entry = stem + "." + ext;
        for (std::size_t n = claimed.size(); claimed.count(entry); ++n) entry = stem + "_" + std::to_string(n) + "." + ext;
        claimed.insert(entry);
        textures[m.name] = entry;
        images.push_back({entry, std::move(data->bytes)});
    }

    const std::string layer = usda(groups, materials, metersPerUnit, name, textures);
    std::vector<ZipArchive::Entry> entries;
    entries.push_back({"model.usda", std::vector<std::uint8_t>(layer.begin(), layer.end())});
    for (ZipArchive::Entry& e : images) entries.push_back(std::move(e));
    return ZipArchive::write(entries, false, 64);
}

}  // namespace zorva::USDExporter
