// OFFSET as a user types it: the distance prompt and its options, the
// remembered settings, the copies and the run's own Undo.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class EditOffsetTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }
    std::int64_t add(Geometry g, std::string layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.color = ColorRef::aci(2);
            e.props = {{"tag", "t"}};
            e.geometry = std::move(g);
            id = d.add(std::move(e));
        });
        return id;
    }
    bool logged(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    int count(const std::string& line) const { return int(std::count(ed->log.begin(), ed->log.end(), line)); }
    const Entity& last() const { return ed->doc().entities[ed->doc().entities.size() - 1]; }
};

TEST_F(EditOffsetTest, FirstRunTakesTheDefaultAndWritesTheOptions) {
    run("OFFSET");
    EXPECT_EQ(ed->log[1], "Specify offset distance [Through/Erase/Layer] <100>:");
    EXPECT_EQ(ed->log[2], "Select object to offset [Exit]:");
    EXPECT_EQ(ed->settings.offsetDistance, 100);
    EXPECT_EQ(ed->doc().variable("OFFSETMODE"), "Distance");
    EXPECT_EQ(ed->doc().variable("OFFSETERASE"), "0");
    EXPECT_EQ(ed->doc().variable("OFFSETLAYER"), "Source");

    // Zero is refused and asked again; a new distance is remembered.
    run("OFFSET 0 12.5 ;");
    EXPECT_TRUE(logged("Value must be positive."));
    EXPECT_EQ(count("Specify offset distance [Through/Erase/Layer] <100>: 0"), 1);
    EXPECT_EQ(ed->settings.offsetDistance, 12.5);

    // A point is followed by a second point; their distance is the answer.
    run("OFFSET 0,0 3,4 ;");
    EXPECT_EQ(ed->settings.offsetDistance, 5);
    EXPECT_TRUE(logged("Specify second point: 3,4"));
}

TEST_F(EditOffsetTest, CopiesOnThePickedSide) {
    struct Case {
        Geometry source;
        std::string distance;
        std::string pick;
        std::string side;
        Geometry copy;
    };
    const std::vector<Case> cases = {
        {LineGeom{{0, 0}, {100, 0}}, "5", "50,0", "50,10", LineGeom{{0, 5}, {100, 5}}},
        {LineGeom{{0, 0}, {100, 0}}, "5", "50,0", "50,-10", LineGeom{{0, -5}, {100, -5}}},
        {CircleGeom{{0, 0}, 50}, "10", "50,0", "0,0", CircleGeom{{0, 0}, 40}},
        {CircleGeom{{0, 0}, 50}, "10", "50,0", "100,0", CircleGeom{{0, 0}, 60}},
        {ArcGeom{{0, 0}, 50, 0, kPi / 2}, "10", "50,0", "0,0", ArcGeom{{0, 0}, 40, 0, kPi / 2}},
    };
    for (const Case& c : cases) {
        ed->replaceDocument(ZorvaDocument(), std::nullopt);
        const auto source = add(c.source);
        run("OFFSET " + c.distance + " " + c.pick + " " + c.side + " ;");
        ASSERT_EQ(ed->doc().entities.size(), 2u) << c.side;
        EXPECT_EQ(last().geometry, c.copy) << c.side;
        EXPECT_EQ(last().id, source + 1);
        EXPECT_EQ(last().color, ColorRef::aci(2));
        EXPECT_EQ(last().props, (std::map<std::string, std::string>{{"tag", "t"}}));
        EXPECT_TRUE(ed->doc().entity(source));
    }
}

TEST_F(EditOffsetTest, SidePromptPreviewsTheCopy) {
    add(LineGeom{{0, 0}, {100, 0}});
    type("OFFSET 5 50,0");
    ASSERT_TRUE(ed->request);
    EXPECT_EQ(ed->request->message, "Specify point on side to offset");
    ASSERT_TRUE(ed->request->preview);
    EXPECT_EQ(ed->request->preview({50, -1}), std::vector<Geometry>{Geometry(LineGeom{{0, -5}, {100, -5}})});
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();

    // Through mode: the copy follows the cursor; none on the curve itself.
    type("OFFSET T 50,0");
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_EQ(ed->request->message, "Specify through point");
    EXPECT_EQ(ed->request->preview({50, 7}), std::vector<Geometry>{Geometry(LineGeom{{0, 7}, {100, 7}})});
    EXPECT_TRUE(ed->request->preview({50, 0}).empty());
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
}

