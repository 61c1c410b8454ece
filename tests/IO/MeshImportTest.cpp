// The mesh readers: OBJ, STL, MTL libraries, glTF/GLB and 3MF, with their
// bad input and the bounds on what a small file may ask for.

#include "MeshTestSupport.h"
#include "engine/IO/Base64.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/PackageFormats.h"
#include "engine/IO/ZipArchive.h"

#include <gtest/gtest.h>

namespace zorva::testing {
namespace {

MeshImportOptions plainOptions() { return {1.0, false, "L", true}; }

std::vector<std::int64_t> trianglesOf(const Entity& e) { return solidOf(e).meshTriangles; }

TEST(OBJImport, FacesFansAndReferences) {
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
    const auto entities = MeshImporter::obj(quad, plainOptions());
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].props.at("name"), "mesh");
    EXPECT_EQ(trianglesOf(entities[0]), (std::vector<std::int64_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(entities[0].layer, "L");
    EXPECT_TRUE(entities[0].color.isByLayer());

    const std::string base = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string same[] = {"f -3 -2 -1", "f 1/1/1 2/2/2 3/3/3", "f 1//1 2//2 3//3", "f +1 2 3",
                                "\t f 1 2 3 \t", "f 1 2 3 5"};
    for (const auto& face : same)
        EXPECT_EQ(solidOf(MeshImporter::obj(base + face + "\n", plainOptions())[0]).meshVertices.size(), 3u) << face;
    // Nothing usable: references past the end, before any vertex, bad v lines, upper-case keywords.
    const std::string empties[] = {"", "# only\n\n", base + "f 1 2 5\n", "f 1 2 3\n" + base,
                                   "v 1 2\nv 1 2 x\nv 1 1\n" + std::string("f 1 2 3\n"), "V 0 0 0\nV 1 0 0\nV 0 1 0\nF 1 2 3\n",
                                   base + "f 0 1 2\nf 99999999999999999999 1 2\n"};
    for (const auto& text : empties)
        EXPECT_EQ(messageOf([&] { MeshImporter::obj(text, plainOptions()); }), "No triangles found in the OBJ file.")
            << text;
    // The obj preset: metres, Y up.
    const auto converted = MeshImporter::obj("v 1 2 3\nv 0 0 0\nv 1 0 0\nf 1 2 3\n", MeshImportOptions::obj());
    EXPECT_EQ(solidOf(converted[0]).meshVertices[0], (Vec3{1000, -3000, 2000}));
}

TEST(OBJImport, PartsFromObjectsGroupsAndMaterials) {
    const std::string v = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
    struct Case {
        std::string body;
        bool split;
        std::vector<std::pair<std::string, std::string>> parts;  // name, material ("" none)
    };
    const Case cases[] = {
        {"g wall\ng roof\nf 1 2 3\n", true, {{"roof", ""}}},
        {"g wall\nf 1 2 3\ng\nf 2 3 4\n", true, {{"wall", ""}, {"mesh", ""}}},
        {"usemtl brick\nf 1 2 3\nusemtl brick\nf 2 3 4\n", true, {{"mesh", "brick"}}},
        {"usemtl brick\nf 1 2 3\nusemtl glass\nf 2 3 4\n", true, {{"mesh", "brick"}, {"mesh", "glass"}}},
        {"o a\nf 1 2 3\no b\nf 2 3 4\nusemtl x\nf 1 2 4\n", false, {{"mesh", ""}}},
        {"usemtl m\nf 1 2 3\no next\nf 2 3 4\n", true, {{"mesh", "m"}, {"next", "m"}}},
    };
    for (const auto& c : cases) {
        MeshImportOptions options = plainOptions();
        options.splitObjects = c.split;
        const auto entities = MeshImporter::obj(v + c.body, options);
        ASSERT_EQ(entities.size(), c.parts.size()) << c.body;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            EXPECT_EQ(entities[i].props.at("name"), c.parts[i].first) << c.body;
            const auto m = entities[i].props.find("material");
            EXPECT_EQ(m == entities[i].props.end() ? "" : m->second, c.parts[i].second) << c.body;
        }
    }
    // A vertex used by two objects is copied into both.
    const auto shared = MeshImporter::obj(v + "o a\nf 1 2 3\no b\nf 1 3 4\n", plainOptions());
    EXPECT_EQ(solidOf(shared[1]).meshVertices[0], (Vec3{0, 0, 0}));
}

Bytes binaryStl(const std::vector<std::array<Vec3, 3>>& facets, std::uint32_t declared, std::string header = "") {
    Bytes b(80, 0);
    std::copy(header.begin(), header.end(), b.begin());
    for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(declared >> (8 * k)));
    for (const auto& f : facets) {
        b.resize(b.size() + 12, 0);
        for (const Vec3& p : f)
            for (double c : {p.x, p.y, p.z}) {
                const float v = float(c);
                const auto* raw = reinterpret_cast<const std::uint8_t*>(&v);
                b.insert(b.end(), raw, raw + 4);
            }
        b.insert(b.end(), {0, 0});
    }
    return b;
}

