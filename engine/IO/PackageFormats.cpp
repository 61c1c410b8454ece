// The welded mesh and the 3MF writer: a ZIP package of the content types,
// the package relationships and one model part in millimetres, each group
// one object of welded vertices with one base material index.

#include "engine/IO/PackageFormats.h"

#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/SvgExport.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace zorva {

namespace {

struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ULL;
        h ^= std::uint64_t(k.y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
        h ^= std::uint64_t(k.z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
        return std::size_t(h);
    }
};

}  // namespace

WeldedMesh::WeldedMesh(const Mesh& mesh, bool weld, double tolerance) {
    const std::vector<std::uint32_t> tris = MeshExport::triangles(mesh);
    if (tris.size() < 3) return;
    const bool sourceNormals = mesh.normals.size() == mesh.positions.size();
    std::unordered_map<std::uint32_t, std::int64_t> byIndex;
    std::unordered_map<CellKey, std::int64_t, CellKeyHash> byCell;
    byIndex.reserve(tris.size());
    if (weld) byCell.reserve(tris.size());
    indices.reserve(tris.size());
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        std::int64_t corner[3];
        bool usable = true;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t source = tris[t + c];
            if (auto it = byIndex.find(source); it != byIndex.end()) {
                corner[c] = it->second;
                continue;
            }
            const Vec3 p = mesh.positions[source];
            if (weld) {
                const auto kx = MeshImporter::weldCell(p.x / tolerance);
                const auto ky = MeshImporter::weldCell(p.y / tolerance);
                const auto kz = MeshImporter::weldCell(p.z / tolerance);
                if (!kx || !ky || !kz) {
                    usable = false;
                    break;
                }
                const auto [cell, added] = byCell.try_emplace(CellKey{*kx, *ky, *kz}, std::int64_t(positions.size()));
                if (!added) {
                    byIndex.emplace(source, cell->second);
                    corner[c] = cell->second;
                    continue;
                }
            }
            byIndex.emplace(source, std::int64_t(positions.size()));
            corner[c] = std::int64_t(positions.size());
            positions.push_back(p);
            if (sourceNormals) {
                const Vec3 n = mesh.normals[source];
                const double length = n.length();
                normals.push_back(length < 1e-9 || !std::isfinite(length) ? Vec3{0, 0, 0} : n * (1 / length));
            } else {
                normals.push_back({0, 0, 1});
            }
        }
        if (usable && corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2])
            indices.insert(indices.end(), {corner[0], corner[1], corner[2]});
    }
}

namespace ThreeMFExporter {

namespace {

void appendModelNumber(std::string& out, double v) {
    if (std::isfinite(v))
        appendFmt(out, v, 6);
    else
        out += '0';
}

// The alpha byte of a material: its opacity, 1 − transparency.
std::string alphaByte(double transparency) {
    const double opacity = 1 - transparency;
    unsigned byte = 255;
    if (opacity < 1) byte = static_cast<unsigned>(std::round(std::max(opacity, 0.0) * 255));
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", byte);
    return buffer;
}

}  // namespace

std::string modelXML(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                     const std::string& name, double unitScale) {
    std::string objects, items;
    std::vector<std::string> used;
    std::int64_t nextID = 2;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const MeshGroup& group = groups[k];
        const WeldedMesh welded(group.mesh, true, 0.0001);
        if (welded.indices.empty()) continue;
        const std::string material = MeshExport::material(group.material, materials).name;
        auto at = std::find(used.begin(), used.end(), material);
        if (at == used.end()) at = used.insert(used.end(), material);
        const std::string id = std::to_string(nextID++);
        objects += "<object id=\"" + id + "\" type=\"model\" name=\"" +
                   SVGExporter::xml(MeshExport::groupName(group, std::int64_t(k))) + "\" pid=\"1\" pindex=\"" +
                   std::to_string(at - used.begin()) + "\"><mesh><vertices>";
        for (const Vec3& p : welded.positions) {
            objects += "<vertex x=\"";
            appendModelNumber(objects, p.x * unitScale);
            objects += "\" y=\"";
            appendModelNumber(objects, p.y * unitScale);
            objects += "\" z=\"";
            appendModelNumber(objects, p.z * unitScale);
            objects += "\"/>";
        }
        objects += "</vertices><triangles>";
        for (std::size_t t = 0; t < welded.indices.size(); t += 3) {
            // Welded indices count up from 0, never negative.
            objects += "<triangle v1=\"";
            MeshExport::appendIndex(objects, std::uint64_t(welded.indices[t]));
            objects += "\" v2=\"";
            MeshExport::appendIndex(objects, std::uint64_t(welded.indices[t + 1]));
            objects += "\" v3=\"";
            MeshExport::appendIndex(objects, std::uint64_t(welded.indices[t + 2]));
            objects += "\"/>";
        }
        objects += "</triangles></mesh></object>\n";
        items += "<item objectid=\"" + id + "\"/>";
    }
    std::string bases;
    for (const std::string& used_name : used) {
        const Material m = MeshExport::material(used_name, materials);
        bases += "<base name=\"" + SVGExporter::xml(used_name) + "\" displaycolor=\"" + m.color.hex() +
                 alphaByte(m.transparency) + "\"/>";
    }
    if (used.empty()) bases = "<base name=\"Default\" displaycolor=\"#CCCCCCFF\"/>";

    std::string out;
    out.reserve(objects.size() + items.size() + bases.size() + name.size() * 6 + 512);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<model unit=\"millimeter\" xml:lang=\"en-US\" "
           "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n";
    out += "<metadata name=\"Title\">" + SVGExporter::xml(name) + "</metadata>\n";
    out += "<metadata name=\"Application\">Velquara Zorva Tool</metadata>\n";
    out += "<resources>\n";
    out += "<basematerials id=\"1\">" + bases + "</basematerials>\n";
    out += objects;
    out += "</resources>\n";
    out += "<build>" + items + "</build>\n";
    out += "</model>\n";
    return out;
}

std::vector<std::uint8_t> exportPackage(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                                        const std::string& name, double unitScale) {
    const auto bytesOf = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const std::string contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
        "</Types>";
    const std::string relationships =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
        "</Relationships>";
    return ZipArchive::write({{"[Content_Types].xml", bytesOf(contentTypes)},
                              {"_rels/.rels", bytesOf(relationships)},
                              {"3D/3dmodel.model", bytesOf(modelXML(groups, materials, name, unitScale))}},
                             true, 0);
}

}  // namespace ThreeMFExporter

}  // namespace zorva
