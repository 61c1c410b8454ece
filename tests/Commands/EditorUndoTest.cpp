// U, UNDO and REDO: steps, counts, groups, marks, and transactions.

#include "EditorTesting.h"

namespace zorva::testing {
namespace {

using EditorUndoTest = EditorFixture;

TEST_F(EditorUndoTest, UndoAndRedoSteps) {
    EXPECT_EQ(run("U"), (Lines{"Command: U", "Nothing to undo."}));
    EXPECT_EQ(ed->changeCount, 0);
    run("TLINE 0,0 1,0");
    run("TPLINE 0,0 5,5");
    EXPECT_EQ(run("U"), (Lines{"Command: U", "Undo TPLINE"}));
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(run("MREDO"), (Lines{"Command: REDO", "Redo TPLINE"}));
    EXPECT_EQ(run("REDO"), (Lines{"Command: REDO", "Nothing to redo."}));
    EXPECT_EQ(ed->doc().entities.size(), 2u);
}

TEST_F(EditorUndoTest, UndoDropsVanishedObjectsFromTheSelection) {
    run("TLINE 0,0 1,0");
    std::int64_t id = ed->doc().entities.back().id;
    ed->setSelection({id, 999});
    int calls = 0;
    ed->onSelectionChange = [&] { ++calls; };
    run("U");
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_EQ(calls, 1);
}

TEST_F(EditorUndoTest, UndoCounts) {
    run("TLINE 0,0 1,0");
    run("TLINE 0,0 2,0");
    const std::string prompt =
        "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] "
        "[Auto/Control/BEgin/End/Mark/Back] <1>:";
    EXPECT_EQ(run("UNDO"), (Lines{"Command: UNDO", prompt, "Undo TLINE"}));  // Enter: the default 1
    EXPECT_EQ(run("UNDO 3"),
              (Lines{"Command: UNDO", prompt + " 3", "Undo TLINE", "Nothing to undo.", "Nothing to undo."}));
    for (const char* bad : {"0", "-2", "abc", "2.5"})
        EXPECT_EQ(run(std::string("UNDO ") + bad).back(), "Requires a positive number or an option.") << bad;
    EXPECT_EQ(run("UNDO Auto").back(), "Every command is always one undo step; Control is not needed.");
    EXPECT_EQ(run("UNDO c").back(), "Every command is always one undo step; Control is not needed.");

    ed->history.limit = 2000;
    for (int i = 0; i < 1005; ++i)
        ed->transaction("Agent Add", [i](ZorvaDocument& d) { d.setVariable("N", std::to_string(i)); });
    run("UNDO 5000");
    EXPECT_EQ(ed->history.undoStack.size(), 5u);
    EXPECT_EQ(run("UNDO 99999999999999999999999").size(), 1002u);  // capped at 1000 steps
}

TEST_F(EditorUndoTest, MarksAndBack) {
    run("TLINE 0,0 1,0");
    EXPECT_EQ(run("UNDO M").back(), "Mark set.");
    run("TLINE 0,0 2,0");
    run("TLINE 0,0 3,0");
    EXPECT_EQ(run("UNDO B"), (Lines{"Command: UNDO",
                                    "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] "
                                    "[Auto/Control/BEgin/End/Mark/Back] <1>: B",
                                    "Undo TLINE", "Undo TLINE"}));
    EXPECT_TRUE(ed->undoMarks.empty());
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
    Lines out = run("UNDO Back");
    EXPECT_EQ(out[2], "No mark: everything was undone.");
    EXPECT_EQ(out[3], "Undo TLINE");
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(EditorUndoTest, GroupsMakeOneStep) {
    ZorvaDocument start = ed->doc();
    EXPECT_EQ(run("UNDO BE").back(), "Undo group started.");
    run("TLINE 0,0 1,0");
    run("TLINE 0,0 2,0");
    run("TLINE 0,0 3,0");
    EXPECT_TRUE(ed->history.undoStack.empty());
    EXPECT_TRUE(ed->isDirty);
    run("UNDO End");
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack[0].label, "Group");
    EXPECT_EQ(run("U").back(), "Undo Group");
    EXPECT_TRUE(ed->doc().sameContent(start));

    EXPECT_EQ(run("UNDO End").back(), "No undo group is active.");
    std::size_t redo = ed->history.redoStack.size();
    run("UNDO BEgin");
    run("UNDO End");
    EXPECT_TRUE(ed->history.undoStack.empty());  // nothing changed: nothing recorded
    EXPECT_EQ(ed->history.redoStack.size(), redo);

    run("UNDO BEgin");
    run("TLINE 0,0 1,0");
    run("UNDO BEgin");  // closes the first group
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_TRUE(ed->undoGroupActive);
}

TEST_F(EditorUndoTest, Transactions) {
    ed->transaction("Agent Add Element", [](ZorvaDocument& d) { d.setVariable("X", "1"); });
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack[0].label, "Agent Add Element");
    EXPECT_TRUE(ed->isDirty);

    ed->isDirty = false;
    int changes = ed->changeCount;
    ed->transaction("Same", [](ZorvaDocument& d) { d.setVariable("X", "1"); });
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_FALSE(ed->isDirty);
    EXPECT_EQ(ed->changeCount, changes);

    EXPECT_THROW(ed->transaction("Bad",
                                 [](ZorvaDocument& d) {
                                     d.setVariable("X", "2");
                                     throw std::runtime_error("refused");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(ed->doc().variable("X"), "1");
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

TEST_F(EditorUndoTest, ReplacingTheDocumentForgetsGroupsAndMarks) {
    run("UNDO Mark");
    run("UNDO BEgin");
    run("TLINE 0,0 1,0");
    ed->replaceDocument(ZorvaDocument(), "/tmp/new.zorva");
    EXPECT_FALSE(ed->undoGroupActive);
    EXPECT_TRUE(ed->undoMarks.empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
    run("UNDO End");
    EXPECT_TRUE(ed->history.undoStack.empty());
}

}  // namespace
}  // namespace zorva::testing
