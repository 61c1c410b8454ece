#include "engine/Drafting/ScriptRecorder.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Commands/EngineStartup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorva {
namespace {

TEST(ScriptRecorderTest, OneLinePerAnswer) {
    struct Case {
        CommandInput input;
        bool world;
        std::string line;
    };
    const Case cases[] = {
        {CommandInput::point({100, 250.5}), true, "100,250.5"},
        {CommandInput::point({100, 250.5}), false, "*100,250.5"},
        {CommandInput::point({-0.0000004, 1.23456789}), true, "0,1.234568"},
        {CommandInput::number(1.0 / 3.0), true, "0.33333333"},
        {CommandInput::number(2), false, "2"},
        {CommandInput::number(-0.5), true, "-0.5"},
        {CommandInput::text("Room 101"), true, "\"Room 101\""},
        {CommandInput::text("say\"hi\""), true, "say\"hi\""},
        {CommandInput::text(""), true, ""},
        {CommandInput::keyword("Close"), false, "Close"},
        {CommandInput::selection({12, 15}), true, "#12,#15"},
        {CommandInput::selection({}), true, ""},
        {CommandInput::enter(), true, ""},
    };
    for (const Case& c : cases) {
        ScriptRecorder recorder;
        recorder.record(c.input, c.world);
        EXPECT_EQ(recorder.lines, std::vector<std::string>{c.line}) << c.line;
    }
}

TEST(ScriptRecorderTest, CancelLeavesNoLine) {
    ScriptRecorder recorder;
    recorder.record(CommandInput::cancel(), true);
    EXPECT_TRUE(recorder.lines.empty());
}

TEST(ScriptRecorderTest, ScriptText) {
    ScriptRecorder recorder(std::string("/tmp/out.scr"));
    EXPECT_EQ(recorder.path, "/tmp/out.scr");
    EXPECT_EQ(recorder.text(), "\n");
    recorder.lines = {"A", "B"};
    EXPECT_EQ(recorder.text(), "A\nB\n");
    recorder.lines = {"LINE", ""};
    EXPECT_EQ(recorder.text(), "LINE\n\n");
    EXPECT_FALSE(ScriptRecorder().path);
}

TEST(ScriptRecorderTest, TheEditorRecordsThroughItsServices) {
    EngineStartup::install();
    ScriptRecorder recorder;
    editorServices().recordLine(recorder, "  line 0,0 ");
    editorServices().recordAnswer(recorder, CommandInput::point({3, 4}), false);
    editorServices().recordAnswer(recorder, CommandInput::cancel(), true);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"  line 0,0 ", "*3,4"}));
}

}  // namespace
}  // namespace zorva
