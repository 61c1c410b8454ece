// The routines every file command shares: adding entities, turning errors
// into command errors, writing with a log line and importing into the open
// drawing.

#include "Commands/EditorTesting.h"
#include "engine/IO/ExchangeCommands.h"
#include "engine/IO/IOCommands.h"
#include "engine/Model/Document.h"

#include <stdexcept>

namespace zorva::testing {
namespace {

class ExchangeCommandsTest : public EditorFixture {};

TEST_F(ExchangeCommandsTest, AddEntitiesTakesFreshIdsAndSelectsThem) {
    std::int64_t existing = 0;
    ed->editDoc([&](ZorvaDocument& d) { existing = d.add(Geometry(Vec2{0, 0}), std::nullopt, ColorRef::byLayer()); });
    Entity a;
    a.id = existing;  // a clash the routine must not keep
    a.layer = "IMPORT-X";
    Entity b = a;
    const auto ids = ExchangeCommands::addEntities(*ed, {a, b});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], existing);
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_TRUE(ed->doc().layer("IMPORT-X"));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{ids[0], ids[1]}));
    EXPECT_TRUE(ExchangeCommands::addEntities(*ed, {}).empty());
    EXPECT_TRUE(ed->selection().empty());
}

TEST_F(ExchangeCommandsTest, FailWriteAndUnitTable) {
    const std::filesystem::path file = "/tmp/x/plan.dxf";
    EXPECT_EQ(ExchangeCommands::fail(file, std::runtime_error("bad header")),
              CommandError::invalid("Cannot read plan.dxf: bad header"));
    EXPECT_EQ(ExchangeCommands::fail(file, CommandError::invalid("As is.")), CommandError::invalid("As is."));
    EXPECT_EQ(ExchangeCommands::mmPer().at("Meters"), 1000);
    EXPECT_FALSE(ExchangeCommands::mmPer().contains("meters"));

    IOCommands::write(*ed, "/tmp/plan.dxf", "DXF", [] {});
    EXPECT_EQ(ed->log.back(), "Wrote DXF /tmp/plan.dxf.");
    try {
        IOCommands::write(*ed, "/tmp/plan.dxf", "DXF", [] { throw std::runtime_error("disk full"); });
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_EQ(e.message(), "Cannot write /tmp/plan.dxf: disk full");
    }
}

TEST_F(ExchangeCommandsTest, FailedImportLeavesTheDrawing) {
    const ZorvaDocument before = ed->doc();
    try {
        IOCommands::runImport(*ed, "/tmp/nothing.qqq", std::nullopt);
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_TRUE(e.message().starts_with("Cannot import nothing.qqq: ")) << e.message();
    }
    EXPECT_TRUE(ed->doc().sameContent(before));
}

}  // namespace
}  // namespace zorva::testing
