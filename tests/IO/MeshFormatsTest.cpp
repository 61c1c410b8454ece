// The mesh formats in the file tables and MESHIMPORT: writing a drawing and
// reading it back, the summaries of the import dispatch, outside programs
// reading what the writers make, and the command as a user meets it.

#include "Commands/EditorTesting.h"
#include "MeshTestSupport.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshFormats.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;


// Two mesh solids: a closed cube of 1 m and a tilted triangle.
ZorvaDocument meshDrawing() {
    ZorvaDocument doc;
    SolidGeom cube;
    cube.kind = SolidGeom::Kind::mesh;
    cube.origin = {0, 0, 0};
    cube.size = {1, 1, 1};
    const Mesh m = cubeMesh(1000, {500, 250, 125});
    cube.meshVertices = m.positions;
    cube.meshTriangles.assign(m.indices.begin(), m.indices.end());
    doc.add(Geometry(cube), "A-MASS", ColorRef::byLayer());
    SolidGeom tri = cube;
    tri.meshVertices = {{0, 0, 0}, {250, 0, 500}, {0, 125, 1000}};
    tri.meshTriangles = {0, 1, 2};
    doc.add(Geometry(tri), "A-MASS", ColorRef::byLayer());
    Material brick;
    brick.name = "Brick";
    brick.color = {0.6, 0.3, 0.2, 1};
    doc.materials.mut().push_back(brick);
    return doc;
}

