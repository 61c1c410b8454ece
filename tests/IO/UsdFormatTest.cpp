// USD: transform operations, the usda reader and scene import, the writer,
// USDZ packages, and round trips through the file tables.

#include "Commands/EditorTesting.h"
#include "MeshTestSupport.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/MeshFormats.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/UsdFormat.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

void expectNear(Vec3 a, Vec3 b, const std::string& what = {}) {
    EXPECT_LT((a - b).length(), 1e-9) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

std::string noAsset(std::string_view asset) { return "res/" + std::string(asset); }

USDImporter::Imported parsed(const std::string& text) { return USDImporter::parse(text, noAsset); }

const Entity& entityNamed(const USDImporter::Imported& r, const std::string& name) {
    for (const Entity& e : r.entities)
        if (e.props.at("name") == name) return e;
    throw std::runtime_error("no entity " + name);
}

// ---- transform operations ----------------------------------------------------------

TEST(UsdMatrix, OperationsTable) {
    struct Case {
        std::string name;
        std::vector<double> numbers;
        std::optional<Vec3> origin;  // where (0, 0, 0) goes
        Vec3 from, to;               // a point and its image
    };
    const Case cases[] = {
        {"xformOp:scale", {2}, Vec3{0, 0, 0}, {1, 2, 3}, {2, 4, 6}},
        {"xformOp:scale", {1, 2, 3}, Vec3{0, 0, 0}, {1, 1, 1}, {1, 2, 3}},
        {"xformOp:translate:pivot", {1, 2, 3}, Vec3{1, 2, 3}, {1, 1, 1}, {2, 3, 4}},
        {"xformOp:rotateXYZ", {90, 0, 0}, Vec3{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Y acts first, then X: (1, 0, 0) -> (0, 0, -1) -> (0, 1, 0).
        {"xformOp:rotateZYX", {90, 90, 0}, Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"xformOp:rotateX", {90}, Vec3{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"xformOp:transform", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}, Vec3{10, 20, 30}, {1, 0, 0}, {11, 20, 30}},
        {"xformOp:orient", {2, 0, 0, 0}, Vec3{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        // Half a turn about Z as a quaternion.
        {"xformOp:orient", {0, 0, 0, 1}, Vec3{0, 0, 0}, {1, 2, 3}, {-1, -2, 3}},
        {"xformOp:translate", {1, 2}, std::nullopt, {}, {}},
        {"translate", {1, 2, 3}, std::nullopt, {}, {}},
        {"xformOp:orient", {0, 0, 0, 0}, std::nullopt, {}, {}},
        {"xformOp:scale", {}, std::nullopt, {}, {}},
        {"xformOp:rotateXYZ", {1, 2}, std::nullopt, {}, {}},
        {"xformOp:shear", {1, 2, 3}, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<USDMatrix> m = USDMatrix::op(c.name, c.numbers);
        ASSERT_EQ(m.has_value(), c.origin.has_value()) << c.name;
        if (!m) continue;
        expectNear(m->apply({0, 0, 0}), *c.origin, c.name);
        expectNear(m->apply(c.from), c.to, c.name);
    }
    expectNear(USDMatrix::rot('Q', 90).apply({1, 0, 0}), {0, 1, 0}, "Q is Z");
}

TEST(UsdMatrix, ProductAndInverse) {
    // Translate after scale: (1, 0, 0) -> (2, 0, 0) -> (12, 0, 0).
    const USDMatrix m = USDMatrix::translation(10, 0, 0) * USDMatrix::scaling(2, 2, 2);
    expectNear(m.apply({1, 0, 0}), {12, 0, 0});
    EXPECT_EQ(USDMatrix::translation(1, 2, 3).inverse(), USDMatrix::translation(-1, -2, -3));
    EXPECT_FALSE(USDMatrix::scaling(1e-16, 1, 1).inverse());
    EXPECT_FALSE(USDMatrix::scaling(std::nan(""), 1, 1).inverse());
    const USDMatrix r = *USDMatrix::op("xformOp:rotateXYZ", {30, 40, 50});
    const USDMatrix back = *(m * r).inverse();
    expectNear(back.apply((m * r).apply({3, -4, 5})), {3, -4, 5});
}

// ---- the text reader ---------------------------------------------------------------

TEST(UsdReader, HeaderPrimsAndAttributes) {
    const std::string text = R"(#usda 1.0
(
    metersPerUnit = 1
    upAxis = "Z"
)
def Xform "Root" {
    def Mesh "Cube" (
        prepend apiSchemas = ["MaterialBindingAPI"]
        metersPerUnit = 5
    )
    {
        int[] faceVertexCounts = [
            4, 4,
            4]
        point3f[] points = [(1, 2.5, -3e-2), (4, 5, 6)]
        color3f[] primvars:displayColor = [(0.8, 0.2, 0.1), (0, 0, 1)]
        rel material:binding = </Root/Materials/M_Wood>
        uniform token[] xformOpOrder = ["xformOp:translate", "!invert!xformOp:translate:pivot"]
        double3 xformOp:translate:pivot = (1, 2, 3)
    }
    def "Typeless" {}
    def Xform "Pending"
    def Scope "Materials"
    {
        def Material "M_Wood"
        {
            def NodeGraph "G"
            {
                def Shader "Inner"
                {
                    float inputs:roughness = 0.1
                }
            }
            def Shader "PBR"
            {
                color3f inputs:diffuseColor = (0.5, 0.4, 0.3)
                float inputs:roughness = 0.7
                float inputs:roughness.connect = </Root/Materials/M_Wood/G.outputs:r>
                float inputs:opacity = 0.25
            }
            def Shader "Texture"
            {
                asset inputs:file = @tex/wood.png@
            }
            def Shader "Late"
            {
                float inputs:metallic = 0.5
            }
        }
    }
}
upAxis = "Y"
)";
    const USDImporter::Layer layer = USDImporter::layer(text, noAsset);
    EXPECT_EQ(layer.metersPerUnit, 1);
    EXPECT_TRUE(layer.zUp);
    std::vector<std::string> paths;
    for (const auto& p : layer.prims) paths.push_back(p.type + " " + p.path);
    // "Typeless" ends with "{}" and stays pending; "Pending" is dropped by the next prim line.
    EXPECT_EQ(paths, (std::vector<std::string>{"Mesh /Root/Cube", "Shader /Root/Materials/M_Wood/G/Inner",
                                                "NodeGraph /Root/Materials/M_Wood/G",
                                                "Shader /Root/Materials/M_Wood/PBR",
                                                "Shader /Root/Materials/M_Wood/Texture",
                                                "Shader /Root/Materials/M_Wood/Late", "Material /Root/Materials/M_Wood",
                                                "Scope /Root/Materials", "Xform /Root"}));
    const auto& cube = layer.prims[0];
    EXPECT_EQ(cube.counts, (std::vector<std::int64_t>{4, 4, 4}));
    ASSERT_EQ(cube.points.size(), 2u);
    expectNear(cube.points[0], {1, 2.5, -0.03});
    EXPECT_EQ(cube.displayColor, RGBA(0.8, 0.2, 0.1, 1));
    EXPECT_EQ(cube.binding, "/Root/Materials/M_Wood");
    EXPECT_EQ(cube.opOrder, (std::vector<std::string>{"xformOp:translate", "!invert!xformOp:translate:pivot"}));
    ASSERT_EQ(cube.ops.size(), 1u);
    EXPECT_EQ(cube.ops[0].first, "xformOp:translate:pivot");
    expectNear(cube.local().apply({0, 0, 0}), {-1, -2, -3});
    EXPECT_EQ(layer.prims[2].roughness, 0.1);  // the NodeGraph, not the Material
    const auto& wood = layer.prims[6];
    EXPECT_EQ(wood.color, RGBA(0.5, 0.4, 0.3, 1));
    EXPECT_EQ(wood.roughness, std::nullopt);  // the connection after it cleared it
    EXPECT_EQ(wood.metallic, 0.5);
    EXPECT_EQ(wood.opacity, 0.25);
    EXPECT_EQ(wood.file, "res/tex/wood.png");
}

TEST(UsdReader, NumbersAndValues) {
    EXPECT_EQ(USDImporter::numbers("(1, 2.5, -3e-2)"), (std::vector<double>{1, 2.5, -0.03}));
    EXPECT_EQ(USDImporter::numbers("token rotate 1-2 +4 .5e1 e"), (std::vector<double>{4, 5}));
    EXPECT_EQ(USDImporter::numbers("1e999 2"), (std::vector<double>{2}));
    const std::vector<std::string_view> lines = {"a = [(1, [2)", "3]", "]", "x"};
    std::size_t i = 0;
    EXPECT_EQ(USDImporter::value(lines[0], i, lines), " [(1, [2) 3] ]");
    EXPECT_EQ(i, 2u);
    i = 0;
    const std::vector<std::string_view> open = {"a = [1,", "2"};
    EXPECT_EQ(USDImporter::value(open[0], i, open), " [1, 2");
    EXPECT_EQ(i, 1u);
}

// ---- the scene ---------------------------------------------------------------------

std::string meshLayer(const std::string& header, const std::string& body) {
    return "#usda 1.0\n(\n" + header + ")\ndef Mesh \"M\" {\n" + body + "\n}\n";
}

TEST(UsdScene, UnitsAxesAndFaces) {
    const std::string tri = "point3f[] points = [(1, 2, 3), (0, 0, 0), (1, 0, 0)]\nint[] faceVertexIndices = [0, 1, 2]";
    auto vertices = [](const USDImporter::Imported& r) { return solidOf(r.entities.at(0)).meshVertices; };
    expectNear(vertices(parsed(meshLayer("", tri)))[0], {10, -30, 20}, "Y up, centimetres");
    expectNear(vertices(parsed(meshLayer("metersPerUnit = 1\nupAxis = \"Z\"\n", tri)))[0], {1000, 2000, 3000});

    struct Faces {
        std::string counts, indices;
        std::vector<std::int64_t> triangles;
    };
    const Faces cases[] = {
        {"[4]", "[0, 1, 2, 3]", {0, 1, 2, 0, 2, 3}},
        {"", "[0, 1, 2, 2, 3, 0, 1]", {0, 1, 2, 2, 3, 0}},
        {"[4]", "[0, 1, 2, 9]", {0, 1, 2}},
        {"[2, 0, -5, 3]", "[3, 3, 0, 1, 2]", {0, 1, 2}},
        {"[3, 3]", "[0, 1, 2, 1]", {0, 1, 2}},                      // the second face runs past the list
        {"[4000000000, 3]", "[0, 1, 2]", {}},                       // huge count
        {"[9223372036854775807, 3]", "[0, 1, 2]", {0, 1, 2}},       // past int64: dropped
        {"[nan, 1e300, 3]", "[0, 1, 2]", {0, 1, 2}},                // not whole numbers: dropped
    };
    for (const Faces& c : cases) {
        std::string body = "point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]\n";
        if (!c.counts.empty()) body += "int[] faceVertexCounts = " + c.counts + "\n";
        body += "int[] faceVertexIndices = " + c.indices;
        const std::string text = meshLayer("", body);
        if (c.triangles.empty()) {
            EXPECT_EQ(messageOf([&] { parsed(text); }), "No meshes found in the USD file.") << c.counts;
            continue;
        }
        EXPECT_EQ(solidOf(parsed(text).entities.at(0)).meshTriangles, c.triangles) << c.counts << c.indices;
    }
}

TEST(UsdScene, TransformsAndMaterials) {
    const std::string text = R"(#usda 1.0
(
    upAxis = "Z"
    metersPerUnit = 0.001
)
def Xform "A" {
    double3 xformOp:translate = (10, 0, 0)
    uniform token[] xformOpOrder = ["xformOp:translate"]
    def Mesh "Scaled" {
        float3 xformOp:scale = (2, 2, 2)
        uniform token[] xformOpOrder = ["xformOpOrder:resetXformStack", "xformOp:scale"]
        point3f[] points = [(1, 0, 0), (0, 1, 0), (0, 0, 1)]
        int[] faceVertexIndices = [0, 1, 2]
        rel material:binding = </A/Looks/M_Wood>
        color3f[] primvars:displayColor = [(1, 0, 0)]
    }
    def Mesh "Inverted" {
        float3 xformOp:scale = (0, 0, 0)
        uniform token[] xformOpOrder = ["!invert!xformOp:scale"]
        point3f[] points = [(1, 0, 0), (0, 1, 0), (0, 0, 1)]
        int[] faceVertexIndices = [0, 1, 2]
        color3f[] primvars:displayColor = [(0.8, 0.2, 0.1)]
    }
    def Mesh "Same" {
        point3f[] points = [(1, 0, 0), (0, 1, 0), (0, 0, 1)]
        int[] faceVertexIndices = [0, 1, 2]
        color3f[] primvars:displayColor = [(0.8, 0.2, 0.1)]
    }
    def Scope "Looks" {
        def Material "M_Wood" {
            def Shader "PBR" {
                float inputs:roughness = 1.5
                float inputs:opacity = 0.25
            }
        }
        def Material "M_" {
        }
        def Material "Unused" {
        }
    }
}
)";
    const USDImporter::Imported r = parsed(text);
    ASSERT_EQ(r.entities.size(), 3u);
    expectNear(solidOf(entityNamed(r, "Scaled")).meshVertices[0], {12, 0, 0});
    expectNear(solidOf(entityNamed(r, "Inverted")).meshVertices[0], {11, 0, 0});
    EXPECT_EQ(entityNamed(r, "Scaled").props.at("material"), "Wood");
    EXPECT_EQ(entityNamed(r, "Inverted").props.at("material"), "USD #CC3319");
    EXPECT_EQ(entityNamed(r, "Same").props.at("material"), "USD #CC3319");
    EXPECT_EQ(r.entities[0].layer, "IMPORT-USD");
    ASSERT_EQ(r.materials.size(), 2u);  // Wood and one shared display colour; "Material" and "Unused" are not used
    EXPECT_EQ(r.materials[0].name, "Wood");
    EXPECT_EQ(r.materials[0].roughness, 1);
    EXPECT_EQ(r.materials[0].transparency, 0.75);
    EXPECT_EQ(r.materials[0].color, RGBA(0.8, 0.8, 0.8, 1));
    EXPECT_EQ(r.materials[1].name, "USD #CC3319");
    EXPECT_EQ(r.materials[1].roughness, 0.8);

    // M_ gives "Material".
    const USDImporter::Imported m = parsed(
        "#usda 1.0\ndef Material \"M_\" {\n}\ndef Mesh \"X\" {\npoint3f[] points = [(0,0,0),(1,0,0),(0,1,0)]\n"
        "int[] faceVertexIndices = [0, 1, 2]\nrel material:binding = </M_>\n}\n");
    EXPECT_EQ(m.materials.at(0).name, "Material");
}

TEST(UsdScene, BadInputNeverCrashes) {
    const std::string cases[] = {
        "#usda 1.0\ndef Material \"M\" {\n}\n",
        "#usda 1.0\ndef Mesh \"M\" {\npoint3f[] points = [(nan, inf, 1), (1e400, 0, 0), (0, 1, 0)\n"
        "int[] faceVertexIndices = [0, 1, 2]\n}\n",  // unbalanced: the points take the rest
        "#usda 1.0\n}\n}\n{\n{\ndef Mesh \"M\"\n",
        std::string("#usda 1.0\n") + std::string(2000, '[') + "\n" + std::string(3000, '}'),
    };
    for (const std::string& text : cases)
        EXPECT_EQ(messageOf([&] { parsed(text); }), "No meshes found in the USD file.");
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const Bytes noise = seed % 2 ? randomBytes(600, seed) : sampleText(600, seed);
        const std::string layerText = "#usda 1.0\ndef Mesh \"M\" {\npoint3f[] points = [" + std::string(noise.begin(), noise.end());
        try {
            parsed(layerText);
        } catch (const USDImporter::USDError&) {
        }
    }
}

// A PNG signature and header: enough for ImageHeader to size it (2 by 3).
Bytes headerOnlyPng() {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 3};
    png.resize(40, 0);
    return png;
}

// ---- files and packages ------------------------------------------------------------

const char* kTexturedLayer = R"(#usda 1.0
def Material "M_Wood" {
    def Shader "T" {
        asset inputs:file = @textures/wood.png@
    }
}
def Mesh "Floor" {
    point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
    int[] faceVertexIndices = [0, 1, 2]
    rel material:binding = </M_Wood>
}
)";

TEST(UsdFiles, BinaryAndPackages) {
    ScratchDir dir;
    const std::string binary = "Binary USD (usdc) is not supported; export the file as USDA (text) or USDZ with a USDA layer.";
    writeFile(dir / "crate.usd", bytes("PXR-USDC\x01\x02"));
    writeFile(dir / "bom.usda", bytes("\xEF\xBB\xBF#usda 1.0\n"));
    writeFile(dir / "onlyc.usdz", ZipArchive::write({{"model.usdc", bytes("PXR-USDC")}}, false, 64));
    for (const char* name : {"crate.usd", "bom.usda", "onlyc.usdz"})
        EXPECT_EQ(messageOf([&] { USDImporter::read(dir / name); }), binary) << name;
    writeFile(dir / "torn.usdz", bytes("PK\x03\x04garbage"));
    EXPECT_NE(messageOf([&] { USDImporter::read(dir / "torn.usdz"); }), "(nothing thrown)");

    // A package: the layer under any .usd name that starts "#usda"; images
    // land in house.textures, names that climb out are not written.
    const Bytes png = headerOnlyPng();
    writeFile(dir / "house.usdz", ZipArchive::write({{"scene.usd", bytes(kTexturedLayer)},
                                                     {"textures/wood.png", png},
                                                     {"../evil.png", png},
                                                     {"/abs.png", png}},
                                                    false, 64));
    const USDImporter::Imported r = USDImporter::read(dir / "house.usdz");
    const fs::path extracted = dir / "house.textures" / "textures" / "wood.png";
    EXPECT_TRUE(fs::exists(extracted));
    EXPECT_FALSE(fs::exists(dir / "evil.png"));
    EXPECT_FALSE(fs::exists(dir / "house.textures" / "abs.png"));
    ASSERT_EQ(r.materials.size(), 1u);
    EXPECT_EQ(r.materials[0].texture, extracted.string());

    // A text layer resolves relative assets against its own folder.
    writeText(dir / "floor.usda", kTexturedLayer);
    EXPECT_EQ(USDImporter::read(dir / "floor.usda").materials.at(0).texture, (dir / "textures/wood.png").string());
}

// ---- the writer ---------------------------------------------------------------------

Material namedMaterial(const std::string& name, double transparency = 0) {
    Material m = MeshExport::defaultMaterial(name);
    m.color = {0.25, 0.5, 1, 1};
    m.transparency = transparency;
    return m;
}

TEST(UsdWriter, LayerText) {
    const Mesh tri = meshOf({{0, 0, 0}, {2.50, 0, 0}, {0, 1e-7, 1}}, {0, 1, 2});
    const std::vector<MeshGroup> groups = {
        groupOf(1, "Wall", "Oak floor", tri), groupOf(1, "Wall", "oak floor", tri), groupOf(1, "Wall", "Glass", tri),
        groupOf(2, "Wall", "Oak floor", Mesh{})};
    const std::vector<Material> materials = {namedMaterial("Oak floor"), namedMaterial("Glass", 0.3)};
    const std::string layer = USDExporter::usda(groups, materials, 0.001, "3D View");
    EXPECT_TRUE(layer.starts_with("#usda 1.0\n(\n    defaultPrim = \"_3D_View\"\n    doc = \"Velquara Zorva Tool\"\n"
                                  "    metersPerUnit = 0.001\n    upAxis = \"Z\"\n)\n\ndef Xform \"_3D_View\" (\n"))
        << layer;
    for (const char* part : {"def Material \"M_Oak_floor\"", "def Material \"M_Oak_floor_1\"", "def Mesh \"Wall_1\" (",
                             "def Mesh \"Wall_1_1\" (", "def Mesh \"Wall_1_2\" (", "float inputs:opacity = 0.7\n",
                             "color3f inputs:diffuseColor = (0.25, 0.5, 1)\n",
                             "point3f[] points = [(0, 0, 0), (2.5, 0, 0), (0, 0, 1)]",
                             "int[] faceVertexCounts = [3]\n", "rel material:binding = </_3D_View/Materials/M_Glass>\n"})
        EXPECT_NE(layer.find(part), std::string::npos) << part;
    EXPECT_EQ(layer.find("Wall_2"), std::string::npos);  // empty mesh: no prim
    EXPECT_EQ(layer.find("primvars:st"), std::string::npos);
    EXPECT_TRUE(USDExporter::usda({}, {}, 0.01, "").find("def Xform \"Model\"") != std::string::npos);

    // Read back: the same millimetres (metersPerUnit 0.001), names and materials.
    const USDImporter::Imported back = parsed(layer);
    ASSERT_EQ(back.entities.size(), 3u);
    EXPECT_EQ(back.entities[0].props.at("name"), "Wall_1");
    EXPECT_EQ(back.entities[2].props.at("material"), "Glass");
    expectNear(solidOf(back.entities[0]).meshVertices[1], {2.5, 0, 0});
    EXPECT_NEAR(back.materials.back().transparency, 0.3, 1e-9);
}

TEST(UsdWriter, PackageWithTextures) {
    ScratchDir dir;
    const Bytes png = headerOnlyPng();
    writeFile(dir / "wood.png", png);
    writeFile(dir / "wood.tif", png);
    Material wood = namedMaterial("Wood"), tif = namedMaterial("Tiff");
    wood.texture = "wood.png";
    wood.textureScale = 1000;
    tif.texture = "wood.tif";
    const Mesh floor = meshOf({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 1, 2});
    const Mesh wall = meshOf({{5, 0, 0}, {5, 2, 0}, {5, 0, 4}}, {0, 1, 2});
    const std::vector<MeshGroup> groups = {groupOf(1, "Slab", "Wood", floor), groupOf(2, "Wall", "Wood", wall),
                                           groupOf(3, "Wall", "Tiff", wall)};
    const std::vector<std::uint8_t> package = USDExporter::usdz(groups, {wood, tif}, 0.001, "House", dir.path());
    const std::vector<ZipArchive::Entry> entries = ZipArchive::read(package);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "model.usda");
    EXPECT_EQ(entries[1].name, "textures/Wood.png");
    EXPECT_EQ(entries[1].data, png);
    // Stored entries with their data on 64-byte boundaries.
    const std::string raw(package.begin(), package.end());
    const std::size_t at = raw.find("#usda 1.0");
    EXPECT_EQ(at % 64, 0u);
    const std::string layer(entries[0].data.begin(), entries[0].data.end());
    EXPECT_NE(layer.find("asset inputs:file = @textures/Wood.png@"), std::string::npos);
    // Floor: (x, y) in metres; wall facing x: (y, z).
    EXPECT_NE(layer.find("primvars:st = [(0, 0), (0.002, 0), (0, 0.003)]"), std::string::npos) << layer;
    EXPECT_NE(layer.find("primvars:st = [(0, 0), (0.002, 0), (0, 0.004)]"), std::string::npos);
    EXPECT_NE(layer.find("color3f inputs:diffuseColor = (0.25, 0.5, 1)"), std::string::npos);  // the TIFF stays plain
    EXPECT_EQ(ZipArchive::read(USDExporter::usdz({}, {}, 1, "")).size(), 1u);
}

