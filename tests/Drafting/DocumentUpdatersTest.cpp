#include "engine/Drafting/DocumentUpdaters.h"

#include "engine/Model/Document.h"

#include "Commands/EditorTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {
namespace {

// Every slot filled with a recorder that notes its name and reports the
// change the test asks of it; the table is put back afterwards.
class DocumentUpdatersTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = DocumentUpdaters::table(); }
    void TearDown() override { DocumentUpdaters::table() = saved_; }

    DocumentUpdater recorder(std::string name) {
        return [this, name](ZorvaDocument&) {
            calls.push_back(name);
            return changing.count(name) > 0;
        };
    }

    void fillAll() {
        auto& t = DocumentUpdaters::table();
        t.constraints = recorder("constraints");
        t.hasBuildingModel = [this](const ZorvaDocument&) {
            calls.push_back("hasBuildingModel");
            return hasBuildingModel;
        };
        t.buildingModel = recorder("buildingModel");
        t.fields = recorder("fields");
        t.annotative = recorder("annotative");
        t.tableFormulas = recorder("tableFormulas");
        t.associativeMarks = recorder("associativeMarks");
        t.associativeHatch = recorder("associativeHatch");
        t.floorPatterns = recorder("floorPatterns");
        t.materialPatterns = recorder("materialPatterns");
        t.equalityDimensions = recorder("equalityDimensions");
        t.dimAssociation = recorder("dimAssociation");
        t.leaderAssociation = recorder("leaderAssociation");
        t.dimOverrides = recorder("dimOverrides");
        t.dimBreaks = recorder("dimBreaks");
        t.assocArray = recorder("assocArray");
        t.revisionClouds = recorder("revisionClouds");
    }

    const std::vector<std::string> allSteps{
        "constraints",      "hasBuildingModel", "buildingModel",      "fields",         "annotative",
        "tableFormulas",    "associativeMarks", "associativeHatch",   "floorPatterns",  "materialPatterns",
        "equalityDimensions", "dimAssociation", "leaderAssociation",  "dimOverrides",   "dimBreaks",
        "assocArray",       "revisionClouds"};

    std::vector<std::string> calls;
    std::set<std::string> changing;
    bool hasBuildingModel = true;
    UpdaterTable saved_;
};

TEST_F(DocumentUpdatersTest, EveryUpdaterRunsOnceInItsFixedOrder) {
    fillAll();
    ZorvaDocument doc;
    EXPECT_FALSE(DocumentUpdaters::run(doc));
    EXPECT_EQ(calls, allSteps);

    // No early exit: a change by the first step still runs all the others.
    calls.clear();
    changing = {"constraints"};
    EXPECT_TRUE(DocumentUpdaters::run(doc));
    EXPECT_EQ(calls, allSteps);

    calls.clear();
    changing = {"revisionClouds"};
    EXPECT_TRUE(DocumentUpdaters::run(doc));
}

TEST_F(DocumentUpdatersTest, BuildingModelRunsOnlyWhenTheDocumentHoldsAny) {
    fillAll();
    hasBuildingModel = false;
    changing = {"buildingModel"};  // would report a change if it were called
    ZorvaDocument doc;
    EXPECT_FALSE(DocumentUpdaters::run(doc));
    std::vector<std::string> expected = allSteps;
    expected.erase(std::find(expected.begin(), expected.end(), "buildingModel"));
    EXPECT_EQ(calls, expected);
}

TEST_F(DocumentUpdatersTest, EachStepSeesWhatTheEarlierOnesLeft) {
    auto& t = DocumentUpdaters::table();
    t = UpdaterTable{};
    t.constraints = [](ZorvaDocument& doc) {
        doc.variables.mut()["STEP"] = "1";
        return true;
    };
    t.hasBuildingModel = [](const ZorvaDocument& doc) { return doc.variable("STEP") == "1"; };
    t.buildingModel = [](ZorvaDocument& doc) {
        doc.variables.mut()["STEP"] = "2";
        return true;
    };
    t.revisionClouds = [](ZorvaDocument& doc) {
        doc.variables.mut()["LAST"] = doc.variable("STEP").value_or("");
        return false;
    };
    ZorvaDocument doc;
    EXPECT_TRUE(DocumentUpdaters::run(doc));
    EXPECT_EQ(doc.variable("LAST"), "2");
}

TEST_F(DocumentUpdatersTest, AThrowingUpdaterLosesOnlyItsOwnEdits) {
    fillAll();
    DocumentUpdaters::table().fields = [](ZorvaDocument& doc) -> bool {
        doc.variables.mut()["HALF"] = "done";
        throw std::runtime_error("broken field");
    };
    DocumentUpdaters::table().annotative = [this](ZorvaDocument& doc) {
        calls.push_back("annotative");
        doc.variables.mut()["KEPT"] = "1";
        return true;
    };
    ZorvaDocument doc;
    EXPECT_TRUE(DocumentUpdaters::run(doc));
    EXPECT_FALSE(doc.variable("HALF"));
    EXPECT_EQ(doc.variable("KEPT"), "1");
    EXPECT_EQ(calls.back(), "revisionClouds");  // the rest still ran
}

TEST_F(DocumentUpdatersTest, ANewDocumentNeedsNoUpdate) {
    DocumentUpdaters::table() = saved_;
    ZorvaDocument doc;
    const ZorvaDocument before = doc;
    EXPECT_FALSE(DocumentUpdaters::run(doc));
    EXPECT_TRUE(doc.sameContent(before));
}

// Every edit ends in the pipeline: a modifying command and a transaction run
// it once; an edit that changes nothing does not. The editor reaches it
// through its services table, as start-up connects it.
TEST_F(DocumentUpdatersTest, EditsEndInThePipeline) {
    const EditorServices savedServices = editorServices();
    editorServices().runUpdaters = [](ZorvaDocument& doc) { return DocumentUpdaters::run(doc); };
    int runs = 0;
    DocumentUpdaters::table() = UpdaterTable{};
    DocumentUpdaters::table().revisionClouds = [&runs](ZorvaDocument& doc) {
        ++runs;
        doc.variables.mut()["UPDATED"] = std::to_string(runs);
        return true;
    };
    CommandRegistry registry;
    registry.ensureBuiltins();
    testing::registerTestCommands(registry);
    auto ed = std::make_unique<Editor>(ZorvaDocument(), registry);

    Executor::main().blockOn(ed->run("TLINE 0,0 10,0 "));
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ed->doc().variable("UPDATED"), "1");  // the updated copy was kept

    ed->transaction("Nothing", [](ZorvaDocument&) {});
    EXPECT_EQ(runs, 1);
    ed->transaction("Rename", [](ZorvaDocument& doc) { doc.currentLayer = "A-WALL"; });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ed->doc().variable("UPDATED"), "2");

    // The derived change belongs to the edit's own undo step.
    ed->undo();
    EXPECT_EQ(ed->doc().variable("UPDATED"), "1");
    EXPECT_EQ(ed->doc().currentLayer, "0");

    ed.reset();
    Executor::main().runUntilIdle();
    editorServices() = savedServices;
}

}  // namespace
}  // namespace zorva