TEST_F(EditOffsetTest, ImpossibleCopiesAreReportedAndChangeNothing) {
    add(CircleGeom{{0, 0}, 50});
    ed->editDoc([](ZorvaDocument& d) {
        TextGeom text;
        text.position = {200, 0};
        text.height = 10;
        text.content = "NOTE";
        d.add(Geometry(text), std::string("0"), ColorRef::byLayer());
    });
    const auto start = ed->doc();
    run("OFFSET 60 50,0 0,0 #" + std::to_string(ed->doc().entities[1].id) + " 210,50 ;");
    EXPECT_EQ(count("Unable to offset that object."), 2);
    EXPECT_EQ(ed->doc().entities.size(), start.entities.size());
}

TEST_F(EditOffsetTest, ThroughModeKeepsTheRememberedDistance) {
    add(LineGeom{{0, 0}, {100, 0}});
    ed->settings.offsetDistance = 7;
    run("OFFSET T 50,0 50,20 ;");
    EXPECT_EQ(last().geometry, Geometry(LineGeom{{0, 20}, {100, 20}}));
    EXPECT_EQ(ed->settings.offsetDistance, 7);
    EXPECT_EQ(ed->doc().variable("OFFSETMODE"), "Through");
    EXPECT_TRUE(logged("Specify through point: 50,20"));
    // Through mode is remembered: the next prompt shows no default, Enter keeps it.
    run("OFFSET ; 50,0 50,-3 ;");
    EXPECT_TRUE(logged("Specify offset distance [Through/Erase/Layer]: "));
    EXPECT_EQ(last().geometry, Geometry(LineGeom{{0, -3}, {100, -3}}));
}

TEST_F(EditOffsetTest, UndoTakesBackTheCopiesOfThisRun) {
    add(LineGeom{{0, 0}, {100, 0}});
    const auto start = ed->doc();
    run("OFFSET 5 50,0 50,10 50,0 50,-10 U U U");
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(ed->doc().entities[0], start.entities[0]);
    EXPECT_EQ(count("Select object to offset [Exit/Undo]: U"), 2);
    EXPECT_TRUE(logged("Select object to offset [Exit]: U"));
    EXPECT_TRUE(ed->isIdle());
}

TEST_F(EditOffsetTest, EraseAndLayerOptions) {
    const auto source = add(LineGeom{{0, 0}, {100, 0}}, "A");
    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "NEW"; });
    run("OFFSET E Y L C 5 50,0 50,10 ;");
    EXPECT_TRUE(logged("Erase source object after offsetting? [Yes/No] <No>: Y"));
    EXPECT_TRUE(logged("Enter layer option for offset objects [Current/Source] <Source>: C"));
    EXPECT_FALSE(ed->doc().entity(source));
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(last().layer, "NEW");
    EXPECT_TRUE(ed->doc().layer("NEW"));
    EXPECT_EQ(ed->doc().variable("OFFSETERASE"), "1");
    EXPECT_EQ(ed->doc().variable("OFFSETLAYER"), "Current");

    // Undo removes the copy but does not bring the erased source back.
    const auto copy = last().id;
    run("OFFSET 5 50,5 50,10 U ;");
    EXPECT_EQ(ed->doc().allIDs(), std::vector<std::int64_t>{});
    EXPECT_FALSE(ed->doc().entity(copy));
}

TEST_F(EditOffsetTest, NonPointAtTheSidePromptCancelsAndKeepsEarlierCopies) {
    add(LineGeom{{0, 0}, {100, 0}});
    const auto start = ed->doc();
    run("OFFSET 5 50,0 50,10 50,0 ;");
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_EQ(ed->doc().entities.size(), 2u);
    ed->undo();  // the whole run is one step
    EXPECT_TRUE(ed->doc().sameContent(start));
}

}  // namespace
}  // namespace zorva::testing
