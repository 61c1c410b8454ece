// The recovery journal, its autosave and the recovery files: the lines
// written, the replay after a crash, and the files a crash leaves behind.
// Journals go to a scratch XDG_DATA_HOME, never to the real home folder.

#include "Commands/EditorTesting.h"
#include "IO/ArchiveTestSupport.h"

#include "engine/IO/DocumentHistory.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/Json.h"

#include <boost/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <limits>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

class JournalEnv {
public:
    JournalEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~JournalEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<std::string> journalLines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

boost::json::object journalLine(const fs::path& p, std::size_t i) {
    return Json::parse(journalLines(p).at(i)).as_object();
}

std::string journalFileText(const fs::path& p) { return FileImport::readBytes(p); }

ZorvaDocument threeLines() {
    ZorvaDocument doc;
    for (int i = 0; i < 3; ++i) doc.add(Geometry(LineGeom{{double(i), 0}, {double(i), 10}}), "0", ColorRef::byLayer());
    return doc;
}

std::vector<std::int64_t> entityIds(const ZorvaDocument& doc) {
    std::vector<std::int64_t> ids;
    for (const Entity& e : doc.entities) ids.push_back(e.id);
    return ids;
}

class DocumentJournalTest : public ::testing::Test {
protected:
    ScratchDir dir;
    fs::path file = dir / "sub" / "plan.zorvajournal";
};

TEST_F(DocumentJournalTest, SnapshotThenOnlyWhatChanged) {
    ZorvaDocument doc = threeLines();
    DocumentJournal journal(file, doc);
    ASSERT_EQ(journalLines(file).size(), 1u);
    boost::json::object base = journalLine(file, 0);
    EXPECT_EQ(base.at("t").as_string(), "base");
    EXPECT_TRUE(base.contains("doc"));
    EXPECT_EQ(journal.recordCount(), 0);

    const std::string before = journalFileText(file);
    EXPECT_FALSE(journal.record(doc));
    EXPECT_EQ(journalFileText(file), before);

    // A drawing variable only: meta and nothing else.
    doc.setVariable("LTSCALE", "2");
    EXPECT_TRUE(journal.record(doc, std::string("ltscale")));
    boost::json::object meta = journalLine(file, 1);
    EXPECT_EQ(meta.at("t").as_string(), "delta");
    EXPECT_EQ(meta.at("label").as_string(), "ltscale");
    EXPECT_TRUE(meta.contains("meta"));
    for (const char* key : {"upsertEntities", "removeEntities", "entityOrder", "doc"}) EXPECT_FALSE(meta.contains(key)) << key;

    // Erasing the middle entity: its id only.
    const std::vector<std::int64_t> ids = entityIds(doc);
    doc.remove({ids[1]});
    EXPECT_TRUE(journal.record(doc));
    boost::json::object erase = journalLine(file, 2);
    EXPECT_EQ(Json::write(erase.at("removeEntities")), "[" + std::to_string(ids[1]) + "]");
    EXPECT_FALSE(erase.contains("upsertEntities"));
    EXPECT_FALSE(erase.contains("entityOrder"));
    EXPECT_FALSE(erase.contains("meta")) << "nextID and tables did not change";

    // An appended entity: an upsert and no order.
    doc.add(Geometry(LineGeom{{5, 5}, {6, 6}}), "0", ColorRef::byLayer());
    EXPECT_TRUE(journal.record(doc));
    boost::json::object append = journalLine(file, 3);
    EXPECT_EQ(append.at("upsertEntities").as_array().size(), 1u);
    EXPECT_FALSE(append.contains("entityOrder"));

    // A swap of two survivors: the whole new order.
    std::vector<Entity> swapped = doc.entities.toVector();
    std::swap(swapped[0], swapped[1]);
    doc.entities = SharedList<Entity>(swapped);
    EXPECT_TRUE(journal.record(doc));
    boost::json::object swap = journalLine(file, 4);
    EXPECT_EQ(swap.at("entityOrder").as_array().size(), 3u);
    EXPECT_FALSE(swap.contains("upsertEntities"));
    EXPECT_EQ(journal.recordCount(), 4);

    DocumentJournal::Replay replay = DocumentJournal::recover(file);
    EXPECT_EQ(replay.applied, 4);
    EXPECT_FALSE(replay.damagedTail);
    EXPECT_TRUE(replay.doc.sameContent(doc));
    EXPECT_EQ(entityIds(replay.doc), entityIds(doc));
}

TEST_F(DocumentJournalTest, InsertedBetweenSurvivorsReplaysLastAndNonFiniteNumbersSurvive) {
    ZorvaDocument doc = threeLines();
    DocumentJournal journal(file, doc);
    Entity extra;
    extra.id = doc.allocateID();
    extra.layer = "0";
    extra.geometry = LineGeom{{std::numeric_limits<double>::infinity(), 0}, {0, std::nan("")}};
    doc.entities.insert(1, extra);
    EXPECT_TRUE(journal.record(doc));
    EXPECT_FALSE(journalLine(file, 1).contains("entityOrder"));
    EXPECT_NE(journalLines(file)[1].find("\"inf\""), std::string::npos);
    DocumentJournal::Replay replay = DocumentJournal::recover(file);
    ASSERT_EQ(replay.doc.entities.size(), 4u);
    EXPECT_EQ(replay.doc.entities.back().id, extra.id);
    const auto& line = std::get<LineGeom>(replay.doc.entities.back().geometry.value);
    EXPECT_TRUE(std::isinf(line.a.x));
    EXPECT_TRUE(std::isnan(line.b.y));
}

TEST_F(DocumentJournalTest, ReplayStopsAtTheFirstUnreadableLine) {
    ZorvaDocument doc = threeLines();
    DocumentJournal journal(file, doc);
    for (int i = 0; i < 3; ++i) {
        doc.setVariable("STEP", std::to_string(i));
        journal.record(doc);
    }
    std::vector<std::string> lines = journalLines(file);
    ASSERT_EQ(lines.size(), 4u);
    auto writeLines = [&](const std::vector<std::string>& ls, bool cutLast) {
        std::string text;
        for (const auto& l : ls) text += l + "\n";
        if (cutLast) text.resize(text.size() - 20);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    // A cut-off last line: the complete ones replay.
    writeLines(lines, true);
    DocumentJournal::Replay cut = DocumentJournal::recover(file);
    EXPECT_TRUE(cut.damagedTail);
    EXPECT_EQ(cut.applied, 2);
    EXPECT_EQ(cut.doc.variable("STEP"), "1");
    // A damaged middle line ends the replay though later lines read.
    std::vector<std::string> middle = lines;
    middle[2] = "{\"t\":\"delta\"";
    writeLines(middle, false);
    DocumentJournal::Replay damaged = DocumentJournal::recover(file);
    EXPECT_TRUE(damaged.damagedTail);
    EXPECT_EQ(damaged.applied, 1);
    // Change records before the snapshot are skipped and not counted.
    writeLines({lines[1], lines[0], lines[3]}, false);
    DocumentJournal::Replay early = DocumentJournal::recover(file);
    EXPECT_EQ(early.applied, 1);
    EXPECT_EQ(early.doc.variable("STEP"), "2");
    // No snapshot to start from.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{}, {"{\"t\":\"ba"}, {lines[1]}}) {
        writeLines(bad, false);
        try {
            DocumentJournal::recover(file);
            ADD_FAILURE() << "replayed a journal without a snapshot";
        } catch (const DocumentIO::IOError& e) {
            EXPECT_STREQ(e.what(), "the journal has no readable snapshot");
        }
    }
    EXPECT_THROW(DocumentJournal::recover(dir / "missing.zorvajournal"), std::system_error);
}

TEST_F(DocumentJournalTest, ReplayRaisesNextIdAndRefusesTheLastId) {
    ZorvaDocument doc;
    doc.nextID = 40;
    DocumentJournal journal(file, doc);
    EXPECT_EQ(DocumentJournal::recover(file).doc.nextID, 40);
    auto recordWithId = [&](std::int64_t id) {
        JournalRecord r;
        r.t = "delta";
        r.date = "2026-12-18T00:00:00Z";
        Entity e;
        e.id = id;
        e.layer = "0";
        e.geometry = LineGeom{{0, 0}, {1, 1}};
        r.upsertEntities = std::vector<Entity>{e};
        std::ofstream(file, std::ios::binary | std::ios::app) << encodeJournalRecord(r) << "\n";
    };
    recordWithId(57);
    EXPECT_EQ(DocumentJournal::recover(file).doc.nextID, 58);
    recordWithId(std::numeric_limits<std::int64_t>::max());
    try {
        DocumentJournal::recover(file);
        ADD_FAILURE() << "an id with no successor was replayed";
    } catch (const DocumentIO::IOError& e) {
        EXPECT_STREQ(e.what(), "the journal holds an object id with no id left above it");
    }
}

TEST_F(DocumentJournalTest, CompactDiscardAndAFailedAppendLeaveAReadableJournal) {
    ZorvaDocument doc = threeLines();
    DocumentJournal journal(file, doc);
    doc.setVariable("A", "1");
    journal.record(doc);
    journal.compact();
    EXPECT_EQ(journal.recordCount(), 0);
    ASSERT_EQ(journalLines(file).size(), 1u);
    EXPECT_EQ(DocumentJournal::recover(file).doc.variable("A"), "1");
    doc.setVariable("A", "2");
    EXPECT_TRUE(journal.record(doc));
    EXPECT_EQ(journalLine(file, 1).at("t").as_string(), "delta");

    // A write cut short by the file-size limit is taken back whole; the
    // journal keeps the change for the next record.
    const std::string before = journalFileText(file);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = before.size() + 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ZorvaDocument big = doc;
    big.setVariable("NOTE", std::string(4096, 'x'));
    EXPECT_THROW(journal.record(big), std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(journalFileText(file), before);
    EXPECT_TRUE(journal.record(big));
    DocumentJournal::Replay replay = DocumentJournal::recover(file);
    EXPECT_FALSE(replay.damagedTail);
    EXPECT_EQ(replay.doc.variable("NOTE")->size(), 4096u);

    journal.discard();
    EXPECT_FALSE(fs::exists(file));
    doc.setVariable("A", "3");
    EXPECT_THROW(journal.record(doc), std::system_error);
    journal.compact();
    EXPECT_TRUE(fs::exists(file));
}

class AutosaveJournalTest : public EditorFixture {
protected:
    void TearDown() override {
        for (auto& [key, autosave] : std::map(AutosaveJournal::active())) autosave->stop(false);
        EditorFixture::TearDown();
    }
    ScratchDir dir;
    JournalEnv data{"XDG_DATA_HOME", (dir / "data").string()};
};

TEST_F(AutosaveJournalTest, JournalsTheEditorsDocument) {
    auto autosave = std::make_shared<AutosaveJournal>(*ed, std::nullopt, 0.5);
    const fs::path url = autosave->journal().url();
    EXPECT_EQ(url.parent_path(), dir / "data" / "Velquara Zorva Tool" / "Recovery");
    const std::string name = url.filename().string();
    EXPECT_EQ(name.rfind("Untitled-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Untitled-12345678.zorvajournal").size()) << name;
    EXPECT_FALSE(autosave->tick());
    ed->editDoc([](ZorvaDocument& d) { d.add(Geometry(LineGeom{{0, 0}, {1, 0}}), "0", ColorRef::byLayer()); });
    EXPECT_TRUE(autosave->tick());
    EXPECT_EQ(journalLines(url).size(), 2u);

    EXPECT_EQ(AutosaveJournal::session(*ed), nullptr);
    autosave->start();
    autosave->start();
    EXPECT_EQ(AutosaveJournal::active().size(), 1u);
    EXPECT_EQ(AutosaveJournal::session(*ed), autosave);
    autosave->stop(true);
    EXPECT_EQ(AutosaveJournal::session(*ed), nullptr);
    EXPECT_TRUE(fs::exists(url));
    autosave->stop(false);
    EXPECT_FALSE(fs::exists(url));
}

TEST_F(AutosaveJournalTest, NamedAfterTheDrawingAndBlindOnceTheEditorIsGone) {
    ed->fileURL = (dir / "House.zorva").string();
    auto autosave = std::make_shared<AutosaveJournal>(*ed, std::nullopt, 1);
    EXPECT_EQ(autosave->journal().url().filename().string().rfind("House-", 0), 0u);
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("X", "1"); });
    ed.reset();
    EXPECT_EQ(autosave->editor(), nullptr);
    EXPECT_FALSE(autosave->tick());
}

