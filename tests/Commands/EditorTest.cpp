// The registry, the editor's state and log, and starting commands.

#include "EditorTesting.h"

#include "engine/Math/TextCase.h"

namespace zorva::testing {
namespace {

Task<void> nothing(Editor&) { co_return; }

CommandDef def(std::string name, std::vector<std::string> aliases, std::string summary = "") {
    return CommandDef(std::move(name), std::move(aliases), "Test", std::move(summary), false, nothing);
}

TEST(CommandRegistryTest, RegisterAndLookUp) {
    CommandRegistry r;
    r.registerCommand(def("zoom", {"z"}, "first"));
    r.registerCommand(def("ZOOM", {}, "second"));
    r.registerCommand(def("PAN", {"Z", "GHOSTLY"}));
    r.registerCommand(def("LIST", {"PAN"}));
    EXPECT_EQ(r.lookup("ZOOM")->summary, "second");  // the later definition replaces
    EXPECT_EQ(r.lookup("z")->name, "PAN");            // the later alias mapping wins
    for (const char* typed : {"'zoom", "zoom_", "_ZOOM", ".zoom", "-Zoom-", "zoom"})
        EXPECT_EQ(r.lookup(typed) ? r.lookup(typed)->name : "", "ZOOM") << typed;
    EXPECT_EQ(r.lookup(" ZOOM"), nullptr);  // spaces are not trimmed
    EXPECT_EQ(r.lookup(""), nullptr);
    EXPECT_EQ(r.lookup("PAN")->name, "PAN");  // a name wins over another command's alias
    r.registerCommand(CommandDef("X", {"ORPHAN"}, "", "", false, nothing));
    EXPECT_EQ(r.lookup("ORPHAN")->name, "X");
    // Invalid UTF-8 and huge texts find nothing, without failing.
    EXPECT_EQ(r.lookup(std::string("\xff\xfe", 2)), nullptr);
    EXPECT_EQ(r.lookup(std::string(100'000, 'A')), nullptr);
}

TEST(CommandRegistryTest, CompletionOrder) {
    CommandRegistry r;
    r.registerCommand(def("LINE", {"L"}));
    r.registerCommand(def("LAYER", {"LA"}));
    r.registerCommand(def("LIST", {"LI", "LS"}));
    r.registerCommand(def("PLINE", {"PL"}));
    r.registerCommand(def("LENGTHEN", {"LEN"}));
    EXPECT_TRUE(r.complete("").empty());
    EXPECT_EQ(r.complete("l"), (Lines{"LINE", "LIST", "LAYER", "LENGTHEN", "L", "LA", "LI", "LS", "LEN"}));
    r.usage["LIST"] = 3;
    r.usage["LAYER"] = 1;
    EXPECT_EQ(r.complete("li"), (Lines{"LIST", "LI", "LINE"}));
    EXPECT_EQ(r.complete("lin"), (Lines{"LINE", "PLINE"}));  // mid-string after three characters
    r.midStringSearch = false;
    EXPECT_EQ(r.complete("lin"), (Lines{"LINE"}));
}

TEST(CommandRegistryTest, BuiltinsRegisterOnceAndPluginsRegisteredAfterStay) {
    CommandRegistry r;
    r.registerCommand(def("U", {}, "plugin before"));
    r.ensureBuiltins();
    EXPECT_EQ(r.lookup("U")->summary, "Reverses the most recent action.");
    r.registerCommand(def("U", {}, "plugin after"));
    r.ensureBuiltins();
    EXPECT_EQ(r.lookup("U")->summary, "plugin after");
    EXPECT_EQ(r.lookup("MREDO")->name, "REDO");
    // The editor's own three keep their order inside the master table.
    std::vector<std::string> own;
    for (const auto& d : BuiltinCommands::allDefinitions())
        if (d.name == "U" || d.name == "UNDO" || d.name == "REDO") own.push_back(d.name);
    EXPECT_EQ(own, (Lines{"U", "UNDO", "REDO"}));
}

using EditorStateTest = EditorFixture;

TEST_F(EditorStateTest, LogKeepsAtMostFiveThousandLines) {
    std::string last;
    ed->onLog = [&](const std::string& l) { last = l; };
    for (int i = 1; i <= 5000; ++i) ed->print(std::to_string(i));
    EXPECT_EQ(ed->log.size(), 5000u);
    ed->print("5001");
    EXPECT_EQ(ed->log.size(), 4001u);
    EXPECT_EQ(ed->log.front(), "1001");
    EXPECT_EQ(last, "5001");
    // run() slices by printed lines, so a trim during the run loses nothing.
    for (int i = 0; i < 998; ++i) ed->print("x");
    EXPECT_EQ(run("TLINE 0,0 1,1"),
              (Lines{"Command: TLINE", "Specify first point: 0,0", "Specify next point: 1,1",
                     "Specify next point [Undo]:"}));
}

TEST_F(EditorStateTest, ObserversAndLastPoint) {
    int changes = 0, selections = 0;
    ed->onChange = [&] { ++changes; };
    ed->onSelectionChange = [&] { ++selections; };
    ZorvaDocument same = ed->doc();
    ed->setDoc(same);
    EXPECT_EQ(ed->changeCount, 1);
    EXPECT_EQ(changes, 1);
    ed->fileURL = "/tmp/a.zorva";
    ed->isDirty = true;
    ed->replaceDocument(ZorvaDocument(), std::nullopt);
    EXPECT_EQ(ed->changeCount, 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selections, 1);
    EXPECT_FALSE(ed->fileURL);
    EXPECT_FALSE(ed->isDirty);

    EXPECT_EQ(ed->promptText(), "Command:");
    ed->relativeZeroLock = Vec2{5, 5};
    ed->setLastPoint(Vec2{1, 2});
    EXPECT_EQ(ed->lastPoint(), (Vec2{5, 5}));
    ed->relativeZeroLock.reset();
    EXPECT_EQ(ed->lastPoint(), (Vec2{1, 2}));
}

TEST_F(EditorStateTest, HostActionsGoToALiveHostOnly) {
    HostAction zoom{HostAction::ZoomScale{2}};
    ed->perform(zoom);  // no host: dropped
    auto host = std::make_shared<RecordingHost>();
    ed->host = host;
    ed->perform(zoom);
    ed->perform(HostAction{HostAction::Export{"svg", std::nullopt}});
    ASSERT_EQ(host->actions.size(), 2u);
    EXPECT_EQ(host->actions[0], zoom);
    EXPECT_EQ(host->actions[1].kind(), HostAction::Case::exportFile);
    EXPECT_NE(host->actions[1], (HostAction{HostAction::Export{"svg", "a.svg"}}));
    host.reset();
    EXPECT_EQ(ed->host.lock(), nullptr);
}

using EditorStartTest = EditorFixture;

TEST_F(EditorStartTest, NamesAliasesAndRepeats) {
    EXPECT_TRUE(run("").empty());  // nothing to repeat yet
    EXPECT_EQ(run("_tline 0,0 1,1").front(), "Command: TLINE");
    EXPECT_EQ(run("\"TL\" 0,0 1,1").front(), "Command: TLINE");
    EXPECT_EQ(registry.usage["TLINE"], 2);
    EXPECT_EQ(ed->lastCommand, "TLINE");
    EXPECT_EQ(run("").front(), "Command: TLINE");
}

TEST_F(EditorStartTest, UnknownCommandsWithSuggestions) {
    ed->queuedInputs.push_back("left over");
    EXPECT_EQ(run("foo 1 2"), (Lines{"Unknown command \"FOO\". Press F1 or type HELP."}));
    EXPECT_TRUE(ed->queuedInputs.empty());
    editorServices().suggest = [](const std::string& name, const CommandRegistry&, std::size_t limit) {
        EXPECT_EQ(limit, 3u);
        return TextCase::upper(name) == "TLNE" ? Lines{"TLINE", "TPLINE"} : Lines{};
    };
    EXPECT_EQ(run("tlne"), (Lines{"Unknown command \"TLNE\". Press F1 or type HELP. Did you mean: TLINE, TPLINE?"}));
}

TEST_F(EditorStartTest, AliasesMacrosAndSystemVariables) {
    ed->editDoc([](ZorvaDocument& d) {
        d.setVariable("ALIAS:DL", "TLINE");
        d.setVariable("ALIAS:SQ", "TLINE 0,0 5,0");
        d.setVariable("ALIAS:LOOP", "LOOP");
    });
    EXPECT_EQ(run("DL 0,0 1,1"),
              (Lines{"Command: TLINE", "Specify first point: 0,0", "Specify next point: 1,1",
                     "Specify next point [Undo]:"}));
    // The macro's own tokens come before the line's.
    EXPECT_EQ(run("SQ 5,5"),
              (Lines{"Command: TLINE", "Specify first point: 0,0", "Specify next point: 5,0",
                     "Specify next point [Undo]: 5,5", "Specify next point [Undo]:"}));
    EXPECT_EQ(run("LOOP").back(), "Alias LOOP leads back to itself.");

    Task<void> (*setvar)(Editor&) = [](Editor& e) -> Task<void> {
        InputRequest word;
        word.kinds = {InputRequest::Kind::keyword, InputRequest::Kind::string};
        word.message = "Variable name";
        CommandInput n = co_await e.ask(word);
        word.message = "Value";
        CommandInput v = co_await e.ask(word);
        e.print(*n.asText() + "=" + *v.asText());
    };
    registry.registerCommand(CommandDef("SETVAR", {}, "Settings", "", true, setvar));
    // A variable without a command of its own (ORTHOMODE has one).
    editorServices().isSystemVariable = [](const std::string& n) { return TextCase::upper(n) == "USERVARX"; };
    EXPECT_EQ(run("uservarx 1").back(), "uservarx=1");
    EXPECT_EQ(run("nosuchvar 1").front(), "Unknown command \"NOSUCHVAR\". Press F1 or type HELP.");
}

TEST_F(EditorStartTest, ErrorsArePrintedAndTheWorkAfterStillRuns) {
    EXPECT_EQ(run("TFAIL"), (Lines{"Command: TFAIL", "Something went wrong."}));
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack[0].label, "TFAIL");
    EXPECT_TRUE(ed->isDirty);
    EXPECT_EQ(run("TCRASH"), (Lines{"Command: TCRASH", "Error: disk full"}));
    EXPECT_TRUE(ed->isIdle());
}

TEST_F(EditorStartTest, FollowUpWork) {
    std::set<std::int64_t> inferred;
    editorServices().inferConstraints = [&](Editor&, const std::set<std::int64_t>& ids) { inferred = ids; };
    int updaterRuns = 0;
    editorServices().runUpdaters = [&](ZorvaDocument&) { return ++updaterRuns, false; };
    editorServices().sysVarChanges = [](const ZorvaDocument& a, const ZorvaDocument& b) {
        std::vector<SysVarChange> out;
        if (a.currentLayer != b.currentLayer) out.push_back({"CLAYER", a.currentLayer, b.currentLayer});
        return out;
    };
    std::vector<std::string> notified;
    ed->onSysVarChange = [&](const std::vector<std::string>& n) { notified = n; };

    run("TLINE 0,0 1,0");
    EXPECT_TRUE(inferred.empty());  // CONSTRAINTINFER is off
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("CONSTRAINTINFER", "1"); });
    run("TLINE 0,0 1,0");
    EXPECT_EQ(inferred, (std::set<std::int64_t>{ed->doc().entities.back().id}));
    EXPECT_EQ(updaterRuns, 2);

    EXPECT_EQ(run("TLAYER"), (Lines{"Command: TLAYER", "System variable CLAYER changed: 0 \u2192 WALLS"}));
    EXPECT_EQ(notified, Lines{"CLAYER"});
    ASSERT_EQ(ed->layerPrevious.size(), 1u);
    EXPECT_EQ(ed->layerPrevious[0].current, "0");
    ed->editDoc([](ZorvaDocument& d) {
        d.currentLayer = "0";
        d.setVariable("SYSMONNOTIFY", "0");
    });
    notified.clear();
    EXPECT_EQ(run("TLAYER"), (Lines{"Command: TLAYER"}));
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(ed->layerPrevious.size(), 2u);
    // A modifying command that changes nothing records nothing.
    std::size_t steps = ed->history.undoStack.size();
    run("TLAYER");
    EXPECT_EQ(ed->history.undoStack.size(), steps);
}

TEST_F(EditorStartTest, NewDimensionsAreAssociatedUnlessTurnedOff) {
    int associated = 0;
    editorServices().associateDimension = [&](Entity& e, const ZorvaDocument&, double tol) {
        EXPECT_DOUBLE_EQ(tol, 0.01);
        e.props["dimAssoc"] = "1";
        return std::int64_t(++associated);
    };
    Task<void> (*dim)(Editor&) = [](Editor& e) -> Task<void> {
        e.editDoc([](ZorvaDocument& d) { d.add(Geometry(DimensionGeom{}), std::nullopt, ColorRef::byLayer()); });
        co_return;
    };
    registry.registerCommand(CommandDef("TDIM", {}, "Annotate", "", true, dim));
    run("TDIM");
    EXPECT_EQ(associated, 1);
    EXPECT_EQ(ed->doc().entities.back().props.at("dimAssoc"), "1");
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("DIMASSOC", "0"); });
    run("TDIM");
    EXPECT_EQ(associated, 1);
}

}  // namespace
}  // namespace zorva::testing
