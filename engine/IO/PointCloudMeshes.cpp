// Meshes among the point files: the PLY mesh, OFF and AMF (plain or zipped)
// readers and the ASCII PLY writer.

#include "engine/BIM/Mesh.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/PointCloud.h"
#include "engine/IO/PointCloudText.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/Format.h"
#include "engine/Model/Materials.h"

#include <expat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>

namespace zorva::PointCloud {

namespace {

// An index or count word as a whole number; nothing when it has no 64-bit
// integer form (NaN, infinities, huge values).
std::optional<std::int64_t> meshWhole(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

// Fans `face` from its first corner into `triangles`; false when an index is
// out of range (nothing is added then).
bool meshFan(const std::vector<std::int64_t>& face, std::int64_t vertexCount, bool dropRepeated,
             std::vector<std::int64_t>& triangles, const char* format) {
    if (face.size() < 3) return false;
    for (std::int64_t i : face)
        if (i < 0 || i >= vertexCount) return false;
    for (std::size_t k = 1; k + 1 < face.size(); ++k) {
        const std::int64_t a = face[0], b = face[k], c = face[k + 1];
        if (dropRepeated && (a == b || b == c || a == c)) continue;
        if (triangles.size() / 3 >= MeshImportLimits::kTriangleBudget) throw MeshImportError::tooLarge(format);
        triangles.insert(triangles.end(), {a, b, c});
    }
    return true;
}

// ---- AMF -------------------------------------------------------------------------

double amfUnitMM(std::string unit) {
    for (char& c : unit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (unit == "meter") return 1000;
    if (unit == "inch") return 25.4;
    if (unit == "feet" || unit == "foot") return 304.8;
    if (unit == "micron" || unit == "micrometer") return 0.001;
    return 1;
}

std::string amfLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char* amfAttribute(const XML_Char** attrs, std::string_view name) {
    for (int i = 0; attrs && attrs[i]; i += 2)
        if (name == attrs[i]) return attrs[i + 1];
    return nullptr;
}

// The event handler of one AMF document.
class AMFParser {
public:
    struct Obj {
        std::string id;
        std::string name;
        std::vector<Vec3> verts;
        std::vector<std::int64_t> tris;
    };

    std::string unit = "millimeter";
    std::vector<Obj> objects;

    void start(const XML_Char* rawName, const XML_Char** attrs) {
        text_.clear();
        const std::string name = amfLower(rawName);
        if (name == "amf") {
            const char* u = amfAttribute(attrs, "unit");
            unit = u ? u : "millimeter";
        } else if (name == "object") {
            const char* id = amfAttribute(attrs, "id");
            objects.push_back(Obj{id ? std::string(id) : std::to_string(objects.size()), {}, {}, {}});
        } else if (name == "coordinates") {
            cur_ = Vec3();
        } else if (name == "triangle") {
            tri_.clear();
        } else if (name == "metadata") {
            const char* type = amfAttribute(attrs, "type");
            inMetadataName_ = type && amfLower(type) == "name";
        }
    }

    void characters(const XML_Char* s, int length) { text_.append(s, static_cast<std::size_t>(length)); }

    void end(const XML_Char* rawName) {
        if (objects.empty()) return;
        const std::string name = amfLower(rawName);
        const std::string_view trimmed = trim(text_);
        const std::optional<double> v = readNumber(trimmed);
        Obj& obj = objects.back();
        if (name == "x") cur_.x = v.value_or(0);
        else if (name == "y") cur_.y = v.value_or(0);
        else if (name == "z") cur_.z = v.value_or(0);
        else if (name == "coordinates") obj.verts.push_back(cur_);
        else if (name == "v1" || name == "v2" || name == "v3") tri_.push_back(meshWhole(v.value_or(-1)).value_or(-1));
        else if (name == "triangle") {
            if (tri_.size() == 3) obj.tris.insert(obj.tris.end(), tri_.begin(), tri_.end());
        } else if (name == "metadata") {
            if (inMetadataName_) obj.name = std::string(trimmed);
            inMetadataName_ = false;
        }
        text_.clear();
    }

private:
    static std::string_view trim(std::string_view s) {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
        return s;
    }

    std::string text_;
    Vec3 cur_;
    std::vector<std::int64_t> tri_;
    bool inMetadataName_ = false;
};

}  // namespace

std::optional<Entity> mesh(const PLYData& data, double scale, const std::string& layer) {
    std::vector<std::int64_t> triangles;
    const auto n = static_cast<std::int64_t>(data.points.size());
    for (const auto& face : data.faces) meshFan(face, n, true, triangles, "PLY");
    if (triangles.empty()) return std::nullopt;
    std::vector<Vec3> vertices;
    vertices.reserve(data.points.size());
    for (const CloudPoint& p : data.points) vertices.push_back(p.p * scale);
    Entity e = MeshImporter::meshEntity(layer, std::move(vertices), std::move(triangles));
    e.props["name"] = "ply";
    return e;
}

Entity off(std::string_view text, double scale, const std::string& layer) {
    std::vector<std::string_view> words;
    PointCloudText::forEachLine(text, [&](std::string_view line) {
        line = line.substr(0, line.find('#'));
        PointCloudText::forEachField(line, [](char c) { return c == ' ' || c == '\t'; },
                                     [&](std::string_view w) { words.push_back(w); });
    });
    if (words.empty() || !words[0].ends_with("OFF")) throw CloudError("Not an OFF file.");
    if (words.size() < 4) throw CloudError("Bad OFF counts.");
    const std::optional<double> counts[3] = {readNumber(words[1]), readNumber(words[2]), readNumber(words[3])};
    if (!counts[0] || !counts[1] || !counts[2]) throw CloudError("Bad OFF counts.");
    // A count is good when it is not negative once truncated; one past the
    // 64-bit range stands for "more than the file can hold".
    auto offCount = [](double v) -> std::optional<std::int64_t> {
        if (!(v > -1)) return std::nullopt;  // NaN too
        return v >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(v);
    };
    const std::optional<std::int64_t> vertexCount = offCount(*counts[0]), faceCount = offCount(*counts[1]);
    if (!vertexCount || !faceCount) throw CloudError("Bad OFF counts.");
    const std::size_t extra = words[0].front() == 'C' ? 4 : words[0].front() == 'N' ? 3 : 0;

    std::size_t at = 4;
    // Each vertex needs three words: a count the text cannot back fails
    // before anything is reserved for it.
    if (std::uint64_t(*vertexCount) > (words.size() - at) / 3) throw CloudError("OFF vertex list is truncated.");
    std::vector<Vec3> vertices;
    vertices.reserve(static_cast<std::size_t>(*vertexCount));
    for (std::int64_t v = 0; v < *vertexCount; ++v) {
        double xyz[3];
        for (double& c : xyz) {
            const std::optional<double> number = at < words.size() ? readNumber(words[at]) : std::nullopt;
            if (!number) throw CloudError("OFF vertex list is truncated.");
            c = *number;
            ++at;
        }
        vertices.push_back(Vec3(xyz[0], xyz[1], xyz[2]) * scale);
        at = std::min(words.size(), at + extra);
    }

    std::vector<std::int64_t> triangles;
    std::vector<std::int64_t> face;
    for (std::int64_t f = 0; f < *faceCount && at < words.size(); ++f) {
        const std::optional<std::int64_t> n = meshWhole(readNumber(words[at]).value_or(NAN));
        if (!n || *n < 0) break;
        ++at;
        face.clear();
        // The words left bound how many indices a face can have.
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(*n), words.size() - at));
        for (std::size_t k = 0; k < take; ++k, ++at)
            if (const std::optional<double> index = readNumber(words[at]))
                face.push_back(meshWhole(*index).value_or(-1));
        meshFan(face, static_cast<std::int64_t>(vertices.size()), false, triangles, "OFF");
    }
    if (triangles.empty()) throw MeshImportError::empty("OFF");
    Entity e = MeshImporter::meshEntity(layer, std::move(vertices), std::move(triangles));
    e.props["name"] = "off";
    return e;
}

std::vector<Entity> amf(std::string_view bytes, double unitMM, const std::string& layer) {
    std::string_view xmlText = bytes;
    std::vector<ZipArchive::Entry> entries;
    if (bytes.size() >= 5 && bytes[0] == 'P' && bytes[1] == 'K') {
        entries = ZipArchive::read(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        const ZipArchive::Entry* chosen = nullptr;
        for (const auto& entry : entries)
            if (amfLower(entry.name).ends_with(".amf") || !entry.data.empty()) {
                chosen = &entry;
                break;
            }
        if (!chosen) throw CloudError("Empty AMF archive.");
        xmlText = std::string_view(reinterpret_cast<const char*>(chosen->data.data()), chosen->data.size());
    }

    AMFParser parser;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> xml(XML_ParserCreate(nullptr),
                                                                                       &XML_ParserFree);
    if (!xml) throw std::bad_alloc();
    XML_SetUserData(xml.get(), &parser);
    XML_SetElementHandler(
        xml.get(),
        [](void* data, const XML_Char* name, const XML_Char** attrs) { static_cast<AMFParser*>(data)->start(name, attrs); },
        [](void* data, const XML_Char* name) { static_cast<AMFParser*>(data)->end(name); });
    XML_SetCharacterDataHandler(xml.get(), [](void* data, const XML_Char* s, int length) {
        static_cast<AMFParser*>(data)->characters(s, length);
    });
    bool ok = true;
    while (ok && !xmlText.empty()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(xmlText.size(), 1 << 30));
        ok = XML_Parse(xml.get(), xmlText.data(), chunk, XML_FALSE) == XML_STATUS_OK;
        xmlText.remove_prefix(static_cast<std::size_t>(chunk));
    }
    if (ok) ok = XML_Parse(xml.get(), nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    if (!ok) {
        const char* why = XML_ErrorString(XML_GetErrorCode(xml.get()));
        throw CloudError(std::string("Invalid AMF XML: ") + (why ? why : ""));
    }

    const double scale = amfUnitMM(parser.unit) / unitMM;
    std::vector<Entity> out;
    std::size_t triangles = 0;
    for (AMFParser::Obj& obj : parser.objects) {
        if (obj.tris.empty()) continue;
        const auto n = static_cast<std::int64_t>(obj.verts.size());
        bool valid = true;
        for (std::int64_t i : obj.tris) valid = valid && i >= 0 && i < n;
        if (!valid) continue;
        triangles += obj.tris.size() / 3;
        if (triangles > MeshImportLimits::kTriangleBudget) throw MeshImportError::tooLarge("AMF");
        for (Vec3& v : obj.verts) v = v * scale;
        Entity e = MeshImporter::meshEntity(layer, std::move(obj.verts), std::move(obj.tris));
        e.props["name"] = obj.name.empty() ? "object " + obj.id : obj.name;
        out.push_back(std::move(e));
    }
    if (out.empty()) throw MeshImportError::empty("AMF");
    return out;
}

std::string exportPLY(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials) {
    std::string vertices, faces;
    std::size_t vertexCount = 0, faceCount = 0, offset = 0;
    auto channel = [](double c) {
        if (!(c < 1)) return 255;  // NaN too
        if (c < 0) return 0;
        return static_cast<int>(c * 255);
    };
    for (const MeshGroup& group : groups) {
        const std::size_t n = group.mesh.positions.size();
        const auto& indices = group.mesh.indices;
        std::string groupFaces;
        std::size_t kept = 0;
        for (std::size_t k = 0; k + 3 <= indices.size(); k += 3) {
            if (indices[k] >= n || indices[k + 1] >= n || indices[k + 2] >= n) continue;
            groupFaces += "3 " + std::to_string(indices[k] + offset) + " " + std::to_string(indices[k + 1] + offset) +
                          " " + std::to_string(indices[k + 2] + offset) + "\n";
            ++kept;
        }
        if (kept == 0) continue;
        const RGBA colour = MeshExport::material(group.material, materials).color;
        const std::string rgb =
            " " + std::to_string(channel(colour.r)) + " " + std::to_string(channel(colour.g)) + " " + std::to_string(channel(colour.b)) + "\n";
        auto coordinate = [](double v) { return std::isfinite(v) ? fmt(v, 6) : std::string("0"); };
        for (const Vec3& p : group.mesh.positions)
            vertices += coordinate(p.x) + " " + coordinate(p.y) + " " + coordinate(p.z) + rgb;
        faces += groupFaces;
        vertexCount += n;
        faceCount += kept;
        offset += n;
    }
    std::string out = "ply\nformat ascii 1.0\ncomment Velquara Zorva Tool (millimetres, Z up)\nelement vertex " +
                      std::to_string(vertexCount) +
                      "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar "
                      "green\nproperty uchar blue\nelement face " +
                      std::to_string(faceCount) + "\nproperty list uchar int vertex_indices\nend_header\n";
    out.reserve(out.size() + vertices.size() + faces.size());
    out += vertices;
    out += faces;
    return out;
}

}  // namespace zorva::PointCloud
