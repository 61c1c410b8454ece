#include "engine/BIM/ComponentLibrary.h"

#include "engine/Model/Document.h"
#include "engine/Model/Materials.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

TEST(ComponentLibraryTest, LookupByIdNameOrAlias) {
    EXPECT_EQ(ComponentLibrary::families().size(), 46u);
    const std::vector<std::pair<std::string, std::string>> found{
        {"Single Bed", "bed-single"}, {"single-bed", "bed-single"}, {"SINGLE_BED", "bed-single"},
        {"bed single", "bed-single"}, {"Double Bed", "bed-double"}, {"bed", "bed-double"},
        {"Sink", "basin"},            {"SinkUnit", "kitchen-sink"}, {"Light", "light-ceiling"},
        {"Truss", "truss-pratt"},     {"Coffee Table", "coffee-table"}, {"Refrigerator", "fridge"},
        {"Fridge", "fridge"},         {"Switch", "switch"}};
    for (const auto& [text, id] : found) {
        const auto f = ComponentLibrary::family(text);
        ASSERT_TRUE(f) << text;
        EXPECT_EQ(f->id, id) << text;
    }
    for (const std::optional<std::string>& text : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                    std::optional<std::string>{"- -"}, std::optional<std::string>{"pipe"}})
        EXPECT_FALSE(ComponentLibrary::family(text)) << text.value_or("(none)");
    EXPECT_FALSE(ComponentLibrary::runFamily("Pipe"));
    ASSERT_TRUE(ComponentLibrary::runFamily("pipe"));
    EXPECT_EQ(ComponentLibrary::runFamily("retaining-wall")->name, "Retaining Wall");
}

TEST(ComponentLibraryTest, EnsureMaterialsAddsOnlyMissing) {
    ZorvaDocument doc;
    Material own;
    own.name = "fabric";
    own.roughness = 0.123;
    doc.materials.mut().push_back(own);
    const auto before = doc.materials.size();
    ComponentLibrary::ensureMaterials(doc);
    EXPECT_EQ(doc.materials.size(), before + 12);
    EXPECT_EQ(doc.material("Fabric")->roughness, 0.123);
    EXPECT_EQ(doc.material("Car Paint")->metalness, 0.6);
    ComponentLibrary::ensureMaterials(doc);
    EXPECT_EQ(doc.materials.size(), before + 12);
}

TEST(ComponentLibraryTest, PrimitivesRejectBadExtents) {
    ComponentLibrary::Parts parts;
    parts.box("Wood", 5, 5, 0, 1, 0, 1);
    parts.cyl("Wood", {0, 0}, std::nan(""), 0, 1);
    parts.plate("Wood", {{0, 0}, {1, 0}}, {0, 0}, {1, 0}, {0, 1}, 0, 1);
    EXPECT_TRUE(parts.order.empty());
    EXPECT_TRUE(parts.meshes.empty());

    parts.rbox("Steel", 0, 100, 0, 40, 0, 10, 500);
    parts.box("Wood", 0, 1, 0, 1, 0, 1);
    parts.ellipsoid("Steel", {0, 0, 100}, 10, 20, 30);
    EXPECT_EQ(parts.order, (std::vector<std::string>{"Steel", "Wood"}));
    const BBox3 b = parts.meshes["Steel"].mesh.bounds();
    EXPECT_NEAR(b.max.z, 130, 1e-9);
    EXPECT_NEAR(b.max.x, 100, 1e-9);

    const auto circle = ComponentLibrary::circleProfile(0, 0, 10, 4);
    ASSERT_EQ(circle.size(), 4u);
    EXPECT_NEAR(circle[1].y, 10, 1e-12);
    EXPECT_NEAR(circle[3].y, -10, 1e-12);
    EXPECT_TRUE(ComponentLibrary::circleProfile(0, 0, 10, 0).empty());
}

}  // namespace
}  // namespace zorva
