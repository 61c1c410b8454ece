// Saved versions beside a drawing and the lifecycle commands as a user meets
// them. Recovery folders live in a scratch XDG_DATA_HOME.

#include "Commands/EditorTesting.h"
#include "IO/ArchiveTestSupport.h"

#include "engine/Commands/InputParser.h"
#include "engine/Analysis/PointCloudCommands.h"
#include "engine/IO/CollabCommands.h"
#include "engine/IO/DocumentCompare.h"
#include "engine/IO/DocumentHistory.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/GitFormat.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/ZorvaFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

class CollabEnv {
public:
    CollabEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~CollabEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

ZorvaDocument versionSample(int lines) {
    ZorvaDocument doc;
    for (int i = 0; i < lines; ++i) doc.add(Geometry(LineGeom{{double(i), 0}, {double(i), 5}}), "0", ColorRef::byLayer());
    return doc;
}

std::vector<std::int64_t> versionNumbers(const fs::path& file) {
    std::vector<std::int64_t> out;
    for (const auto& v : DocumentVersions::list(file)) out.push_back(v.number);
    return out;
}

TEST(DocumentVersionsTest, SavesNumberedCopiesBesideTheDrawing) {
    ScratchDir dir;
    const fs::path file = dir / "House.zorva";
    const std::string date = "2026-12-18T00:00:00Z";
    auto first = DocumentVersions::save(versionSample(1), file, "", std::string("ann"), date, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->message, "Checkpoint 1");
    EXPECT_TRUE(fs::exists(dir / "House.zorva-versions" / "v0001.zorva"));
    EXPECT_EQ(first->fingerprint, DocumentVersions::fingerprint(ZorvaFile::encode(versionSample(1))));
    EXPECT_FALSE(DocumentVersions::save(versionSample(1), file, "again", std::nullopt, date, false));
    auto forced = DocumentVersions::save(versionSample(1), file, "", std::nullopt, date, true);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->message, "Checkpoint 2");
    DocumentVersions::save(versionSample(3), file, "three", std::nullopt, date, false);
    EXPECT_EQ(DocumentVersions::load(3, file).entities.size(), 3u);

    // Deleting the newest lets its number be used again; an older one leaves a gap.
    DocumentVersions::remove(3, file);
    EXPECT_EQ(DocumentVersions::save(versionSample(4), file, "", std::nullopt, date, false)->number, 3);
    DocumentVersions::remove(2, file);
    EXPECT_EQ(DocumentVersions::save(versionSample(5), file, "", std::nullopt, date, false)->number, 4);
    EXPECT_EQ(versionNumbers(file), (std::vector<std::int64_t>{1, 3, 4}));
    try {
        DocumentVersions::load(2, file);
        ADD_FAILURE();
    } catch (const DocumentIO::IOError& e) {
        EXPECT_STREQ(e.what(), "no version 2");
    }

    // A lost manifest lists nothing, but the next save numbers past the files left.
    std::ofstream(dir / "House.zorva-versions" / "versions.json", std::ios::trunc) << "[{\"number\":1}]";
    EXPECT_TRUE(DocumentVersions::list(file).empty());
    EXPECT_EQ(DocumentVersions::save(versionSample(6), file, "", std::nullopt, date, false)->number, 5);
}

TEST(DocumentVersionsTest, PruneKeepsTheNewestAndFingerprintIsFnv1a) {
    ScratchDir dir;
    const fs::path file = dir / "p.zorva";
    for (int i = 1; i <= 5; ++i) DocumentVersions::save(versionSample(i), file, "", std::string("a"), "d", false);
    DocumentVersions::prune(3, file);
    EXPECT_EQ(versionNumbers(file), (std::vector<std::int64_t>{3, 4, 5}));
    EXPECT_FALSE(fs::exists(dir / "p.zorva-versions" / "v0001.zorva"));
    DocumentVersions::prune(5, file);
    EXPECT_EQ(versionNumbers(file).size(), 3u);
    DocumentVersions::prune(-1, file);
    EXPECT_TRUE(versionNumbers(file).empty());
    EXPECT_EQ(DocumentVersions::fingerprint(""), "cbf29ce484222325");
    EXPECT_EQ(DocumentVersions::fingerprint("a"), "af63dc4c8601ec8c");
}

class CollabCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }
    void TearDown() override {
        for (auto& [key, autosave] : std::map(AutosaveJournal::active())) autosave->stop(false);
        EditorFixture::TearDown();
    }
    bool has(const Lines& lines, const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    ScratchDir dir;
    CollabEnv data{"XDG_DATA_HOME", (dir / "data").string()};
};

TEST_F(CollabCommandsTest, RowsOpenTheImportExportGroup) {
    const std::vector<CommandDef> rows = IOCommands::all();
    const std::vector<std::string> names{"VERSIONS", "RECOVER", "RECOVERYFILES", "JOURNAL"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows.at(i).name, names[i]);
    EXPECT_TRUE(rows[0].modifies);
    for (const char* alias : {"CHECKPOINT", "RECOVERFILE", "JOURNALRECOVERY", "changejournal"})
        EXPECT_NE(registry.lookup(alias), nullptr) << alias;
    EXPECT_EQ(registry.lookup("DRAWINGRECOVERY"), nullptr);
}

TEST_F(CollabCommandsTest, VersionsSaveListRestoreAndUndo) {
    EXPECT_TRUE(has(run("VERSIONS"), "Save the drawing first: versions are stored next to the file."));
    ed->fileURL = (dir / "House.zorva").string();
    EXPECT_TRUE(has(run("VERSIONS"), "No versions saved yet."));
    EXPECT_TRUE(has(run("VERSIONS Restore"), "No versions saved yet (VERSIONS Save)."));
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("USERNAME", "ann"); });
    EXPECT_TRUE(has(run("VERSIONS Save"), "Saved version 1: Checkpoint 1"));
    EXPECT_TRUE(has(run("VERSIONS Save"), "No changes since the last version."));
    Lines listed = run("VERSIONS List");
    ASSERT_FALSE(listed.empty());
    bool found = false;
    for (const auto& l : listed) found = found || (l.rfind("v1  ", 0) == 0 && l.ends_with("  ann  0 objects, 0 elements  \u2014 Checkpoint 1"));
    EXPECT_TRUE(found);
    run("LINE 0,0 10,0");
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_TRUE(has(run("VERSIONS Restore 7"), "No version 7."));
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_TRUE(has(run("VERSIONS Restore"), "Restored version 1 (U to undo)."));
    EXPECT_EQ(ed->doc().entities.size(), 0u);
    run("U");
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_TRUE(has(run("VERSIONS Prune"), "1 versions kept."));
    EXPECT_TRUE(has(run("VERSIONS Delete 1"), "Deleted version 1."));
}

TEST_F(CollabCommandsTest, VersionsDiffReportsAndSelectsWhatChanged) {
    ed->fileURL = (dir / "House.zorva").string();
    EXPECT_TRUE(has(run("VERSIONS Diff"), "No versions saved yet (VERSIONS Save)."));
    run("LINE 0,0 10,0");
    run("LINE 0,5 10,5");
    run("VERSIONS Save");  // v1: two lines
    const std::int64_t first = ed->doc().entities[0].id;
    const std::int64_t second = ed->doc().entities[1].id;
    ed->editDoc([&](ZorvaDocument& d) {
        d.remove({first});
        d.entities.mut(0).layer = "Moved";
    });
    run("VERSIONS Save");  // v2: the second line on another layer
    run("CIRCLE 50,50 5");
    const std::int64_t circle = ed->doc().entities.back().id;

    // v1 against the current drawing (Enter): the removed line is not selected.
    Lines lines = run("VERSIONS Diff 1");
    EXPECT_TRUE(has(lines, "Compare: 1 added, 1 removed, 1 modified, 0 unchanged"));
    EXPECT_TRUE(has(lines, "  removed line #" + std::to_string(first) + " on 0"));
    EXPECT_TRUE(has(lines, "  added circle #" + std::to_string(circle) + " on 0"));
    EXPECT_TRUE(has(lines, "  modified line #" + std::to_string(second) + " (layer) on Moved"));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{second, circle}));

    // Two stored versions: the circle is in neither, so only the line is selected.
    lines = run("VERSIONS Diff 1 2");
    EXPECT_TRUE(has(lines, "Compare: 0 added, 1 removed, 1 modified, 0 unchanged"));
    EXPECT_EQ(ed->selection(), std::set<std::int64_t>{second});
    EXPECT_TRUE(has(run("VERSIONS Diff 1 9"), "No version 9."));
    EXPECT_TRUE(has(run("VERSIONS Diff 5"), "No version 5."));
}

