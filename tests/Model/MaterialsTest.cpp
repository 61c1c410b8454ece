#include "engine/Model/Materials.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RowTesting::expectKeysRequired;
using RowTesting::expectRoundTrip;

TEST(MaterialTest, LibraryRowsInOrder) {
    struct Row {
        const char* name;
        double r, g, b, roughness, metalness, transparency;
        const char* cutPattern;
    };
    const Row expected[] = {
        {"Concrete", 0.72, 0.72, 0.70, 0.9, 0, 0, "AR-CONC"},
        {"Brick", 0.62, 0.30, 0.22, 0.85, 0, 0, "ANSI31"},
        {"Plaster", 0.95, 0.94, 0.91, 0.9, 0, 0, "SOLID"},
        {"Wood", 0.64, 0.46, 0.29, 0.6, 0, 0, "ANSI32"},
        {"Glass", 0.62, 0.78, 0.86, 0.05, 0, 0.7, "SOLID"},
        {"Steel", 0.55, 0.57, 0.60, 0.35, 1, 0, "ANSI37"},
        {"Aluminium", 0.80, 0.81, 0.83, 0.3, 1, 0, "SOLID"},
        {"Roof Tiles", 0.55, 0.22, 0.16, 0.8, 0, 0, "SOLID"},
        {"Stone", 0.66, 0.63, 0.57, 0.9, 0, 0, "AR-SAND"},
        {"Insulation", 0.95, 0.85, 0.40, 1, 0, 0, "INSUL"},
        {"Grass", 0.35, 0.55, 0.25, 1, 0, 0, "SOLID"},
        {"Tiles", 0.88, 0.88, 0.86, 0.3, 0, 0, "SOLID"},
    };
    const auto& library = Material::library();
    ASSERT_EQ(library.size(), std::size(expected));
    for (std::size_t i = 0; i < library.size(); ++i) {
        const Row& e = expected[i];
        EXPECT_EQ(library[i], (Material{.name = e.name,
                                        .color = RGBA(e.r, e.g, e.b, 1),
                                        .roughness = e.roughness,
                                        .metalness = e.metalness,
                                        .transparency = e.transparency,
                                        .texture = std::nullopt,
                                        .textureScale = 1000,
                                        .cutPattern = e.cutPattern}))
            << e.name;
    }
}

TEST(MaterialTest, CopiesLeaveTheLibraryAlone) {
    std::vector<Material> documentTable = Material::library();
    documentTable[0].name = "Changed";
    documentTable.clear();
    EXPECT_EQ(Material::library().size(), 12u);
    EXPECT_EQ(Material::library()[0].name, "Concrete");
}

TEST(MaterialTest, JsonTextureIsOptional) {
    Material glass = Material::library()[4];
    expectRoundTrip(glass);
    auto json = toJson(glass);
    EXPECT_FALSE(json.as_object().contains("texture"));
    expectKeysRequired<Material>(json, keysOf(json));

    json.as_object()["texture"] = nullptr;
    EXPECT_EQ(Json::decode<Material>(json).texture, std::nullopt);

    glass.texture = "glass.png";
    expectRoundTrip(glass);
    EXPECT_EQ(toJson(glass).as_object()["texture"], "glass.png");
    EXPECT_NE(glass, Material::library()[4]);
}

}  // namespace
}  // namespace zorva
