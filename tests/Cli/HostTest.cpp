#include "CliTesting.h"

#include "cli/CommandLineHost.h"
#include "engine/IO/DocumentIO.h"

#include <cstdlib>

namespace zorva::clitest {
namespace {

class HostTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        ed = std::make_unique<Editor>(ZorvaDocument(), CommandRegistry::shared());
        ed->host = host;
    }
    void TearDown() override {
        ed.reset();
        Executor::main().runUntilIdle();
        CliFixture::TearDown();
    }
    // The log lines one action adds.
    std::vector<std::string> perform(HostAction action) {
        std::size_t before = ed->log.size();
        ed->perform(action);
        return std::vector<std::string>(ed->log.begin() + std::ptrdiff_t(before), ed->log.end());
    }
    using Lines = std::vector<std::string>;
    using Path = std::optional<std::string>;

    std::shared_ptr<CLIHost> host = std::make_shared<CLIHost>();
    std::unique_ptr<Editor> ed;
};

TEST_F(HostTest, ExpandResolvesTildeAndRelativePaths) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    struct Case {
        std::string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"/abs/plan.zorva", "/abs/plan.zorva"},
        {"plan.zorva", path("plan.zorva")},
        {"sub/../p.svg", path("sub/../p.svg")},            // no normalising, no existence check
        {"~", home},
        {"~/x.zorva", std::string(home) + "/x.zorva"},
        {"~no-such-user-zq/x", path("~no-such-user-zq/x")},  // an unknown user stays as typed
        {"a~/b", path("a~/b")},
    };
    for (const Case& c : cases) EXPECT_EQ(CLIHost::expand(c.typed), c.expected) << c.typed;
}

TEST_F(HostTest, SaveNeedsAFileAndWritesTheNativeFormatWhateverTheName) {
    ed->editDoc([](ZorvaDocument& d) { d.add(Geometry(Vec2{1, 2}), std::nullopt, ColorRef::byLayer()); });
    ed->isDirty = true;
    EXPECT_EQ(perform({HostAction::Save{}}), Lines{"No file name: use SAVEAS <path>."});
    EXPECT_EQ(perform({HostAction::SaveAs{}}), Lines{"No file name: use SAVEAS <path>."});
    EXPECT_TRUE(ed->isDirty);
    EXPECT_TRUE(fs::is_empty(dir));

    EXPECT_EQ(perform({HostAction::SaveAs{"plan.dxf"}}), Lines{"Saved " + path("plan.dxf")});
    EXPECT_EQ(ed->fileURL, path("plan.dxf"));
    EXPECT_FALSE(ed->isDirty);
    EXPECT_EQ(entityCount(dir / "plan.dxf"), 1u);

    // Without a path it goes back to the drawing's own file.
    ed->editDoc([](ZorvaDocument& d) { d.add(Geometry(Vec2{3, 4}), std::nullopt, ColorRef::byLayer()); });
    EXPECT_EQ(perform({HostAction::Save{}}), Lines{"Saved " + path("plan.dxf")});
    EXPECT_EQ(entityCount(dir / "plan.dxf"), 2u);
}

TEST_F(HostTest, AFailedSaveKeepsFileAndDirtyFlag) {
    writeText(dir / "file", "x");
    ed->isDirty = true;
    auto lines = perform({HostAction::Save{"file/plan.zorva"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error: ")) << lines[0];
    EXPECT_EQ(ed->fileURL, std::nullopt);
    EXPECT_TRUE(ed->isDirty);
}

TEST_F(HostTest, OpenReplacesTheDrawingOnlyOnSuccess) {
    ed->editDoc([](ZorvaDocument& d) { d.add(Geometry(Vec2{1, 2}), std::nullopt, ColorRef::byLayer()); });
    EXPECT_EQ(perform({HostAction::Open{}}), Lines{"Open needs a path."});

    auto lines = perform({HostAction::Open{"missing.zorva"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error: ")) << lines[0];
    EXPECT_EQ(ed->doc().entities.size(), 1u);

    writeDrawing(dir / "three.zorva", 3);
    ed->isDirty = true;
    EXPECT_EQ(perform({HostAction::Open{"three.zorva"}}), Lines{"Opened " + path("three.zorva")});
    EXPECT_EQ(ed->doc().entities.size(), 3u);
    EXPECT_EQ(ed->fileURL, path("three.zorva"));
    EXPECT_FALSE(ed->isDirty);
}

TEST_F(HostTest, AnOpenedImportHasNoFileToSaveTo) {
    ZorvaDocument doc;
    doc.add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::nullopt, ColorRef::byLayer());
    DocumentIO::write(doc, dir / "plan.zorvat");
    std::string before = readText(dir / "plan.zorvat");
    ed->fileURL = path("old.zorva");
    EXPECT_EQ(perform({HostAction::Open{"plan.zorvat"}}), Lines{"Opened " + path("plan.zorvat")});
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(ed->fileURL, std::nullopt);
    EXPECT_EQ(perform({HostAction::Save{}}), Lines{"No file name: use SAVEAS <path>."});
    EXPECT_EQ(readText(dir / "plan.zorvat"), before);
}

TEST_F(HostTest, ExportWritesByFormatAndLeavesTheEditorAlone) {
    ed->fileURL = path("own.zorva");
    ed->isDirty = true;
    EXPECT_EQ(perform({HostAction::Export{"svg", std::nullopt}}), Lines{"Export needs a path."});
    EXPECT_EQ(perform({HostAction::Export{"svg", "out/plan.txt"}}), Lines{"Exported " + path("out/plan.txt")});
    EXPECT_NE(readText(dir / "out/plan.txt").find("<svg"), std::string::npos);
    EXPECT_EQ(perform({HostAction::Export{"", "plan.svg"}}), Lines{"Exported " + path("plan.svg")});
    EXPECT_EQ(perform({HostAction::Export{"nope", "x.nope"}}), Lines{"Error: unsupported output format 'nope'"});
    EXPECT_EQ(ed->fileURL, path("own.zorva"));
    EXPECT_TRUE(ed->isDirty);
}

TEST_F(HostTest, MessagesNewDocumentsAndWindowActions) {
    EXPECT_EQ(perform({HostAction::Message{"Hello  there"}}), Lines{"Hello  there"});

    const HostAction quiet[] = {{HostAction::ZoomExtents{}}, {HostAction::Render{}}, {HostAction::Plot{"p.pdf"}},
                                {HostAction::ImportFile{"x.dxf"}}, {HostAction::ShowPanel{"Layers"}},
                                {HostAction::ZoomScale{2}}};
    for (const HostAction& a : quiet) EXPECT_EQ(perform(a), Lines{}) << int(a.kind());
    EXPECT_TRUE(fs::is_empty(dir));

    ed->editDoc([](ZorvaDocument& d) { d.add(Geometry(Vec2{1, 2}), std::nullopt, ColorRef::byLayer()); });
    ed->fileURL = path("old.zorva");
    ed->isDirty = true;
    EXPECT_EQ(perform({HostAction::NewDocument{}}), Lines{});
    EXPECT_EQ(ed->doc().entities.size(), 0u);
    EXPECT_EQ(ed->fileURL, std::nullopt);
    EXPECT_FALSE(ed->isDirty);
}

}  // namespace
}  // namespace zorva::clitest