TEST_F(CollabCommandsTest, VersionsDiffPrintsAtMostThreeHundredLines) {
    ed->fileURL = (dir / "House.zorva").string();
    run("VERSIONS Save");
    ed->editDoc([](ZorvaDocument& d) {
        for (int i = 0; i < 320; ++i) d.add(Geometry(LineGeom{{0, double(i)}, {1, double(i)}}), "0", ColorRef::byLayer());
    });
    Lines lines = run("VERSIONS Diff 1 0");
    std::size_t reportLines = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("Compare: ") || l.starts_with("  added line #");
    });
    EXPECT_EQ(reportLines, 300u);
    EXPECT_EQ(ed->selection().size(), 320u);
}

TEST(DocumentVersionsTest, DiffNeedsASecondDocument) {
    ScratchDir dir;
    const fs::path file = dir / "House.zorva";
    ASSERT_TRUE(DocumentVersions::save(versionSample(2), file, "", std::string("ann"), "2026-12-18T00:00:00Z", false));
    ASSERT_TRUE(DocumentVersions::save(versionSample(3), file, "", std::string("ann"), "2026-12-18T00:00:00Z", false));
    const ZorvaDocument current = versionSample(1);
    EXPECT_EQ(DocumentVersions::diff(1, 2, file, nullptr).count(ChangeKind::added), 1u);
    EXPECT_EQ(DocumentVersions::diff(2, std::nullopt, file, &current).count(ChangeKind::removed), 2u);
    auto message = [&](std::int64_t from, std::optional<std::int64_t> to) {
        try {
            DocumentVersions::diff(from, to, file, nullptr);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(1, std::nullopt), "nothing to compare with");
    EXPECT_EQ(message(7, std::nullopt), "no version 7");
    EXPECT_EQ(message(1, 8), "no version 8");
}

TEST_F(CollabCommandsTest, GitVersionCommitsListsComparesAndChecksOut) {
    EXPECT_TRUE(has(run("GITVERSION"), "Save the drawing first: the .zorvat file is written next to it."));
    if (!GitVersioning::gitPath()) GTEST_SKIP() << "git is not installed";
    fs::create_directories(dir / "plans");
    ed->fileURL = (dir / "plans/House.zorva").string();
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("USERNAME", ""); d.info.author = "Site Team"; });
    EXPECT_TRUE(has(run("GITLOG"), "No commits yet (GITVERSION Commit)."));
    run("LINE 0,0 10,0");
    Lines committed = run("GITVERSION Commit");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(std::any_of(committed.begin(), committed.end(), [](const std::string& l) {
        return l.starts_with("Committed ") && l.ends_with(" House.zorvat.") && l.size() == 10 + 10 + 14;
    })) << committed.back();
    EXPECT_TRUE(fs::exists(dir / "plans/House.zorvat"));
    EXPECT_TRUE(has(run("GIT Commit again"), "No changes to commit."));
    const std::int64_t line = ed->doc().entities[0].id;

    // Both defaults right after a commit: nothing changed, nothing selected.
    ed->setSelection({line});
    Lines same = run("GITVERSION Diff");
    EXPECT_TRUE(has(same, "0 added, 0 removed, 0 modified."));
    EXPECT_TRUE(ed->selection().empty());

    ed->editDoc([](ZorvaDocument& d) { d.entities.mut(0).layer = "Moved"; });
    run("CIRCLE 5,5 2");
    const std::int64_t circle = ed->doc().entities.back().id;
    Lines changed = run("GITVERSION Diff HEAD .");
    EXPECT_TRUE(has(changed, "  added entity " + std::to_string(circle)));
    EXPECT_TRUE(has(changed, "  modified entity " + std::to_string(line)));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{line, circle}));
    Lines logged = run("GITVERSION Log");
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& l) {
        return l.ends_with("  Site Team  Update House.zorvat");
    }));

    EXPECT_TRUE(has(run("GITVERSION Checkout HEAD"), "Checked out HEAD (U to undo)."));
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(ed->doc().entities[0].layer, "0");
    run("U");
    EXPECT_EQ(ed->doc().entities.size(), 2u);
    Lines bad = run("GITVERSION Checkout nosuchrevision");
    EXPECT_TRUE(std::any_of(bad.begin(), bad.end(), [](const std::string& l) { return l.starts_with("git "); }))
        << bad.back();
    EXPECT_EQ(ed->doc().entities.size(), 2u);
}

