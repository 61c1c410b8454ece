#include "engine/Commands/EngineStartup.h"

#include "EditorTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// The editor as a program meets it: the real parser and command-line support
// connected by start-up, not the fallbacks the other editor tests use.
class StartedEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = editorServices();
        EngineStartup::install();
        EngineStartup::install();  // a second call changes nothing
        registry.ensureBuiltins();
        testing::registerTestCommands(registry);
        ed = std::make_unique<Editor>(ZorvaDocument(), registry);
    }
    void TearDown() override {
        ed.reset();
        Executor::main().runUntilIdle();
        editorServices() = saved_;
    }
    std::vector<std::string> run(std::string line) { return Executor::main().blockOn(ed->run(std::move(line))); }

    CommandRegistry registry;
    std::unique_ptr<Editor> ed;
    EditorServices saved_;
};

TEST_F(StartedEditorTest, PolarInputAndSuggestionsComeFromTheRealServices) {
    run("TLINE 0,0 @100<90 ");
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_TRUE(ed->doc().entities[0].geometry.as<LineGeom>()->b.isClose({0, 100}, 1e-9));

    auto lines = run("TLNE");
    bool suggested = false;
    for (const auto& line : lines) suggested = suggested || line.find("Did you mean: TLINE") != std::string::npos;
    EXPECT_TRUE(suggested);
}

}  // namespace
}  // namespace zorva