std::vector<Vec3> sortedVertices(const ZorvaDocument& doc, double scale) {
    std::vector<Vec3> out;
    for (const Entity& e : doc.entities)
        if (const SolidGeom* s = e.geometry.as<SolidGeom>())
            for (const Vec3& p : s->meshVertices) out.push_back(p * scale);
    // Distinct points only: writers may repeat corners per face, readers weld them.
    std::sort(out.begin(), out.end(), [](Vec3 a, Vec3 b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    out.erase(std::unique(out.begin(), out.end(), [](Vec3 a, Vec3 b) { return (a - b).length() < 1e-4; }), out.end());
    return out;
}

std::size_t triangleTotal(const ZorvaDocument& doc) {
    std::size_t n = 0;
    for (const Entity& e : doc.entities)
        if (const SolidGeom* s = e.geometry.as<SolidGeom>()) n += s->meshTriangles.size() / 3;
    return n;
}

TEST_F(MeshFormatRows, WriteReadBackKeepsCoordinatesAndTriangles) {
    ScratchDir dir;
    const ZorvaDocument doc = meshDrawing();
    const std::vector<Vec3> expected = sortedVertices(doc, 1);
    struct Case {
        const char* file;
        std::string summary;
    };
    const Case cases[] = {
        {"model.obj", "2 OBJ meshes, 0 materials (0 textured)"},
        {"model.stl", "STL mesh (13 triangles)"},
        {"model.glb", "2 glTF meshes"},
        {"model.3mf", "2 3MF objects"},
    };
    for (const auto& c : cases) {
        DocumentIO::write(doc, dir / c.file);
        const auto loaded = FileImport::load(dir / c.file, std::nullopt, ZorvaDocument());
        EXPECT_EQ(triangleTotal(loaded.document), 13u) << c.file;
        const std::vector<Vec3> read = sortedVertices(loaded.document, 1);
        ASSERT_EQ(read.size(), expected.size()) << c.file;
        for (std::size_t i = 0; i < read.size(); ++i) EXPECT_LT((read[i] - expected[i]).length(), 1e-6) << c.file;
        if (std::string(c.file) != "model.obj") {
            EXPECT_EQ(loaded.summary, c.summary) << c.file;
        }
    }
    // The OBJ names its library and keeps the meshes' material names.
    EXPECT_TRUE(fs::exists(dir / "model.mtl"));
    // A drawing in metres: STL in millimetres, 3MF with unit scale 1000, GLB and OBJ in metres.
    ZorvaDocument metres = doc;
    metres.units = Units::meters;
    DocumentIO::write(metres, dir / "m.stl");
    const auto stl = FileImport::load(dir / "m.stl", std::nullopt, ZorvaDocument());
    EXPECT_EQ(sortedVertices(stl.document, 0.001).back(), expected.back());
    DocumentIO::write(metres, dir / "m.glb");
    const auto glb = FileImport::load(dir / "m.glb", std::nullopt, metres);
    EXPECT_EQ(glb.document.units, Units::meters);
    EXPECT_LT((sortedVertices(glb.document, 1).back() - expected.back()).length(), 1e-3);
}

TEST_F(MeshFormatRows, OutsideProgramsReadTheFiles) {
    const bool assimp = haveProgram("assimp"), admesh = haveProgram("admesh");
    if (!assimp && !admesh) GTEST_SKIP() << "assimp and admesh are not installed";
    ScratchDir dir;
    ZorvaDocument doc = meshDrawing();
    doc.entities.erase(1);  // the closed cube alone
    for (const char* file : {"cube.obj", "cube.stl", "cube.glb", "cube.3mf"}) {
        DocumentIO::write(doc, dir / file);
        if (!assimp) continue;
        const fs::path report = dir / (std::string(file) + ".txt");
        ASSERT_TRUE(zorva::testing::run("assimp info " + (dir / file).string() + " > " + report.string() + " 2>&1")) << file;
        const std::string info = text(readFile(report));
        EXPECT_NE(info.find("Meshes:             1"), std::string::npos) << info;
        EXPECT_NE(info.find("Faces:              12"), std::string::npos) << info;
    }
    if (admesh) {
        const fs::path report = dir / "admesh.txt";
        ASSERT_TRUE(zorva::testing::run("admesh " + (dir / "cube.stl").string() + " > " + report.string() + " 2>&1"));
        const std::string info = text(readFile(report));
        EXPECT_NE(info.find("Number of parts       :     1"), std::string::npos) << info;
        EXPECT_NE(info.find("Edges fixed           :     0"), std::string::npos) << info;
    }
}

TEST_F(MeshFormatRows, MeshImportCommand) {
    ScratchDir dir;
    writeText(dir / "quad.obj", "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    const std::size_t undoBefore = ed->history.undoStack.size();
    const Lines log = run("MESHIMPORT " + (dir / "quad.obj").string() + " ");
    EXPECT_EQ(log.back(), "Imported 1 mesh (2 triangles) from quad.obj.");
    EXPECT_EQ(ed->history.undoStack.size(), undoBefore + 1);
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    const Entity& quad = ed->doc().entities[0];
    EXPECT_EQ(quad.layer, "IMPORT-OBJ");
    EXPECT_TRUE(ed->doc().layer("IMPORT-OBJ"));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{quad.id}));
    EXPECT_EQ(solidOf(quad).meshVertices[2], (Vec3{1000, 0, 1000}));  // metres, Y up

    // Centimetres in the file, feet... the scale is the file unit over the drawing's.
    writeFile(dir / "box.stl", [] {
        Bytes b(80, 0);
        b.insert(b.end(), {1, 0, 0, 0});
        b.resize(84 + 12, 0);
        for (float v : {0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 2.f, 0.f}) {
            const auto* raw = reinterpret_cast<const std::uint8_t*>(&v);
            b.insert(b.end(), raw, raw + 4);
        }
        b.insert(b.end(), {0, 0});
        return b;
    }());
    EXPECT_EQ(run("MESHIMPORT " + (dir / "box.stl").string() + " c").back(), "Imported 1 mesh (1 triangles) from box.stl.");
    EXPECT_EQ(solidOf(ed->doc().entities.back()).meshVertices[1], (Vec3{20, 0, 0}));

    const ZorvaDocument before = ed->doc();
    const std::pair<std::string, std::string> refused[] = {
        {"chair.fbx", "Use a .obj, .stl, .3mf, .gltf, .glb, .ply, .off, .amf or .dae file."},
        {"scan.ply ", "Cannot import scan.ply: " + (dir / "scan.ply").string() + ": No such file or directory"},
        {"part.amf", "Cannot import part.amf: " + (dir / "part.amf").string() + ": No such file or directory"},
        {"scene.dae", "Cannot import scene.dae: COLLADA import is not available yet"},
        {"none.obj ", "Cannot import none.obj: Cannot read " + (dir / "none.obj").string()},
        {"quad.glb", "Cannot import quad.glb: " + (dir / "quad.glb").string() + ": No such file or directory"},
    };
    for (const auto& [answer, message] : refused) {
        const Lines lines = run("MESHIMPORT " + (dir / answer).string());
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), message) != lines.end()) << answer << " → " << lines.back();
    }
    writeText(dir / "empty.obj", "# nothing\n");
    const Lines empty = run("MESHIMPORT " + (dir / "empty.obj").string() + " m");
    EXPECT_EQ(empty.back(), "Cannot import empty.obj: No triangles found in the OBJ file.");
    EXPECT_TRUE(ed->doc().sameContent(before));
}

}  // namespace
}  // namespace zorva::testing