TEST_F(CollabCommandsTest, RowsWithoutTheirWorkSaySo) {
    CollabCommands::setPointCloudCommands(PointCloudCommands::all);  // as start-up hands them in
    const std::vector<CommandDef> rows = CollabCommands::all();
    const std::vector<std::string> names{"VERSIONS",   "RECOVER",   "RECOVERYFILES", "JOURNAL",     "MODELMERGE",
                                         "STANDARDS",  "IFCOPTIONS", "IFCMAP",       "PLUGINS",     "SCRIPT2JS",
                                         "GITVERSION", "LASEREXPORT", "POINTCLOUDVIEW", "PCPLANE",   "SCANTOBIM",
                                         "PDFIMPORT",  "PDFMARKUPS"};
    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows[i].name, names[i]);
    EXPECT_TRUE(has(run("MERGE3"), "MODELMERGE is not available yet."));
    EXPECT_TRUE(has(run("APPLOAD"), "PLUGINS is not available yet."));
}

TEST_F(CollabCommandsTest, RecoverReportsRepairs) {
    ZorvaDocument doc = versionSample(3);
    const std::string text = ZorvaFile::encode(doc);
    std::ofstream(dir / "good.zorva") << text;
    Lines good = run("RECOVER " + (dir / "good.zorva").string());
    EXPECT_TRUE(has(good, "No errors found."));
    EXPECT_TRUE(has(good, "Recovered good.zorva: 3 objects, 0 elements."));
    EXPECT_FALSE(ed->isDirty);
    EXPECT_EQ(ed->fileURL, (dir / "good.zorva").string());

    std::ofstream(dir / "cut.zorva") << text.substr(0, text.find("\"elements\""));
    Lines cut = run("RECOVER " + (dir / "cut.zorva").string());
    EXPECT_TRUE(has(cut, "The file was truncated; it was closed after the last complete object."));
    bool summary = false;
    for (const auto& l : cut) summary = summary || (l.rfind("Recovered cut.zorva: ", 0) == 0 && l.ends_with(" elements. Save to keep the repairs."));
    EXPECT_TRUE(summary);
    EXPECT_TRUE(ed->isDirty);

    const std::size_t before = ed->doc().entities.size();
    std::ofstream(dir / "text.zorva") << "hello, not a drawing";
    EXPECT_TRUE(has(run("RECOVER " + (dir / "text.zorva").string()),
                    "Cannot recover text.zorva: The document is damaged and cannot be opened: not readable as JSON"));
    Lines missing = run("RECOVER " + (dir / "none.zorva").string());
    bool cannot = false;
    for (const auto& l : missing) cannot = cannot || l.rfind("Cannot recover none.zorva: ", 0) == 0;
    EXPECT_TRUE(cannot);
    EXPECT_EQ(ed->doc().entities.size(), before);
}

