// The mesh writers: shared helpers, OBJ with MTL, STL, GLB, the welded mesh
// and the 3MF package.

#include "MeshTestSupport.h"
#include "engine/IO/ImageHeader.h"
#include "engine/IO/MeshExporters.h"
#include "engine/IO/PackageFormats.h"
#include "engine/IO/ZipArchive.h"

#include <gtest/gtest.h>

namespace zorva::testing {
namespace {

TEST(MeshExport, TrianglesKeepCompleteValidTriples) {
    struct Case {
        std::size_t positions;
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {3, {0, 1, 2, 2, 1, 0, 1}, {0, 1, 2, 2, 1, 0}},  // the seventh index is ignored
        {4, {0, 1, 4, 1, 2, 3, 4, 0, 1}, {1, 2, 3}},     // index V drops its triangle only
        {3, {0, 1}, {}},
        {2, {0, 0, 1}, {0, 0, 1}},  // degenerate triples pass
    };
    for (const auto& c : cases) {
        const Mesh m = meshOf(std::vector<Vec3>(c.positions), c.indices);
        EXPECT_EQ(MeshExport::triangles(m), c.expected);
    }
}

TEST(MeshExport, SafeNamesGroupNamesAndMaterials) {
    const std::pair<std::string, std::string> names[] = {
        {"Wall 1/2", "Wall_1_2"}, {"a  b", "a__b"}, {"Béton-1.a", "Béton-1.a"}, {"", "material"},
        {"e\u0301#", "e\u0301_"},  // a letter with a combining accent is one character
        {"\U0001F600x", "_x"},     {"\u0663\u05D0", "\u0663\u05D0"},
    };
    for (const auto& [in, out] : names) EXPECT_EQ(MeshExport::safeName(in), out) << in;

    EXPECT_EQ(MeshExport::groupName(groupOf(std::nullopt, "Wall 1/2", "", {}), 0), "Wall_1_2_0");
    EXPECT_EQ(MeshExport::groupName(groupOf(42, "Curtain Wall", "", {}), 9), "Curtain_Wall_42");
    EXPECT_EQ(MeshExport::groupName(groupOf(std::nullopt, "Curtain Wall", "", {}), 3), "Curtain_Wall_3");
    EXPECT_EQ(MeshExport::groupName(groupOf(-5, "slab", "", {}), 0), "slab_-5");
    EXPECT_EQ(MeshExport::groupName(groupOf(7, "", "", {}), 0), "material_7");

    Material brick, upper;
    brick.name = "Brick";
    upper.name = "BRICK";
    upper.roughness = 0.1;
    const std::vector<Material> table{brick, upper};
    EXPECT_EQ(MeshExport::material("brick", table), brick);
    const Material glass = MeshExport::material("Glass", {});
    EXPECT_EQ(glass.name, "Glass");
    EXPECT_EQ(glass.color, (RGBA{0.8, 0.8, 0.8, 1}));
    EXPECT_EQ(glass.roughness, 0.8);
    EXPECT_EQ(glass.textureScale, 1000);
    EXPECT_EQ(glass.cutPattern, "SOLID");
    EXPECT_FALSE(glass.texture);
    EXPECT_EQ(MeshExport::material("", table).name, "Default");
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

TEST(OBJExport, MetresYUpNumberingAndMaterials) {
    Mesh withUV = meshOf({{1000, 2000, 3000}, {0, 0, 0}, {NAN, 0.0004, 0}}, {0, 1, 2});
    withUV.uvs = {{0, 0}, {1, 0}, {0, 1}};
    Mesh withNormals = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    withNormals.normals = {{0, 0, 2}, {0, 0, 0}, {0, -1, 0}};
    Material glass;
    glass.name = "Brick Wall";
    glass.color = {0.5, 0.25, 1, 1};
    glass.roughness = 0;
    glass.metalness = 1;
    glass.transparency = 0.25;
    glass.texture = "tex/brick.png";
    glass.textureScale = 500;
    const std::vector<MeshGroup> groups{
        groupOf(1, "wall", "brick wall", withUV),
        groupOf(std::nullopt, "skip", "x", meshOf({{0, 0, 0}}, {0, 0})),
        groupOf(std::nullopt, "slab", "Missing", withNormals),
    };
    const auto files = OBJExporter::exportOBJ(groups, {glass}, "model.mtl", 1);
    const std::vector<std::string> expected{
        "# Velquara Zorva Tool OBJ export (units: metres, Y up)",
        "mtllib model.mtl",
        "o wall_1",
        "g wall",
        "v 1 3 -2",
        "v 0 0 0",
        "v 0 0 0",  // NaN and 4e-7 m both write 0
        "vt 0 0",
        "vt 1 0",
        "vt 0 1",
        "usemtl Brick_Wall",
        "f 1/1 2/2 3/3",
        "o slab_2",
        "g slab",
        "v 0 0 0",
        "v 0.001 0 0",
        "v 0 0 -0.001",
        "vn 0 1 0",
        "vn 0 0 0",
        "vn 0 0 1",
        "usemtl Missing",
        "f 4//1 5//2 6//3",
    };
    EXPECT_EQ(linesOf(files.obj), expected);
    const std::vector<std::string> mtl{
        "# Velquara Zorva Tool MTL export",
        "",
        "newmtl Brick_Wall",
        "Ka 0.1 0.05 0.2",
        "Kd 0.5 0.25 1",
        "Ks 1 1 1",
        "Ns 1000",
        "d 0.75",
        "Tr 0.25",
        "illum 4",
        "Pr 0",
        "Pm 1",
        "map_Kd -s 2 2 1 tex/brick.png",
        "",
        "newmtl Missing",
        "Ka 0.16 0.16 0.16",
        "Kd 0.8 0.8 0.8",
        "Ks 0.04 0.04 0.04",
        "Ns 4",
        "d 1",
        "Tr 0",
        "illum 2",
        "Pr 0.8",
        "Pm 0",
    };
    EXPECT_EQ(linesOf(files.mtl), mtl);

    const auto empty = OBJExporter::exportOBJ({}, {}, std::nullopt, 1000);
    EXPECT_EQ(empty.obj, "# Velquara Zorva Tool OBJ export (units: metres, Y up)\n");
    EXPECT_EQ(empty.mtl, "# Velquara Zorva Tool MTL export\n");
    EXPECT_EQ(linesOf(OBJExporter::exportOBJ({groupOf(1, "w", "", meshOf({{1, 2, 3}, {0, 0, 0}, {1, 0, 0}}, {0, 1, 2}))},
                                             {}, std::nullopt, 1000)
                          .obj)[3],
              "v 1 3 -2");
}

TEST(STLExport, FacetsNormalsAndDegenerates) {
    EXPECT_EQ(STLExporter::exportSTL({}, "Part A"), "solid Part_A\nendsolid Part_A\n");
    EXPECT_EQ(STLExporter::exportSTL({}, ""), "solid model\nendsolid model\n");
    const Mesh m = meshOf({{0, 0, 0}, {1500, 0, 0}, {0, 1, 0}, {0, 0, 0}, {NAN, 1, 1}},
                          {0, 1, 2, 0, 0, 1, 0, 1, 9, 0, 2, 1, 3, 1, 2});
    const std::string text = STLExporter::exportSTL({groupOf(1, "w", "", m)}, "p");
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 2u + 3 * 7);
    EXPECT_EQ(lines[1], "  facet normal 0.000000e+00 0.000000e+00 1.000000e+00");
    EXPECT_EQ(lines[3], "      vertex 0.000000e+00 0.000000e+00 0.000000e+00");
    EXPECT_EQ(lines[4], "      vertex 1.500000e+03 0.000000e+00 0.000000e+00");
    EXPECT_EQ(lines[8], "  facet normal 0.000000e+00 0.000000e+00 -1.000000e+00");  // reversed winding
    EXPECT_EQ(lines.back(), "endsolid p");
    // A corner that is not a number has no facet normal: the facet is left out.
    const std::string nan = STLExporter::exportSTL({groupOf(1, "w", "", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, NAN}}, {0, 1, 2}))}, "n");
    EXPECT_EQ(nan, "solid n\nendsolid n\n");
}

