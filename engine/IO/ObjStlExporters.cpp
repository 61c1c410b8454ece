// The text mesh writers: OBJ with its MTL library (metres, Y up) and ASCII
// STL (coordinates as given). Both append to one growing text and format
// numbers straight into it.

#include "engine/IO/MeshExporters.h"

#include "engine/Math/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorva {

namespace {

// fmt at six places; what is not a finite number is written "0".
void appendObjNumber(std::string& out, double v) {
    if (std::isfinite(v))
        appendFmt(out, v, 6);
    else
        out += '0';
}

void appendObjTriple(std::string& out, const char* keyword, double a, double b, double c) {
    out += keyword;
    appendObjNumber(out, a);
    out += ' ';
    appendObjNumber(out, b);
    out += ' ';
    appendObjNumber(out, c);
    out += '\n';
}


// "%.6e", or "0" for what is not a finite number.
void appendStlNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += '0';
        return;
    }
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%.6e", v);
    out.append(buffer, std::size_t(length));
}

void appendStlTriple(std::string& out, const char* prefix, Vec3 p) {
    out += prefix;
    appendStlNumber(out, p.x);
    out += ' ';
    appendStlNumber(out, p.y);
    out += ' ';
    appendStlNumber(out, p.z);
    out += '\n';
}

void appendMtlBlock(std::string& out, const std::string& name, const Material& m) {
    const double r = m.color.r, g = m.color.g, b = m.color.b;
    const double rho = m.roughness, mu = m.metalness, tau = m.transparency;
    const double specular = mu * 0.96 * (1 - rho) + 0.04;
    const double shininess = std::clamp(std::pow(2.0, 10 * (1 - rho)), 1.0, 1000.0);
    const double d = std::clamp(1 - tau, 0.0, 1.0);
    out += "\nnewmtl " + name + "\n";
    appendObjTriple(out, "Ka ", 0.2 * r, 0.2 * g, 0.2 * b);
    appendObjTriple(out, "Kd ", r, g, b);
    appendObjTriple(out, "Ks ", specular, specular, specular);
    const std::pair<const char*, double> singles[] = {{"Ns ", shininess}, {"d ", d}, {"Tr ", 1 - d}};
    for (const auto& [keyword, value] : singles) {
        out += keyword;
        appendObjNumber(out, value);
        out += '\n';
    }
    out += tau > 0 ? "illum 4\n" : "illum 2\n";
    out += "Pr ";
    appendObjNumber(out, rho);
    out += "\nPm ";
    appendObjNumber(out, mu);
    out += '\n';
    if (m.texture && !m.texture->empty()) {
        const double scale = m.textureScale > 0 ? 1000 / m.textureScale : 1;
        out += "map_Kd -s ";
        appendObjNumber(out, scale);
        out += ' ';
        appendObjNumber(out, scale);
        out += " 1 " + *m.texture + "\n";
    }
}

}  // namespace

namespace OBJExporter {

Files exportOBJ(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                const std::optional<std::string>& mtlFileName, double unitMM) {
    Files files;
    std::string& out = files.obj;
    out = "# Velquara Zorva Tool OBJ export (units: metres, Y up)\n";
    if (mtlFileName) out += "mtllib " + *mtlFileName + "\n";
    const double s = unitMM / 1000;
    std::uint64_t nextV = 1, nextT = 1, nextN = 1;
    std::vector<std::string> used;
    // About the text's size, so a file of millions of lines grows once.
    std::size_t estimate = 0;
    for (const MeshGroup& group : groups)
        estimate += 40 * (group.mesh.positions.size() + group.mesh.normals.size()) + 24 * group.mesh.uvs.size() +
                    12 * group.mesh.indices.size() + 64;
    out.reserve(out.size() + estimate);

    for (std::size_t k = 0; k < groups.size(); ++k) {
        const MeshGroup& group = groups[k];
        const Mesh& mesh = group.mesh;
        const std::vector<std::uint32_t> tris = MeshExport::triangles(mesh);
        if (tris.empty()) continue;
        out += "o " + MeshExport::groupName(group, std::int64_t(k)) + "\n";
        out += "g " + MeshExport::safeName(group.kind) + "\n";
        for (const Vec3& p : mesh.positions) appendObjTriple(out, "v ", p.x * s, p.z * s, -p.y * s);
        const bool uvs = mesh.uvs.size() == mesh.positions.size();
        const bool normals = mesh.normals.size() == mesh.positions.size();
        if (uvs)
            for (const Vec2& t : mesh.uvs) {
                out += "vt ";
                appendObjNumber(out, t.x);
                out += ' ';
                appendObjNumber(out, t.y);
                out += '\n';
            }
        if (normals)
            for (const Vec3& n : mesh.normals) {
                const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                if (length < 1e-9)
                    out += "vn 0 0 0\n";
                else
                    appendObjTriple(out, "vn ", n.x / length, n.z / length, -n.y / length);
            }
        const std::string name = MeshExport::safeName(MeshExport::material(group.material, materials).name);
        if (std::find(used.begin(), used.end(), name) == used.end()) used.push_back(name);
        out += "usemtl " + name + "\n";
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            out += 'f';
            for (std::size_t c = 0; c < 3; ++c) {
                const std::uint64_t i = tris[t + c];
                out += ' ';
                MeshExport::appendIndex(out, i + nextV);
                if (uvs) {
                    out += '/';
                    MeshExport::appendIndex(out, i + nextT);
                }
                if (normals) {
                    out += uvs ? "/" : "//";
                    MeshExport::appendIndex(out, i + nextN);
                }
            }
            out += '\n';
        }
        nextV += mesh.positions.size();
        if (uvs) nextT += mesh.uvs.size();
        if (normals) nextN += mesh.normals.size();
    }

    files.mtl = "# Velquara Zorva Tool MTL export\n";
    for (const std::string& name : used) {
        Material m = MeshExport::defaultMaterial(name);
        for (const Material& candidate : materials)
            if (MeshExport::safeName(candidate.name) == name) {
                m = candidate;
                break;
            }
        appendMtlBlock(files.mtl, name, m);
    }
    return files;
}

}  // namespace OBJExporter

namespace STLExporter {

std::string exportSTL(const std::vector<MeshGroup>& groups, std::string_view name) {
    const std::string solid = MeshExport::safeName(name.empty() ? std::string_view("model") : name);
    std::string out = "solid " + solid + "\n";
    for (const MeshGroup& group : groups) {
        const auto& p = group.mesh.positions;
        const std::vector<std::uint32_t> tris = MeshExport::triangles(group.mesh);
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            const Vec3 a = p[tris[t]], b = p[tris[t + 1]], c = p[tris[t + 2]];
            const Vec3 n = (b - a).cross(c - a);
            const double length = n.length();
            // A triangle of (almost) no area has no normal: it is left out.
            if (!(length >= 1e-9)) continue;
            appendStlTriple(out, "  facet normal ", n * (1 / length));
            out += "    outer loop\n";
            appendStlTriple(out, "      vertex ", a);
            appendStlTriple(out, "      vertex ", b);
            appendStlTriple(out, "      vertex ", c);
            out += "    endloop\n  endfacet\n";
        }
    }
    out += "endsolid " + solid + "\n";
    return out;
}

}  // namespace STLExporter

}  // namespace zorva