std::vector<std::array<Vec3, 3>> cubeFacets() {
    const Mesh cube = cubeMesh(10);
    std::vector<std::array<Vec3, 3>> out;
    for (std::size_t i = 0; i < cube.indices.size(); i += 3)
        out.push_back({cube.positions[cube.indices[i]], cube.positions[cube.indices[i + 1]],
                       cube.positions[cube.indices[i + 2]]});
    return out;
}

TEST(STLImport, BinaryAndAsciiVariantsWeldAndCaps) {
    const auto cube = MeshImporter::stl(binaryStl(cubeFacets(), 12, "solid cube"), MeshImportOptions::stl());
    ASSERT_EQ(cube.size(), 1u);
    EXPECT_EQ(solidOf(cube[0]).meshVertices.size(), 8u);
    EXPECT_EQ(trianglesOf(cube[0]).size(), 36u);
    EXPECT_EQ(cube[0].props.at("name"), "stl");
    EXPECT_EQ(cube[0].layer, "IMPORT-STL");

    // A count that claims more than the bytes hold reads the complete records only.
    auto facets = cubeFacets();
    facets.resize(3);
    Bytes shortFile = binaryStl(facets, 10);
    shortFile.push_back(7);
    EXPECT_EQ(trianglesOf(MeshImporter::stl(shortFile, plainOptions())[0]).size(), 9u);
    EXPECT_EQ(trianglesOf(MeshImporter::stl(binaryStl(facets, 0xFFFFFFFF), plainOptions())[0]).size(), 9u);
    EXPECT_EQ(messageOf([&] { MeshImporter::stl(binaryStl({}, 0), plainOptions()); }), "No triangles found in the STL file.");

    const std::string ascii =
        "SOLID part A\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1.0004 0 0\n vertex 1 x 0\n"
        "  vertex 0 1 0\n endloop\nendfacet\n vertex 1 0 0\n vertex 1.0006 0 0\n vertex 5 5 5\nvertex 9 9\n";
    const auto read = MeshImporter::stl(bytes(ascii), plainOptions());
    // "SOLID" names nothing (keywords are case-sensitive) but chooses ASCII.
    EXPECT_EQ(read[0].props.at("name"), "stl");
    EXPECT_EQ(solidOf(read[0]).meshVertices[1], (Vec3{1.0004, 0, 0}));
    EXPECT_EQ(trianglesOf(read[0]), (std::vector<std::int64_t>{0, 1, 2, 1, 3, 4}));
    EXPECT_EQ(MeshImporter::stl(bytes("solid part A\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"), plainOptions())[0]
                  .props.at("name"),
              "part A");
    // Corners that weld together drop the triangle; NaN and huge corners have no weld key.
    EXPECT_EQ(messageOf([&] {
                  MeshImporter::stl(bytes("solid\nvertex 0 0 0\nvertex 0.0001 0 0\nvertex 0 1 0\n"
                                          "vertex nan 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                          "vertex 1e300 0 0\nvertex 1 0 0\nvertex 0 1 0\n"),
                                    plainOptions());
              }),
              "No triangles found in the STL file.");
    MeshImportOptions yUp = plainOptions();
    yUp.yUp = true;
    EXPECT_EQ(solidOf(MeshImporter::stl(bytes("solid\nvertex 1 2 3\nvertex 0 0 0\nvertex 1 0 0\n"), yUp)[0]).meshVertices[0],
              (Vec3{1, -3, 2}));
}

TEST(MTLImport, MaterialsTexturesAndLibraries) {
    const std::string mtl =
        "newmtl\nKd 1 0 0\n"
        "newmtl b\nKd 1.5 -2 0.5\nd 0.25\nNs 250\nPm 2\nmap_Kd -s 2 2 1 wood.jpg\n"
        "newmtl c\nKd 0.5 0.5\nd -halo 0.6\nPr 0.3\nNs 1000\nmap_Kd -s 2 wood.jpg\n"
        "newmtl d\nTr 0.25\nd 0.5\nNs -4\nMAP_KD -bm -0.5 textures\\wood 1.jpg\n"
        "newmtl e\nd 0.5\nTr 0.25\nmap_Kd -clamp on ../tex/a.png\nmap_Kd -s 0 0 0 b.png\n";
    const auto m = MTLReader::materials(mtl, std::filesystem::path("/m/lib"));
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].name, "Material");
    EXPECT_EQ(m[0].color, (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(m[1].color, (RGBA{1, 0, 0.5, 1}));
    EXPECT_EQ(m[1].transparency, 0.75);
    EXPECT_DOUBLE_EQ(m[1].roughness, 0.5);
    EXPECT_EQ(m[1].metalness, 1);
    EXPECT_EQ(m[1].texture, "/m/lib/wood.jpg");
    EXPECT_EQ(m[1].textureScale, 500);
    EXPECT_EQ(m[2].color, (RGBA{0.8, 0.8, 0.8, 1}));
    EXPECT_DOUBLE_EQ(m[2].transparency, 0.4);
    EXPECT_EQ(m[2].roughness, 0.02);
    EXPECT_FALSE(m[2].texture);
    EXPECT_EQ(m[3].transparency, 0.5);
    EXPECT_EQ(m[3].roughness, 1);
    EXPECT_EQ(m[3].texture, "/m/lib/textures/wood 1.jpg");
    EXPECT_EQ(m[4].transparency, 0.25);
    EXPECT_EQ(m[4].texture, "/m/lib/b.png");
    EXPECT_EQ(m[4].textureScale, 1000);
    EXPECT_TRUE(MTLReader::materials("Kd 1 0 0\nmap_Kd a.png\n", std::nullopt).empty());
    EXPECT_EQ(MTLReader::libraries("mtllib a.mtl b.mtl\n  mtllib   c.mtl  \nmtllib\n"),
              (std::vector<std::string>{"a.mtl b.mtl", "c.mtl"}));

    ScratchDir dir;
    writeText(dir / "one.mtl", "newmtl brick\nKd 1 0 0\nnewmtl glass\nKd 0 0 1\n");
    writeText(dir / "two.mtl", "newmtl brick\nKd 0 1 0\nnewmtl wood\nmap_Kd w.png\n");
    writeText(dir / "model.obj", "mtllib one.mtl\nmtllib missing.mtl\nmtllib two.mtl\n"
                                 "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl brick\nf 1 2 3\nusemtl wood\nf 1 3 2\n");
    const auto imported = MTLReader::importOBJ(dir / "model.obj", MeshImportOptions::obj());
    ASSERT_EQ(imported.materials.size(), 2u);
    EXPECT_EQ(imported.materials[0].color, (RGBA{1, 0, 0, 1}));  // the first library's brick
    EXPECT_EQ(imported.materials[1].texture, (dir / "w.png").string());
    EXPECT_EQ(messageOf([&] { MTLReader::importOBJ(dir / "none.obj", MeshImportOptions::obj()); }),
              "Cannot read " + (dir / "none.obj").string());
}

// A glTF text of one mesh whose positions and indices are the given data URIs.
std::string gltfText(const std::string& extra, const std::string& buffers) {
    return R"({"asset":{"version":"2.0"},"buffers":)" + buffers + extra + "}";
}

std::string positionsBuffer(const std::vector<float>& values, const std::vector<std::uint32_t>& indices) {
    Bytes b(values.size() * 4 + indices.size() * 4);
    std::memcpy(b.data(), values.data(), values.size() * 4);
    std::memcpy(b.data() + values.size() * 4, indices.data(), indices.size() * 4);
    return R"([{"uri":"data:application/octet-stream;base64,)" + Base64::encode(b) + R"(","byteLength":)" +
           std::to_string(b.size()) + "}]";
}

std::string quadScene(std::size_t floatCount, std::size_t indexCount, const std::string& node,
                      const std::string& more = "") {
    const std::string fc = std::to_string(floatCount / 3), ic = std::to_string(indexCount),
                      off = std::to_string(floatCount * 4), len = std::to_string(indexCount * 4);
    return R"(,"bufferViews":[{"buffer":0,"byteLength":)" + off + R"(},{"buffer":0,"byteOffset":)" + off +
           R"(,"byteLength":)" + len + R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" + fc +
           R"(,"type":"VEC3"},{"bufferView":1,"componentType":5125,"count":)" + ic +
           R"(,"type":"SCALAR"}],"materials":[{"name":"Paint","pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0,1]}}],)"
           R"("meshes":[{"name":"quad","primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],"nodes":[)" +
           node + "]" + more;
}