TEST(GLBExport, LayoutAxesMaterialsAndExtras) {
    Mesh m = meshOf({{1000, 2000, 3000}, {0, 0, 0}, {0, 1000, 0}}, {0, 1, 2});
    m.normals = {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}};
    Material brick;
    brick.name = "Brick";
    brick.color = {1.2, 0.5, 0.25, 1};
    brick.roughness = -0.1;
    brick.transparency = 0.25;
    const std::vector<MeshGroup> groups{
        groupOf(12, "wall", "Brick", m),
        groupOf(std::nullopt, "x", "", meshOf({{0, 0, 0}}, {0, 1, 2})),  // every index past the end: skipped
        groupOf(std::nullopt, "slab", "brick", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2})),
    };
    const Bytes glb = GLTFExporter::exportGLB(groups, {brick}, 1);
    ASSERT_GE(glb.size(), 28u);
    EXPECT_EQ(glbU32(glb, 0), 0x46546C67u);
    EXPECT_EQ(glbU32(glb, 4), 2u);
    EXPECT_EQ(glbU32(glb, 8), glb.size());
    EXPECT_EQ(glbU32(glb, 12) % 4, 0u);
    const boost::json::object json = glbJson(glb);
    EXPECT_EQ(json.at("asset").at("version"), "2.0");
    EXPECT_EQ(json.at("asset").at("generator"), "Velquara Zorva Tool");
    const auto& nodes = json.at("nodes").as_array();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].at("name"), "wall_12");
    EXPECT_EQ(nodes[0].at("extras").at("zorvaId"), 12);
    EXPECT_EQ(nodes[0].at("extras").at("kind"), "wall");
    EXPECT_EQ(nodes[0].at("extras").at("material"), "Brick");
    EXPECT_EQ(nodes[1].at("name"), "slab_2");  // keeps its own position
    EXPECT_FALSE(nodes[1].as_object().contains("extras"));
    const auto& materials = json.at("materials").as_array();
    ASSERT_EQ(materials.size(), 1u);  // Brick and brick share one entry
    EXPECT_EQ(materials[0].at("alphaMode"), "BLEND");
    const auto& factor = materials[0].at("pbrMetallicRoughness").at("baseColorFactor").as_array();
    EXPECT_EQ(factor[0].to_number<double>(), 1);
    EXPECT_EQ(factor[3].to_number<double>(), 0.75);
    EXPECT_EQ(materials[0].at("pbrMetallicRoughness").at("roughnessFactor").to_number<double>(), 0);
    const auto& position = json.at("accessors").at(0).as_object();
    EXPECT_EQ(position.at("min").at(1).to_number<double>(), 0);
    EXPECT_EQ(position.at("max").at(1).to_number<double>(), 3);
    EXPECT_EQ(position.at("min").at(2).to_number<double>(), -2);
    const auto& views = json.at("bufferViews").as_array();
    for (const auto& v : views) EXPECT_EQ(v.at("byteOffset").to_number<std::int64_t>() % 4, 0);
    EXPECT_EQ(glbFloats(glb, 0, 3), (std::vector<float>{1, 3, -2}));
    // The zero normal is written (0, 1, 0).
    const auto normalView = views[std::size_t(json.at("accessors").at(1).at("bufferView").to_number<int>())];
    EXPECT_EQ(glbFloats(glb, std::size_t(normalView.at("byteOffset").to_number<int>()) + 12, 3),
              (std::vector<float>{0, 1, 0}));

    const Bytes empty = GLTFExporter::exportGLB({}, {});
    EXPECT_EQ(glbU32(empty, 8), empty.size());
    EXPECT_EQ(empty.size(), 20u + glbU32(empty, 12));
    const auto emptyJson = glbJson(empty);
    EXPECT_TRUE(emptyJson.at("scenes").at(0).at("nodes").as_array().empty());
    EXPECT_FALSE(emptyJson.contains("nodes"));
}