TEST_F(CollabCommandsTest, JournalOnNowStatusOffAndRecoveryFilesOpen) {
    EXPECT_TRUE(has(run("JOURNAL"), "The journal is off."));
    EXPECT_TRUE(has(run("JOURNAL Now"), "The journal is off (JOURNAL On)."));
    EXPECT_TRUE(has(run("RECOVERYFILES"), "No recovery files."));
    Lines on = run("JOURNAL On 0");
    auto autosave = AutosaveJournal::session(*ed);
    ASSERT_NE(autosave, nullptr);
    const fs::path url = autosave->journal().url();
    EXPECT_TRUE(has(on, "Journal on: " + url.string() + " every 1 s."));
    EXPECT_EQ(url.parent_path(), dir / "data" / "Velquara Zorva Tool" / "Recovery");
    EXPECT_EQ(ed->doc().variable("JOURNALINTERVAL"), "1");
    EXPECT_TRUE(has(run("JOURNAL Status"), "Journal on: " + url.string() + ", 0 changes recorded, every 1 s."));
    run("LINE 0,0 10,0");
    EXPECT_TRUE(has(run("JOURNAL Now"), "Change recorded (1 since start)."));
    EXPECT_TRUE(has(run("JOURNAL Now"), "No changes to record."));

    Lines listed = run("RECOVERYFILES Open 0");
    bool numbered = false;
    for (const auto& l : listed) numbered = numbered || (l.rfind("1. Untitled-", 0) == 0 && l.find("  [journal]  20") != std::string::npos);
    EXPECT_TRUE(numbered);
    EXPECT_TRUE(has(listed, "No recovery file 0."));
    ed->setDoc(ZorvaDocument());
    Lines opened = run("RECOVERYFILES Open");
    bool said = false;
    for (const auto& l : opened) said = said || l.ends_with(": 1 recorded changes replayed. Save it under a name to keep it.");
    EXPECT_TRUE(said);
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_TRUE(ed->isDirty);
    EXPECT_FALSE(ed->fileURL);

    EXPECT_TRUE(has(run("JOURNAL Off"), "Journal off (recovery file removed)."));
    EXPECT_FALSE(fs::exists(url));
    EXPECT_TRUE(has(run("JOURNAL Off"), "The journal is off."));
}

Task<void> collabPause(std::int64_t ms) { co_await Executor::main().sleep(ms); }

// A drawing being edited under the journal's timer, killed outright: the
// journal it leaves replays the edits the timer recorded.
TEST_F(CollabCommandsTest, JournalSurvivesAKill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        run("JOURNAL On 1");
        run("LINE 0,0 10,0");
        run("LINE 0,0 0,10");
        Executor::main().blockOn(collabPause(1600));  // the timer records once meanwhile
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        run("LINE 5,5 9,9");
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool signalled = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(signalled);
    EXPECT_TRUE(WIFSIGNALED(status));
    Lines opened = run("RECOVERYFILES Open");
    bool said = false;
    for (const auto& l : opened) said = said || l.ends_with(": 1 recorded changes replayed. Save it under a name to keep it.");
    EXPECT_TRUE(said);
    EXPECT_EQ(ed->doc().entities.size(), 2u);
}

TEST_F(CollabCommandsTest, RecoveryFilesClearAsksFirst) {
    fs::create_directories(dir / "data" / "Velquara Zorva Tool" / "Autosave");
    const fs::path copy = dir / "data" / "Velquara Zorva Tool" / "Autosave" / "a.zorva";
    std::ofstream(copy) << ZorvaFile::encode(versionSample(1));
    std::ofstream(fs::path(copy).replace_extension(".json")) << R"({"name":"Office"})";
    Lines no = run("RECOVERYFILES Clear");
    EXPECT_FALSE(has(no, "Recovery files deleted."));
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(has(run("RECOVERYFILES Clear Yes"), "Recovery files deleted."));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(fs::path(copy).replace_extension(".json")));
}

}  // namespace
}  // namespace zorva::testing