std::vector<Entity> readGltf(const std::string& text, std::optional<std::filesystem::path> base = std::nullopt,
                             double scale = 1000) {
    return GLTFImporter::entities(bytes(text), base, scale, "IMPORT-GLTF");
}

TEST(GLTFImport, NodesMaterialsAxesAndIndices) {
    const std::vector<float> p{1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::string buffer = positionsBuffer(p, {0, 1, 99, 2, 3, 1});
    const auto read = readGltf(gltfText(quadScene(12, 6, R"({"mesh":0,"extras":{"kind":"wall"}})"), buffer));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(trianglesOf(read[0]), (std::vector<std::int64_t>{0, 1, 2}));  // 99 is dropped, 3 1 left over
    EXPECT_EQ(solidOf(read[0]).meshVertices[0], (Vec3{1000, -3000, 2000}));
    EXPECT_EQ(read[0].color, ColorRef::rgb(255, 128, 0));
    EXPECT_EQ(read[0].props.at("name"), "quad");
    EXPECT_EQ(read[0].props.at("material"), "Paint");
    EXPECT_EQ(read[0].props.at("kind"), "wall");
    // A mirroring node reverses the winding; a self-referencing child stops at depth 63.
    const auto mirrored = readGltf(gltfText(quadScene(12, 6, R"({"mesh":0,"scale":[-1,1,1]})"), buffer));
    EXPECT_EQ(trianglesOf(mirrored[0]), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(solidOf(mirrored[0]).meshVertices[1], (Vec3{-1000, 0, 0}));
    EXPECT_EQ(solidOf(mirrored[0]).meshVertices[0], (Vec3{-1000, -3000, 2000}));
    EXPECT_EQ(readGltf(gltfText(quadScene(12, 6, R"({"mesh":0,"children":[0]})", R"(,"scenes":[{"nodes":[0]}])"), buffer))
                  .size(),
              64u);
    // Without scenes, a child is not a root.
    EXPECT_EQ(readGltf(gltfText(quadScene(12, 6, R"({"mesh":0,"children":[1]},{"mesh":0})"), buffer)).size(), 2u);
    // Two nodes that each list both as children: 99,999 visits and no more.
    const auto branching = readGltf(gltfText(quadScene(12, 6, R"({"children":[1,1]},{"mesh":0,"children":[1,1]})",
                                                       R"(,"scenes":[{"nodes":[0]}])"),
                                             buffer));
    EXPECT_EQ(branching.size(), 99998u);
}

// Strips and fans are unrolled, degenerate triangles dropped, and vertices
// numbered in order of first use.
TEST(GLTFImport, StripsFansAndDegenerateTriangles) {
    const std::vector<float> p{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    struct Case {
        int mode;
        std::vector<std::uint32_t> indices;
        std::vector<std::int64_t> triangles;
        std::size_t firstVertex;  // position the first vertex comes from
    };
    const std::vector<Case> cases{
        {5, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}, 0},
        {6, {3, 0, 1, 2}, {0, 1, 2, 0, 2, 3}, 3},
        {4, {0, 0, 1, 2, 3, 1, 7, 1}, {0, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        std::string scene = quadScene(12, c.indices.size(), R"({"mesh":0})");
        scene.replace(scene.find(R"("indices":1,)"), 12, R"("indices":1,"mode":)" + std::to_string(c.mode) + ",");
        const auto read = readGltf(gltfText(scene, positionsBuffer(p, c.indices)), std::nullopt, 1);
        ASSERT_EQ(read.size(), 1u) << c.mode;
        EXPECT_EQ(trianglesOf(read[0]), c.triangles) << c.mode;
        const std::size_t f = c.firstVertex;
        EXPECT_EQ(solidOf(read[0]).meshVertices[0], (Vec3{p[f * 3], -p[f * 3 + 2], p[f * 3 + 1]})) << c.mode;
    }
}

TEST(GLTFImport, ErrorsOfTheFile) {
    const std::string buffer = positionsBuffer({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    const std::string scene = quadScene(9, 3, R"({"mesh":0})");
    const std::pair<std::string, std::string> cases[] = {
        {"[1,2]", "Invalid glTF: not JSON"},
        {R"({"asset":{"version":"1.0"}})", "Invalid glTF: only glTF 2.0 is supported"},
        {R"({"asset":{}})", "Invalid glTF: only glTF 2.0 is supported"},
        {gltfText(scene, R"([{"uri":"data:xyz"}])"), "Invalid glTF: bad data URI in buffer 0"},
        {gltfText(scene, R"([{"uri":"data:,@@@"}])"), "Invalid glTF: bad data URI in buffer 0"},
        {gltfText(scene, R"([{"uri":"model%20data.bin"}])"), "Invalid glTF: missing buffer file model data.bin"},
        {gltfText(R"(,"accessors":[],"meshes":[{"primitives":[{"attributes":{"POSITION":3}}]}],"nodes":[{"mesh":0}])",
                  buffer),
         "Invalid glTF: accessor 3 out of range"},
        {gltfText(R"(,"accessors":[{"bufferView":4,"count":3,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}])",
                  buffer),
         "Invalid glTF: bufferView 4 out of range"},
        {gltfText(R"(,"bufferViews":[{"buffer":2}],"accessors":[{"bufferView":0,"count":3,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}])",
                  buffer),
         "Invalid glTF: buffer 2 missing"},
        {gltfText(R"(,"bufferViews":[{"buffer":0,"byteStride":1000}],"accessors":[{"bufferView":0,"count":3,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}])",
                  buffer),
         "Invalid glTF: accessor 0 exceeds its buffer"},
        {gltfText(R"(,"bufferViews":[{"buffer":0,"byteOffset":-8}],"accessors":[{"bufferView":0,"count":1,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}])",
                  buffer),
         "Invalid glTF: accessor 0 exceeds its buffer"},
        {gltfText(R"(,"meshes":[{"primitives":[{"mode":0,"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}])", buffer),
         "No triangles found in the glTF file."},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(messageOf([&] { readGltf(text); }), message) << text;
    std::string later = gltfText(scene, buffer);
    later.replace(later.find("2.0"), 3, "2.1");
    EXPECT_EQ(readGltf(later).size(), 1u);
}

TEST(GLTFImport, BufferFilesStayInsideTheModelFolder) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "model");
    const std::vector<float> p{0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<std::uint32_t> idx{0, 1, 2};
    Bytes bin(48);
    std::memcpy(bin.data(), p.data(), 36);
    std::memcpy(bin.data() + 36, idx.data(), 12);
    writeFile(dir / "model" / "data 1.bin", bin);
    writeFile(dir / "secret.bin", bin);
    const std::string scene = quadScene(9, 3, R"({"mesh":0})");
    EXPECT_EQ(readGltf(gltfText(scene, R"([{"uri":"data%201.bin"}])"), dir / "model").size(), 1u);
    const std::string refused[] = {"../secret.bin", "%2E%2E/secret.bin", (dir / "secret.bin").string(),
                                   "file:///etc/passwd", "sub/../../secret.bin", "C:secret.bin", ""};
    for (const std::string& uri : refused) {
        const std::string message = messageOf([&] {
            readGltf(gltfText(scene, R"([{"uri":")" + uri + R"("}])"), dir / "model");
        });
        EXPECT_TRUE(message.starts_with("Invalid glTF: missing buffer file ")) << uri << ": " << message;
    }
}

TEST(GLTFImport, GlbChunksAndDeclaredCounts) {
    // A JSON chunk of odd length padded to 4 still finds the BIN chunk.
    const std::vector<float> p{0, 0, 0, 1, 0, 0, 0, 1, 0};
    Bytes bin(36);
    std::memcpy(bin.data(), p.data(), 36);
    const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36}],"bufferViews":[{"buffer":0}],)"
                             R"("accessors":[{"bufferView":0,"count":3,"type":"VEC3"}],)"
                             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}]} )";
    auto chunk = [](Bytes& out, std::uint32_t type, const Bytes& data) {
        for (std::uint32_t v : {std::uint32_t(data.size()), type})
            for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4) out.push_back(' ');
    };
    Bytes glb = bytes("glTF");
    glb.resize(12, 0);
    chunk(glb, 0x4E4F534A, bytes("{}"));  // replaced by the second JSON chunk
    chunk(glb, 0x4E4F534A, bytes(json));
    chunk(glb, 0x004E4942, bin);
    EXPECT_EQ(GLTFImporter::entities(glb, std::nullopt, 1, "L").size(), 1u);
    Bytes truncated(glb.begin(), glb.begin() + 21);
    EXPECT_EQ(messageOf([&] { GLTFImporter::entities(truncated, std::nullopt, 1, "L"); }), "Invalid glTF: no JSON chunk");
    // An accessor without a buffer view claiming four billion zero positions
    // yields no more elements than the file has bytes.
    const std::string huge = R"({"asset":{"version":"2.0"},"accessors":[{"count":4000000000,"type":"VEC3"}],)"
                             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}]})";
    const auto zeros = readGltf(huge);
    EXPECT_LE(solidOf(zeros[0]).meshVertices.size(), huge.size());
}