Bytes tinyPng() {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 3};
    png.resize(40, 0);
    return png;
}

TEST(GLBExport, EmbedsTexturesWithPlanarCoordinates) {
    ScratchDir dir;
    writeFile(dir / "Wood.JPG", {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 5, 0, 7, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    writeFile(dir / "wood.bmp", tinyPng());
    Material wood, bmp, missing;
    wood.name = "Wood";
    wood.texture = "Wood.JPG";
    wood.textureScale = 1000;
    bmp.name = "Bmp";
    bmp.texture = "wood.bmp";
    missing.name = "Missing";
    missing.texture = "nothing.png";
    const Mesh m = meshOf({{0, 0, 0}, {500, 0, 0}, {0, 500, 0}}, {0, 1, 2});
    const Bytes glb = GLTFExporter::exportGLB(
        {groupOf(1, "a", "Wood", m), groupOf(2, "b", "Bmp", m), groupOf(3, "c", "Missing", m)}, {wood, bmp, missing}, 1,
        dir.path());
    const auto json = glbJson(glb);
    ASSERT_EQ(json.at("images").as_array().size(), 1u);
    EXPECT_EQ(json.at("images").at(0).at("mimeType"), "image/jpeg");
    EXPECT_EQ(json.at("images").at(0).at("name"), "Wood");
    const auto& primitive = json.at("meshes").at(0).at("primitives").at(0);
    ASSERT_TRUE(primitive.at("attributes").as_object().contains("TEXCOORD_0"));
    EXPECT_FALSE(json.at("meshes").at(1).at("primitives").at(0).at("attributes").as_object().contains("TEXCOORD_0"));
    const auto& pbr = json.at("materials").at(0).at("pbrMetallicRoughness");
    EXPECT_EQ(pbr.at("baseColorTexture").at("index"), 0);
    EXPECT_EQ(pbr.at("baseColorFactor").at(0).to_number<double>(), 1);
    const int uvAccessor = primitive.at("attributes").at("TEXCOORD_0").to_number<int>();
    const auto& uvView = json.at("bufferViews").at(std::size_t(json.at("accessors").at(std::size_t(uvAccessor)).at("bufferView").to_number<int>()));
    EXPECT_EQ(glbFloats(glb, std::size_t(uvView.at("byteOffset").to_number<int>()), 6),
              (std::vector<float>{0, 1, 0.5f, 1, 0, 0.5f}));
}

TEST(ImageHeader, SizesOfCommonFormats) {
    Bytes gif = bytes("GIF89a");
    gif.insert(gif.end(), {10, 0, 20, 0});
    gif.resize(30, 0);
    Bytes bmp = bytes("BM");
    bmp.resize(30, 0);
    bmp[18] = 4;
    bmp[22] = 0xFE, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0xFF;  // −2: top-down rows
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC2, 0, 17, 8, 0, 6, 0, 9};
    jpeg.resize(30, 0);
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
    tiff.insert(tiff.end(), {0, 1, 3, 0, 1, 0, 0, 0, 0x80, 2, 0, 0});  // width 640 as SHORT
    tiff.insert(tiff.end(), {1, 1, 4, 0, 1, 0, 0, 0, 0xE0, 1, 0, 0});  // height 480 as LONG
    Bytes webp = bytes(std::string_view("RIFF\0\0\0\0WEBPVP8L", 16));
    webp.resize(21, 0);
    const std::uint32_t bits = 99 | 49u << 14;
    for (int k = 0; k < 4; ++k) webp.push_back(std::uint8_t(bits >> (8 * k)));
    webp.resize(32, 0);
    const std::pair<Bytes, std::optional<std::pair<std::int64_t, std::int64_t>>> cases[] = {
        {tiff, std::pair<std::int64_t, std::int64_t>{640, 480}},
        {webp, std::pair<std::int64_t, std::int64_t>{100, 50}},
        {tinyPng(), std::pair<std::int64_t, std::int64_t>{2, 3}},
        {gif, std::pair<std::int64_t, std::int64_t>{10, 20}},
        {bmp, std::pair<std::int64_t, std::int64_t>{4, 2}},
        {jpeg, std::pair<std::int64_t, std::int64_t>{9, 6}},
        {bytes("not an image at all, really"), std::nullopt},
        {Bytes(20, 0x89), std::nullopt},  // under 24 bytes
    };
    for (const auto& [data, size] : cases) EXPECT_EQ(ImageHeader::size(data), size);
}

TEST(WeldedMesh, WeldsCellsKeepsOrderAndDropsCollapsed) {
    const Mesh twoCopies = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(WeldedMesh(twoCopies, true, 0.0001).positions.size(), 4u);
    EXPECT_EQ(WeldedMesh(twoCopies, false, 0.0001).positions.size(), 6u);
    EXPECT_EQ(WeldedMesh(twoCopies, true, 0.0001).indices, (std::vector<std::int64_t>{0, 1, 2, 1, 3, 2}));

    const auto cellsApart = [](double a, double b) {
        const WeldedMesh w(meshOf({{a, 0, 0}, {b, 0, 0}, {5, 5, 5}}, {0, 1, 2}), true, 0.0001);
        return w.indices.size() == 3;
    };
    EXPECT_TRUE(cellsApart(0.00004, 0.00006));
    EXPECT_FALSE(cellsApart(0.00005, 0.00014));

    const WeldedMesh collapsed(meshOf({{0, 0, 0}, {0.00001, 0, 0}, {0, 0.00001, 0}}, {0, 1, 2}), true, 0.0001);
    EXPECT_TRUE(collapsed.indices.empty());
    EXPECT_EQ(collapsed.positions.size(), 1u);
    EXPECT_EQ(collapsed.normals, (std::vector<Vec3>{{0, 0, 1}}));
    // A corner without a weld cell (NaN, beyond the 64-bit range) drops its triangle, never its neighbours'.
    const WeldedMesh bad(meshOf({{NAN, 0, 0}, {1e300, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 2, 3, 1, 2, 3, 2, 3, 4}),
                         true, 0.0001);
    EXPECT_EQ(bad.indices.size(), 3u);
    EXPECT_TRUE(WeldedMesh(meshOf({{0, 0, 0}}, {0, 0}), true, 1).positions.empty());
}

TEST(ThreeMFExport, ModelTextAndPackage) {
    Material glass;
    glass.name = "Glass & <Co>";
    glass.color = {1, 0.5, 0, 1};
    glass.transparency = 0.5;
    const std::vector<MeshGroup> groups{
        groupOf(std::nullopt, "skip", "", meshOf({}, {})),
        groupOf(4, "wall", "glass & <co>", meshOf({{2.5, 0.1234567, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2})),
        groupOf(5, "slab", "Glass & <Co>", cubeMesh()),
        groupOf(6, "x", "Other", cubeMesh()),
        groupOf(7, "y", "other", cubeMesh()),
    };
    const std::string xml = ThreeMFExporter::modelXML(groups, {glass}, "A & B", 1);
    EXPECT_NE(xml.find("<metadata name=\"Title\">A &amp; B</metadata>"), std::string::npos);
    EXPECT_NE(xml.find("<base name=\"Glass &amp; &lt;Co&gt;\" displaycolor=\"#FF7F0080\"/>"
                       "<base name=\"Other\" displaycolor=\"#CCCCCCFF\"/><base name=\"other\" displaycolor=\"#CCCCCCFF\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<object id=\"2\" type=\"model\" name=\"wall_4\" pid=\"1\" pindex=\"0\"><mesh><vertices>"
                       "<vertex x=\"2.5\" y=\"0.123457\" z=\"0\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<object id=\"3\" type=\"model\" name=\"slab_5\" pid=\"1\" pindex=\"0\">"), std::string::npos);
    EXPECT_NE(xml.find("<build><item objectid=\"2\"/><item objectid=\"3\"/><item objectid=\"4\"/><item objectid=\"5\"/></build>"),
              std::string::npos);
    EXPECT_NE(ThreeMFExporter::modelXML(groups, {glass}, "t", 1000).find("<vertex x=\"2500\""), std::string::npos);
    const std::string none = ThreeMFExporter::modelXML({}, {}, "t", 1);
    EXPECT_NE(none.find("<basematerials id=\"1\"><base name=\"Default\" displaycolor=\"#CCCCCCFF\"/></basematerials>"),
              std::string::npos);
    EXPECT_NE(none.find("<build></build>"), std::string::npos);

    const auto entries = ZipArchive::read(ThreeMFExporter::exportPackage(groups, {glass}, "t", 1));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "[Content_Types].xml");
    EXPECT_EQ(entries[1].name, "_rels/.rels");
    EXPECT_EQ(entries[2].name, "3D/3dmodel.model");
    EXPECT_EQ(text(entries[2].data), ThreeMFExporter::modelXML(groups, {glass}, "t", 1));
}

}  // namespace
}  // namespace zorva::testing
