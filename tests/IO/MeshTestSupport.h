#pragma once
// Helpers of the mesh format tests: small meshes and groups, the JSON and
// binary chunk of a GLB file, and a mesh entity's vertices and triangles.

#include "ArchiveTestSupport.h"
#include "Commands/EditorTesting.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/MeshFormats.h"
#include "engine/BIM/Mesh.h"
#include "engine/Math/Json.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <boost/json.hpp>

#include <cstring>

namespace zorva::testing {

inline Mesh meshOf(std::vector<Vec3> positions, std::vector<std::uint32_t> indices) {
    Mesh m;
    m.positions = std::move(positions);
    m.indices = std::move(indices);
    return m;
}

inline MeshGroup groupOf(std::optional<std::int64_t> id, std::string kind, std::string material, Mesh mesh) {
    return MeshGroup(id, std::move(kind), std::move(material), std::move(mesh), {});
}

// A closed unit cube scaled by `size`, 8 shared corners, 12 outward triangles.
inline Mesh cubeMesh(double size = 1, Vec3 at = {0, 0, 0}) {
    std::vector<Vec3> p;
    for (int k = 0; k < 8; ++k) p.push_back(at + Vec3{double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)} * size);
    return meshOf(p, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
}

inline std::uint32_t glbU32(const Bytes& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

inline boost::json::object glbJson(const Bytes& glb) {
    const std::uint32_t length = glbU32(glb, 12);
    return Json::parse(std::string_view(reinterpret_cast<const char*>(glb.data()) + 20, length)).as_object();
}

inline std::vector<float> glbFloats(const Bytes& glb, std::size_t offset, std::size_t count) {
    const std::size_t bin = 20 + glbU32(glb, 12) + 8;
    std::vector<float> out(count);
    std::memcpy(out.data(), glb.data() + bin + offset, count * 4);
    return out;
}

inline const SolidGeom& solidOf(const Entity& e) { return *e.geometry.as<SolidGeom>(); }

// The rows of the mesh and scene formats filled for one test and emptied
// afterwards, so the dispatch tests of this program still see them unfilled.
class MeshFormatRows : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        MeshFormats::install();
    }
    void TearDown() override {
        for (const char* word : {"obj", "stl", "glb", "gltf"}) DocumentIO::registerWriter(word, nullptr);
        for (const char* word : {"3mf", "usd", "usda", "usdz"}) FileImport::registerExporter(word, nullptr);
        for (const char* word : {"gltf", "obj", "stl", "3mf", "usd", "usda", "usdz"})
            FileImport::registerReader(word, nullptr);
        EditorFixture::TearDown();
    }
};

}  // namespace zorva::testing