// A 3MF package of the given model text (and relationships, when given).
Bytes threeMF(const std::string& model, std::optional<std::string> rels = std::nullopt,
              std::string path = "3D/3dmodel.model") {
    std::vector<ZipArchive::Entry> entries;
    if (rels) entries.push_back({"_rels/.rels", bytes(*rels)});
    entries.push_back({path, bytes(model)});
    return ZipArchive::write(entries);
}

const char* kTriangleObject =
    R"(<object id="1" name="Tri" pid="9" pindex="1"><mesh><vertices><vertex x="1" y="0" z="0"/><vertex x="0" y="1" z="0"/>)"
    R"(<vertex x="0" y="0" z="1"/></vertices><triangles><triangle v1="0" v2="1" v3="2"/><triangle v1="0" v2="1" v3="3"/>)"
    R"(<triangle v1="0" v3="2"/></triangles></mesh></object>)";

TEST(ThreeMFImport, UnitsItemsComponentsAndMaterials) {
    const std::string model = std::string(R"(<m:model xmlns:m="x" unit="inch"><m:resources>)") +
                              R"(<basematerials id="9"><base name="Red"/><base/></basematerials>)" + kTriangleObject +
                              R"(<object id="2"><components><component objectid="1" transform="1 0 0 0 1 0 0 0 1 10 0 0"/>)"
                              R"(</components></object></m:resources><m:build><m:item objectid="1"/>)"
                              R"(<m:item objectid="2" transform="1 0 0 0 1 0 0 0 1 0 0 0 x"/><m:item objectid="7"/></m:build></m:model>)";
    const auto read = ThreeMFImporter::entities(threeMF(model, R"(<Relationships><Relationship Target="/3D/3dmodel.model"/></Relationships>)"),
                                                "IMPORT-3MF", 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(solidOf(read[0]).meshVertices[0], (Vec3{25.4, 0, 0}));
    EXPECT_EQ(trianglesOf(read[0]), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(read[0].props.at("name"), "Tri");
    EXPECT_EQ(read[0].props.at("material"), "Material");
    EXPECT_EQ(solidOf(read[1]).meshVertices[0], (Vec3{11 * 25.4, 0, 0}));

    // Relationships name another part; the first ".model" entry is the fallback.
    const std::string plain = std::string(R"(<model unit="MILLIMETER"><resources>)") + kTriangleObject +
                              R"(</resources><build><item objectid="1" transform="2 0 0 0 2 0 0 0 2 0 0 0"/></build></model>)";
    EXPECT_EQ(solidOf(ThreeMFImporter::entities(threeMF(plain, R"(Target="/3D/model1.model")", "3D/model1.model"), "L", 0.5)[0])
                  .meshVertices[0],
              (Vec3{1, 0, 0}));
    EXPECT_EQ(ThreeMFImporter::entities(threeMF(plain, R"(Target="")", "other/x.model"), "L", 1).size(), 1u);
    // A component that contains itself stops 15 levels down.
    const std::string selfRef = std::string(R"(<model><resources>)") +
                                R"(<object id="1"><mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="1" y="0" z="0"/><vertex x="0" y="1" z="0"/></vertices>)"
                                R"(<triangles><triangle v1="0" v2="1" v3="2"/></triangles></mesh><components><component objectid="1"/></components></object>)"
                                R"(</resources><build><item objectid="1"/></build></model>)";
    EXPECT_EQ(ThreeMFImporter::entities(threeMF(selfRef), "L", 1).size(), 16u);
}

TEST(ThreeMFImport, BadPackagesAndRunawayComponents) {
    EXPECT_EQ(messageOf([] { ThreeMFImporter::entities(bytes("not a zip"), "L", 1); }), "The file is not a ZIP package.");
    EXPECT_EQ(messageOf([] { ThreeMFImporter::entities(threeMF("<model/>", std::nullopt, "a.txt"), "L", 1); }),
              "No triangles found in the 3MF file.");
    EXPECT_EQ(messageOf([] { ThreeMFImporter::entities(threeMF("<model><resources><object id=\"1\"><mesh><vert"), "L", 1); }),
              "No triangles found in the 3MF file.");
    // Ten components per level, fifteen levels deep: 10^15 placements are refused, not attempted.
    std::string model = "<model><resources>";
    model += R"(<object id="0"><mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="1" y="0" z="0"/><vertex x="0" y="1" z="0"/>)"
             R"(</vertices><triangles><triangle v1="0" v2="1" v3="2"/></triangles></mesh></object>)";
    for (int level = 1; level <= 15; ++level) {
        model += "<object id=\"" + std::to_string(level) + "\"><components>";
        for (int k = 0; k < 10; ++k) model += "<component objectid=\"" + std::to_string(level - 1) + "\"/>";
        model += "</components></object>";
    }
    model += R"(</resources><build><item objectid="15"/></build></model>)";
    EXPECT_EQ(messageOf([&] { ThreeMFImporter::entities(threeMF(model), "L", 1); }),
              "The 3MF file makes more than 10000000 triangles.");
}

}  // namespace
}  // namespace zorva::testing