TEST(AutosavePeriodTest, AtLeastOneSecondAndSaturated) {
    const std::vector<std::pair<double, std::int64_t>> cases{
        {0, 1000}, {-3, 1000}, {0.5, 1000}, {2.5, 2500}, {1e300, 86400000},
        {std::numeric_limits<double>::infinity(), 86400000}, {std::nan(""), 86400000}};
    for (auto [seconds, ms] : cases) EXPECT_EQ(AutosaveJournal::periodMilliseconds(seconds), ms) << seconds;
}

TEST(RecoveryFilesTest, ListsJournalsAndAutosaveCopiesNewestFirst) {
    ScratchDir dir;
    EXPECT_TRUE(RecoveryFiles::list({dir / "missing"}).empty());
    ZorvaDocument doc = threeLines();
    std::ofstream(dir / "plan.zorva") << ZorvaFile::encode(doc);
    std::ofstream(dir / "plan.json") << R"({"name":"Office"})";
    std::ofstream(dir / "notes.txt") << "x";
    std::ofstream(dir / "other.zorva") << ZorvaFile::encode(doc);
    std::ofstream(dir / "other.json") << R"({"name":5})";
    { DocumentJournal journal(dir / "work.ZORVAJOURNAL", doc); }
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir / "plan.zorva", now - std::chrono::hours(2));
    fs::last_write_time(dir / "other.zorva", now - std::chrono::hours(1));
    fs::last_write_time(dir / "work.ZORVAJOURNAL", now);
    std::vector<RecoveryFile> files = RecoveryFiles::list({dir.path()});
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "work");
    EXPECT_EQ(files[0].kind, "journal");
    EXPECT_EQ(files[1].name, "other");
    EXPECT_EQ(files[2].name, "Office");
    EXPECT_EQ(files[2].kind, "autosave");

    EXPECT_EQ(RecoveryFiles::open(files[0]).second, "0 recorded changes replayed");
    auto [copy, how] = RecoveryFiles::open(files[2]);
    EXPECT_EQ(how, "autosave copy");
    EXPECT_EQ(copy.entities.size(), 3u);
    std::string text = ZorvaFile::encode(doc);
    std::ofstream(dir / "plan.zorva", std::ios::trunc) << text.substr(0, text.find("\"elements\"") - 0) ;
    auto [cut, cutHow] = RecoveryFiles::open(files[2]);
    EXPECT_EQ(cutHow.rfind("autosave copy repaired: The file was truncated;", 0), 0u) << cutHow;
}

}  // namespace
}  // namespace zorva::testing
