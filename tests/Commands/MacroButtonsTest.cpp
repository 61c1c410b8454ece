// Macro buttons: the drawing and user stores, their merge and the macro check.

#include "EditorTesting.h"

#include "engine/Commands/MacroButtons.h"

#include <filesystem>
#include <fstream>

namespace zorva::testing {
namespace {

class MacroButtonsTest : public EditorFixture {
protected:
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zorva-macrobuttons-" + std::to_string(::getpid()));
    std::optional<std::filesystem::path> savedLocation = MacroButtons::userFile();
    void SetUp() override { MacroButtons::userFile() = folder / "sub" / "macrobuttons.json"; }
    void TearDown() override {
        MacroButtons::userFile() = savedLocation;
        std::filesystem::remove_all(folder);
    }
};

TEST_F(MacroButtonsTest, StoresAndMerge) {
    ZorvaDocument doc;
    EXPECT_TRUE(MacroButtons::all(doc).empty());
    ASSERT_TRUE(MacroButtons::saveUser({{"Walls", "WALL;"}, {"Doors", "DOOR;"}}));
    MacroButtons::setDocument({{"walls", "^C^CLINE;", "pencil", "tip", "Mine"}}, doc);
    EXPECT_EQ(*doc.variable("MACROBUTTONS"),
              R"([{"group":"Mine","icon":"pencil","macro":"^C^CLINE;","name":"walls","tooltip":"tip"}])");
    EXPECT_EQ(MacroButtons::all(doc),
              (std::vector<MacroButton>{{"walls", "^C^CLINE;", "pencil", "tip", "Mine"}, {"Doors", "DOOR;"}}));
    MacroButtons::setDocument({}, doc);
    EXPECT_FALSE(doc.variable("MACROBUTTONS"));

    struct Case {
        std::string stored;
        std::vector<MacroButton> read;
    };
    for (const Case& c : std::vector<Case>{{R"([{"name":"A"}])", {{"A", "", "command", "", "Custom"}}},
                                           {R"([{"name":"A"},{"macro":"x"}])", {}},
                                           {R"([{"name":"A","icon":3}])", {}},
                                           {"not json", {}}}) {
        doc.setVariable("MACROBUTTONS", c.stored);
        EXPECT_EQ(MacroButtons::document(doc), c.read) << c.stored;
    }
    MacroButtons::userFile() = std::nullopt;
    EXPECT_FALSE(MacroButtons::saveUser({{"A"}}));
    EXPECT_TRUE(MacroButtons::user().empty());
}

TEST_F(MacroButtonsTest, Validate) {
    ZorvaDocument doc;
    struct Case {
        const char* macro;
        std::optional<std::string> message;
    };
    for (const Case& c : std::vector<Case>{{"^C^C", "The macro is empty."},
                                           {";;", "The macro is empty."},
                                           {"^C^C_LINE;\\;", std::nullopt},
                                           {"ORTHOMODE;1;", std::nullopt},
                                           {"L;", std::nullopt},
                                           {"nosuchthing;", "Unknown command \"NOSUCHTHING\" in macro."}}) {
        EXPECT_EQ(MacroButtons::validate(c.macro, registry, doc), c.message) << c.macro;
    }
}

}  // namespace
}  // namespace zorva::testing