// ---- the file tables -----------------------------------------------------------------

class UsdFormatRows : public MeshFormatRows {};

TEST_F(UsdFormatRows, WriteAndReadBack) {
    ScratchDir dir;
    ZorvaDocument doc;
    doc.units = Units::meters;
    SolidGeom cube;
    cube.kind = SolidGeom::Kind::mesh;
    cube.size = {1, 1, 1};
    const Mesh m = cubeMesh(2, {1, 2, 3});
    cube.meshVertices = m.positions;
    cube.meshTriangles.assign(m.indices.begin(), m.indices.end());
    doc.add(Geometry(cube), "A-MASS", ColorRef::byLayer());
    for (const char* file : {"m.usda", "m.usdz"}) {
        ASSERT_TRUE(FileImport::exportDocument(doc, dir / file, fs::path(file).extension().string().substr(1)));
        const auto loaded = FileImport::load(dir / file, std::nullopt, doc);
        EXPECT_EQ(loaded.summary, "1 USD meshes, 1 materials") << file;
        ASSERT_EQ(loaded.document.entities.size(), 1u);
        const SolidGeom& s = solidOf(loaded.document.entities.front());
        EXPECT_EQ(s.meshTriangles.size(), 36u);
        double maxZ = 0;
        for (const Vec3& p : s.meshVertices) maxZ = std::max(maxZ, p.z);
        EXPECT_NEAR(maxZ * FileImport::unitFactor(loaded.document), 5000, 1e-6) << file;
    }
}

}  // namespace
}  // namespace zorva::testing
