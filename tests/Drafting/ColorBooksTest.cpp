// The built-in colour books and "Book$Colour" references.

#include "engine/Drafting/ColorBooks.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(ColorBooks, TableAndNames) {
    EXPECT_EQ(ColorBooks::names(), (std::vector<std::string>{"Greyscale", "Web Named", "Zorva Materials"}));
    EXPECT_EQ(ColorBooks::books().at("Web Named").size(), 35u);
    EXPECT_EQ(ColorBooks::books().at("Zorva Materials").size(), 19u);
    const auto& grey = ColorBooks::books().at("Greyscale");
    ASSERT_EQ(grey.size(), 11u);
    EXPECT_EQ(grey[3], (ColorBooks::Entry{"Grey 30%", 76, 76, 76}));
    EXPECT_EQ(grey[10], (ColorBooks::Entry{"Grey 100%", 255, 255, 255}));
    EXPECT_EQ(ColorBooks::color({"Brick", 160, 82, 45}), ColorRef::rgb(160, 82, 45));
}

TEST(ColorBooks, Lookup) {
    struct Case {
        const char* reference;
        std::optional<std::pair<std::string, ColorBooks::Entry>> found;
    };
    using Found = std::pair<std::string, ColorBooks::Entry>;
    for (const Case& c : std::vector<Case>{
             {"web named$forestgreen", Found{"Web Named", {"ForestGreen", 34, 139, 34}}},
             {" Greyscale $ Grey 50% ", Found{"Greyscale", {"Grey 50%", 127, 127, 127}}},
             {"Zorva Materials$Brick", Found{"Zorva Materials", {"Brick", 160, 82, 45}}},
             {"Web Named$Gray", Found{"Web Named", {"Gray", 128, 128, 128}}},
             {"Web Named$Grey", std::nullopt},
             {"Brick", std::nullopt},
             {"$Brick", std::nullopt},
             {"Zorva Materials$", std::nullopt},
             {"Zorva Materials$Brick$x", std::nullopt},
             {"No Book$Brick", std::nullopt},
         }) {
        EXPECT_EQ(ColorBooks::lookup(c.reference), c.found) << c.reference;
    }
}

}  // namespace
}  // namespace zorva