namespace zorva::testing {
namespace {

// Written files with bytes flipped, cut short and stretched: every reader
// either reads sound meshes or throws its own error, never crashes (the
// sanitizers watch) or makes a triangle that names no vertex.
TEST(MeshReaders, SurviveDamagedFiles) {
    const Mesh cube = cubeMesh(1000);
    const std::vector<MeshGroup> groups{groupOf(1, "wall", "Brick", cube), groupOf(2, "slab", "Glass", cube)};
    const std::string obj = OBJExporter::exportOBJ(groups, {}, "m.mtl", 1).obj;
    const std::string stl = STLExporter::exportSTL(groups, "x");
    const std::vector<std::pair<std::string, Bytes>> files{
        {"obj", bytes(obj)},
        {"stl", bytes(stl)},
        {"glb", GLTFExporter::exportGLB(groups, {}, 1)},
        {"3mf", bytes(ThreeMFExporter::modelXML(groups, {}, "t", 1))},
    };
    std::mt19937 rng(51);
    for (const auto& [format, original] : files)
        for (int round = 0; round < 150; ++round) {
            Bytes b = original;
            const int edits = 1 + int(rng() % 8);
            for (int k = 0; k < edits && !b.empty(); ++k) {
                const std::size_t at = rng() % b.size();
                switch (rng() % 4) {
                    case 0: b[at] = std::uint8_t(rng()); break;
                    case 1: b.resize(at); break;
                    case 2: b.insert(b.begin() + std::ptrdiff_t(at), std::uint8_t("0123456789-.e/ \n\xFF"[rng() % 17])); break;
                    default: b[at] = std::uint8_t(b[at] ^ 0x80);
                }
            }
            try {
                std::vector<Entity> read;
                if (format == "obj") read = MeshImporter::obj(text(b), MeshImportOptions::obj());
                if (format == "stl") read = MeshImporter::stl(b, MeshImportOptions::stl());
                if (format == "glb") read = GLTFImporter::entities(b, std::nullopt, 1000, "L");
                if (format == "3mf") read = ThreeMFImporter::entities(ZipArchive::write({{"3D/3dmodel.model", b}}), "L", 1);
                for (const Entity& e : read)
                    for (std::int64_t i : solidOf(e).meshTriangles)
                        ASSERT_TRUE(i >= 0 && std::size_t(i) < solidOf(e).meshVertices.size()) << format;
            } catch (const MeshImportError&) {
            } catch (const GLTFImporter::GLTFError&) {
            }
        }
}

}  // namespace
}  // namespace zorva::testing
